// How quickly the game shows something. Two figures:
//
//   first_frame_ms   a headless start straight into the main scene, from the moment the
//                    process is spawned to the end of the main scene's first drawn frame
//                    (the same start as the game's: SDL, fonts, content, engine, scene);
//                    the median of several runs, each a fresh process so that nothing
//                    is cached but what the operating system caches.
//   handover_max_ms  the longest frame while the splash hands over to the lobby, in a
//                    run that draws every frame and paces the splash at the frame rate
//                    as a window does; the splash's own first frame is reported beside it.
//
//   bench_startup                 both figures, the handover one last
//   bench_startup --child-main    one start into the main scene (what the parent spawns)
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/runtime/Engine.h"
#include "engine/core/Log.h"

extern char** environ;

namespace {

using bench::Clock;
using bench::Median;
using bench::Ms;

// The child: starts as the game does and writes one line the moment its first main
// frame is drawn, then the split of its own time.
int ChildMain() {
  const auto t0 = Clock::now();
  bench::InitLibraries();
  eng::Engine e(bench::DrawnFrames());
  const auto t1 = Clock::now();
  if (!e.LoadSceneNow("Main")) return 1;
  const auto t2 = Clock::now();
  e.Frame();
  const auto t3 = Clock::now();
  std::printf("frame\n");
  std::fflush(stdout);
  std::printf("split %.3f %.3f %.3f\n", Ms(t1 - t0), Ms(t2 - t1), Ms(t3 - t2));
  std::fflush(stdout);
  return 0;
}

struct Start {
  double firstFrame = 0, init = 0, scene = 0, frame = 0;
};

// Spawns the child and times it until its "frame" line arrives.
bool SpawnOnce(const char* self, Start& out) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  char arg[] = "--child-main";
  char* argv[] = {const_cast<char*>(self), arg, nullptr};
  pid_t pid = 0;
  const auto t0 = Clock::now();
  const int rc = posix_spawn(&pid, self, &fa, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&fa);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return false;
  }
  FILE* in = fdopen(fds[0], "r");
  char line[256];
  bool ok = false;
  while (in && std::fgets(line, sizeof line, in)) {
    if (std::string(line) == "frame\n") {
      out.firstFrame = Ms(Clock::now() - t0);
      ok = true;
    } else if (std::sscanf(line, "split %lf %lf %lf", &out.init, &out.scene, &out.frame) == 3) {
      break;
    }
  }
  if (in) std::fclose(in);
  int status = 0;
  waitpid(pid, &status, 0);
  return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The splash as a window shows it, each frame paced at the frame rate, and the lobby's
// first second after it.
void Handover(double& splashFirst, double& handoverMax, double& handoverFrameAt) {
  eng::Engine e(bench::DrawnFrames());
  e.LoadSceneNow("Splash");
  const auto period = std::chrono::microseconds(1000000 / 60);
  auto next = Clock::now();
  splashFirst = handoverMax = handoverFrameAt = 0;
  bool first = true;
  while (e.time() < 4.0) {
    std::this_thread::sleep_until(next);
    next += period;
    const bool wasSplash = e.sceneName() == "Splash";
    const auto t0 = Clock::now();
    e.Frame();
    const double ms = Ms(Clock::now() - t0);
    if (first) {
      splashFirst = ms;
      first = false;
    } else if (e.time() > 2.0) {
      handoverMax = std::max(handoverMax, ms);
    }
    if (wasSplash && e.sceneName() != "Splash") handoverFrameAt = ms;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--child-main") return ChildMain();

  std::vector<Start> runs;
  for (int i = 0; i < 11; ++i) {
    Start s;
    if (SpawnOnce(argv[0], s)) runs.push_back(s);
  }
  if (runs.empty()) {
    std::fprintf(stderr, "the main scene did not start\n");
    return 1;
  }
  auto med = [&](double Start::*m) {
    std::vector<double> v;
    for (auto& r : runs) v.push_back(r.*m);
    return Median(v);
  };
  std::printf("%16s %10s %10s %14s\n", "first_frame_ms", "init_ms", "scene_ms", "first_draw_ms");
  std::printf("%16.1f %10.1f %10.1f %14.1f\n", med(&Start::firstFrame), med(&Start::init), med(&Start::scene),
              med(&Start::frame));

  bench::InitLibraries();
  double splashFirst = 0, handoverMax = 0, handoverFrame = 0;
  Handover(splashFirst, handoverMax, handoverFrame);
  std::printf("%16s %18s %16s\n", "splash_first_ms", "handover_frame_ms", "handover_max_ms");
  std::printf("%16.1f %18.1f %16.1f\n", splashFirst, handoverFrame, handoverMax);
  std::printf("first_frame_ms %.1f\n", med(&Start::firstFrame));
  std::printf("handover_max_ms %.1f\n", handoverMax);
  return 0;
}
