// What a frame of dirt costs in the playground with 250, 1000, 2000 and 4000 live
// grains: whole frames (input, fixed steps with settling, game steps, the offscreen
// render of backdrop, vehicles, dirt and UI) beside the floor of BenchSupport.h, taken
// from the same state in the same run. Two states each:
//   poured   from half a second after the pour stops, grains still sliding and
//            tumbling: what a child sees after every pour, the headline (every size
//            poured in 2.5 s at most, the vehicles parked for the 2000 and 4000:
//            content/templates/DirtHopper.h);
//   at_rest  five seconds on, the heaps settled.
// Four ways of weighing a frame against its floor:
//   cpu      CPU milliseconds per frame over every thread of the game, against the
//            floor's (what drains a battery): the headline;
//   wall     wall milliseconds, against the floor's step and drawing one after the other,
//            and against a floor whose step runs on a thread beside its drawing;
//   onecore  wall milliseconds with both on one core (taskset), the game seeing one;
//   instr    instructions per frame over every thread (callgrind), 1000 grains poured.
//
//   bench_dirt                 the table (each row the middle of three pours by CPU
//                              ratio), the one-core and instruction figures, the
//                              drawing pool's sizes (below), then "cpu_ratio_poured_1000 R"
//                              as the last line
//   bench_dirt --frames N P    N whole frames from the pour at P grains, no table (for
//                              callgrind: valgrind --tool=callgrind bench_dirt --frames 60 1000)
//   bench_dirt --onecore       the one-core rows alone (what the table runs under taskset)
//   bench_dirt --instr P       the counted frames alone (what the table runs under callgrind)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sched.h>
#include <valgrind/callgrind.h>
#include <string>
#include <sstream>
#include <vector>

#include "bench/BenchSupport.h"
#include "content/templates/DirtHopper.h"
#include "engine/core/WorkerPool.h"

namespace {

using bench::Clock;
using bench::Median;
using bench::Ms;

// The pour of content/templates/DirtHopper.h, checked by the grains alive in the scene.
bool Pour(eng::Engine& e, int target) {
  content::PourDirt(e, target);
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

// The grains as they lie: how many are settled, how many still slide faster than a
// grain may to settle (0.15 m/s), and the contacts of the world, touching or only
// paired by the broad phase.
struct Heap {
  int grains = 0, settled = 0, sliding = 0, contacts = 0, touching = 0;
};
Heap HeapNow() {
  Heap h;
  b2World& world = *eng::PhysicsWorld::Get().box2d();
  for (b2Body* b = world.GetBodyList(); b; b = b->GetNext())
    if (const auto* rb = reinterpret_cast<const eng::Rigidbody2D*>(b->GetUserData().pointer); rb && rb->canSettle()) {
      ++h.grains;
      h.settled += rb->isSettled();
      h.sliding += b->GetLinearVelocity().LengthSquared() > 0.15f * 0.15f;
    }
  for (b2Contact* c = world.GetContactList(); c; c = c->GetNext(), ++h.contacts) h.touching += c->IsTouching();
  return h;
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
    const Heap h = HeapNow();
    std::fprintf(stderr,
                 "  render alone: %.3f ms; %d of %d grains settled, %d sliding; %d contacts (%d touching); "
                 "%llu drawings waited for the physics\n",
                 Median(render), h.settled, h.grains, h.sliding, h.contacts, h.touching,
                 (unsigned long long)eng::PhysicsWorld::Get().waitsForStep());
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
      eng::WorkerPool::ResizeShared(sizes[k]);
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
  eng::WorkerPool::ResizeShared(sizes[0]);
  std::printf("%16s %10s %10s %12s %12s\n", "drawing_helpers", "frame_ms", "render_ms", "frame_vs_3", "render_vs_3");
  const double frame3 = frame[0].empty() ? 0 : Median(frame[0]), render3 = render[0].empty() ? 0 : Median(render[0]);
  for (int k = 0; k < 3; ++k) {
    if (frame[k].empty()) continue;
    const double f = Median(frame[k]), r = Median(render[k]);
    std::printf("%16d %10.3f %10.3f %+11.1f%% %+11.1f%%\n", sizes[k], f, r, frame3 > 0 ? 100 * (f / frame3 - 1) : 0.0,
                render3 > 0 ? 100 * (r / render3 - 1) : 0.0);
  }
}

// The middle of three pours by CPU ratio, beside the lowest and highest.
struct Middle {
  Row row;
  double lo = 0, hi = 0;
};
Middle MiddleOf(std::vector<Row> rows) {
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.cpuRatio() < b.cpuRatio(); });
  return {rows[rows.size() / 2], rows.front().cpuRatio(), rows.back().cpuRatio()};
}

// The last core this process may run on, for taskset.
int LastCore() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
  int last = 0;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &set)) last = c;
  return last;
}

// Runs `cmd` and returns what it printed, empty when it failed.
std::string Output(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  return pclose(p) == 0 ? out : std::string();
}

constexpr int kSizes[] = {250, 1000, 2000, 4000};
constexpr int kCountedFrames = 20, kCountedSteps = 10, kCountedDraws = 5;

// The instructions of one callgrind dump (its "totals:" line), 0 if none.
double DumpTotal(const std::string& file) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("totals:", 0) == 0) return std::atof(line.c_str() + 7);
  return 0;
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
    const Heap h = HeapNow();
    std::printf("ran %d frames at %d grains (%d of %d settled, %d sliding; %d contacts, %d touching); "
                "%llu draws waited for the physics\n",
                frames, bench::Alive(*e), h.settled, h.grains, h.sliding, h.contacts, h.touching,
                (unsigned long long)eng::PhysicsWorld::Get().waitsForStep());
    // How many of the world's consecutive contacts lie within a kilobyte of each other.
    int pairs = 0, near = 0;
    for (b2Contact* c = eng::PhysicsWorld::Get().box2d()->GetContactList(); c && c->GetNext(); c = c->GetNext(), ++pairs)
      near += std::abs(reinterpret_cast<char*>(c) - reinterpret_cast<char*>(c->GetNext())) < 1024;
    std::printf("contacts within 1 KiB of the next: %.0f %%\n", pairs ? 100.0 * near / pairs : 0.0);
    if (const char* shot = std::getenv("KR_BENCH_SHOT")) e->renderer()->SaveScreenshot(shot);
    return 0;
  }

  if (argc == 3 && std::string(argv[1]) == "--instr") {
    // Three dumps, each of every thread since the counts were zeroed: the game's
    // frames, the floor's steps, the floor's drawings.
    auto e = MakeEngine();
    if (!e || !Pour(*e, std::atoi(argv[2]))) return 1;
    for (int i = 0; i < 30; ++i) e->Frame();
    CALLGRIND_ZERO_STATS;
    for (int i = 0; i < kCountedFrames; ++i) e->Frame();
    CALLGRIND_DUMP_STATS;
    eng::PhysicsWorld& world = eng::PhysicsWorld::Get();
    auto plain = bench::CloneWorld(*world.box2d());
    bench::TakeFirstStep(*e, *plain);
    CALLGRIND_ZERO_STATS;
    for (int i = 0; i < kCountedSteps; ++i)
      plain->Step(e->fixedDeltaTime(), std::max(1, world.velocityIterations), std::max(1, world.positionIterations));
    CALLGRIND_DUMP_STATS;
    std::vector<double> t;
    double cpu = 0;
    bench::FloorDraws(*e, 1, t, cpu, nullptr);  // the plain grains' picture loaded
    CALLGRIND_ZERO_STATS;
    bench::FloorDraws(*e, kCountedDraws, t, cpu, nullptr);
    CALLGRIND_DUMP_STATS;
    return 0;
  }

  if (argc == 2 && std::string(argv[1]) == "--onecore") {
    for (int n : {1000, 2000, 4000}) {
      std::vector<Row> rows;
      for (int rep = 0; rep < kPours; ++rep) rows.push_back(Measure(n, 120)[0]);
      std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.ratio() < b.ratio(); });
      const Row& r = rows[rows.size() / 2];
      std::printf("%d %.3f %.3f %.3f %.3f %.3f %.3f\n", n, r.frame, r.floor(), r.frameCpu, r.floorCpu(),
                  rows.front().ratio(), rows.back().ratio());
    }
    return 0;
  }

  std::printf("%7s %8s %9s %9s %7s %9s %8s %9s %9s %7s %13s\n", "grains", "state", "frame_ms", "floor_ms", "ratio",
              "beside_ms", "b_ratio", "frame_cpu", "floor_cpu", "cpu_r", "cpu_r_range");
  double headline = 0, wallHeadline = 0, cpuAt2000 = 0, cpuAt4000 = 0;
  for (int n : kSizes) {
    // Three pours each, the same grains the same way: the row shown is the pour with the
    // middle CPU ratio, beside the lowest and highest, so that one burst of load on the
    // machine neither makes nor spoils a figure.
    std::vector<std::vector<Row>> pours;
    for (int rep = 0; rep < kPours; ++rep) pours.push_back(Measure(n, 120));
    for (std::size_t k = 0; k < 2; ++k) {
      std::vector<Row> rows;
      for (auto& p : pours) rows.push_back(p[k]);
      const Middle m = MiddleOf(rows);
      const Row& r = m.row;
      if (k == 0 && n == 1000) {
        headline = r.cpuRatio();
        wallHeadline = r.ratio();
      }
      if (k == 0 && n == 2000) cpuAt2000 = r.frameCpu;
      if (k == 0 && n == 4000) cpuAt4000 = r.frameCpu;
      std::printf("%7d %8s %9.3f %9.3f %7.3f %9.3f %8.3f %9.3f %9.3f %7.3f %6.3f-%.3f\n", n, k == 0 ? "poured" : "at_rest",
                  r.frame, r.floor(), r.ratio(), r.floorBeside, r.besideRatio(), r.frameCpu, r.floorCpu(), r.cpuRatio(),
                  m.lo, m.hi);
    }
  }
  std::printf("peak_memory_mb %.1f\n", bench::PeakMemoryMb());
  std::printf("cpu_growth_poured_4000_over_2000 %.3f\n", cpuAt2000 > 0 ? cpuAt4000 / cpuAt2000 : 0);

  // One core: this program again under taskset, the game seeing the one core it may use.
  const std::string one = Output("taskset -c " + std::to_string(LastCore()) + " '" + argv[0] + "' --onecore");
  std::istringstream rows(one);
  for (std::string line; std::getline(rows, line);) {
    int n = 0;
    double frame = 0, floor = 0, frameCpu = 0, floorCpu = 0, lo = 0, hi = 0;
    if (std::sscanf(line.c_str(), "%d %lf %lf %lf %lf %lf %lf", &n, &frame, &floor, &frameCpu, &floorCpu, &lo, &hi) != 7)
      continue;
    std::printf("onecore_ratio_poured_%d %.3f (frame %.3f ms, floor %.3f ms; cpu %.3f / %.3f ms; range %.3f-%.3f)\n", n,
                floor > 0 ? frame / floor : 0, frame, floor, frameCpu, floorCpu, lo, hi);
  }
  if (one.empty()) std::printf("onecore_ratio_poured_1000 unknown (taskset missing or failed)\n");

  // Instructions, counted by callgrind over every thread.
  if (std::system("valgrind --version > /dev/null 2>&1") == 0) {
    std::filesystem::create_directories(test::TempRoot("bench"));
    const std::string out = (test::TempRoot("bench") / "dirt.callgrind").string();
    for (int k = 1; k <= 3; ++k) std::filesystem::remove(out + "." + std::to_string(k));
    const std::string cmd = "valgrind --tool=callgrind --callgrind-out-file=" + out + " '" +
                            argv[0] + "' --instr 1000 > /dev/null 2>&1";
    const bool ran = std::system(cmd.c_str()) == 0;
    const double game = DumpTotal(out + ".1") / kCountedFrames;
    const double floor = DumpTotal(out + ".2") / kCountedSteps + DumpTotal(out + ".3") / kCountedDraws;
    if (ran && game > 0 && floor > 0)
      std::printf("instr_ratio_poured_1000 %.3f (frame %.2f M, floor %.2f M)\n", game / floor, game / 1e6, floor / 1e6);
    else
      std::printf("instr_ratio_poured_1000 unknown (callgrind failed)\n");
  }
  DrawingHelpers();
  std::printf("ratio_poured_1000 %.3f\n", wallHeadline);
  // The playground just after a pour of a thousand grains, in CPU work: what a child sees most.
  std::printf("cpu_ratio_poured_1000 %.3f\n", headline);
  return 0;
}
