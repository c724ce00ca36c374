#include "engine/render/Texture.h"
#include "game/core/GameManager.h"
