// The settings store on top of the save file: defaults on a first run, choices that
// survive a restart, the language that follows the device until one is picked, and
// the pushes into the audio managers.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/platform/Language.h"
#include "engine/savefile/SaveFile.h"
#include "game/audio/AudioFX_Manager.h"
#include "game/audio/BGM_Manager.h"
#include "game/settings/SaveConstData.h"
#include "game/settings/SettingInfo.h"
#include "support/EngineFixture.h"

namespace {

using eng::LanguageCode;
using kr::AudioFX_Manager;
using kr::BGM_Manager;
using kr::SaveConstData;
using kr::SettingInfo;

// Fixture for a settings store and a save file that share one data folder. A test can write the
// file directly and read it through the store, or the other way round, so the two sides check each
// other.
class SettingsTest : public test::EngineTest {
 protected:
  // Only keeps a copy of the config, which Restart() and File() need later to reach the same data
  // folder.
  void Configure(eng::EngineConfig& cfg) override { cfg_ = cfg; }
  void TearDown() override {
    // The override is set through a free function and not held by the engine, so it is dropped
    // here to keep one test's language out of the next.
    eng::SetDeviceLanguageOverride(std::nullopt);
    test::EngineTest::TearDown();
  }
  // A new run of the game on the same data folder: every process static starts over.
  void Restart() {
    // The order matters: the old engine goes while its statics still exist, and the new one is
    // built only after they have been reset.
    engine.reset();
    eng::ResetProcessStatics();
    engine = std::make_unique<eng::Engine>(cfg_);
  }
  eng::SaveFile File() const { return eng::SaveFile(cfg_.dataDir, SaveConstData::FilePath); }
  // Fetches the instance on each call, so no reference from before a Restart() is kept.
  SettingInfo& store() { return *SettingInfo::Instance(); }

  eng::EngineConfig cfg_;
};

TEST_F(SettingsTest, FirstRunGivesDefaultsTurnsManagersOnAndWritesNothing) {
  eng::SetDeviceLanguageOverride(LanguageCode::Indonesian);
  // Both managers start off, so finding them on below shows that the loads switched them.
  ASSERT_FALSE(BGM_Manager::Instance()->IsOn());
  ASSERT_FALSE(AudioFX_Manager::Instance()->IsOn());

  EXPECT_TRUE(store().Load_BGMState());
  EXPECT_TRUE(store().Load_AudioFXState());
  EXPECT_EQ(store().Load_LanguageState(), LanguageCode::Indonesian);

  EXPECT_TRUE(BGM_Manager::Instance()->IsOn());
  EXPECT_TRUE(AudioFX_Manager::Instance()->IsOn());
  // Loading defaults must not create the file.
  EXPECT_FALSE(File().FileExists());
}

TEST_F(SettingsTest, FileWithOnlyTheMusicSwitchKeepsTheOtherDefaults) {
  eng::SetDeviceLanguageOverride(LanguageCode::Korean);
  ASSERT_TRUE(File().SetBool(SaveConstData::Key_BGMState, false));

  EXPECT_FALSE(store().Load_BGMState());
  EXPECT_TRUE(store().Load_AudioFXState());
  EXPECT_EQ(store().Load_LanguageState(), LanguageCode::Korean);
  EXPECT_FALSE(BGM_Manager::Instance()->IsOn());
  EXPECT_TRUE(AudioFX_Manager::Instance()->IsOn());
}

TEST_F(SettingsTest, ChoicesSurviveARestartAndReachTheNewManagersOnLoad) {
  eng::SetDeviceLanguageOverride(LanguageCode::English);
  store().Save_BGMState(false);
  store().Save_AudioFXState(false);
  store().Save_LanguageState(LanguageCode::Indonesian);
  // Pins the number on disk for Indonesian, 20, since files already saved depend on it; -1 would
  // mean the key is absent.
  EXPECT_EQ(File().GetInt(SaveConstData::Key_LanguageState, -1), 20);

  Restart();
  // Differs from the saved Indonesian, so the language loaded below can only come from the file.
  eng::SetDeviceLanguageOverride(LanguageCode::Korean);
  // A new scene's managers know nothing until a load reaches them.
  BGM_Manager::Instance()->SetIsOn(true);
  // Both switches are set opposite to the saved false, so the loads have something to change.
  AudioFX_Manager::Instance()->SetIsOn(true);

  EXPECT_FALSE(store().Load_BGMState());
  EXPECT_FALSE(store().Load_AudioFXState());
  EXPECT_EQ(store().Load_LanguageState(), LanguageCode::Indonesian);
  EXPECT_FALSE(BGM_Manager::Instance()->IsOn());
  EXPECT_FALSE(AudioFX_Manager::Instance()->IsOn());
}

// The switches get opposite values, then swap both values and saving order. With a shared key the
// later save would win: music would load as true in the first round, and effects as true in the
// second.
TEST_F(SettingsTest, EachChoiceHasItsOwnKey) {
  store().Save_LanguageState(LanguageCode::Korean);
  store().Save_BGMState(false);
  store().Save_AudioFXState(true);
  EXPECT_FALSE(store().Load_BGMState());
  EXPECT_TRUE(store().Load_AudioFXState());

  store().Save_AudioFXState(false);
  store().Save_BGMState(true);
  EXPECT_TRUE(store().Load_BGMState());
  EXPECT_FALSE(store().Load_AudioFXState());
  EXPECT_EQ(store().Load_LanguageState(), LanguageCode::Korean);
}

TEST_F(SettingsTest, UnstoredLanguageFollowsTheDeviceAndIsNotWrittenBack) {
  eng::SetDeviceLanguageOverride(LanguageCode::Japanese);
  EXPECT_EQ(store().Load_LanguageState(), LanguageCode::Japanese);
  store().Save_BGMState(true);  // a file without the language key
  eng::SetDeviceLanguageOverride(LanguageCode::Korean);
  EXPECT_EQ(store().Load_LanguageState(), LanguageCode::Korean);
  // Neither the two language loads nor the music save may store the device's language; once
  // stored, it would stop following the device.
  EXPECT_FALSE(File().KeyExists(SaveConstData::Key_LanguageState));

  store().Save_LanguageState(LanguageCode::English);
  eng::SetDeviceLanguageOverride(LanguageCode::Indonesian);
  EXPECT_EQ(store().Load_LanguageState(), LanguageCode::English);
}

TEST_F(SettingsTest, StoredLanguageComesBackUnchecked) {
  // The number goes in directly and comes back as the same enum value, with no range check or
  // fallback to the device language.
  ASSERT_TRUE(File().SetInt(SaveConstData::Key_LanguageState, 99));
  EXPECT_EQ(static_cast<int>(store().Load_LanguageState()), 99);
}

// What is on disk is never trusted: a value of the wrong type, or a file that is not
// a settings file at all, reads as the default of its key.
TEST_F(SettingsTest, BadStoredValuesReadAsDefaults) {
  eng::SetDeviceLanguageOverride(LanguageCode::Korean);
  // An integer 0 under a boolean key: converted, it would read as false, so the true expected
  // below shows that the type is checked.
  ASSERT_TRUE(File().SetInt(SaveConstData::Key_BGMState, 0));
  ASSERT_TRUE(File().SetBool(SaveConstData::Key_LanguageState, false));
  ASSERT_TRUE(File().SetBool(SaveConstData::Key_AudioFXState, false));
  EXPECT_TRUE(store().Load_BGMState());
  EXPECT_EQ(store().Load_LanguageState(), LanguageCode::Korean);
  EXPECT_FALSE(store().Load_AudioFXState()) << "a good neighbour entry is kept";

  { std::ofstream(File().Path(), std::ios::trunc) << "\x01garbage{{"; }
  // The effects switch goes from its stored false back to true, because an unreadable file loses
  // every entry.
  EXPECT_TRUE(store().Load_BGMState());
  EXPECT_TRUE(store().Load_AudioFXState());
  EXPECT_EQ(store().Load_LanguageState(), LanguageCode::Korean);

  store().Save_AudioFXState(false);  // the next save starts a clean file
  EXPECT_FALSE(store().Load_AudioFXState());
  EXPECT_TRUE(store().Load_BGMState());
}

// Adds a clip and a count of its starts. At 100 samples a second, 1000 samples last ten seconds on
// one channel, and these tests run no frames, so the song does not end by itself.
class SettingsMusicTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    auto data = std::make_shared<eng::AudioClipData>();
    data->name = "song";
    data->sampleRate = 100;
    data->samples.assign(1000, 0.1f);
    song = data;
  }
  // Counts starts by clip name, which must match the name given in SetUp().
  int Plays() {
    int n = 0;
    for (const auto& ev : audio().Events())
      if (ev.kind == eng::AudioEvent::Play && ev.clip == "song") ++n;
    return n;
  }
  eng::AudioClip song;
};

TEST_F(SettingsMusicTest, SaveWritesThenSwitchesTheMusic) {
  // On a first run this load switches the manager on, which it is not at the start.
  store().Load_BGMState();
  BGM_Manager::Instance()->Play(song);
  ASSERT_TRUE(BGM_Manager::Instance()->Audio()->isPlaying());

  store().Save_BGMState(false);
  EXPECT_FALSE(File().GetBool(SaveConstData::Key_BGMState, true));
  EXPECT_FALSE(BGM_Manager::Instance()->Audio()->isPlaying());

  store().Save_BGMState(true);
  EXPECT_TRUE(BGM_Manager::Instance()->Audio()->isPlaying());
  // One start from Play() and one from switching back on, which resumes the song without another
  // Play() call.
  EXPECT_EQ(Plays(), 2);
}

// The source is stopped directly while the saved switch and the manager both stay on. The load
// must still push the unchanged value, which starts the song a second time.
TEST_F(SettingsMusicTest, LoadPushesEvenWhenNothingChanged) {
  store().Save_BGMState(true);
  BGM_Manager::Instance()->Play(song);
  BGM_Manager::Instance()->Audio()->Stop();

  EXPECT_TRUE(store().Load_BGMState());
  EXPECT_TRUE(BGM_Manager::Instance()->Audio()->isPlaying());
  EXPECT_EQ(Plays(), 2);
}

}  // namespace
