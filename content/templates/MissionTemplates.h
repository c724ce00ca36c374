#pragma once
#include <vector>

#include "engine/core/Template.h"

namespace content {
// Indexed by mission number 0..5.
std::vector<eng::Template> MissionTemplates();
}  // namespace content
