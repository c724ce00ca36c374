#pragma once
// A fresh headless engine per test: fixed 60 fps game time, seeded random, the
// recording audio back end, no window.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

namespace test {

inline std::filesystem::path TempDir(const std::string& tag) {
  auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = tag + "_" + (info ? std::string(info->test_suite_name()) + "_" + info->name() : "x");
  for (char& c : name)
    if (c == '/') c = '_';
  auto p = std::filesystem::temp_directory_path() / "kelvorigs-tests" / name;
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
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
