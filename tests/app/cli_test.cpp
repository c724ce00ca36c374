// The executable as tests and people drive it: arguments, scripts, screenshots, dumps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/wait.h>

namespace {
namespace fs = std::filesystem;

fs::path Temp(const std::string& name) {
  fs::path p = fs::temp_directory_path() / "kelvorigs-cli" / name;
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

struct RunResult {
  int status;
  std::string err;
};

RunResult Kelvorigs(const std::string& args, const fs::path& dir) {
  const std::string errFile = (dir / "stderr.txt").string();
  const std::string cmd = std::string(KR_BINARY) + " " + args + " 2>" + errFile + " >/dev/null";
  int raw = std::system(cmd.c_str());
  std::ifstream in(errFile);
  std::stringstream ss;
  ss << in.rdbuf();
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ss.str()};
}

nlohmann::json::const_iterator FindObject(const nlohmann::json& dump, const std::string& name) {
  const auto& objs = dump["objects"];
  for (auto it = objs.begin(); it != objs.end(); ++it)
    if ((*it)["name"] == name) return it;
  return objs.end();
}

TEST(CliTest, BadArgumentsAndScriptsAreClearErrorsWithStatus2) {
  fs::path d = Temp("bad");
  std::ofstream(d / "bad.txt") << "1 tap Btn_Play\n2 wiggle\n";
  std::ofstream(d / "ghost.txt") << "3.5 tap Nobody_Here\n";
  struct Case {
    std::string args;
    std::string message;
  } cases[] = {
      {"--headless --seconds abc", "--seconds needs a number"},
      {"--headless --size 12", "--size needs WxH"},
      {"--frobnicate", "unknown argument '--frobnicate'"},
      {"--headless --screenshot nocolon", "--screenshot needs T:PATH"},
      {"--headless --lang xx-QQ", "unknown language code"},
      {"--headless --input " + (d / "bad.txt").string(), "input script line 2: unknown event 'wiggle'"},
      {"--headless --seconds 5 --input " + (d / "ghost.txt").string(), "input script line 1: no active object named 'Nobody_Here'"},
      {"--headless --scene Nowhere", "no scene named 'Nowhere'"},
  };
  for (auto& c : cases) {
    RunResult r = Kelvorigs(c.args + " --data-dir " + (d / "data").string(), d);
    EXPECT_EQ(r.status, 2) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
  }
}

TEST(CliTest, TheWholeRoadRunsHeadlessAndEndsWithTheQuitQuestion) {
  fs::path d = Temp("road");
  const std::string script = std::string(KR_SOURCE_DIR) + "/tests/app/scripts/whole_road.txt";
  RunResult r = Kelvorigs("--headless --seconds 60 --seed 3 --data-dir " + (d / "data").string() + " --input " + script +
                        " --log " + (d / "log.txt").string() + " --dump 20:" + (d / "site.json").string() +
                        " --dump 34:" + (d / "lobby.json").string() + " --screenshot 34:" + (d / "lobby.png").string(),
                    d);
  ASSERT_EQ(r.status, 0) << r.err;
  std::ifstream log(d / "log.txt");
  std::stringstream ls;
  ls << log.rdbuf();
  EXPECT_NE(ls.str().find("[info] Application quit"), std::string::npos) << ls.str();
  EXPECT_EQ(ls.str().find("[error]"), std::string::npos) << ls.str();

  nlohmann::json site = nlohmann::json::parse(std::ifstream(d / "site.json"));
  EXPECT_EQ(site["scene"], "Main");
  auto build = FindObject(site, "Build");
  ASSERT_NE(build, site["objects"].end());
  EXPECT_TRUE((*build)["active"]);

  nlohmann::json lobby = nlohmann::json::parse(std::ifstream(d / "lobby.json"));
  auto play = FindObject(lobby, "Btn_Play");
  ASSERT_NE(play, lobby["objects"].end());
  EXPECT_EQ((*play)["alpha"], 1.0);
  EXPECT_TRUE((*play)["touchable"]);
  EXPECT_EQ((*play)["screen"].size(), 2u);
  auto home = FindObject(lobby, "Btn_Home");
  EXPECT_EQ((*home)["alpha"], 0.0);
  EXPECT_TRUE(fs::file_size(d / "lobby.png") > 1000);
}

TEST(CliTest, HomeAndBackLeadToTheLobbyFromEveryScreen) {
  fs::path d = Temp("home");
  const std::string script = std::string(KR_SOURCE_DIR) + "/tests/app/scripts/home_and_back.txt";
  std::string dumps;
  for (const char* t : {"5.9", "7.5", "10.9", "12.0", "17.2", "19.0"}) dumps += std::string(" --dump ") + t + ":" + (d / (std::string(t) + ".json")).string();
  RunResult r = Kelvorigs("--headless --seconds 19.1 --data-dir " + (d / "data").string() + " --input " + script + dumps, d);
  ASSERT_EQ(r.status, 0) << r.err;
  auto alpha = [&](const char* t, const char* name) {
    nlohmann::json j = nlohmann::json::parse(std::ifstream(d / (std::string(t) + ".json")));
    auto it = FindObject(j, name);
    return it == j["objects"].end() ? -1.0 : (*it).value("alpha", -1.0);
  };
  // After the first back only the home group shows.
  EXPECT_EQ(alpha("5.9", "Panel_BlueprintList"), 0.0);
  EXPECT_EQ(alpha("5.9", "GoToMain"), 1.0);
  EXPECT_EQ(alpha("5.9", "MainPanel"), 0.0);
  // The exit question is up on the mission list and on the building site.
  EXPECT_EQ(alpha("10.9", "MessageBox"), 1.0);
  EXPECT_EQ(alpha("17.2", "BuildUI"), 0.0);
  EXPECT_EQ(alpha("17.2", "MessageBox"), 1.0);
  for (const char* t : {"7.5", "12.0", "19.0"}) {
    EXPECT_EQ(alpha(t, "MainPanel"), 1.0) << t;
    EXPECT_EQ(alpha(t, "GoToMain"), 0.0) << t;
    EXPECT_EQ(alpha(t, "Panel_BlueprintList"), 0.0) << t;
    EXPECT_EQ(alpha(t, "Panel_MisstionList"), 0.0) << t;
  }
}

TEST(CliTest, SiteStartsAtAFinishedBuildingWhereTwoFingersThrowTwoToys) {
  fs::path d = Temp("site");
  const std::string script = std::string(KR_SOURCE_DIR) + "/tests/app/scripts/site_toys.txt";
  std::string dumps;
  for (const char* t : {"5.5", "7.0", "8.5"}) dumps += std::string(" --dump ") + t + ":" + (d / (std::string(t) + ".json")).string();
  RunResult r = Kelvorigs("--headless --site 2 --seconds 8.6 --data-dir " + (d / "data").string() + " --input " + script + dumps, d);
  ASSERT_EQ(r.status, 0) << r.err;
  auto dump = [&](const char* t) { return nlohmann::json::parse(std::ifstream(d / (std::string(t) + ".json"))); };
  // The toys' screen places, under the loading places or under DragItemsRoot.
  auto toys = [](const nlohmann::json& j, const std::string& under) {
    std::vector<std::pair<double, double>> at;
    for (const auto& o : j["objects"])
      if (o["name"] == "DragItem" && o["path"].get<std::string>().find(under) != std::string::npos)
        at.push_back({o["screen"][0], o["screen"][1]});
    return at;
  };
  nlohmann::json waiting = dump("5.5");
  EXPECT_EQ((*FindObject(waiting, "BuildUI"))["alpha"], 1.0);
  EXPECT_EQ((*FindObject(waiting, "MainPanel"))["alpha"], 0.0);
  EXPECT_EQ(toys(waiting, "LoadingPlace").size(), 2u);
  const auto thrown = toys(dump("7.0"), "DragItemsRoot");
  ASSERT_EQ(thrown.size(), 2u);  // both fingers took theirs
  for (auto [x, y] : thrown) {
    EXPECT_GT(x, 500);  // thrown to the right of both buses
    EXPECT_LE(x, 1280);
    EXPECT_GE(y, 0);
    EXPECT_LE(y, 720);
  }
  EXPECT_EQ((*FindObject(dump("8.5"), "BuildUI"))["alpha"], 0.0);  // finish pressed at 7.5

  for (const char* bad : {"9", "x", "-1"}) {
    RunResult b = Kelvorigs(std::string("--headless --seconds 1 --site ") + bad + " --data-dir " + (d / "data").string(), d);
    EXPECT_EQ(b.status, 2) << bad;
    EXPECT_NE(b.err.find("--site"), std::string::npos) << b.err;
  }
}

}  // namespace
