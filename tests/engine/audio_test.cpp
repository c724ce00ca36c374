/*
 * Checks sound from decoding to mixed output, with files written on the spot through libsndfile
 * and read back the same way. The recording back end runs on game time: a call takes effect at the
 * time given to the last Update, and Update also moves the mix forward, so tests step time before
 * and after a change. The mixed file is read only after the back end has been destroyed or shut
 * down. An expected sample is clip level times volume times kGain, at frame seconds times 44100.
 * The log is shared by the process, so tests that count its lines clear it first.
 */
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/VoiceParams.h"
#include "engine/runtime/Engine.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;
using namespace eng;

namespace {

// Rate of the mixed file, and so the factor from game time to a frame index: 0.5 s is frame 22050.
constexpr int kOut = 44100;

// The process id keeps two runs of this binary at the same time off each other's files. Within one
// process the name alone has to be unique.
std::string TempPath(const std::string& name) {
  return (fs::path(::testing::TempDir()) / ("kr_audio_" + std::to_string(::getpid()) + "_" + name)).string();
}

// Takes whole frames only: a sample count that does not divide by channels loses its remainder.
// Returns false when the file cannot be opened or fewer frames were written than asked, so callers
// assert on it before decoding. channels must not be zero.
bool WriteSound(const std::string& path, int format, int rate, int channels, const std::vector<float>& interleaved) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  const sf_count_t frames = sf_count_t(interleaved.size() / channels);
  const bool ok = sf_writef_float(f, interleaved.data(), frames) == frames;
  sf_close(f);
  return ok;
}

// A sound file read back whole. L and R do no bounds check, and R needs at least two channels, so
// tests assert on frames() before they index.
struct Wav {
  int rate = 0, channels = 0;
  std::vector<float> samples;  // interleaved
  // A failed read leaves channels at 0; that gives 0 frames here instead of a division by zero.
  std::size_t frames() const { return channels ? samples.size() / channels : 0; }
  float L(std::size_t i) const { return samples[i * channels]; }
  float R(std::size_t i) const { return samples[i * channels + 1]; }
};

// Reads samples as floats, so a 16-bit value comes back divided by 32768. A file that will not
// open gives an empty Wav, which the callers' frame count checks then catch.
Wav ReadWav(const std::string& path) {
  Wav w;
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return w;
  w.rate = info.samplerate;
  w.channels = info.channels;
  w.samples.resize(std::size_t(info.frames) * info.channels);
  sf_readf_float(f, w.samples.data(), info.frames);
  sf_close(f);
  return w;
}

// A clip built in memory: constant level, so every output sample of it is predictable.
AudioClip Constant(const std::string& name, double seconds, float level, int rate = kOut, int channels = 1) {
  auto c = std::make_shared<AudioClipData>();
  c->name = name;
  c->sampleRate = rate;
  c->channels = channels;
  // Rounded to the nearest frame before multiplying by channels, so the buffer holds whole frames:
  // 0.1 s at 44100 gives 4410, and 0.05 s gives 2205.
  c->samples.assign(std::size_t(std::llround(seconds * rate)) * channels, level);
  return c;
}

// A literal with its embedded zero bytes kept.
template <std::size_t N>
std::string Bytes(const char (&s)[N]) {
  // N counts the literal's own closing zero, which is dropped. Passing a length matters because
  // building from the pointer alone would stop at the first zero byte inside.
  return std::string(s, N - 1);
}

constexpr float kLsb = 1.5f / 32768.0f;  // one step of 16-bit, plus rounding
// Below the limiter's knee the file holds each voice at the mix's headroom.
constexpr float kGain = audio_detail::kMasterGain;

// ---------------------------------------------------------------------------------
// Decoding

struct DecodeCase {
  // Serves as both the test name and the file name, so it has to stay unique and keep to letters,
  // digits and underscores.
  const char* label;
  const char* ext;
  int format;
  int rate;
  int channels;
  // Largest difference allowed on any single sample, on a scale where full level is 1.
  float tolerance;  // lossy formats only come close
};

class AudioDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

// Writes a quarter second of sine, decodes it and compares sample by sample. The clip's name must
// be the one passed in, not the path.
TEST_P(AudioDecodeTest, KeepsRateChannelsAndSamples) {
  const DecodeCase& c = GetParam();
  const std::string path = TempPath(std::string(c.label) + c.ext);
  // Integer division: 22050 gives 5512 frames, not 5512.5. The expected length is worked out from
  // this count, so it stays exact.
  const int frames = c.rate / 4;
  std::vector<float> in(std::size_t(frames) * c.channels);
  // Each channel gets its own tone, 440 Hz on the first and 880 Hz on the second, so swapped or
  // blended channels would go far past the tolerance.
  for (int f = 0; f < frames; ++f)
    for (int ch = 0; ch < c.channels; ++ch)
      in[std::size_t(f) * c.channels + ch] = 0.5f * std::sin(2 * M_PI * 440.0 * (ch + 1) * f / c.rate);
  ASSERT_TRUE(WriteSound(path, c.format, c.rate, c.channels, in));

  AudioClip clip = DecodeAudioFile(path, "AudioFiles/test");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->name, "AudioFiles/test");
  EXPECT_EQ(clip->sampleRate, c.rate);
  EXPECT_EQ(clip->channels, c.channels);
  // Has to be an assertion that stops the test: the loop below indexes the clip by the size of the
  // input.
  ASSERT_EQ(clip->frames(), std::size_t(frames));
  EXPECT_NEAR(clip->length(), double(frames) / c.rate, 1e-12);
  // Keeps only the worst error, so a bad decode gives one failure with its size instead of
  // thousands.
  double worst = 0;
  for (std::size_t i = 0; i < in.size(); ++i) worst = std::max(worst, double(std::fabs(clip->samples[i] - in[i])));
  EXPECT_LT(worst, c.tolerance);
  fs::remove(path);
}

INSTANTIATE_TEST_SUITE_P(Formats, AudioDecodeTest,
                         ::testing::Values(DecodeCase{"wav16_mono_22k", ".wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, kLsb},
                                           DecodeCase{"wavfloat_stereo_48k", ".wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2, 1e-6f},
                                           DecodeCase{"ogg_mono_44k", ".ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 1, 0.1f}),
                         [](const auto& info) { return std::string(info.param.label); });

// A float WAV can store values beyond full scale. Finite ones are clamped, so 3 becomes 1 and -7
// becomes -1, but infinity is silenced like NaN and does not become 1. The quarter-level sample
// shows that ordinary values pass unchanged.
TEST(DecodeAudioFile, FloatFileOutOfRangeIsClampedAndNaNSilenced) {
  const std::string path = TempPath("wild.wav");
  ASSERT_TRUE(WriteSound(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 8000, 1, {3.0f, -7.0f, NAN, INFINITY, 0.25f}));
  AudioClip clip = DecodeAudioFile(path, "wild");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->samples, (std::vector<float>{1.0f, -1.0f, 0.0f, 0.0f, 0.25f}));
  fs::remove(path);
}

TEST(DecodeAudioFile, TruncatedWavKeepsWhatIsThere) {
  const std::string path = TempPath("cut.wav");
  ASSERT_TRUE(WriteSound(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, std::vector<float>(1000, 0.5f)));
  // 1000 mono frames of two bytes are 2000 bytes of sound. Cutting 1600 leaves 400 bytes, or 200
  // frames, while the header still promises 1000.
  fs::resize_file(path, fs::file_size(path) - 1600);  // the last 800 frames gone
  AudioClip clip = DecodeAudioFile(path, "cut");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->frames(), 200u);
  EXPECT_NEAR(clip->samples.back(), 0.5f, kLsb);
  fs::remove(path);
}

// A missing file and an empty path both give null without a log line, unlike a file that exists
// but cannot be decoded.
TEST(DecodeAudioFile, MissingFileIsNullAndNotAnError) {
  Log::SetEcho(false);
  Log::Clear();
  EXPECT_EQ(DecodeAudioFile(TempPath("nothing_here.wav"), "x"), nullptr);
  EXPECT_EQ(DecodeAudioFile("", "x"), nullptr);
  EXPECT_TRUE(Log::Lines().empty());
  Log::SetEcho(true);
}

TEST(DecodeAudioFile, UnreadableFilesAreNullWithOneErrorEach) {
  Log::SetEcho(false);
  const std::vector<std::pair<const char*, std::string>> files = {
      {"empty.wav", ""},
      {"garbage.wav", Bytes("\x13\x37\xff\x00 this is not a sound at all \x01\x02")},
      {"header_only.ogg", Bytes("OggS\x00\x02")},
      {"zero_channels.wav", Bytes("RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x00\x00")},
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    const std::string path = TempPath(name);
    std::ofstream(path, std::ios::binary) << bytes;
    // Cleared for each file, so the single line counted below belongs to this one.
    Log::Clear();
    EXPECT_EQ(DecodeAudioFile(path, name), nullptr);
    ASSERT_EQ(Log::Lines().size(), 1u);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test;
    // the decoder's reason may follow in any wording.
    EXPECT_EQ(Log::Lines()[0].rfind("[error] Audio: cannot decode " + path, 0), 0u) << Log::Lines()[0];
    fs::remove(path);
  }
  // A directory where a file was expected.
  Log::Clear();
  // Only the null result is required here; how many lines a directory logs is left open.
  EXPECT_EQ(DecodeAudioFile(::testing::TempDir(), "dir"), nullptr);
  Log::SetEcho(true);
}

// ---------------------------------------------------------------------------------
// The recording back end: what played, when, and for how long

TEST(RecordingAudioBackend, RecordsEveryCallAtTheLastGameTime) {
  // Plays, changes and stops two voices and compares the whole log. The click lasts 0.05 / 1.25 =
  // 0.04 s, so it is over by 1.54, well before the Stop at 2.0. That Stop must still be logged
  // with the clip's name and last settings. Its natural end adds no event.
  RecordingAudioBackend audio;
  AudioClip music = Constant("AudioFiles/bgm/Sunny", 2.0, 0.1f);
  AudioClip click = Constant("AudioFiles/fx/click", 0.05, 0.1f);

  audio.Update(1.0);
  const VoiceId m = audio.Play(music, 0.8f, 1.0f, true);
  audio.Update(1.5);
  const VoiceId c = audio.Play(click, 1.0f, 1.25f, false);
  audio.SetVolume(m, 0.0f);
  audio.Update(2.0);
  audio.SetPitch(m, 1.5f);
  audio.Stop(m);
  audio.Stop(c);  // already over: still recorded, still named

  EXPECT_NE(m, 0u);
  EXPECT_NE(c, 0u);
  EXPECT_NE(m, c);
  struct Want {
    AudioEvent::Kind kind;
    double time;
    VoiceId voice;
    const char* clip;
    float volume, pitch;
    bool loop;
  };
  // A row holds the voice's full state after the call, not just what changed: the pitch row at 2.0
  // still carries the volume 0 set at 1.5.
  const std::vector<Want> want = {
      {AudioEvent::Play, 1.0, m, "AudioFiles/bgm/Sunny", 0.8f, 1.0f, true},
      {AudioEvent::Play, 1.5, c, "AudioFiles/fx/click", 1.0f, 1.25f, false},
      {AudioEvent::Volume, 1.5, m, "AudioFiles/bgm/Sunny", 0.0f, 1.0f, true},
      {AudioEvent::Pitch, 2.0, m, "AudioFiles/bgm/Sunny", 0.0f, 1.5f, true},
      {AudioEvent::Stop, 2.0, m, "AudioFiles/bgm/Sunny", 0.0f, 1.5f, true},
      {AudioEvent::Stop, 2.0, c, "AudioFiles/fx/click", 1.0f, 1.25f, false},
  };
  const auto& got = audio.Events();
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].kind, want[i].kind);
    EXPECT_DOUBLE_EQ(got[i].time, want[i].time);
    EXPECT_EQ(got[i].voice, want[i].voice);
    EXPECT_EQ(got[i].clip, want[i].clip);
    EXPECT_FLOAT_EQ(got[i].volume, want[i].volume);
    EXPECT_FLOAT_EQ(got[i].pitch, want[i].pitch);
    EXPECT_EQ(got[i].loop, want[i].loop);
  }
}

// Id 0 stands for no voice. Play returns it for a null clip, and callers may hand it back to the
// other methods without a check and without leaving an event.
TEST(RecordingAudioBackend, NullClipPlaysNothingAndRecordsNothing) {
  RecordingAudioBackend audio;
  EXPECT_EQ(audio.Play(nullptr, 1.0f, 1.0f, false), 0u);
  audio.Stop(0);
  audio.SetVolume(0, 1.0f);
  EXPECT_FALSE(audio.IsPlaying(0));
  EXPECT_TRUE(audio.Events().empty());
}

// Volume is held to 0..1, with NaN taken as 0. Pitch must stay above zero, since a voice lasts its
// length divided by pitch; the exact minimum is not fixed here. Events come in call order: play,
// volume, pitch.
TEST(RecordingAudioBackend, OutOfRangeVolumeAndPitchAreClampedNotPassedOn) {
  RecordingAudioBackend audio;
  const VoiceId v = audio.Play(Constant("a", 1.0, 0.1f), 3.0f, 0.0f, false);
  audio.SetVolume(v, NAN);
  audio.SetPitch(v, -2.0f);
  ASSERT_EQ(audio.Events().size(), 3u);
  EXPECT_FLOAT_EQ(audio.Events()[0].volume, 1.0f);
  EXPECT_GT(audio.Events()[0].pitch, 0.0f);
  EXPECT_FLOAT_EQ(audio.Events()[1].volume, 0.0f);
  EXPECT_GT(audio.Events()[2].pitch, 0.0f);
}

// IsPlaying must follow game time the same way whether or not the back end mixes to a
// file, so every case runs against both.
struct TimingCase {
  const char* label;
  double clipSeconds;
  int clipRate;
  float pitch;
  bool loop;
  // Counted in seconds from the start of the voice, as are the two times below, and it has to come
  // before both because the test only steps time forward.
  double pitchChangeAt;  // < 0: none
  float newPitch;
  double lastPlaying;  // still playing at this time
  double firstSilent;  // over at this time (never for loops)
};

// The bool chooses whether the back end also mixes to a file.
class AudioVoiceTimingTest : public ::testing::TestWithParam<std::tuple<TimingCase, bool>> {};

// Steps to just before the expected end and then onto it. For the midway pitch change, half of a
// one-second clip plays by 0.5; the other half at pitch 0.5 takes a full second, so the voice
// plays at 1.49 and is over at 1.5.
TEST_P(AudioVoiceTimingTest, IsPlayingFollowsGameTime) {
  const auto& [c, mixing] = GetParam();
  const std::string wav = mixing ? TempPath(std::string("timing_") + c.label + ".wav") : std::string();
  {
    RecordingAudioBackend audio(wav);
    // Starting at 0.25 and not at 0 exposes code that measures a voice's age from the start of the
    // game.
    audio.Update(0.25);
    const VoiceId v = audio.Play(Constant("x", c.clipSeconds, 0.1f, c.clipRate), 1.0f, c.pitch, c.loop);
    EXPECT_TRUE(audio.IsPlaying(v));
    const double start = 0.25;
    if (c.pitchChangeAt >= 0) {
      // Time must reach the change first, because SetPitch applies from the last Update.
      audio.Update(start + c.pitchChangeAt);
      audio.SetPitch(v, c.newPitch);
    }
    audio.Update(start + c.lastPlaying);
    EXPECT_TRUE(audio.IsPlaying(v)) << "at " << c.lastPlaying;
    audio.Update(start + c.firstSilent);
    // The loop flag is itself the expected answer: a loop still plays at 10 s, a one-shot is over.
    EXPECT_EQ(audio.IsPlaying(v), c.loop) << "at " << c.firstSilent;
    audio.Stop(v);
    EXPECT_FALSE(audio.IsPlaying(v));
  }
  // The back end went out of scope above, so the file is closed by the time it is removed.
  if (mixing) fs::remove(wav);
}

// Six cases, each with and without mixing, make twelve tests. The clip at 22050 has 11025 frames
// and must last 0.5 s; counted at the output rate it would end after 0.25 s.
INSTANTIATE_TEST_SUITE_P(
    Cases, AudioVoiceTimingTest,
    ::testing::Combine(::testing::Values(TimingCase{"plain", 1.0, kOut, 1.0f, false, -1, 0, 0.99, 1.0},
                                         TimingCase{"pitch_up_ends_sooner", 1.0, kOut, 2.0f, false, -1, 0, 0.49, 0.5},
                                         TimingCase{"pitch_down_ends_later", 1.0, kOut, 0.5f, false, -1, 0, 1.99, 2.0},
                                         TimingCase{"other_rate_is_by_seconds", 0.5, 22050, 1.0f, false, -1, 0, 0.49, 0.5},
                                         TimingCase{"pitch_change_midway", 1.0, kOut, 1.0f, false, 0.5, 0.5f, 1.49, 1.5},
                                         TimingCase{"loop_plays_until_stopped", 0.1, kOut, 1.5f, true, -1, 0, 0.35, 10.0}),
                       ::testing::Bool()),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).label) + (std::get<1>(info.param) ? "_mixing" : "_recording");
    });

// ---------------------------------------------------------------------------------
// The mixer: what a person hears in the headless run's file

class AudioMixerTest : public ::testing::Test {
 protected:
  // Gives each test a file named after itself, so tests in one process do not overwrite each
  // other's output.
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');  // parameterised names carry a slash
    path_ = TempPath(name + ".wav");
  }
  void TearDown() override { fs::remove(path_); }
  std::string path_;
};

TEST_F(AudioMixerTest, FileIsStereo16BitAndAsLongAsGameTime) {
  {
    RecordingAudioBackend audio(path_);
    // 75 steps of 1/60 s are 1.25 s, or 735 frames a step and 55125 in all. Many small steps also
    // show whether rounding per step would add up to a wrong length.
    for (int frame = 1; frame <= 75; ++frame) audio.Update(frame / 60.0);
    audio.Shutdown();
    // If this were still mixed, the file would grow to 220500 frames.
    audio.Update(5.0);  // after Shutdown nothing more is written
  }
  SF_INFO info{};
  // Opened directly, not with ReadWav, because the sample format is needed and Wav does not keep
  // it.
  SNDFILE* f = sf_open(path_.c_str(), SFM_READ, &info);
  ASSERT_NE(f, nullptr);
  sf_close(f);
  EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  EXPECT_EQ(info.samplerate, kOut);
  EXPECT_EQ(info.channels, 2);
  EXPECT_EQ(info.frames, 55125);  // 1.25 s
}

TEST_F(AudioMixerTest, VoiceStartsAtItsGameTimeScaledByVolume) {
  {
    RecordingAudioBackend audio(path_);
    audio.Update(0.5);
    audio.Play(Constant("a", 0.1, 0.5f), 0.5f, 1.0f, false);
    audio.Update(1.0);
  }  // destruction flushes like Shutdown
  const Wav w = ReadWav(path_);
  ASSERT_EQ(w.frames(), 44100u);
  // The voice fills frames 22050 up to but not including 26460. Looking at both edges and their
  // neighbours catches a start or end that is off by one frame.
  const std::size_t start = 22050, end = 22050 + 4410;
  for (std::size_t i : {std::size_t(0), start - 1, end, w.frames() - 1}) {
    EXPECT_EQ(w.L(i), 0.0f) << i;
    EXPECT_EQ(w.R(i), 0.0f) << i;
  }
  for (std::size_t i : {start, start + 1, end - 1}) {
    EXPECT_NEAR(w.L(i), 0.25f * kGain, kLsb) << i;
    EXPECT_NEAR(w.R(i), 0.25f * kGain, kLsb) << i;  // mono goes to both sides
  }
}

// In frames, the first hit covers 0 to 8820, the second 4410 to 13230 and the loud clip 4410 to
// 6615. The eight walls start at 22050 and the eight pits at 26460, and the file ends at 30870.
// The single samples read below each fall inside one of these stretches.
TEST_F(AudioMixerTest, OverlappingVoicesAddAndLoudSumsBendUnderFullScale) {
  {
    RecordingAudioBackend audio(path_);
    AudioClip clip = Constant("hit", 0.2, 0.3f);
    audio.Play(clip, 1.0f, 1.0f, false);
    audio.Update(0.1);
    audio.Play(clip, 1.0f, 1.0f, false);  // the same clip twice, overlapping
    audio.Play(Constant("loud", 0.05, 0.9f), 1.0f, 1.0f, false);
    audio.Update(0.5);
    // Far past full scale, both ways: eight voices at full level, then eight below.
    for (int i = 0; i < 8; ++i) audio.Play(Constant("wall", 0.05, 1.0f), 1.0f, 1.0f, false);
    audio.Update(0.6);
    for (int i = 0; i < 8; ++i) audio.Play(Constant("pit", 0.05, -1.0f), 1.0f, 1.0f, false);
    audio.Update(0.7);
  }
  const Wav w = ReadWav(path_);
  ASSERT_EQ(w.frames(), 30870u);
  EXPECT_NEAR(w.L(2000), 0.3f * kGain, kLsb);                 // first alone
  EXPECT_NEAR(w.L(4410 + 2205 + 100), 0.6f * kGain, kLsb);    // both copies, the loud one over
  const float bent = w.L(4410 + 100);                         // 1.5 at full level
  EXPECT_GT(bent, 0.6f * kGain);                              // still louder than the two copies
  EXPECT_LT(bent, 1.5f * kGain);                              // but bent down
  EXPECT_NEAR(w.L(8820 + 100), 0.3f * kGain, kLsb);           // second copy alone
  EXPECT_EQ(w.L(13230 + 100), 0.0f);
  float top = 0, bottom = 0;
  // Scans the whole file because a sum that wrapped in 16 bits would flip its sign, so the loud
  // parts would lose their extremes.
  for (std::size_t i = 0; i < w.frames(); ++i) {
    top = std::max(top, w.L(i));
    bottom = std::min(bottom, w.L(i));
  }
  EXPECT_GT(top, bent);  // eight at full level: louder still, not wrapped round
  EXPECT_LE(top, audio_detail::kLimitCeiling);
  EXPECT_LT(bottom, -bent);
  EXPECT_GE(bottom, -audio_detail::kLimitCeiling);
}

// The limiter on its own: straight below the knee, smooth and rising above it, and
// never past the ceiling however loud the sum.
TEST(SoftLimit, IsStraightBelowTheKneeThenBendsSmoothlyUnderTheCeiling) {
  using audio_detail::kLimitCeiling;
  using audio_detail::kLimitKnee;
  using audio_detail::SoftLimit;
  // Compared exactly: up to and including the knee the limiter must return its input untouched.
  for (float x : {0.0f, 0.1f, -0.3f, kLimitKnee, -kLimitKnee}) EXPECT_EQ(SoftLimit(x), x) << x;
  float last = SoftLimit(kLimitKnee);
  // Walks up in steps of 0.001. With slope at most one the output rises by no more than that, and
  // 0.0011 leaves room for float rounding. Failures stop the test, as the loop has nearly twenty
  // thousand steps.
  for (float x = kLimitKnee + 0.001f; x < 20.0f; x += 0.001f) {
    const float y = SoftLimit(x);
    ASSERT_GE(y, last) << x;                 // never turns back down
    ASSERT_LE(y - last, 0.0011f) << x;       // no step: slope at most one
    ASSERT_LE(y, kLimitCeiling) << x;
    ASSERT_EQ(SoftLimit(-x), -y) << x;
    last = y;
  }
  EXPECT_GT(last, kLimitCeiling - 0.01f);  // the ceiling is what it approaches
  // Input that is not finite becomes silence, not the ceiling.
  EXPECT_EQ(SoftLimit(NAN), 0.0f);
  EXPECT_EQ(SoftLimit(INFINITY), 0.0f);
}

// Four engines started on one frame with one loop: in phase they would add to four
// times one copy's peak. Each later copy starts elsewhere in the loop; a loop played
// alone (the music) starts at its top.
TEST_F(AudioMixerTest, CopiesOfALoopStartedTogetherAreOutOfPhase) {
  auto c = std::make_shared<AudioClipData>();
  c->name = "thump";
  c->samples.assign(100, 0.0f);
  c->samples[0] = 0.4f;  // one thump per loop
  {
    RecordingAudioBackend audio(path_);
    // No Update between the calls, so the four copies share one start time and only their place in
    // the loop can differ.
    for (int i = 0; i < 4; ++i) audio.Play(c, 1.0f, 1.0f, true);
    // Silent, so it adds nothing to the levels measured below.
    audio.Play(Constant("music", 1.0, 0.0f), 1.0f, 1.0f, true);
    audio.Update(0.01);
  }
  const Wav w = ReadWav(path_);
  ASSERT_GE(w.frames(), 200u);
  EXPECT_NEAR(w.L(0), 0.4f * kGain, kLsb);  // the first copy from the top
  float peak = 0;
  std::size_t sounding = 0;
  // The loop is 100 frames long, so this is exactly one turn, in which each copy thumps once.
  for (std::size_t i = 0; i < 100; ++i) {
    peak = std::max(peak, w.L(i));
    sounding += w.L(i) > kLsb;
  }
  EXPECT_LE(peak, 0.4f * kGain + kLsb);  // no two thumps on one frame
  EXPECT_GE(sounding, 4u);               // four thumps in one turn of the loop
}

TEST_F(AudioMixerTest, StereoClipKeepsItsSides) {
  {
    RecordingAudioBackend audio(path_);
    auto c = std::make_shared<AudioClipData>();
    c->name = "st";
    c->channels = 2;
    // The sides differ in sign and size, so swapping them or blending them to -0.125 would fail.
    // Four frames looped over 441 means the last frame is read after 110 turns.
    c->samples = {0.25f, -0.5f, 0.25f, -0.5f, 0.25f, -0.5f, 0.25f, -0.5f};
    audio.Play(c, 1.0f, 1.0f, true);
    audio.Update(0.01);
  }
  const Wav w = ReadWav(path_);
  ASSERT_EQ(w.frames(), 441u);
  EXPECT_NEAR(w.L(440), 0.25f * kGain, kLsb);
  EXPECT_NEAR(w.R(440), -0.5f * kGain, kLsb);
}

// Pitch is a resampling rate and a clip's own rate is honoured: how long a voice
// sounds in the file shows both.
struct SpanCase {
  const char* label;
  int clipRate;
  float pitch;
  // Output frames expected to sound: 0.1 s times 44100 divided by pitch, whatever the clip's own
  // rate.
  std::size_t frames;
};

// Adds the parameter through WithParamInterface because the mixer fixture already derives from
// Test; TestWithParam would bring in a second Test base.
class AudioMixerSpanTest : public AudioMixerTest, public ::testing::WithParamInterface<SpanCase> {};

TEST_P(AudioMixerSpanTest, VoiceLastsItsLengthOverPitch) {
  const SpanCase& c = GetParam();
  {
    RecordingAudioBackend audio(path_);
    audio.Play(Constant("x", 0.1, 0.5f, c.clipRate), 1.0f, c.pitch, false);
    audio.Update(0.5);
  }
  const Wav w = ReadWav(path_);
  ASSERT_GE(w.frames(), c.frames);
  std::size_t sounding = 0;
  // The clip is a constant 0.5, so a frame at exactly zero is one where the voice is not sounding.
  for (std::size_t i = 0; i < w.frames(); ++i) sounding += w.L(i) != 0.0f;
  EXPECT_EQ(sounding, c.frames);
  EXPECT_NE(w.L(c.frames - 1), 0.0f);
}

// The 48000 clip has 4800 frames but still sounds for 4410, because it is read 48000 / 44100
// frames at a time. Pitch 0.5 doubles 4410 to 8820.
INSTANTIATE_TEST_SUITE_P(Rates, AudioMixerSpanTest,
                         ::testing::Values(SpanCase{"native", kOut, 1.0f, 4410}, SpanCase{"half_rate_clip", 22050, 1.0f, 4410},
                                           SpanCase{"pitch_up", kOut, 2.0f, 2205}, SpanCase{"pitch_down", kOut, 0.5f, 8820},
                                           SpanCase{"48k_clip", 48000, 1.0f, 4410}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(AudioMixerTest, LoopSoundsUntilStoppedAndSeamIsContinuous) {
  {
    RecordingAudioBackend audio(path_);
    // One cycle of a ramp: a seam that skipped or repeated a frame would show a step.
    auto c = std::make_shared<AudioClipData>();
    c->name = "ramp";
    // Climbs from 0.1 to 0.496. Rate and channels are left at their defaults, and the check below
    // needs those to mean one clip frame per output frame.
    for (int i = 0; i < 100; ++i) c->samples.push_back(0.1f + 0.004f * i);
    const VoiceId v = audio.Play(c, 1.0f, 1.0f, true);
    audio.Update(0.1);
    // Output up to 0.1 s is already mixed, so silence must begin exactly at frame 4410, with no
    // tail.
    audio.Stop(v);
    audio.Update(0.2);
  }
  const Wav w = ReadWav(path_);
  ASSERT_EQ(w.frames(), 8820u);
  // Output frame 100 has to be clip frame 0 again, so the value falls from 0.496 straight to 0.1.
  for (std::size_t i = 0; i < 4410; ++i) ASSERT_NEAR(w.L(i), (0.1f + 0.004f * (i % 100)) * kGain, kLsb) << i;
  for (std::size_t i = 4410; i < 8820; ++i) ASSERT_EQ(w.L(i), 0.0f) << i;
}

TEST_F(AudioMixerTest, LoopReadBetweenFramesBlendsAcrossTheSeam) {
  {
    RecordingAudioBackend audio(path_);
    auto c = std::make_shared<AudioClipData>();
    c->name = "two";
    c->sampleRate = 22050;  // half a clip frame per output frame
    c->samples = {0.2f, 0.6f};
    audio.Play(c, 1.0f, 1.0f, true);
    audio.Update(0.001);
  }
  const Wav w = ReadWav(path_);
  // The read position moves 0, 0.5, 1, 1.5 and back to 0. At 1.5 it lies between the last frame
  // and the first, so the fourth value is the mean of 0.6 and 0.2; holding the last frame would
  // give 0.6.
  const float want[] = {0.2f, 0.4f, 0.6f, 0.4f, 0.2f, 0.4f, 0.6f, 0.4f};
  for (std::size_t i = 0; i < std::size(want); ++i) EXPECT_NEAR(w.L(i), want[i] * kGain, kLsb) << i;
}

TEST_F(AudioMixerTest, PitchChangeTakesEffectFromItsGameTime) {
  {
    RecordingAudioBackend audio(path_);
    auto c = std::make_shared<AudioClipData>();
    c->name = "ramp";
    // The level gives the read position away: clip frame i holds i / 44100.
    for (int i = 0; i < 44100; ++i) c->samples.push_back(float(i) / 44100.0f);
    const VoiceId v = audio.Play(c, 1.0f, 1.0f, false);
    audio.Update(0.25);
    audio.SetPitch(v, 2.0f);
    audio.Update(1.0);
  }
  const Wav w = ReadWav(path_);
  EXPECT_NEAR(w.L(11024), 11024 / 44100.0f * kGain, kLsb);
  // At double pitch 1000 output frames cover 2000 clip frames, so this reads clip frame 13025.
  EXPECT_NEAR(w.L(11025 + 1000), (11025 + 2000) / 44100.0f * kGain, kLsb);
  // 33075 clip frames remain at the change. Two per output frame makes 16537.5, so offset 16538 is
  // the first silent one.
  EXPECT_EQ(w.L(11025 + 16538), 0.0f);  // 0.75 s of clip left at twice the rate
}

TEST(RecordingAudioBackendFile, UnwritablePathStillRecords) {
  Log::SetEcho(false);
  Log::Clear();
  // The folder is not created, so opening the output fails. That costs one log line in the
  // constructor, after which voices, timing and events work as usual.
  RecordingAudioBackend audio(TempPath("no_such_dir") + "/out.wav");
  EXPECT_EQ(Log::Lines().size(), 1u);
  const VoiceId v = audio.Play(Constant("a", 0.5, 0.1f), 1.0f, 1.0f, false);
  audio.Update(0.25);
  EXPECT_TRUE(audio.IsPlaying(v));
  audio.Update(0.5);
  EXPECT_FALSE(audio.IsPlaying(v));
  // Only the Play is logged; a voice that runs out by itself adds no event.
  EXPECT_EQ(audio.Events().size(), 1u);
  Log::SetEcho(true);
}

// Only a headless run that asks for the log of calls keeps it; a window without a
// sound device, or a run from the command line, gets the back end that keeps nothing.
TEST(EngineAudio, TheLogOfCallsIsKeptOnlyWhenAskedFor) {
  struct Case {
    const char* label;
    bool headless, recordAudio, recording;
  };
  for (const Case& c : {Case{"tests", true, true, true}, Case{"headless run", true, false, false},
                        Case{"window without a device", false, true, false}}) {
    SCOPED_TRACE(c.label);
    EngineConfig cfg;
    cfg.headless = c.headless;
    cfg.recordAudio = c.recordAudio;
    // Keeps the outcome the same on machines with and without a sound device.
    cfg.openalAudio = false;
    Engine e(cfg);
    EXPECT_EQ(dynamic_cast<RecordingAudioBackend*>(&e.audio()) != nullptr, c.recording);
    // Holds in all three cases, so the recording back end must also be usable as a
    // MixingAudioBackend.
    EXPECT_NE(dynamic_cast<MixingAudioBackend*>(&e.audio()), nullptr);
  }
}

// ---------------------------------------------------------------------------------
// OpenAL, only where a device opens

class OpenALBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    audio_ = MakeOpenALBackend();
    // Skipping in SetUp keeps the test body from running, so the tests use audio_ without a null
    // check.
    if (!audio_) GTEST_SKIP() << "no OpenAL device here";
  }
  std::unique_ptr<AudioBackend> audio_;
};

TEST_F(OpenALBackendTest, OverlappingVoicesPlayAndStopIndependently) {
  // Silent, so nothing is heard while testing, and five seconds long so that it cannot run out
  // before the checks.
  AudioClip clip = Constant("long", 5.0, 0.0f);
  const VoiceId a = audio_->Play(clip, 0.5f, 1.0f, false);
  const VoiceId b = audio_->Play(clip, 0.5f, 1.3f, false);  // same clip, same buffer
  const VoiceId music = audio_->Play(Constant("loop", 0.2, 0.0f), 1.0f, 1.0f, true);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  ASSERT_NE(music, 0u);
  EXPECT_NE(a, b);
  EXPECT_TRUE(audio_->IsPlaying(a));
  EXPECT_TRUE(audio_->IsPlaying(b));
  audio_->Stop(a);
  // One Update lets the back end act on the Stop before its state is read.
  audio_->Update(0.0);
  EXPECT_FALSE(audio_->IsPlaying(a));
  EXPECT_TRUE(audio_->IsPlaying(b));
  audio_->SetPitch(b, 0.0f);  // clamped, never an AL error that stops the source
  audio_->SetVolume(b, 2.0f);
  EXPECT_TRUE(audio_->IsPlaying(b));
  EXPECT_TRUE(audio_->IsPlaying(music));
  EXPECT_EQ(audio_->Play(nullptr, 1.0f, 1.0f, false), 0u);
}

// The 200 pops last three seconds each and so pile up. The newest and the music must both be
// playing; whether older pops were cut to make room is left open.
TEST_F(OpenALBackendTest, ManyOneShotsNeverCutTheMusic) {
  const VoiceId music = audio_->Play(Constant("bgm", 0.5, 0.0f), 1.0f, 1.0f, true);
  AudioClip pop = Constant("pop", 3.0, 0.0f);
  VoiceId last = 0;
  for (int i = 0; i < 200; ++i) last = audio_->Play(pop, 1.0f, 1.0f, false);
  EXPECT_NE(last, 0u);
  EXPECT_TRUE(audio_->IsPlaying(last));
  EXPECT_TRUE(audio_->IsPlaying(music));
}

}  // namespace
