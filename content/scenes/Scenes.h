#pragma once
#include "engine/core/Engine.h"

namespace content {
void BuildSplash(eng::Engine& e);
void BuildMain(eng::Engine& e);
}  // namespace content
