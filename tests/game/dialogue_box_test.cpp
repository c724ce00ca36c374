// The speech bubble: picture, line, voice in the current language, pop-up sound, and
// the close 5 seconds after the Open that is oldest since the box was last hidden.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/Language.h"
#include "engine/ui/Ui.h"
#include "game/audio/AudioFX_Manager.h"
#include "game/localization/LocalizationManager.h"
#include "game/settings/SettingInfo.h"
#include "game/ui/DialogueBox.h"
#include "support/EngineFixture.h"

namespace {

using eng::LanguageCode;
using kr::DialogueBox;

// Writes a mono 16-bit recording of a constant level, replacing a file already there. One second
// is 8000 samples and seven are 56000. With one channel a frame is a single sample, so the sample
// count can be passed as the frame count.
void WriteWav(const std::filesystem::path& file, double seconds = 1.0) {
  std::filesystem::create_directories(file.parent_path());
  SF_INFO info{};
  info.samplerate = 8000;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr);
  std::vector<float> s(std::size_t(8000 * seconds), 0.2f);
  sf_writef_float(f, s.data(), sf_count_t(s.size()));
  sf_close(f);
}

class DialogueBoxTest : public test::EngineTest {
 protected:
  void Configure(eng::EngineConfig& cfg) override {
    cfg.assetsDir = test::TempDir("assets");
    std::filesystem::create_directories(cfg.assetsDir / "Datas");
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // table is complete on disk before anything reads it.
    std::ofstream(cfg.assetsDir / "Datas" / "KelvoRigsData - Localization.csv", std::ios::binary)
        << "Key,Korean,English,Indonesian\n"
           "Mission_1_1,땅을 파자!,Let's dig!,Ayo gali!\n"
           "Mission_1_2,흙을 실어!,Load the dirt!,Muat tanahnya!\n";
    // Three languages times two keys give six recordings of one second. Being shorter than five
    // seconds, they leave the closing time to the box's own delay.
    for (const char* lang : {"English", "Korean", "Indonesian"})
      for (const char* key : {"Mission_1_1", "Mission_1_2"})
        WriteWav(cfg.assetsDir / "AudioFiles/voices" / lang / (std::string(key) + ".wav"));
  }
  // The engine has to be up before the settings and the box can be used. Pinning the device
  // language to English keeps the expected texts and voice paths independent of the machine
  // running the tests.
  void SetUp() override {
    test::EngineTest::SetUp();
    eng::SetDeviceLanguageOverride(LanguageCode::English);
    kr::SettingInfo::Instance()->Load_AudioFXState();  // nothing stored: effects on

    auto pop = std::make_shared<eng::AudioClipData>();
    pop->name = "pop";
    pop->sampleRate = 1000;
    pop->samples.assign(300, 0.1f);
    e().Build("DialogueBox", [&](eng::Object& o) {
      // The group starts hidden, so a visible box in a test can be put down to Open.
      o.AddComponent<eng::CanvasGroup>()->Hide();
      box = o.AddComponent<DialogueBox>();
      // Every speaker below End gets a sprite object of its own, so comparing pointers tells which
      // one the box picked, though the sprites are empty.
      for (int i = 0; i < DialogueBox::End; ++i) box->sprites_dialogue.push_back(std::make_shared<eng::Sprite>());
      box->img_dialogue = e().CreateObject("portrait", &o)->AddComponent<eng::Image>();
      box->txt_msg = e().CreateObject("msg", &o)->AddComponent<eng::Text>();
      box->ac_show = pop;
    });
  }
  // The language override outlives the fixture unless it is cleared, and would leak into later
  // tests.
  void TearDown() override {
    eng::SetDeviceLanguageOverride(std::nullopt);
    test::EngineTest::TearDown();
  }

  // Showing() and Hidden() are not opposites: a box that is half faded, or visible but letting
  // clicks through, fails both.
  bool Showing() { return box->canvasGroup()->alpha == 1 && box->canvasGroup()->blocksRaycasts; }
  bool Hidden() { return box->canvasGroup()->alpha == 0 && !box->canvasGroup()->blocksRaycasts; }
  // Keeps the order of the events, so tests can check that the voice starts before the pop.
  std::vector<std::string> Played() {
    std::vector<std::string> out;
    for (const auto& ev : audio().Events())
      if (ev.kind == eng::AudioEvent::Play) out.push_back(ev.clip);
    return out;
  }

  // Set in SetUp from the component added to the scene object; the fixture does not own it.
  DialogueBox* box = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(DialogueBoxTest, OpenShowsTheSpeakerTheLineItsVoiceAndThePopThenClosesAfterFiveSeconds) {
  ASSERT_TRUE(Hidden());
  box->Open(DialogueBox::Zeli, "Mission_1_1");

  EXPECT_EQ(box->img_dialogue.get()->sprite, box->sprites_dialogue[DialogueBox::Zeli]);
  EXPECT_EQ(box->txt_msg.get()->text, "Let's dig!");
  EXPECT_TRUE(Showing());
  EXPECT_EQ(Played(), (Names{"AudioFiles/voices/English/Mission_1_1", "pop"}));

  // The checks at 4.9 and 5.1 seconds bracket the five-second close without depending on the exact
  // frame.
  e().RunSeconds(4.9);
  EXPECT_TRUE(Showing());
  e().RunSeconds(0.2);
  EXPECT_TRUE(Hidden());
}

TEST_F(DialogueBoxTest, VoiceFollowsTheCurrentLanguage) {
  kr::LocalizationManager::Instance()->SetCurLanguage(LanguageCode::Korean);
  box->Open(DialogueBox::Kopu, "Mission_1_2");
  EXPECT_EQ(box->txt_msg.get()->text, "흙을 실어!");
  EXPECT_EQ(box->img_dialogue.get()->sprite, box->sprites_dialogue[DialogueBox::Kopu]);
  EXPECT_EQ(Played(), (Names{"AudioFiles/voices/Korean/Mission_1_2", "pop"}));
}

// Before, the first line's close hid the second line 2 s in, while its voice went on.
TEST_F(DialogueBoxTest, SecondOpenReplacesTheLineAndItsClose) {
  box->Open(DialogueBox::Kopu, "Mission_1_1");
  e().RunSeconds(3);
  box->Open(DialogueBox::Rumo, "Mission_1_2");
  EXPECT_EQ(box->img_dialogue.get()->sprite, box->sprites_dialogue[DialogueBox::Rumo]);
  EXPECT_EQ(box->txt_msg.get()->text, "Load the dirt!");
  // Two openings with a voice and a pop each make four sounds.
  EXPECT_EQ(Played().size(), 4u);

  // This is 7.9 seconds after the first Open, whose close would have come at 5, two seconds into
  // the second line.
  e().RunSeconds(4.9);
  EXPECT_TRUE(Showing()) << "the second line keeps its five seconds";
  e().RunSeconds(0.2);
  EXPECT_TRUE(Hidden());

  // After it has closed, a new line gets its full five seconds again.
  box->Open(DialogueBox::Tiko, "Mission_1_1");
  e().RunSeconds(4.9);
  EXPECT_TRUE(Showing());
  e().RunSeconds(0.2);
  EXPECT_TRUE(Hidden());
}

TEST_F(DialogueBoxTest, CloseHidesAndDropsThePendingClose) {
  box->Open(DialogueBox::Kopu, "Mission_1_1");
  e().RunSeconds(1);
  box->Close();
  EXPECT_TRUE(Hidden());
  // Hiding alone is not enough: the delayed call, looked up by its name, must be gone too, or it
  // would cut short the next line.
  EXPECT_FALSE(box->IsInvoking("Close"));

  e().RunSeconds(1);
  box->Open(DialogueBox::Kopu, "Mission_1_2");
  // The first Open is now 6.5 seconds old and the second 4.5. A leftover close would have hidden
  // the box 3 seconds into the second line.
  e().RunSeconds(4.5);  // past the first Open's five seconds
  EXPECT_TRUE(Showing());
}

TEST_F(DialogueBoxTest, UnknownKeyShowsEmptyWithoutVoiceButStillPopsAndCloses) {
  box->Open(DialogueBox::Tiko, "Mission_9_9");
  EXPECT_EQ(box->txt_msg.get()->text, "");
  EXPECT_TRUE(Showing());
  // Without a text there is no voice either, so the pop is the single sound, and the close still
  // comes after five seconds.
  EXPECT_EQ(Played(), (Names{"pop"}));
  e().RunSeconds(5.1);
  EXPECT_TRUE(Hidden());
}

TEST_F(DialogueBoxTest, EffectsOffShowTheLineInSilence) {
  // The saved switch reaches the shared effects player, which silences both the voice and the pop;
  // text and picture do not depend on it.
  kr::SettingInfo::Instance()->Save_AudioFXState(false);
  box->Open(DialogueBox::Zeli, "Mission_1_1");
  EXPECT_EQ(box->txt_msg.get()->text, "Let's dig!");
  EXPECT_TRUE(Showing());
  EXPECT_TRUE(Played().empty());
}

// Before, a device language without texts of its own showed English and spoke nothing.
TEST_F(DialogueBoxTest, LanguageWithoutTextsShowsAndSpeaksEnglish) {
  // Replaces the English set in SetUp before the box opens. The table has no Japanese column, so
  // text and voice both have to fall back to English.
  eng::SetDeviceLanguageOverride(LanguageCode::Japanese);
  box->Open(DialogueBox::Kopu, "Mission_1_1");
  EXPECT_EQ(box->txt_msg.get()->text, "Let's dig!");
  ASSERT_FALSE(Played().empty());
  EXPECT_EQ(Played().front(), "AudioFiles/voices/English/Mission_1_1");
}

// A bubble stays until its voice ends: a long recording keeps it past five seconds.
TEST_F(DialogueBoxTest, TheBubbleStaysUntilItsVoiceEnds) {
  // Overwrites the one-second recording before this test first plays it, so Open works with the
  // seven-second length.
  WriteWav(e().assetsDir() / "AudioFiles/voices/English/Mission_1_2.wav", 7.0);
  box->Open(DialogueBox::Kopu, "Mission_1_2");
  // The box is still up at 7.3 seconds and gone at 7.7, so it closes shortly after the voice ends,
  // not at five seconds.
  e().RunSeconds(7.3);
  EXPECT_TRUE(Showing());
  e().RunSeconds(0.4);
  EXPECT_TRUE(Hidden());
}

TEST_F(DialogueBoxTest, LanguageChangeLeavesTheShownLineAlone) {
  box->Open(DialogueBox::Zeli, "Mission_1_1");
  // The text was looked up when the box opened. A later language change affects the next Open,
  // which keeps the words on screen matching the voice already playing.
  kr::LocalizationManager::Instance()->SetCurLanguage(LanguageCode::Indonesian);
  EXPECT_EQ(box->txt_msg.get()->text, "Let's dig!");
}

}  // namespace
