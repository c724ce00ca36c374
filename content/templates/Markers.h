#pragma once
// Markers that show a child where to go: a spot to reach and a zone to fill. Put
// them among an objective's `objs_child` so they show while it runs.
#include "engine/core/Math.h"

namespace eng {
class Object;
}

namespace content {

enum class SpotStyle {
  Arrow,  // a big arrow bouncing above the spot, in front of everything
  Flag,   // a flag standing at the spot, behind the vehicles
};

// A "SpotMarker" object at `spot` (world) under `parent` (a root when null), with a
// kr::SpotMarker moving its child "Picture".
eng::Object* BuildSpotMarker(eng::Object* parent, eng::Vec2 spot, SpotStyle style = SpotStyle::Arrow);

// A "ZoneMarker" object centred on `centre` (world), `size` world units, with a
// kr::ZoneMarker; bind its ratio, e.g.
//   marker->GetComponent<kr::ZoneMarker>()->BindRatio(objective, &kr::MissionObject::completeRatio);
eng::Object* BuildZoneMarker(eng::Object* parent, eng::Vec2 centre, eng::Vec2 size);

}  // namespace content
