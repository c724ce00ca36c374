// Mission layouts are data: every shipped file reads, and a broken one names its file
// and the field at fault.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "content/missions/MissionLayout.h"

namespace {

// A path that cannot be opened gives an empty string rather than an exception, so a missing file
// shows up later as a failed parse.
std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(MissionLayoutTest, EveryShippedLayoutReadsWithItsObjectivesInOrder) {
  // Row n holds the kinds expected in Mission_n.json. Whole lists are compared, so a missing,
  // extra or swapped objective fails as well as a wrong name.
  const std::vector<std::vector<std::string>> kinds{
      {"MissionObject_DigHole"},
      {"MKT_Kopu", "MKT_Tiko"},
      {"MKR_Kopu"},
      {"MissionObject_DropDirt", "MissionObject_CarryDirt"},
      {"MRT_Rumo", "MRT_Tiko"},
      {"MissionObject_FillHolePole"}};
  for (int n = 0; n < 6; ++n) {
    const std::string path = std::string(KR_DEFAULT_ASSETS) + "/Datas/Mission_" + std::to_string(n) + ".json";
    std::string error;
    auto layout = content::ParseMissionLayout(Slurp(path), path, error);
    ASSERT_TRUE(layout) << error;
    std::vector<std::string> got;
    for (const auto& o : layout->objectives) got.push_back(o.kind);
    EXPECT_EQ(got, kinds[std::size_t(n)]) << path;
  }
}

TEST(MissionLayoutTest, ABrokenLayoutNamesTheFileAndTheField) {
  // The cases below each edit one piece of this text. It has to parse first, or a later failure
  // could come from something other than the edit.
  const std::string good = R"({"class": "Mission_Zeli", "camera": {"size": 5, "bounds": [[-10, -4], [10, 10]]},
    "floorY": -6, "terrain": [[-10, 0], [10, 0]],
    "vehicles": [{"id": "zeli", "kind": "Zeli", "at": [0, 1]}],
    "objectives": [{"kind": "MissionObject_FillHolePole", "vehicle": "zeli", "at": [2, 0],
                    "zone": {"at": [0, 0], "size": [2, 2]}}]})";
  std::string error;
  ASSERT_TRUE(content::ParseMissionLayout(good, "m.json", error)) << error;

  struct Case {
    std::string from, to, message;
  };
  // An empty replacement removes the field together with its comma, which leaves valid JSON. The
  // number 1e999 is well formed but too large for a double, and is expected to fail as JSON,
  // without a field name.
  const std::vector<Case> cases{
      {R"("class": "Mission_Zeli")", R"("class": "Mission_Moon")", "m.json: class: unknown mission class"},
      {R"("floorY": -6,)", "", "m.json: floorY: missing"},
      {R"([[-10, 0], [10, 0]])", R"([[10, 0], [-10, 0]])", "m.json: terrain[1]: points must run left to right"},
      {R"("kind": "Zeli")", R"("kind": "Crane")", "m.json: vehicles[0].kind: unknown vehicle"},
      {R"("vehicle": "zeli")", R"("vehicle": "kopu")", "m.json: objectives[0].vehicle: no vehicle 'kopu'"},
      {R"("size": [2, 2])", R"("size": [2, -2])", "m.json: objectives[0].zone.size: expected a positive"},
      {R"("at": [2, 0])", R"("at": [2, "x"])", "m.json: objectives[0].at[1]: expected a number"},
      {R"("zone": {"at": [0, 0], "size": [2, 2]})", R"("msgID": "Mission_6_1")",
       "m.json: objectives[0].zone: missing"},
      {R"("size": 5)", R"("size": 1e999)", "m.json: not valid JSON"},
  };
  for (const auto& c : cases) {
    std::string text = good;
    // The first match is the one edited, so each search text must first occur at the intended
    // field.
    const auto at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, c.from.size(), c.to);
    std::string err;
    EXPECT_FALSE(content::ParseMissionLayout(text, "m.json", err)) << c.message;
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test
    // and the message may carry more detail after it.
    EXPECT_EQ(err.rfind(c.message, 0), 0u) << "got: " << err;
  }
}

}  // namespace
