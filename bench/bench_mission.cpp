// What a frame of a real mission costs at its busiest moment: each mission is played by
// its own script (tests/app/scripts/mission_N.txt) from --mission N, headless with every
// frame drawn, and the moment with the most live dirt is found. The heaviest mission is
// then played again to that moment and its whole frames (physics, game steps, render)
// are measured beside the floor of BenchSupport.h taken from the same state. A third
// play of it times every frame of its first scripted minute, pouring and scooping.
//
//   bench_mission     a line per mission (busiest moment, live grains), the heaviest
//                     one's frame and floor, its minute's frame times (p50, p99, max),
//                     the peak memory, and "mission_ratio R" last
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "content/missions/MissionCatalogue.h"
#include "engine/input/Input.h"
#include "game/flow/GameManager.h"

namespace {

using bench::Clock;
using bench::Median;
using bench::Ms;
using bench::Alive;

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A fresh engine in mission `n`, its script fed to the input as a child would give it.
std::unique_ptr<eng::Engine> StartMission(int n) {
  auto e = std::make_unique<eng::Engine>(bench::DrawnFrames());
  std::string error;
  auto script = eng::InputScript::Parse(
      Slurp(std::string(KR_SOURCE_DIR) + "/tests/app/scripts/mission_" + std::to_string(n) + ".txt"), error);
  if (!script) {
    std::fprintf(stderr, "mission %d: %s\n", n, error.c_str());
    return nullptr;
  }
  e->input().SetScript(std::move(*script));
  if (!e->LoadSceneNow("Main")) return nullptr;
  kr::GameManager::Instance()->launchMission = n;
  return e;
}

struct Busiest {
  int mission = -1;
  int frame = 0;
  int alive = 0;
};

}  // namespace

int main() {
  bench::InitLibraries();

  // Find each mission's busiest frame (most live grains) over its scripted play.
  Busiest heaviest;
  std::printf("%8s %14s %12s\n", "mission", "busiest_at_s", "live_grains");
  for (int n = 0; n < int(content::MissionCatalogue().size()); ++n) {
    auto e = StartMission(n);
    if (!e) return 1;
    Busiest b{n, 0, 0};
    for (int f = 0; f < 60 * 60 && e->FindObjectOfType<kr::GameManager>(); ++f) {
      e->Frame();
      if (const int a = Alive(*e); a > b.alive) b = {n, f, a};
    }
    std::printf("%8d %14.2f %12d\n", n, b.frame / 60.0, b.alive);
    if (b.alive > heaviest.alive) heaviest = b;
  }

  // Play the heaviest again to half a second before that moment, then measure.
  auto e = StartMission(heaviest.mission);
  if (!e) return 1;
  const int frames = 60;
  for (int f = 0; f < std::max(0, heaviest.frame - frames / 2); ++f) e->Frame();
  const int alive = Alive(*e);
  const bench::FrameAndFloor m = bench::MeasureBesideFloor(*e, frames);
  const double frame = m.frame, floor = m.floor(), step = m.floorStep, draw = m.floorDraw;
  std::printf("heaviest: mission %d at %.2f s, %d live grains: frame %.3f ms, floor %.3f ms (box2d %.3f, sprites %.3f)\n",
              heaviest.mission, heaviest.frame / 60.0, alive, frame, floor, step, draw);
  e.reset();

  // The heaviest mission's first minute as a child plays it, every frame timed.
  e = StartMission(heaviest.mission);
  if (!e) return 1;
  std::vector<double> minute;
  for (int f = 0; f < 60 * 60 && e->FindObjectOfType<kr::GameManager>(); ++f) {
    auto t0 = Clock::now();
    e->Frame();
    minute.push_back(Ms(Clock::now() - t0));
  }
  std::sort(minute.begin(), minute.end());
  auto at = [&](double q) { return minute.empty() ? 0 : minute[std::min(minute.size() - 1, std::size_t(q * double(minute.size())))]; };
  std::printf("minute: %zu frames, p50 %.3f ms, p99 %.3f ms, max %.3f ms\n", minute.size(), at(0.5), at(0.99),
              minute.empty() ? 0 : minute.back());
  std::printf("peak_memory_mb %.1f\n", bench::PeakMemoryMb());
  std::printf("mission_ratio %.3f\n", floor > 0 ? frame / floor : 0);
  return 0;
}
