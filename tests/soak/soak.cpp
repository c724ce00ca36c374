// A long run of random play: taps (most of them on a button a tap would reach), drags
// and back keys, seeded, on one scene, headless. When the game quits (a child said yes
// to "quit?"), a new game starts and the run goes on. Prints the peak memory after the
// first game minute, after a warm-up (by then random play has opened every screen and
// its textures and sounds are loaded) and at the end; under the sanitizers any fault
// ends the run.
//
//   kr_soak --scene Main --seconds 3600 [--seed N] [--warm-up S] [--max-growth-mb M]
//
// With --max-growth-mb the run fails when the peak grew by more than M from the
// warm-up to the end.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "content/Content.h"
#include "engine/audio/AudioBackend.h"
#include "engine/runtime/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiSystem.h"

namespace {

// Peak resident memory of the process so far, in MB (VmHWM).
double PeakMb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      double kb = 0;
      status >> kb;
      return kb / 1024.0;
    }
    status.ignore(1 << 20, '\n');
  }
  return 0;
}

struct Player {
  std::mt19937_64 rng;
  int w = 0, h = 0;
  // A drag in progress: frames left and where it goes.
  int dragFrames = 0;
  eng::Vec2 at, step;

  eng::Vec2 RandomPoint() {
    return {std::uniform_real_distribution<float>(0, float(w))(rng),
            std::uniform_real_distribution<float>(0, float(h))(rng)};
  }
  bool Chance(double p) { return std::bernoulli_distribution(p)(rng); }

  // The centre of a random button that a tap there would reach (shown, on top), in
  // top-left pixels; a random point when there is none or by chance.
  eng::Vec2 Target(eng::Engine& e) {
    if (Chance(0.7)) {
      std::vector<eng::Vec2> reachable;
      for (eng::Button* b : e.FindObjectsOfType<eng::Button>()) {
        eng::Object* o = b->gameObject();
        std::optional<eng::Vec2> c = e.ui().ScreenCentre(e, o);
        if (!c) continue;
        eng::Object* hit = e.ui().HitTest(e, *c);
        while (hit && hit != o) hit = hit->parent();
        if (hit) reachable.push_back({c->x, float(h) - c->y});
      }
      if (!reachable.empty()) return reachable[std::uniform_int_distribution<std::size_t>(0, reachable.size() - 1)(rng)];
    }
    return RandomPoint();
  }

  void Act(eng::Engine& e) {
    eng::Input& in = e.input();
    if (dragFrames > 0) {
      at = {at.x + step.x, at.y + step.y};
      if (--dragFrames > 0) {
        in.PushPointerMove(at);
      } else {
        in.PushPointerUp(at);
      }
      return;
    }
    if (Chance(0.01)) {  // a tap, about one in 1.7 seconds
      eng::Vec2 p = Target(e);
      in.PushPointerDown(p);
      in.PushPointerUp(p);
    } else if (Chance(0.01)) {  // a drag or a hold (driving) of up to four seconds
      at = Target(e);
      eng::Vec2 to = RandomPoint();
      dragFrames = std::uniform_int_distribution<int>(5, 240)(rng);
      step = {(to.x - at.x) / float(dragFrames), (to.y - at.y) / float(dragFrames)};
      in.PushPointerDown(at);
    } else if (Chance(0.0005)) {  // the back key, now and then
      in.PushKeyDown("Escape");
      in.PushKeyUp("Escape");
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::string scene = "Main";
  double seconds = 120, warmUp = 600, maxGrowthMb = -1;
  std::uint64_t seed = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i], v = argv[i + 1];
    if (a == "--scene") scene = v;
    else if (a == "--seconds") seconds = std::atof(v.c_str());
    else if (a == "--seed") seed = std::strtoull(v.c_str(), nullptr, 10);
    else if (a == "--max-growth-mb") maxGrowthMb = std::atof(v.c_str());
    else if (a == "--warm-up") warmUp = std::atof(v.c_str());
    else {
      std::cerr << "kr_soak: unknown argument " << a << "\n";
      return 2;
    }
  }
  SDL_Init(0);
  IMG_Init(IMG_INIT_PNG);
  TTF_Init();
  content::RegisterAll();
  eng::Log::SetEcho(false);  // error lines are counted and shown at the end

  Player player;
  player.rng.seed(seed);
  player.w = 1280;
  player.h = 720;
  double played = 0, minutePeak = -1, warmPeak = -1;
  int games = 0;
  while (played < seconds) {
    eng::EngineConfig cfg;
    cfg.headless = true;
    cfg.createRenderer = true;
    cfg.renderEveryFrame = false;
    cfg.seed = seed + std::uint64_t(games);
    cfg.dataDir = std::filesystem::temp_directory_path() / ("kr_soak_" + std::to_string(::getpid()));
    eng::Engine e(cfg);
    ++games;
    if (!e.LoadSceneNow(scene)) {
      std::cerr << "kr_soak: no scene named '" << scene << "'\n";
      return 2;
    }
    const double begin = played;
    while (!e.quitRequested() && played < seconds) {
      player.Act(e);
      e.Frame();
      if (e.frameCount() % 60 == 0) {
        e.RenderNow();  // the drawing path soaks too, once a second
        // The headless back end records every sound event for tests to read; that
        // record is not the game's memory.
        if (auto* rec = dynamic_cast<eng::RecordingAudioBackend*>(&e.audio())) rec->ClearEvents();
      }
      played = begin + e.time();
      if (minutePeak < 0 && played >= 60) minutePeak = PeakMb();
      if (warmPeak < 0 && played >= warmUp) warmPeak = PeakMb();
    }
  }
  const double endPeak = PeakMb();
  int errors = 0;
  for (const std::string& line : eng::Log::Lines()) {
    if (line.rfind("[error] ", 0) != 0) continue;
    if (++errors <= 5) std::printf("%s\n", line.c_str());
  }
  if (minutePeak < 0) minutePeak = endPeak;
  if (warmPeak < 0) warmPeak = endPeak;
  std::error_code ec;
  std::filesystem::remove_all(std::filesystem::temp_directory_path() / ("kr_soak_" + std::to_string(::getpid())), ec);
  std::printf(
      "soak %s seed %llu: %.0f s of game time in %d game(s), %d error line(s); peak memory %.1f MB after the first "
      "minute, %.1f MB after %.0f s, %.1f MB at the end\n",
      scene.c_str(), (unsigned long long)seed, played, games, errors, minutePeak, warmPeak, std::min(warmUp, played), endPeak);
  TTF_Quit();
  IMG_Quit();
  SDL_Quit();
  if (maxGrowthMb >= 0 && endPeak - warmPeak > maxGrowthMb) {
    std::printf("soak %s seed %llu: memory grew by %.1f MB after the warm-up, more than %.1f MB\n", scene.c_str(),
                (unsigned long long)seed, endPeak - warmPeak, maxGrowthMb);
    return 1;
  }
  return 0;
}
