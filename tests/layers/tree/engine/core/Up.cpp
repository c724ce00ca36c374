#include "engine/core/Fine.h"
#include "engine/render/Renderer.h"
