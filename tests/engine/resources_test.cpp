// A folder of clips loads as one list in name order, each clip decoded once and shared
// with single loads, whatever the threads that decode them do; broken files are left out.
#include "engine/resources/Resources.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "support/EngineFixture.h"

namespace {

namespace fs = std::filesystem;

// A mono clip of `frames` samples, each of them `value`.
void WriteWav(const fs::path& p, int frames, float value) {
  SF_INFO info{};
  info.samplerate = 8000;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(p.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  std::vector<float> s(std::size_t(frames), value);
  sf_writef_float(f, s.data(), frames);
  sf_close(f);
}

class ResourcesTest : public test::EngineTest {
 protected:
  void Configure(eng::EngineConfig& cfg) override { cfg.assetsDir = assets = test::TempDir("assets"); }
  fs::path assets;
};

TEST_F(ResourcesTest, AFolderOfClipsIsOneListInNameOrder) {
  const fs::path dir = assets / "AudioFiles/bgm";
  fs::create_directories(dir);
  // More clips than are decoded at once, written out of order, each its own length.
  std::vector<std::string> names;
  for (int i = 11; i >= 0; --i) {
    const std::string n = "track_" + std::string(1, char('a' + i));
    WriteWav(dir / (n + ".wav"), 100 + i, 0.25f);
    names.insert(names.begin(), n);
  }
  std::ofstream(dir / "broken.wav") << "not a wave file";
  std::ofstream(dir / "notes.txt") << "not a clip";
  const auto single = eng::Resources::LoadAudioClip("AudioFiles/bgm/track_c");  // already loaded: reused

  const auto clips = eng::Resources::LoadAllAudioClips("AudioFiles/bgm");
  ASSERT_EQ(clips.size(), names.size());
  for (std::size_t i = 0; i < clips.size(); ++i) {
    EXPECT_EQ(clips[i]->name, "AudioFiles/bgm/" + names[i]);
    EXPECT_EQ(clips[i]->frames(), 100 + i);
    EXPECT_EQ(clips[i], eng::Resources::LoadAudioClip(clips[i]->name)) << "decoded twice";
  }
  EXPECT_EQ(clips[2], single);
  EXPECT_EQ(eng::Resources::LoadAllAudioClips("AudioFiles/bgm"), clips);
  EXPECT_EQ(eng::Resources::LoadAudioClip("AudioFiles/bgm/broken"), nullptr);
}

}  // namespace
