#pragma once
// What every benchmark here shares: the game's own start of its libraries, an
// offscreen engine that draws every frame, and the median of a series of timings.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "content/Content.h"
#include "engine/runtime/Engine.h"
#include "engine/core/Log.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// SDL, images, fonts and the content's scenes and templates, as the game starts them.
inline void InitLibraries() {
  SDL_Init(0);
  IMG_Init(IMG_INIT_PNG);
  TTF_Init();
  eng::Log::SetEcho(false);
  content::RegisterAll();
}

// Headless at the game's default size, every frame drawn as a window draws it.
inline eng::EngineConfig DrawnFrames() {
  eng::EngineConfig cfg;
  cfg.headless = true;
  cfg.createRenderer = true;
  cfg.renderEveryFrame = true;
  cfg.seed = 1;
  cfg.dataDir = std::filesystem::temp_directory_path() / "kelvorigs-bench";
  return cfg;
}

}  // namespace bench
