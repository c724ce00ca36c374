#pragma once
#include <vector>

#include "engine/core/Template.h"

namespace eng {
class Object;
}

namespace content {
struct MissionLayout;

// Indexed by mission number 0..5, each built from its layout file.
std::vector<eng::Template> MissionTemplates();
// Builds a mission from a layout under `root` (the templates' builder, for tests).
void BuildMission(eng::Object& root, const MissionLayout& layout);
}  // namespace content
