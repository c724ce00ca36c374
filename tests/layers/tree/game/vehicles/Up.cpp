#include "game/core/LevelBounds.h"
#include "game/missions/Mission.h"
