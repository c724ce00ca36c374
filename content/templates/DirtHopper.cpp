#include "content/templates/DirtHopper.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/templates/Vehicles.h"
#include "engine/metaball/MetaballSpawner.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/runtime/Engine.h"

namespace content {

namespace {
constexpr int kSpoutGrains = 1000;  // what one spout pours in 2.5 s
constexpr float kSway = 6.0f;       // how far a spout swings either side of the pit's middle
constexpr float kTwoPi = 6.2831853f;
}  // namespace

int PourDirt(eng::Engine& e, int target) {
  const int spouts = std::max(1, (target + kSpoutGrains - 1) / kSpoutGrains);
  // Parked under more than one spout: every body that is not a grain (the vehicles and
  // their wheels) stands as a static one, drawn where it was.
  if (spouts > 1)
    for (auto* rb : e.FindObjectsOfType<eng::Rigidbody2D>())
      if (!rb->canSettle() && rb->bodyType() == eng::RigidbodyType2D::Dynamic)
        rb->setBodyType(eng::RigidbodyType2D::Static);
  std::vector<eng::Object*> hoppers;
  std::vector<eng::MetaballSpawner*> spawners;
  for (int k = 0; k < spouts; ++k) {
    eng::MetaballSpawner* s = nullptr;
    hoppers.push_back(e.Build("BenchHopper", [&](eng::Object& root) {
      root.transform().setPosition({0, 3});
      s = root.AddComponent<eng::MetaballSpawner>();
      s->particleTemplate = DirtParticleTemplate("Dirt_Bench");
      s->poolSize = target / spouts + (k < target % spouts);
      s->particleLifetime = -1;
      s->emissionInterval = 0.0025f;
      s->launchVelocity = {0, -1};
    }));
    spawners.push_back(s);
  }
  auto alive = [&] {
    int n = 0;
    for (auto* s : spawners) n += s->AliveCount();
    return n;
  };
  for (auto* s : spawners) s->SetStop(false);
  for (int frames = 0; alive() < target && frames < 3000; ++frames) {
    for (int k = 0; k < spouts; ++k)
      hoppers[std::size_t(k)]->transform().setPosition(
          {kSway * std::sin(float(frames) * 0.05f + kTwoPi * float(k) / float(spouts)), 3});
    e.Frame();
  }
  for (auto* s : spawners) s->SetStop(true);
  return alive();
}

}  // namespace content
