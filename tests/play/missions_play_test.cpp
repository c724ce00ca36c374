// Each mission played to its end by input a child could give (holds, drags, presses),
// from --mission N, headless, at several seeds: every objective starts in order with
// its line, and the building site follows. A seventh mission made of data alone
// (seventh_mission/) plays the same way.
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

// Mission `mission` played by the script of mission `script` (the same by default),
// from the built assets or from `assets`.
Played Play(int mission, int seed, int script = -1, const fs::path& assets = {}) {
  const fs::path dir = test::TempRoot("play") / (std::to_string(mission) + "_" + std::to_string(seed));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string input = std::string(KR_SOURCE_DIR) + "/tests/app/scripts/mission_" +
                            std::to_string(script < 0 ? mission : script) + ".txt";
  const std::string log = (dir / "log.txt").string();
  const std::string env = assets.empty() ? "" : "KELVORIGS_ASSETS='" + assets.string() + "' ";
  const std::string cmd = env + KR_BINARY + " --headless --every-frame --seconds 190 --mission " + std::to_string(mission) +
                          " --seed " + std::to_string(seed) + " --lang en --input " + input + " --log " + log +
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

// The objectives' lines, in order, each first said before the next one's; then the site.
void ExpectLinesThenSite(const Played& p, const std::vector<std::string>& lines) {
  ASSERT_EQ(p.status, 0) << p.log;
  std::size_t at = 0;
  for (const auto& key : lines) {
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

TEST_P(MissionPlayTest, TheScriptFinishesTheMissionAndTheSiteFollows) {
  const auto& [mission, seed] = GetParam();
  ExpectLinesThenSite(Play(mission.number, seed), mission.lines);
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

// The built assets with the seventh mission's files laid over them: its catalogue,
// its layout, and its text row added to the table. No code knows of it.
fs::path SeventhMissionAssets() {
  const fs::path built = KR_ASSETS_DIR, extra = fs::path(KR_SOURCE_DIR) / "tests/play/seventh_mission";
  const fs::path root = test::TempRoot("play") / "seventh_assets";
  fs::remove_all(root);
  fs::create_directories(root / "Datas");
  for (const auto& e : fs::directory_iterator(built))
    if (e.path().filename() != "Datas") fs::create_symlink(e.path(), root / e.path().filename());
  for (const auto& e : fs::directory_iterator(built / "Datas")) fs::create_symlink(e.path(), root / "Datas" / e.path().filename());
  for (const auto& e : fs::directory_iterator(extra / "Datas")) {
    fs::remove(root / "Datas" / e.path().filename());
    fs::copy_file(e.path(), root / "Datas" / e.path().filename());
  }
  const fs::path table = root / "Datas" / "KelvoRigsData - Localization.csv";
  std::stringstream text;
  text << std::ifstream(built / "Datas" / table.filename()).rdbuf() << std::ifstream(extra / "rows.csv").rdbuf();
  fs::remove(table);
  std::ofstream(table) << text.str();
  return root;
}

TEST(SeventhMissionTest, AMissionOfDataAlonePlaysToItsEndWithItsOwnLine) {
  // Zeli's hole again, with a line of its own: mission 5's script plays it.
  ExpectLinesThenSite(Play(6, 1, 5, SeventhMissionAssets()), {"Mission_7_1"});
}

}  // namespace
