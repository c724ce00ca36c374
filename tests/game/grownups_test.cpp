// The grown-ups' corner offline: the sound levels that persist beside the switches and
// reach what already plays, the language choice, the note, and no promotion.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/resources/Resources.h"
#include "engine/savefile/SaveFile.h"
#include "engine/ui/Toggle.h"
#include "game/audio/AudioFX_Manager.h"
#include "game/audio/BGM_Manager.h"
#include "game/localization/LocalizationManager.h"
#include "game/settings/SaveConstData.h"
#include "game/settings/SettingInfo.h"
#include "game/ui/Panel_Grownups.h"
#include "support/MainSceneFixture.h"

namespace {

using eng::AudioGroup;
using eng::AudioSource;
using kr::SettingInfo;

// Opens the grown-ups' panel in the main scene and follows each setting from the panel to the save
// file and on to the sound or language in use. The helpers look from outside the panel: they read
// the settings file, the recorded audio events and the step pictures. The panel pointer belongs to
// the loaded scene, so a test that loads the scene again must find the panel again before using
// it.
class GrownupsTest : public test::MainSceneTest {
 protected:
  kr::Panel_Grownups* corner = nullptr;
  void SetUp() override {
    test::MainSceneTest::SetUp();
    corner = e().FindObjectOfType<kr::Panel_Grownups>(true);
    ASSERT_NE(corner, nullptr);
  }
  // Makes a new SaveFile at each call, so a check is not answered by an object created before the
  // change.
  eng::SaveFile Settings() { return eng::SaveFile(e().dataDir(), kr::SaveConstData::FilePath); }
  // The volume of the last event of the music's voice.
  float MusicVolume() {
    // Stays -1 when no event matches, so missing music cannot pass for music at volume 0.
    float v = -1;
    const eng::AudioSource* bgm = kr::BGM_Manager::Instance()->Audio();
    // Later events overwrite earlier ones: a Play at 1 followed by a Volume change to a lower
    // level gives the lower level.
    for (const eng::AudioEvent& ev : audio().Events())
      if ((ev.kind == eng::AudioEvent::Play || ev.kind == eng::AudioEvent::Volume) && !ev.clip.empty() &&
          bgm->clip && ev.clip == bgm->clip->name)
        v = ev.volume;
    return v;
  }
  void Step(kr::VolumeSteps* row, int step) { row->OnClick_Step(step); }
  // Counts the pictures that show the filled sprite, wherever they stand in the row.
  int FilledSteps(const kr::VolumeSteps* row) {
    int n = 0;
    for (const auto& img : row->img_steps) n += img.get()->sprite == row->spr_on;
    return n;
  }
};

TEST_F(GrownupsTest, OfflineTheCornerHoldsItsSettingsAndNoPromotion) {
  corner->Open();
  e().RunFrames(2);
  EXPECT_TRUE(corner->isOpen());
  EXPECT_FALSE(corner->promotionShown());
  EXPECT_EQ(corner->cg_promotion.get()->alpha, 0.0f);
  // Checked apart from the alpha, since an invisible group could still take presses.
  EXPECT_FALSE(corner->cg_promotion.get()->interactable);
  // The sheet fits the screen, so nothing slides.
  EXPECT_FLOAT_EQ(corner->rt_sheet.get()->sizeDelta().y, corner->settingsHeight);
  EXPECT_EQ(corner->volume_music.get()->shownStep(), SettingInfo::kVolumeSteps) << "the loudest until chosen";
  EXPECT_TRUE(corner->language.get()->toggle_english.get()->isOn());
  for (int i = 1; i <= 4; ++i)
    EXPECT_FALSE(kr::LocalizationManager::Instance()->Get("UIText_Privacy_" + std::to_string(i)).empty()) << i;
  Back();
  EXPECT_FALSE(corner->isOpen());
}

TEST_F(GrownupsTest, AVolumeStepIsStoredBesideTheSwitchesAndReachesWhatPlays) {
  corner->Open();
  kr::VolumeSteps* music = corner->volume_music.get();
  kr::VolumeSteps* effects = corner->volume_effects.get();
  ASSERT_TRUE(kr::BGM_Manager::Instance()->Audio()->isPlaying());
  // Reads the events recorded since the scene started, so they must not be cleared before this. It
  // also shows that the later drop comes from the step.
  EXPECT_FLOAT_EQ(MusicVolume(), 1.0f);

  Step(music, 2);
  EXPECT_EQ(FilledSteps(music), 2);
  // The fallback of 0 differs from the expected 2, so a key that was never written fails here.
  EXPECT_EQ(Settings().GetInt(kr::SaveConstData::Key_BGMVolume, 0), 2);
  EXPECT_FLOAT_EQ(MusicVolume(), SettingInfo::VolumeLevel(2)) << "the music already playing follows";
  EXPECT_FALSE(Settings().KeyExists(kr::SaveConstData::Key_BGMState)) << "the switches stay as they were";

  Step(effects, 1);
  // Cleared after the step, so that the last event read below belongs to the pop and not to the
  // change of level.
  audio().ClearEvents();
  kr::AudioFX_Manager::Instance()->PlayOneShot(eng::Resources::LoadAudioClip("AudioFiles/fx/pop"));
  ASSERT_FALSE(audio().Events().empty());
  EXPECT_FLOAT_EQ(audio().Events().back().volume, SettingInfo::VolumeLevel(1));
  EXPECT_FLOAT_EQ(AudioSource::GroupLevel(AudioGroup::Music), SettingInfo::VolumeLevel(2)) << "each channel its own";

  // The next run starts at the stored levels, and shows them.
  AudioSource::SetGroupLevel(AudioGroup::Music, 1);
  // The group levels are static and outlive the scene. Without setting both back to 1, the checks
  // after the load could pass on leftovers instead of the stored steps.
  AudioSource::SetGroupLevel(AudioGroup::Effects, 1);
  ASSERT_TRUE(e().LoadSceneNow("Main"));
  e().Frame();
  EXPECT_FLOAT_EQ(AudioSource::GroupLevel(AudioGroup::Music), SettingInfo::VolumeLevel(2));
  EXPECT_FLOAT_EQ(AudioSource::GroupLevel(AudioGroup::Effects), SettingInfo::VolumeLevel(1));
  corner = e().FindObjectOfType<kr::Panel_Grownups>(true);
  corner->Open();
  EXPECT_EQ(corner->volume_music.get()->shownStep(), 2);
  EXPECT_EQ(corner->volume_effects.get()->shownStep(), 1);
}

TEST_F(GrownupsTest, AStoredStepOutOfRangeReadsAsTheNearestStep) {
  struct Case {
    int stored, read;
  };
  // The lowest step is 1, so a stored 0 reads as 1 just as -7 does, and 9 comes down to the top
  // step. The 3 shows that a value within range is left alone.
  for (Case c : {Case{0, 1}, Case{-7, 1}, Case{9, SettingInfo::kVolumeSteps}, Case{3, 3}}) {
    SCOPED_TRACE(c.stored);
    // Written straight to the file behind the game's back, so the load below must read the file
    // anew on each pass.
    ASSERT_TRUE(Settings().SetInt(kr::SaveConstData::Key_AudioFXVolume, c.stored));
    EXPECT_EQ(SettingInfo::Instance()->Load_AudioFXVolume(), c.read);
  }
}

TEST_F(GrownupsTest, TheCornersLanguageChoiceChangesAndKeepsTheLanguage) {
  corner->Open();
  corner->language.get()->toggle_indonesian.get()->SetIsOn(true);
  EXPECT_EQ(kr::LocalizationManager::Instance()->CurLanguage(), eng::LanguageCode::Indonesian);
  // The choice must be stored as well as applied, or it would be lost at the next start.
  EXPECT_EQ(SettingInfo::Instance()->Load_LanguageState(), eng::LanguageCode::Indonesian);
  EXPECT_FALSE(corner->language.get()->toggle_english.get()->isOn());
  corner->Close();
  // Closed, its switches listen no more.
  corner->language.get()->toggle_korean.get()->SetIsOn(true);
  // The Korean switch did go on, so Indonesian remains only if the closed panel passed nothing on.
  EXPECT_EQ(kr::LocalizationManager::Instance()->CurLanguage(), eng::LanguageCode::Indonesian);
}

}  // namespace
