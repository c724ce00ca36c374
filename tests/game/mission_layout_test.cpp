// Mission layouts are data: every shipped file reads, and a broken one names its file
// and the field at fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "content/missions/MissionCatalogue.h"
#include "content/missions/MissionLayout.h"

namespace {

// Opening is not checked here: a path that cannot be read gives an empty string, so a missing file
// shows up as whatever the parser reports for empty text.
std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(MissionLayoutTest, EveryCataloguedLayoutReadsWithItsObjectivesInOrder) {
  // The catalogue's paths are relative to this directory, so the layout and picture paths below
  // are built by putting it in front.
  const std::string assets = KR_DEFAULT_ASSETS;
  std::vector<content::MissionEntry> missions;
  std::string error;
  ASSERT_TRUE(content::ParseMissionCatalogue(Slurp(assets + "/Datas/Missions.json"), "Missions.json", missions, error))
      << error;
  // The shipped six, by number: the template of each is named after its class.
  const std::vector<std::pair<std::string, std::vector<std::string>>> expected{
      {"Mission_DigAndFill", {"MissionObject_DigHole"}},
      {"Mission_Kopu_Tiko", {"MKT_Kopu", "MKT_Tiko"}},
      {"Mission_Kopu_Rumo", {"MKR_Kopu"}},
      {"Mission_DropAndCarry", {"MissionObject_DropDirt", "MissionObject_CarryDirt"}},
      {"Mission_Rumo_Tiko", {"MRT_Rumo", "MRT_Tiko"}},
      {"Mission_Zeli", {"MissionObject_FillHolePole"}}};
  // This has to be an ASSERT: the loop runs over missions but indexes expected with the same n, so
  // a longer catalogue would read past the end of the table.
  ASSERT_EQ(missions.size(), expected.size());
  for (std::size_t n = 0; n < missions.size(); ++n) {
    // The full path goes to the parser as the file's name too, so a failure message tells which
    // layout on disk is meant.
    const std::string path = assets + "/" + missions[n].layout;
    auto layout = content::ParseMissionLayout(Slurp(path), path, error);
    ASSERT_TRUE(layout) << error;
    EXPECT_EQ(missions[n].name, expected[n].first);
    EXPECT_EQ(layout->missionClass, expected[n].first) << path;
    // Kinds are collected in file order and compared as whole vectors, so a missing, extra or
    // swapped objective fails. Mission_DropAndCarry, for one, must give DropDirt first and
    // CarryDirt second.
    std::vector<std::string> got;
    for (const auto& o : layout->objectives) got.push_back(o.kind);
    EXPECT_EQ(got, expected[n].second) << path;
    // The catalogue names a picture without its extension, so .png is added here before looking
    // for the file.
    EXPECT_TRUE(std::filesystem::exists(assets + "/" + missions[n].picture + ".png")) << missions[n].picture;
  }
}

// Each text carries one fault, and the reported entry index counts from zero: the repeated name in
// the last case sits in the second entry, hence missions[1].
TEST(MissionLayoutTest, ABrokenCatalogueNamesTheFileAndTheEntry) {
  struct Case {
    std::string text, message;
  };
  const std::vector<Case> cases{
      {"[]", "c.json: not a JSON object"},
      {R"({"missions": []})", "c.json: missions: expected a list of at least one mission"},
      {R"({"missions": [{"name": "A", "layout": "a.json"}]})", "c.json: missions[0].picture: expected a text"},
      {R"({"missions": [{"name": "A", "layout": "a.json", "picture": "p"}, {"name": "A", "layout": "b.json", "picture": "p"}]})",
       "c.json: missions[1].name: 'A' is used twice"},
  };
  for (const auto& c : cases) {
    std::vector<content::MissionEntry> out;
    std::string error;
    EXPECT_FALSE(content::ParseMissionCatalogue(c.text, "c.json", out, error)) << c.text;
    EXPECT_EQ(error, c.message);
    // The list must stay empty even when an earlier entry was good. In the last case the first
    // entry is valid and still may not be handed over.
    EXPECT_TRUE(out.empty());
  }
}

// Every point of a layout is in the level's frame; the zone, a collider of its
// objective's object, is handed over as its offset from the objective. The offset is
// the float nearest the written difference: subtracting the two rounded floats would
// be off by a bit in the last three rows.
TEST(MissionLayoutTest, AZoneWrittenInTheLevelsFrameIsOffsetFromItsObjective) {
  // The two strings are JSON points pasted into the layout text as they are; offset is what the
  // parser must make of them.
  struct Case {
    std::string at, zone;
    eng::Vec2 offset;
  };
  // Offset is zone minus objective, per axis. In the second row x is -3.5 - (-2.5) = -1 and y is
  // 1.5 - 0 = 1.5.
  const std::vector<Case> cases{
      {"[2, 0]", "[2, 0]", {0, 0}},
      {"[-2.5, 0]", "[-3.5, 1.5]", {-1, 1.5f}},
      {"[3.9, -0.6]", "[3.9, -0.2]", {0, 0.4f}},
      {"[2.6, 1.2]", "[2.0, 1.8]", {-0.6f, 0.6f}},
      {"[-2.0, 1.2]", "[-2.6, 1.8]", {-0.6f, 0.6f}},
  };
  for (const auto& c : cases) {
    const std::string text = R"({"class": "Mission_Zeli", "camera": {"size": 5, "bounds": [[-10, -4], [10, 10]]},
      "floorY": -6, "terrain": [[-10, 0], [10, 0]], "vehicles": [{"id": "zeli", "kind": "Zeli", "at": [0, 1]}],
      "objectives": [{"kind": "MissionObject_FillHolePole", "vehicle": "zeli", "at": )" +
                             c.at + R"(, "zone": {"at": )" + c.zone + R"(, "size": [2, 2]}}]})";
    std::string error;
    const auto layout = content::ParseMissionLayout(text, "m.json", error);
    ASSERT_TRUE(layout) << error;
    const auto& zone = layout->objectives.at(0).zone;
    ASSERT_TRUE(zone);
    // The comparison is exact on purpose. EXPECT_NEAR would let through the one-bit error that the
    // decimal rows are there to catch.
    EXPECT_EQ(zone->at.x, c.offset.x) << c.at << " " << c.zone;
    EXPECT_EQ(zone->at.y, c.offset.y) << c.at << " " << c.zone;
  }
}

// Each case edits one place of a layout that is known to read, so the message it gets can be put
// down to that edit.
TEST(MissionLayoutTest, ABrokenLayoutNamesTheFileAndTheField) {
  const std::string good = R"({"class": "Mission_Zeli", "camera": {"size": 5, "bounds": [[-10, -4], [10, 10]]},
    "floorY": -6, "terrain": [[-10, 0], [10, 0]],
    "vehicles": [{"id": "zeli", "kind": "Zeli", "at": [0, 1]}],
    "objectives": [{"kind": "MissionObject_FillHolePole", "vehicle": "zeli", "at": [2, 0],
                    "zone": {"at": [2, 0], "size": [2, 2]}}]})";
  std::string error;
  // Without this check a mistake in the base text would make the cases below fail to parse for the
  // wrong reason.
  ASSERT_TRUE(content::ParseMissionLayout(good, "m.json", error)) << error;

  struct Case {
    std::string from, to, message;
  };
  // The from text must single out its target by first occurrence. The objective's point [2, 0]
  // comes before the zone's equal one, so the plain "at" case hits the objective, while the zone
  // cases include the "zone" key to get past it.
  const std::vector<Case> cases{
      {R"("class": "Mission_Zeli")", R"("class": "Mission_Moon")", "m.json: class: unknown mission class"},
      {R"("floorY": -6,)", "", "m.json: floorY: missing"},
      {R"([[-10, 0], [10, 0]])", R"([[10, 0], [-10, 0]])", "m.json: terrain[1]: points must run left to right"},
      {R"("kind": "Zeli")", R"("kind": "Crane")", "m.json: vehicles[0].kind: unknown vehicle"},
      {R"("vehicle": "zeli")", R"("vehicle": "kopu")", "m.json: objectives[0].vehicle: no vehicle 'kopu'"},
      {R"("size": [2, 2])", R"("size": [2, -2])", "m.json: objectives[0].zone.size: expected a positive"},
      {R"("at": [2, 0])", R"("at": [2, "x"])", "m.json: objectives[0].at[1]: expected a number"},
      {R"("zone": {"at": [2, 0], "size": [2, 2]})", R"("msgID": "Mission_6_1")",
       "m.json: objectives[0].zone: missing"},
      {R"("zone": {"at": [2, 0])", R"("zone": {"at": [2, 300])",
       "m.json: objectives[0].zone.at[1]: expected a number between -200 and 200"},
      {R"("size": 5)", R"("size": 1e999)", "m.json: not valid JSON"},
      // What a level can hold: the ground's picture, the sky and the piles stay within it.
      {R"([[-10, 0], [10, 0]])", R"([[-10, 0], [0, -10000], [10, 0]])",
       "m.json: terrain[1][1]: expected a number between -200 and 200"},
      {R"([[-10, 0], [10, 0]])", R"([[-10, 0], [0, -5], [10, 0]])",
       "m.json: terrain[1]: expected a point inside the camera bounds"},
      {R"([[-10, -4], [10, 10]])", R"([[-10000, -10000], [10000, 10000]])",
       "m.json: camera.bounds[0][0]: expected a number between -200 and 200"},
      {R"([[-10, -4], [10, 10]])", R"([[0, 0], [0.001, 0.001]])", "m.json: camera.bounds: expected room for the whole view"},
      {R"([[-10, -4], [10, 10]])", R"([[-100, -4], [100, 10]])", "m.json: camera.bounds: expected at most 160 wide"},
      {R"("size": 5)", R"("size": 50)", "m.json: camera.size: expected 1 to 20"},
      {R"("floorY": -6,)", R"("floorY": -6, "piles": [[0,0],[0,0],[0,0],[0,0],[0,0],[0,0],[0,0],[0,0],[0,0]],)",
       "m.json: piles: expected at most 8 points"},
      {R"("at": [0, 1])", R"("at": [0, 50])", "m.json: vehicles[0].at: expected a point inside the camera bounds"},
      {R"("floorY": -6)", R"("floorY": -100)", "m.json: floorY: expected at most 60 below"},
      {R"("size": 5)", std::string(R"("size": )") + std::string(100, '[') + "5" + std::string(100, ']'),
       "m.json: nested deeper than 16 levels"},
  };
  for (const auto& c : cases) {
    // The edit is made on a fresh copy, so faults do not pile up from case to case.
    std::string text = good;
    const auto at = text.find(c.from);
    // If the base text changes and a fragment no longer occurs in it, the test stops here; replace
    // at npos would throw instead.
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, c.from.size(), c.to);
    std::string err;
    EXPECT_FALSE(content::ParseMissionLayout(text, "m.json", err)) << c.message;
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test:
    // the message may go on after the expected words, as it may after "expected a positive".
    EXPECT_EQ(err.rfind(c.message, 0), 0u) << "got: " << err;
  }
}

}  // namespace
