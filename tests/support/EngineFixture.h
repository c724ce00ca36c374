#pragma once
// A fresh headless engine per test: fixed 60 fps game time, seeded random, the
// recording audio back end, no window.
#include <SDL.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/audio/AudioBackend.h"
#include "engine/runtime/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/resources/Resources.h"
#include "support/TempRoot.h"

namespace test {

inline std::filesystem::path TempDir(const std::string& tag) {
  auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = tag + "_" + (info ? std::string(info->test_suite_name()) + "_" + info->name() : "x");
  for (char& c : name)
    if (c == '/') c = '_';
  auto p = TempRoot("tests") / name;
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

// An object a test relies on is missing (renamed or gone from the scene). Thrown out of
// the test body, GoogleTest fails that one test with this text and goes on.
class MissingObject : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The first active object of that name, and a component on it, for a test that needs
// them: a missing one ends the running test with the name instead of a null dereference
// that would bring the whole test binary down.
inline eng::Object& Need(eng::Engine& e, std::string_view name) {
  eng::Object* o = e.Find(name);
  if (!o) throw MissingObject("no active object named '" + std::string(name) + "' in the scene");
  return *o;
}
template <class T>
T& Need(eng::Object& o) {
  T* c = o.GetComponent<T>();
  if (!c) throw MissingObject("the object '" + o.Path() + "' has no " + T::kTypeName);
  return *c;
}
template <class T>
T& Need(eng::Engine& e, std::string_view name) {
  return Need<T>(Need(e, name));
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
