// Who says which line: the game reads the same speaker data the voice tool records from.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>

#include "engine/core/Log.h"
#include "game/localization/CSVDatas_Localization.h"
#include "game/ui/DialogueSpeakers.h"
#include "support/EngineFixture.h"

namespace {

using kr::DialogueBox;
namespace Speakers = kr::DialogueSpeakers;

using DialogueSpeakersTest = test::EngineTest;

// The building site picks a character c at random and opens line c + 1 of a set for
// that character's picture: the data must give line n to character n - 1. And every
// mission line of the text table has somebody to say it.
TEST_F(DialogueSpeakersTest, TheShippedDataGivesEveryDialogueLineItsSpeaker) {
  for (const char* prefix : {"Mission_End_", "Build_Complete_", "Build_End_"})
    for (int c = DialogueBox::Kopu; c < DialogueBox::End; ++c) {
      const std::string key = prefix + std::string("00") + std::to_string(c + 1);
      EXPECT_EQ(Speakers::Of(key), std::optional(DialogueBox::Character(c))) << key;
    }
  EXPECT_EQ(Speakers::Of("Mission_2_2"), DialogueBox::Tiko);
  EXPECT_EQ(Speakers::Of("Mission_6_1"), DialogueBox::Zeli);
  const std::regex missionLine("Mission_[0-9]+_[0-9]+");
  int lines = 0;
  for (const auto& row : kr::CSVDatas_Localization::GetRowList()) {
    if (!std::regex_match(row.key, missionLine)) continue;
    ++lines;
    EXPECT_TRUE(Speakers::Of(row.key).has_value()) << row.key;
  }
  EXPECT_GT(lines, 0);
  EXPECT_TRUE(eng::Log::Lines().empty()) << eng::Log::Lines().front();
}

class DialogueSpeakersDataTest : public test::EngineTest {
 protected:
  void Configure(eng::EngineConfig& cfg) override {
    cfg.assetsDir = test::TempDir("assets");
    assets_ = cfg.assetsDir;
    std::filesystem::create_directories(assets_ / "Datas");
  }
  std::filesystem::path assets_;
};

TEST_F(DialogueSpeakersDataTest, UnknownOrUnreadableDataNamesNobodyAndSaysWhy) {
  struct Case {
    const char* label;
    const char* data;  // null: no file
    const char* key;
    std::optional<DialogueBox::Character> speaker;
    const char* error;  // null: no error line
  };
  const char* good = R"({"lines": {"Mission_1_1": "Rumo", "Odd": "Bob"},
                         "numbered": {"prefixes": ["Build_End_"], "speakers": ["Zeli", "Kopu"]}})";
  const Case cases[] = {
      {"single line", good, "Mission_1_1", DialogueBox::Rumo, nullptr},
      {"numbered line", good, "Build_End_002", DialogueBox::Kopu, nullptr},
      {"not in the data", good, "Mission_9_9", std::nullopt, nullptr},
      {"number past the speakers", good, "Build_End_003", std::nullopt, nullptr},
      {"no number", good, "Build_End_x", std::nullopt, nullptr},
      {"unknown speaker", good, "Odd", std::nullopt, "unknown speaker \"Bob\" for Odd"},
      {"no file", nullptr, "Mission_1_1", std::nullopt, "missing or not a JSON object; nobody speaks Mission_1_1"},
      {"broken file", "{\"lines\": ", "Mission_1_1", std::nullopt, "missing or not a JSON object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto file = assets_ / "Datas" / "Speakers.json";
    std::filesystem::remove(file);
    if (c.data) std::ofstream(file) << c.data;
    eng::Log::Clear();
    EXPECT_EQ(Speakers::Of(c.key), c.speaker);
    if (!c.error) {
      EXPECT_TRUE(eng::Log::Lines().empty());
    } else {
      ASSERT_EQ(eng::Log::Lines().size(), 1u);
      EXPECT_NE(eng::Log::Lines()[0].find(c.error), std::string::npos) << eng::Log::Lines()[0];
    }
  }
}

}  // namespace
