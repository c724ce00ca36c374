#pragma once
// A headless engine with a local cloud folder of the test's own. Cloud results come
// from worker threads, so these tests wait for them in wall time (bounded), running
// frames meanwhile; game time stays fixed-step.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "engine/cloud/Backend.h"
#include "engine/cloud/Cloud.h"
#include "engine/cloud/LocalBackend.h"
#include "support/EngineFixture.h"

namespace test {

inline void WriteFile(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Runs frames until `done` holds or `limit` of wall time has passed. The limit is
// generous: the cloud work runs on real threads, and a machine busy with other builds
// may take seconds to schedule them; a passing test never waits it out.
inline bool PumpUntil(eng::Engine& e, const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::milliseconds(20000)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    e.Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Poll the local folder quickly while a test runs.
struct FastLocalPolling {
  FastLocalPolling() { eng::cloud::LocalBackend::PollInterval() = std::chrono::milliseconds(15); }
  ~FastLocalPolling() { eng::cloud::LocalBackend::PollInterval() = std::chrono::milliseconds(250); }
};

// A back end that counts the fetches reaching it and answers as told.
class ScriptedBackend : public eng::cloud::Backend {
 public:
  eng::cloud::FetchOutcome outcome;
  std::atomic<int> fetches{0};
  eng::cloud::DependencyStatus CheckDependencies() override { return eng::cloud::DependencyStatus::Available; }
  eng::cloud::FetchOutcome FetchRemoteConfig(const eng::cloud::AppOptions&, const eng::cloud::StopFlag&) override {
    ++fetches;
    return outcome;
  }
  void WatchNode(const eng::cloud::AppOptions&, const std::string&, const eng::cloud::StopFlag&,
                 const std::function<void(const eng::cloud::NodeValue&)>&) override {}
  eng::cloud::DownloadOutcome Download(const eng::cloud::AppOptions&, const std::string&, std::size_t,
                                       const eng::cloud::StopFlag&) override {
    return {};
  }
};

// The configured back end, with every fetch held on its worker until the test lets it
// go (or five seconds pass), so a test can look at the game while a fetch is out.
class HeldFetches : public eng::cloud::Backend {
 public:
  explicit HeldFetches(std::shared_ptr<eng::cloud::Backend> inner) : inner_(std::move(inner)) {}
  void Release() {
    {
      std::lock_guard lock(m_);
      released_ = true;
    }
    cv_.notify_all();
  }
  eng::cloud::DependencyStatus CheckDependencies() override { return inner_->CheckDependencies(); }
  eng::cloud::FetchOutcome FetchRemoteConfig(const eng::cloud::AppOptions& project, const eng::cloud::StopFlag& stop) override {
    {
      std::unique_lock lock(m_);
      cv_.wait_for(lock, std::chrono::seconds(5), [this] { return released_; });
    }
    return inner_->FetchRemoteConfig(project, stop);
  }
  void WatchNode(const eng::cloud::AppOptions& app, const std::string& path, const eng::cloud::StopFlag& stop,
                 const std::function<void(const eng::cloud::NodeValue&)>& onValue) override {
    inner_->WatchNode(app, path, stop, onValue);
  }
  eng::cloud::DownloadOutcome Download(const eng::cloud::AppOptions& app, const std::string& path,
                                       std::size_t maxBytes, const eng::cloud::StopFlag& stop) override {
    return inner_->Download(app, path, maxBytes, stop);
  }

 private:
  std::shared_ptr<eng::cloud::Backend> inner_;
  std::mutex m_;
  std::condition_variable cv_;
  bool released_ = false;
};

template <class Base>
class WithCloud : public Base {
 protected:
  std::filesystem::path cloudDir;
  FastLocalPolling polling;
  void Configure(eng::EngineConfig& cfg) override {
    cloudDir = cfg.dataDir / "cloud";
    std::filesystem::create_directories(cloudDir);
    PrepareCloud(cfg);
  }
  // Fills the folder before the engine starts (the configuration is read at start).
  virtual void PrepareCloud(eng::EngineConfig&) {}
  void Write(const std::string& rel, const std::string& text) { WriteFile(cloudDir / rel, text); }
  void TearDown() override {
    eng::cloud::Shutdown();
    Base::TearDown();
  }
};

}  // namespace test
