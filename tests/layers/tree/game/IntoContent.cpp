#include "engine/physics/Beside.h"
#include "support/Fixture.h"
#include "content/Content.h"
