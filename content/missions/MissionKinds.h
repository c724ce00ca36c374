#pragma once
// The names a mission layout may use, each with what makes it: the mission classes,
// the objective kinds and the vehicle kinds. The layout reader refuses a name that is
// not here, and the mission builder makes what it names from here, so the two can
// never disagree.
#include <map>
#include <string>

#include "engine/core/Math.h"

namespace eng {
class Object;
}
namespace kr {
class Mission;
class MissionObject;
}  // namespace kr

namespace content {

using MissionFactory = kr::Mission* (*)(eng::Object& root);
using ObjectiveFactory = kr::MissionObject* (*)(eng::Object& o);
using VehicleFactory = eng::Object* (*)(eng::Object* parent, eng::Vec2 at, bool mirrored);

const std::map<std::string, MissionFactory>& MissionClasses();
const std::map<std::string, ObjectiveFactory>& ObjectiveKinds();
const std::map<std::string, VehicleFactory>& VehicleKinds();

}  // namespace content
