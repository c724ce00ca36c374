#pragma once
// A fresh headless engine per test: fixed 60 fps game time, seeded random, the
// recording audio back end, no window.
#include <SDL.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/resources/Resources.h"

namespace test {

inline std::filesystem::path TempDir(const std::string& tag) {
  auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = tag + "_" + (info ? std::string(info->test_suite_name()) + "_" + info->name() : "x");
  for (char& c : name)
    if (c == '/') c = '_';
  // One folder per process, gone when it exits: the same test run at once from another
  // build (a sanitizer build, another checkout) must not share its files.
  static const struct Own {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "kelvorigs-tests" / std::to_string(getpid());
    ~Own() {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  } own;
  auto p = own.dir / name;
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
}

// RGBA8888 of a pixel of the last frame drawn, counted y-up from the bottom row as
// world space is (0 without a renderer).
inline std::uint32_t ScreenPixel(eng::Engine& e, int x, int yUp) {
  eng::Renderer* r = e.renderer();
  if (!r) return 0;
  std::uint32_t px = 0;
  SDL_Rect rect{x, r->height() - 1 - yUp, 1, 1};
  SDL_RenderReadPixels(r->sdl(), &rect, SDL_PIXELFORMAT_RGBA8888, &px, 4);
  return px;
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Log::SetEcho(false);
    eng::Log::Clear();
    eng::ResetProcessStatics();
    eng::Resources::Clear();
    eng::EngineConfig cfg;
    cfg.dataDir = TempDir("data");
    Configure(cfg);
    engine = std::make_unique<eng::Engine>(cfg);
  }
  void TearDown() override {
    engine.reset();
    eng::ResetProcessStatics();
    eng::Resources::Clear();
  }
  virtual void Configure(eng::EngineConfig&) {}
  eng::Engine& e() { return *engine; }
  eng::RecordingAudioBackend& audio() { return static_cast<eng::RecordingAudioBackend&>(engine->audio()); }
  std::unique_ptr<eng::Engine> engine;
};

}  // namespace test
