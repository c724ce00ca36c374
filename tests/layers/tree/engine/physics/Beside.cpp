#include "engine/core/Fine.h"
#  include "engine/render/WorldRenderer.h"
