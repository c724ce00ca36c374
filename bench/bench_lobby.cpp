// What a drawn frame of the interface costs, every frame drawn as in a window,
// offscreen at 1280x720. Two states: the lobby a child sees most (the title with its
// shadow over the scenery, the portraits and the controls), and the heaviest page of
// text over it, the language page of the settings popup (its title and three language
// names over the shaded lobby).
//
// The figures are instructions per drawn frame, counted by callgrind when valgrind is
// installed (the benchmark runs itself under it, counting only the measured frames).
// Beside them, in the same run, the wall time of a frame, of the same frame with its
// texts turned off, and of a frame that draws the same pictures as plain sprites and
// nothing else: the floor.
//
//   bench_lobby                     the table, the counts, the heaviest count last
//   bench_lobby --frames N STATE    N drawn frames of STATE (lobby, language), counted alone
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/runtime/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Ui.h"

namespace {

using bench::Clock;
using bench::Median;
using bench::Ms;

const char* const kStates[] = {"lobby", "language"};

// The lobby as the splash hands it over, once its opening fade is done; for "language"
// the language page opened from it, once it has popped up.
std::unique_ptr<eng::Engine> Make(const std::string& state) {
  auto e = std::make_unique<eng::Engine>(bench::DrawnFrames());
  if (!e->LoadSceneNow("Main")) return nullptr;
  e->RunSeconds(2.0);
  if (state == "language") {
    eng::Object* b = e->Find("Btn_Language");
    if (!b || !b->GetComponent<eng::Button>()) return nullptr;
    b->GetComponent<eng::Button>()->Click();
    e->RunSeconds(1.5);
  } else if (state != "lobby") {
    return nullptr;
  }
  return e;
}

template <class F>
double TimeFrames(int frames, F&& frame) {
  std::vector<double> t;
  for (int i = 0; i < frames; ++i) {
    auto t0 = Clock::now();
    frame();
    t.push_back(Ms(Clock::now() - t0));
  }
  return Median(t);
}

// The floor: every picture the lobby shows, drawn as a plain sprite at its place.
double SpritesFloor(eng::Engine& e, int frames) {
  struct Item {
    eng::Texture* tex;
    eng::Vec2 p[4];
    eng::Color c;
  };
  std::vector<Item> items;
  const eng::Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  for (auto* img : e.FindObjectsOfType<eng::Image>()) {
    if (!img->sprite || eng::EffectiveGroup(img->gameObject()).alpha <= 0) continue;
    auto* rt = img->GetComponent<eng::RectTransform>();
    const eng::Rect r = rt->ScreenRect();
    items.push_back({img->sprite->texture.get(),
                     {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}},
                     img->color});
  }
  eng::Renderer& r = *e.renderer();
  return TimeFrames(frames, [&] {
    r.BeginFrame(eng::Color::White());
    for (auto& it : items) r.DrawQuad(it.tex, it.p, uv, it.c);
    r.EndFrame();
  });
}

void SetTexts(eng::Engine& e, bool on) {
  for (auto* t : e.FindObjectsOfType<eng::Text>(true)) t->SetEnabled(on);
}

// Runs this program again under callgrind and reads back the instructions of its
// measured frames; 0 when valgrind is missing or the run failed.
double CountedInstructionsPerFrame(const char* self, const std::string& state, int frames) {
  if (std::system("valgrind --version > /dev/null 2>&1") != 0) return 0;
  std::filesystem::create_directories(test::TempRoot("bench"));
  const auto out = test::TempRoot("bench") / "lobby.callgrind";
  std::filesystem::remove(out);
  const std::string cmd = "valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=" + out.string() +
                          " '" + self + "' --frames " + std::to_string(frames) + " " + state + " > /dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return 0;
  std::ifstream in(out);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("totals:", 0) == 0 || line.rfind("summary:", 0) == 0)
      return std::atof(line.c_str() + line.find(':') + 1) / frames;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bench::InitLibraries();

  if (argc == 4 && std::string(argv[1]) == "--frames") {
    const int frames = std::atoi(argv[2]);
    auto e = Make(argv[3]);
    if (!e) return 1;
    CALLGRIND_TOGGLE_COLLECT;
    for (int i = 0; i < frames; ++i) e->Frame();
    CALLGRIND_TOGGLE_COLLECT;
    if (const char* shot = std::getenv("KR_BENCH_SHOT")) e->renderer()->SaveScreenshot(shot);
    return 0;
  }

  const int frames = 120;
  std::printf("%10s %10s %14s %12s %8s\n", "state", "frame_ms", "no_text_ms", "sprites_ms", "ratio");
  for (const char* state : kStates) {
    auto e = Make(state);
    if (!e) {
      std::fprintf(stderr, "could not open the %s\n", state);
      return 1;
    }
    const double frame = TimeFrames(frames, [&] { e->Frame(); });
    SetTexts(*e, false);
    const double noText = TimeFrames(frames, [&] { e->Frame(); });
    SetTexts(*e, true);
    const double floor = SpritesFloor(*e, frames);
    std::printf("%10s %10.3f %14.3f %12.3f %8.3f\n", state, frame, noText, floor, floor > 0 ? frame / floor : 0);
  }
  double heaviest = 0;
  const char* which = "";
  for (const char* state : kStates) {
    const double ipf = CountedInstructionsPerFrame(argv[0], state, 20);
    if (ipf <= 0) {
      std::printf("instructions_per_frame unknown (valgrind missing or failed)\n");
      return 0;
    }
    std::printf("%s_instructions_per_frame %.0f\n", state, ipf);
    if (ipf > heaviest) {
      heaviest = ipf;
      which = state;
    }
  }
  std::printf("heaviest_instructions_per_frame %.0f (%s)\n", heaviest, which);
  return 0;
}
