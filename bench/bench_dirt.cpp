// What a frame of dirt costs in the playground with 250, 1000 and 2000 live grains:
// whole frames (input, fixed steps with settling, game steps, the offscreen render of
// backdrop, vehicles, dirt and UI) beside the floor of BenchSupport.h, taken from the
// same state in the same run. Two states each:
//   poured   from half a second after the pour stops, grains still sliding and
//            tumbling: what a child sees after every pour, the headline;
//   at_rest  five seconds on, the heaps settled.
//
//   bench_dirt                 the table (each row the middle of three pours), the
//                              drawing pool's sizes (below), then "ratio_poured_1000 R"
//                              as the last line
//   bench_dirt --frames N P    N whole frames from the pour at P grains, no table (for
//                              callgrind: valgrind --tool=callgrind bench_dirt --frames 60 1000)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "content/templates/Vehicles.h"
#include "engine/render/WorkerPool.h"

namespace {

using bench::Clock;
using bench::Median;
using bench::Ms;

// Pours from a hopper over the playground's pit until `target` grains are alive: the
// vehicles' own spawners keep small pools, so the benchmark brings one that can hold
// them all. The poured dirt lives for ever so the count holds while we measure.
bool Pour(eng::Engine& e, int target) {
  eng::MetaballSpawner* s = nullptr;
  eng::Object* hopper = e.Build("BenchHopper", [&](eng::Object& root) {
    root.transform().setPosition({0, 3});
    s = root.AddComponent<eng::MetaballSpawner>();
    s->particleTemplate = content::DirtParticleTemplate("Dirt_Bench");
    s->poolSize = target;
    s->particleLifetime = -1;
    s->emissionInterval = 0.0025f;
    s->launchVelocity = {0, -1};
  });
  s->SetStop(false);
  for (int frames = 0; s->AliveCount() < target && frames < 3000; ++frames) {
    // Sway the spout so the dirt spreads over the pit and the ground beside it.
    hopper->transform().setPosition({6.0f * std::sin(float(frames) * 0.05f), 3});
    e.Frame();
  }
  s->SetStop(true);
  return bench::Alive(e) >= target;
}

constexpr int kPours = 3;

struct Row : bench::FrameAndFloor {
  int grains = 0;
};

std::unique_ptr<eng::Engine> MakeEngine() {
  auto e = std::make_unique<eng::Engine>(bench::DrawnFrames());
  if (!e->LoadSceneNow("Playground")) return nullptr;
  return e;
}

// The floor from the state the engine is in now, then `frames` whole frames from it.
Row MeasureHere(eng::Engine& e, int frames) {
  Row row;
  row.grains = bench::Alive(e);
  static_cast<bench::FrameAndFloor&>(row) = bench::MeasureBesideFloor(e, frames);
  if (std::getenv("KR_BENCH_SPLIT")) {
    std::vector<double> render;
    for (int i = 0; i < 10; ++i) {
      auto t0 = Clock::now();
      e.RenderNow();
      render.push_back(Ms(Clock::now() - t0));
    }
    int grains = 0, settled = 0;
    for (b2Body* b = eng::PhysicsWorld::Get().box2d()->GetBodyList(); b; b = b->GetNext())
      if (const auto* rb = reinterpret_cast<const eng::Rigidbody2D*>(b->GetUserData().pointer); rb && rb->canSettle()) {
        ++grains;
        settled += rb->isSettled();
      }
    std::fprintf(stderr, "  render alone: %.3f ms; %d of %d grains settled; %llu drawings waited for the physics\n",
                 Median(render), settled, grains, (unsigned long long)eng::PhysicsWorld::Get().waitsForStep());
  }
  return row;
}

// Poured, then at rest, each beside its own floor.
std::vector<Row> Measure(int grains, int frames) {
  auto e = MakeEngine();
  if (!e || !Pour(*e, grains)) {
    std::fprintf(stderr, "could not pour %d grains\n", grains);
    return {Row{}, Row{}};
  }
  for (int i = 0; i < 30; ++i) e->Frame();
  Row poured = MeasureHere(*e, frames);
  for (int i = 0; i < 300 - 30 - frames; ++i) e->Frame();
  Row rested = MeasureHere(*e, frames);
  return {poured, rested};
}

// Why the drawing pool keeps three helpers: the frames just after a pour of 1000
// grains, and the same frame drawn alone, with pools of three, five and seven helpers
// taking turns in one run (each figure the middle of three pours), and each beside the
// pool of three in per cent. More helpers draw a lone frame a little faster, but slow
// the physics step that runs beside the drawing.
void DrawingHelpers() {
  const int sizes[] = {3, 5, 7};
  std::vector<double> frame[3], render[3];
  for (int rep = 0; rep < kPours; ++rep)
    for (int k = 0; k < 3; ++k) {
      eng::WorkerPool::ResizeDrawing(sizes[k]);
      auto e = MakeEngine();
      if (!e || !Pour(*e, 1000)) continue;
      for (int i = 0; i < 30; ++i) e->Frame();
      std::vector<double> whole, alone;
      for (int i = 0; i < 120; ++i) {
        auto t0 = Clock::now();
        e->Frame();
        whole.push_back(Ms(Clock::now() - t0));
      }
      for (int i = 0; i < 10; ++i) {
        auto t0 = Clock::now();
        e->RenderNow();
        alone.push_back(Ms(Clock::now() - t0));
      }
      frame[k].push_back(Median(whole));
      render[k].push_back(Median(alone));
    }
  eng::WorkerPool::ResizeDrawing(sizes[0]);
  std::printf("%16s %10s %10s %12s %12s\n", "drawing_helpers", "frame_ms", "render_ms", "frame_vs_3", "render_vs_3");
  const double frame3 = frame[0].empty() ? 0 : Median(frame[0]), render3 = render[0].empty() ? 0 : Median(render[0]);
  for (int k = 0; k < 3; ++k) {
    if (frame[k].empty()) continue;
    const double f = Median(frame[k]), r = Median(render[k]);
    std::printf("%16d %10.3f %10.3f %+11.1f%% %+11.1f%%\n", sizes[k], f, r, frame3 > 0 ? 100 * (f / frame3 - 1) : 0.0,
                render3 > 0 ? 100 * (r / render3 - 1) : 0.0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  bench::InitLibraries();

  if (argc == 4 && std::string(argv[1]) == "--frames") {
    const int frames = std::atoi(argv[2]), grains = std::atoi(argv[3]);
    auto e = MakeEngine();
    if (!e || !Pour(*e, grains)) return 1;
    for (int i = 0; i < 30; ++i) e->Frame();
    for (int i = 0; i < frames; ++i) e->Frame();
    std::printf("ran %d frames at %d grains; %llu draws waited for the physics\n", frames, bench::Alive(*e),
                (unsigned long long)eng::PhysicsWorld::Get().waitsForStep());
    // How many of the world's consecutive contacts lie within a kilobyte of each other.
    int pairs = 0, near = 0;
    for (b2Contact* c = eng::PhysicsWorld::Get().box2d()->GetContactList(); c && c->GetNext(); c = c->GetNext(), ++pairs)
      near += std::abs(reinterpret_cast<char*>(c) - reinterpret_cast<char*>(c->GetNext())) < 1024;
    std::printf("contacts within 1 KiB of the next: %.0f %%\n", pairs ? 100.0 * near / pairs : 0.0);
    if (const char* shot = std::getenv("KR_BENCH_SHOT")) e->renderer()->SaveScreenshot(shot);
    return 0;
  }

  std::printf("%8s %8s %10s %12s %12s %10s %8s %14s\n", "grains", "state", "frame_ms", "floor_step", "floor_draw",
              "floor_ms", "ratio", "ratio_range");
  double headline = 0;
  for (int n : {250, 1000, 2000}) {
    // Three pours each, the same grains the same way: the row shown is the pour with the
    // middle ratio, beside the lowest and highest, so that one burst of load on the
    // machine neither makes nor spoils a figure.
    std::vector<std::vector<Row>> pours;
    for (int rep = 0; rep < kPours; ++rep) pours.push_back(Measure(n, 120));
    for (std::size_t k = 0; k < 2; ++k) {
      std::vector<Row> rows;
      for (auto& p : pours) rows.push_back(p[k]);
      std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.ratio() < b.ratio(); });
      const Row& r = rows[rows.size() / 2];
      if (n == 1000 && k == 0) headline = r.ratio();
      std::printf("%8d %8s %10.3f %12.3f %12.3f %10.3f %8.3f %7.3f-%.3f\n", n, k == 0 ? "poured" : "at_rest", r.frame,
                  r.floorStep, r.floorDraw, r.floor(), r.ratio(), rows.front().ratio(), rows.back().ratio());
    }
  }
  std::printf("peak_memory_mb %.1f\n", bench::PeakMemoryMb());
  DrawingHelpers();
  // The playground just after a pour of a thousand grains: what a child sees most.
  std::printf("ratio_poured_1000 %.3f\n", headline);
  return 0;
}
