// The most memory each scene holds as a player sees it, every frame drawn as in a
// window: the lobby left to itself, each mission played by its own script
// (tests/app/scripts/mission_N.txt), the finished site with its buses and toys
// (site_toys.txt) and the playground (playground_taps.txt, then its dirt poured by
// the trucks). Each scene runs in a process of its own, so that one scene's peak
// is not another's; a few run side by side.
//
//   bench_memory                  a line per scene, "peak_mb_max M" last
//   bench_memory --scene NAME     one scene alone in this process (what the table runs)
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "content/missions/MissionCatalogue.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"
#include "game/flow/GameManager.h"

extern char** environ;

namespace {

struct Scene {
  std::string name;
  std::string scene = "Main";
  int mission = -1, site = -1;
  std::string script;  // under tests/app/scripts, empty for none
  double seconds = 0;
};

std::string Slurp(const std::string& path);

// The time of a script's last line, seconds.
double LastTime(const std::string& script) {
  std::istringstream in(script);
  double last = 0;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') last = std::max(last, std::atof(line.c_str()));
  return last;
}

std::vector<Scene> Scenes() {
  const std::string scripts = std::string(KR_SOURCE_DIR) + "/tests/app/scripts/";
  std::vector<Scene> all;
  all.push_back({"lobby", "Main", -1, -1, "", 20});
  // Each mission with a script, to its last line and a few seconds more.
  for (int n = 0; n < int(content::MissionCatalogue().size()); ++n) {
    const std::string script = "mission_" + std::to_string(n) + ".txt";
    if (!std::filesystem::exists(scripts + script)) continue;
    all.push_back({"mission_" + std::to_string(n), "Main", n, -1, script, LastTime(Slurp(scripts + script)) + 3});
  }
  all.push_back({"site", "Main", -1, 2, "site_toys.txt", 10});
  all.push_back({"playground", "Playground", -1, -1, "playground_taps.txt", 20});
  return all;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// One scene played to its end in this process.
int RunScene(const Scene& s) {
  eng::Engine e(bench::DrawnFrames());
  if (!s.script.empty()) {
    std::string error;
    auto script = eng::InputScript::Parse(Slurp(std::string(KR_SOURCE_DIR) + "/tests/app/scripts/" + s.script), error);
    if (!script) {
      std::fprintf(stderr, "%s: %s\n", s.script.c_str(), error.c_str());
      return 1;
    }
    e.input().SetScript(std::move(*script));
  }
  e.input().resolveTap = [&e](const std::string& name) { return e.ui().TapPoint(e, name); };
  if (!e.LoadSceneNow(s.scene)) return 1;
  if (s.mission >= 0) kr::GameManager::Instance()->launchMission = s.mission;
  if (s.site >= 0 && !kr::GameManager::Instance()->OpenFinishedSite(s.site)) return 1;
  if (s.scene == "Playground") {
    // The taps, then every truck pouring over and over, as a child does.
    e.RunUntil(3.0);
    while (e.time() < s.seconds) {
      for (const float x : {840.0f, 1020.0f, 1180.0f}) {
        e.input().PushPointerDown({x, 470});
        e.RunFrames(40);
        e.input().PushPointerUp({x, 470});
        e.RunFrames(20);
      }
    }
    return 0;
  }
  e.RunUntil(s.seconds);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bench::InitLibraries();
  const std::vector<Scene> scenes = Scenes();
  if (argc == 3 && std::string(argv[1]) == "--scene") {
    for (const Scene& s : scenes)
      if (s.name == argv[2]) return RunScene(s);
    std::fprintf(stderr, "no scene %s\n", argv[2]);
    return 2;
  }

  // Three at a time, each its own process; the kernel keeps each one's peak.
  constexpr std::size_t kAtOnce = 3;
  std::vector<double> peaks(scenes.size(), -1);
  for (std::size_t first = 0; first < scenes.size(); first += kAtOnce) {
    std::vector<pid_t> pids;
    for (std::size_t i = first; i < scenes.size() && i < first + kAtOnce; ++i) {
      std::string flag = "--scene", name = scenes[i].name;
      char* args[] = {argv[0], flag.data(), name.data(), nullptr};
      pid_t pid = -1;
      if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, args, environ) != 0) pid = -1;
      pids.push_back(pid);
    }
    for (std::size_t k = 0; k < pids.size(); ++k) {
      if (pids[k] < 0) continue;
      int status = 0;
      rusage u{};
      if (wait4(pids[k], &status, 0, &u) == pids[k] && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        peaks[first + k] = double(u.ru_maxrss) / 1024.0;
    }
  }
  double worst = 0;
  bool failed = false;
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    if (peaks[i] < 0) {
      std::printf("peak_mb_%s failed\n", scenes[i].name.c_str());
      failed = true;
      continue;
    }
    std::printf("peak_mb_%s %.1f\n", scenes[i].name.c_str(), peaks[i]);
    worst = std::max(worst, peaks[i]);
  }
  std::printf("peak_mb_max %.1f\n", worst);
  return failed ? 1 : 0;
}
