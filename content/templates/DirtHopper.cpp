#include "content/templates/DirtHopper.h"

#include <cmath>

#include "content/templates/Vehicles.h"
#include "engine/metaball/MetaballSpawner.h"
#include "engine/runtime/Engine.h"

namespace content {

int PourDirt(eng::Engine& e, int target) {
  eng::MetaballSpawner* s = nullptr;
  eng::Object* hopper = e.Build("BenchHopper", [&](eng::Object& root) {
    root.transform().setPosition({0, 3});
    s = root.AddComponent<eng::MetaballSpawner>();
    s->particleTemplate = DirtParticleTemplate("Dirt_Bench");
    s->poolSize = target;
    s->particleLifetime = -1;
    s->emissionInterval = 0.0025f;
    s->launchVelocity = {0, -1};
  });
  s->SetStop(false);
  for (int frames = 0; s->AliveCount() < target && frames < 3000; ++frames) {
    hopper->transform().setPosition({6.0f * std::sin(float(frames) * 0.05f), 3});
    e.Frame();
  }
  s->SetStop(true);
  return s->AliveCount();
}

}  // namespace content
