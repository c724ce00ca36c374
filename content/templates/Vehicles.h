#pragma once
// The four vehicles, put together as a designer would in an editor: chassis body and
// collider, wheels on motorised joints, skeleton with its "idle" and "positive"
// states, tools, dirt spawner. The one place where a vehicle is assembled, shared by
// the missions, the playground, the tests and the benchmark.
//
// Every builder makes the vehicle under `parent` (a scene root when null) with its
// origin at `pos`, facing right, or facing left when `mirrored`. Both actions start
// off and the wheels start braked.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Template.h"

namespace eng {
class Object;
}
namespace kr {
class DirtSprites;
class MissionObject;
class Vehicle_Kopu;
}  // namespace kr

namespace content {

// Object names inside a vehicle, for missions that reach in.
namespace VehicleNames {
constexpr const char* kSpawner = "DirtSpawner";
constexpr const char* kShovelTip = "ShovelTip";
}  // namespace VehicleNames

eng::Object* BuildKopu(eng::Object* parent, eng::Vec2 pos, bool mirrored = false);
eng::Object* BuildTiko(eng::Object* parent, eng::Vec2 pos, bool mirrored = false);
eng::Object* BuildZeli(eng::Object* parent, eng::Vec2 pos, bool mirrored = false);
eng::Object* BuildRumo(eng::Object* parent, eng::Vec2 pos, bool mirrored = false);

// The template of one dirt particle; its name names every particle of the spawner.
eng::Template DirtParticleTemplate(std::string name);

// The zone where Kopu dumps: a trigger box (centre and size in world units) that opens
// the shovel of `kopu` and reports each forkful to `missionObj` (may be null).
eng::Object* BuildDumpZone(eng::Object* parent, eng::Vec2 pos, eng::Vec2 size, kr::Vehicle_Kopu* kopu,
                           kr::MissionObject* missionObj = nullptr);

// A row of dirt piles for Kopu to scoop in the order given, each standing on its
// bottom centre (world units), under `parent` (a scene root when null).
kr::DirtSprites* BuildDirtPiles(eng::Object* parent, const std::vector<eng::Vec2>& bottoms);

}  // namespace content
