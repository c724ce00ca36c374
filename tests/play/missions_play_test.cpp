// Each mission played to its end by input a child could give (holds, drags, presses),
// from --mission N, headless, at several seeds: every objective starts in order with
// its line, and the building site follows.
#include <gtest/gtest.h>

#include "support/TempRoot.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {
namespace fs = std::filesystem;

struct Played {
  int status;
  std::vector<std::string> lines;  // the keys spoken, in order
  std::string log;
};

Played Play(int mission, int seed) {
  const fs::path dir = test::TempRoot("play") / (std::to_string(mission) + "_" + std::to_string(seed));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string script = std::string(KR_SOURCE_DIR) + "/tests/app/scripts/mission_" + std::to_string(mission) + ".txt";
  const std::string log = (dir / "log.txt").string();
  const std::string cmd = std::string(KR_BINARY) + " --headless --seconds 190 --mission " + std::to_string(mission) +
                          " --seed " + std::to_string(seed) + " --lang en --input " + script + " --log " + log +
                          " --data-dir " + (dir / "data").string() + " >/dev/null 2>&1";
  const int raw = std::system(cmd.c_str());
  Played p{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, {}, {}};
  std::ifstream in(log);
  std::string line;
  const std::string said = "[info] Dialogue ";
  while (std::getline(in, line)) {
    p.log += line + "\n";
    if (line.rfind(said, 0) == 0) p.lines.push_back(line.substr(said.size()));
  }
  return p;
}

struct MissionCase {
  int number;
  std::vector<std::string> lines;
  friend void PrintTo(const MissionCase& c, std::ostream* os) { *os << "mission " << c.number; }
};

class MissionPlayTest : public ::testing::TestWithParam<std::tuple<MissionCase, int>> {};

TEST_P(MissionPlayTest, TheScriptFinishesTheMissionAndTheSiteFollows) {
  const auto& [mission, seed] = GetParam();
  const Played p = Play(mission.number, seed);
  ASSERT_EQ(p.status, 0) << p.log;
  // The objectives' lines, in order, each first said before the next one's.
  std::size_t at = 0;
  for (const auto& key : mission.lines) {
    while (at < p.lines.size() && p.lines[at] != key) ++at;
    ASSERT_LT(at, p.lines.size()) << "never said " << key << "\n" << p.log;
  }
  // Then the building site speaks ("Mission_End_..." while the building still grows):
  // the mission was finished within the run.
  bool site = false;
  for (std::size_t i = at; i < p.lines.size(); ++i)
    site = site || p.lines[i].rfind("Mission_End_", 0) == 0 || p.lines[i].rfind("Build_", 0) == 0;
  EXPECT_TRUE(site) << "the building site never followed\n" << p.log;
  EXPECT_EQ(p.log.find("[error]"), std::string::npos) << p.log;
}

const MissionCase kMissions[] = {
    {0, {"Mission_1_1"}},
    {1, {"Mission_2_1", "Mission_2_2"}},
    {2, {"Mission_3_1"}},
    {3, {"Mission_4_1", "Mission_4_2"}},
    {4, {"Mission_5_1", "Mission_5_2"}},
    {5, {"Mission_6_1"}},
};

INSTANTIATE_TEST_SUITE_P(AllSix, MissionPlayTest, ::testing::Combine(::testing::ValuesIn(kMissions), ::testing::Values(1, 4242)),
                         [](const auto& info) {
                           return "Mission" + std::to_string(std::get<0>(info.param).number) + "_Seed" +
                                  std::to_string(std::get<1>(info.param));
                         });

}  // namespace
