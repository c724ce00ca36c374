// What a scripted run costs when a script holds many events at one time: N presses and
// releases all due at 0 s, drained one pointer transition a frame, beside a floor in the
// same run: the same engine running the same frames with an empty script. Also the parse
// time of the N-line script and the one frame that queues all N events.
//
//   bench_input_script        the table, then "ratio_100000 R" (heaviest over floor) last
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/runtime/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

constexpr int kFrames = 600;  // ten game seconds

struct Cost {
  double firstFrameMs;  // the frame that queues every due event: linear in their number
  double msPerGameSecond;  // the frames after it, each taking one transition off the queue
};

Cost RunFrames(const eng::InputScript& script) {
  eng::EngineConfig cfg;
  cfg.headless = true;
  cfg.createRenderer = false;
  eng::Engine e(cfg);
  e.input().SetScript(script);
  const auto t0 = Clock::now();
  e.Frame();
  const auto t1 = Clock::now();
  e.RunFrames(kFrames);
  return {Ms(t1 - t0), Ms(Clock::now() - t1) / (kFrames / 60.0)};
}

}  // namespace

int main() {
  SDL_Init(0);
  eng::Log::SetEcho(false);
  const double floor = RunFrames({}).msPerGameSecond;
  std::printf("%-10s %10s %16s %22s %10s\n", "events", "parse ms", "first frame ms", "ms per game second",
              "vs floor");
  std::printf("%-10s %10s %16s %22.3f %10s\n", "none", "-", "-", floor, "1.00");
  double heaviest = 0;
  for (int n : {1000, 10000, 100000}) {
    std::string text;
    text.reserve(std::size_t(n) * 16);
    for (int i = 0; i < n / 2; ++i) text += "0 down 10 20\n0 up 10 20\n";
    std::string err;
    const auto p0 = Clock::now();
    auto script = eng::InputScript::Parse(text, err);
    const double parseMs = Ms(Clock::now() - p0);
    if (!script) {
      std::fprintf(stderr, "%s\n", err.c_str());
      return 1;
    }
    const Cost c = RunFrames(*script);
    heaviest = c.msPerGameSecond;
    std::printf("%-10d %10.1f %16.2f %22.3f %10.2f\n", n, parseMs, c.firstFrameMs, c.msPerGameSecond,
                c.msPerGameSecond / std::max(floor, 1e-9));
  }
  std::printf("ratio_100000 %.2f\n", heaviest / std::max(floor, 1e-9));
  SDL_Quit();
  return 0;
}
