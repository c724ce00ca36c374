// The two shared players: the effect switch silences everything but Stop, one-shots
// overlap, and the music keeps its clip apart from its switch.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/resources/Resources.h"
#include "game/audio/AudioFX_Manager.h"
#include "game/audio/BGM_Manager.h"
#include "support/EngineFixture.h"

namespace {

using eng::AudioEvent;
using kr::AudioFX_Manager;
using kr::BGM_Manager;

// Builds a clip in memory, so it needs no file on disk. At 1000 samples a second, 10 seconds give
// 10000 samples and 0.1 seconds give 100. The name matters because the back end's events carry it
// and Events() matches on it.
eng::AudioClip Clip(const std::string& name, double seconds) {
  auto d = std::make_shared<eng::AudioClipData>();
  d->name = name;
  d->sampleRate = 1000;
  d->samples.assign(std::size_t(seconds * 1000), 0.1f);
  return d;
}

class AudioManagersTest : public test::EngineTest {
 protected:
  // Points the engine at a temporary asset folder holding one recording. The tests ask for it as
  // AudioFiles/voices/English/Hello, relative to that folder and without the .wav ending, so the
  // names here must stay in step with those strings.
  void Configure(eng::EngineConfig& cfg) override {
    cfg.assetsDir = test::TempDir("assets");
    // A real clip on disk for the voice path.
    auto dir = cfg.assetsDir / "AudioFiles/voices/English";
    std::filesystem::create_directories(dir);
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open((dir / "Hello.wav").c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    // 4000 mono samples at 8000 a second make half a second of sound. The test of the music's dip
    // times its checks against that length.
    std::vector<float> s(4000, 0.2f);
    sf_writef_float(f, s.data(), sf_count_t(s.size()));
    // Closing completes the WAV header, which the engine needs to read the right length later.
    sf_close(f);
  }

  // The back end's events of one kind for one clip.
  std::vector<AudioEvent> Events(AudioEvent::Kind kind, const std::string& clip) {
    // Matches are added in the order the back end recorded them, so index 0 is the earliest and
    // index 1 the next one.
    std::vector<AudioEvent> out;
    for (const auto& ev : audio().Events())
      if (ev.kind == kind && ev.clip == clip) out.push_back(ev);
    return out;
  }
  int Plays(const std::string& clip) { return int(Events(AudioEvent::Play, clip).size()); }
  int Stops(const std::string& clip) { return int(Events(AudioEvent::Stop, clip).size()); }

  // The ten-second clips are long enough to be still running when a test looks at them, while blip
  // is over after a tenth of a second.
  eng::AudioClip a = Clip("A", 10), b = Clip("B", 10), blip = Clip("blip", 0.1);
};

TEST_F(AudioManagersTest, EffectsOffPlayNothingButStopStillStops) {
  AudioFX_Manager* fx = AudioFX_Manager::Instance();
  fx->SetIsOn(true);
  // Starts while the switch is still on, so that there is a clip for the Stop further down to end.
  fx->PlayLoop(a);
  fx->SetIsOn(false);

  fx->PlayOneShot(b);
  fx->Play(b);
  fx->PlayLoop(b);
  fx->PlayVoice("AudioFiles/voices/English/Hello");
  EXPECT_EQ(Plays("B"), 0);
  EXPECT_EQ(Plays("AudioFiles/voices/English/Hello"), 0);

  fx->Stop(a);
  EXPECT_EQ(Stops("A"), 1);
}

TEST_F(AudioManagersTest, OneShotsOverlapEachOtherAndTheSourcesOwnClip) {
  AudioFX_Manager* fx = AudioFX_Manager::Instance();
  fx->SetIsOn(true);
  fx->Play(a);
  fx->PlayOneShot(b);
  fx->PlayOneShot(b);
  // A null clip must leave no event behind. The total of 3 at the end proves it: one Play of A and
  // two of B.
  fx->PlayOneShot(nullptr);
  e().RunFrames(2);

  auto shots = Events(AudioEvent::Play, "B");
  ASSERT_EQ(shots.size(), 2u);
  // Different voices mean the second shot did not take over the first one's channel; both must
  // still be sounding two frames later.
  EXPECT_NE(shots[0].voice, shots[1].voice);
  EXPECT_FALSE(shots[0].loop);
  for (const auto& s : shots) EXPECT_TRUE(audio().IsPlaying(s.voice));
  EXPECT_EQ(Stops("A"), 0);
  EXPECT_EQ(audio().Events().size(), 3u);
}

TEST_F(AudioManagersTest, PlayKeepsThePlayingClipAndPlayLoopRestartsIt) {
  AudioFX_Manager* fx = AudioFX_Manager::Instance();
  fx->SetIsOn(true);
  fx->Play(a);
  // One second into a ten-second clip, so the second Play finds it running and must add neither a
  // Play nor a Stop.
  e().RunSeconds(1);
  fx->Play(a);
  EXPECT_EQ(Plays("A"), 1);
  EXPECT_EQ(Stops("A"), 0);

  // Unlike Play, this cuts the running clip and starts over: one Stop, and a second Play event
  // that carries the loop flag.
  fx->PlayLoop(a);
  auto plays = Events(AudioEvent::Play, "A");
  ASSERT_EQ(plays.size(), 2u);
  EXPECT_TRUE(plays[1].loop);
  EXPECT_EQ(Stops("A"), 1);

  fx->Stop(b);  // not its clip: nothing
  EXPECT_EQ(Stops("A"), 1);
}

TEST_F(AudioManagersTest, PlayOfAFinishedClipStartsItAgain) {
  AudioFX_Manager* fx = AudioFX_Manager::Instance();
  fx->SetIsOn(true);
  fx->Play(blip);
  // Half a second is well past the 0.1 second clip, so the source still holds blip but no longer
  // plays it.
  e().RunSeconds(0.5);
  fx->Play(blip);
  EXPECT_EQ(Plays("blip"), 2);
}

TEST_F(AudioManagersTest, PlayVoiceLoadsByPathAndIgnoresAMissingClip) {
  AudioFX_Manager* fx = AudioFX_Manager::Instance();
  fx->SetIsOn(true);
  // Three paths that yield no clip: a file that does not exist, an empty path and one that climbs
  // out of the asset folder. Each must pass without an event.
  fx->PlayVoice("AudioFiles/voices/English/Nobody");
  fx->PlayVoice("");
  fx->PlayVoice("../outside");
  EXPECT_TRUE(audio().Events().empty());

  fx->PlayVoice("AudioFiles/voices/English/Hello");
  fx->Play(a);  // a voice is a one-shot: the source's own clip still starts
  EXPECT_EQ(Plays("AudioFiles/voices/English/Hello"), 1);
  EXPECT_EQ(Plays("A"), 1);
}

TEST_F(AudioManagersTest, MusicSourceIsALoopingStoppedSourceOnTheManager) {
  BGM_Manager* bgm = BGM_Manager::Instance();
  eng::AudioSource* src = bgm->Audio();
  ASSERT_NE(src, nullptr);
  EXPECT_EQ(src->gameObject(), bgm->gameObject());
  // Asking twice must give the same source, not add a second one to the object.
  EXPECT_EQ(bgm->Audio(), src);
  EXPECT_TRUE(src->loop);
  EXPECT_FALSE(src->playOnAwake);
  EXPECT_FLOAT_EQ(src->volume(), 1.0f);
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioManagersTest, MusicRemembersAClipWhileOffAndStartsItWhenTurnedOn) {
  BGM_Manager* bgm = BGM_Manager::Instance();
  // A new manager starts with its switch off, so this stores the clip without a Play event.
  // Turning the switch on then starts it.
  bgm->Play(a);
  EXPECT_EQ(Plays("A"), 0);

  bgm->SetIsOn(true);
  ASSERT_EQ(Plays("A"), 1);
  EXPECT_TRUE(Events(AudioEvent::Play, "A")[0].loop);

  bgm->Play(a);  // the same clip never restarts
  EXPECT_EQ(Plays("A"), 1);
  EXPECT_EQ(Stops("A"), 0);

  bgm->Play(b);
  EXPECT_EQ(Stops("A"), 1);
  EXPECT_EQ(Plays("B"), 1);

  bgm->SetIsOn(false);  // off stops but keeps the clip
  EXPECT_FALSE(bgm->Audio()->isPlaying());
  bgm->SetIsOn(true);
  EXPECT_EQ(Plays("B"), 2);
  bgm->SetIsOn(true);  // already playing: no restart
  EXPECT_EQ(Plays("B"), 2);
}

TEST_F(AudioManagersTest, MusicPlayOfTheHeldClipDoesNothingEvenWhenStopped) {
  BGM_Manager* bgm = BGM_Manager::Instance();
  bgm->SetIsOn(true);
  bgm->Play(a);
  // Stops the source behind the manager's back, which leaves the clip in place. Play compares
  // clips, not playing state, so the next call sees the held clip and does nothing.
  bgm->Audio()->Stop();
  bgm->Play(a);
  EXPECT_FALSE(bgm->Audio()->isPlaying());
  EXPECT_EQ(Plays("A"), 1);
}

TEST_F(AudioManagersTest, MusicAfterStopIsSilentUntilTheNextPlay) {
  BGM_Manager* bgm = BGM_Manager::Instance();
  bgm->SetIsOn(true);
  bgm->Play(a);
  bgm->Stop();
  // The manager's own Stop also clears the clip. That is why switching off and on finds nothing to
  // start, and why Play(a) afterwards counts as a new clip and sounds again.
  EXPECT_EQ(bgm->Audio()->clip, nullptr);
  EXPECT_EQ(Stops("A"), 1);

  bgm->SetIsOn(false);
  bgm->SetIsOn(true);
  EXPECT_FALSE(bgm->Audio()->isPlaying());
  EXPECT_EQ(Plays("A"), 1);

  bgm->Play(a);
  EXPECT_EQ(Plays("A"), 2);
}

TEST_F(AudioManagersTest, ANewSceneGetsNewManagersWithTheirSwitchesOff) {
  AudioFX_Manager::Instance()->SetIsOn(true);
  BGM_Manager::Instance()->SetIsOn(true);
  BGM_Manager::Instance()->Play(a);

  e().Destroy(BGM_Manager::Instance()->gameObject());
  e().Destroy(AudioFX_Manager::Instance()->gameObject());
  // A frame passes before the managers are asked for again, so the calls below get new ones rather
  // than those being destroyed.
  e().RunFrames(1);

  EXPECT_EQ(Stops("A"), 1) << "the music dies with its object";
  EXPECT_FALSE(AudioFX_Manager::Instance()->IsOn());
  EXPECT_FALSE(BGM_Manager::Instance()->IsOn());
  EXPECT_EQ(BGM_Manager::Instance()->Audio()->clip, nullptr);
}

// Before, speech played no louder than the music and the music never dipped under
// it: now the music eases down 9 dB under each line and back up after it, on top of
// whatever volume the game gives it.
TEST_F(AudioManagersTest, TheMusicDipsUnderASpokenLineAndComesBackAfter) {
  AudioFX_Manager* fx = AudioFX_Manager::Instance();
  fx->SetIsOn(true);
  BGM_Manager* bgm = BGM_Manager::Instance();
  bgm->SetIsOn(true);
  bgm->Play(a);
  eng::AudioSource* music = bgm->Audio();
  e().RunSeconds(0.5);
  EXPECT_FLOAT_EQ(music->volume(), 1.0f);
  fx->PlayVoice("AudioFiles/voices/English/Hello");  // half a second
  // The spoken line lasts 0.5 seconds. The checks fall at 0.25 and 0.45 seconds, inside it, then
  // at 0.75, a quarter second after its end, and at 1.35, when the music must be back at full
  // volume.
  e().RunSeconds(0.25);
  EXPECT_NEAR(music->volume(), BGM_Manager::kDuckLevel, 0.01f) << "down within a quarter second";
  e().RunSeconds(0.2);
  EXPECT_NEAR(music->volume(), BGM_Manager::kDuckLevel, 0.01f) << "and down for the whole line";
  e().RunSeconds(0.3);
  EXPECT_GT(music->volume(), BGM_Manager::kDuckLevel + 0.05f) << "easing back up after it";
  EXPECT_LT(music->volume(), 0.99f) << "not at once";
  e().RunSeconds(0.6);
  EXPECT_FLOAT_EQ(music->volume(), 1.0f);
  // A volume the game sets (the ending turns the music off) is kept, and dipped.
  music->setVolume(0.5f);
  fx->PlayVoice("AudioFiles/voices/English/Hello");
  e().RunSeconds(0.3);
  // volume() reports the product of the game's volume and the dip. The 0.5 must be remembered
  // apart from it, or the music could not return to exactly 0.5 afterwards.
  EXPECT_NEAR(music->volume(), 0.5f * BGM_Manager::kDuckLevel, 0.01f);
  e().RunSeconds(1.5);
  EXPECT_FLOAT_EQ(music->volume(), 0.5f);
}

}  // namespace
