#pragma once
// A decoded sound, shared by every source that plays it. "No clip" is a null pointer:
// playing it plays nothing and is not an error.
#include <memory>
#include <string>
#include <vector>

namespace eng {

struct AudioClipData {
  std::string name;          // resource path without extension, e.g. "AudioFiles/bgm/Happy"
  int sampleRate = 44100;
  int channels = 1;
  std::vector<float> samples;  // interleaved, -1..1
  std::size_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
  double length() const { return sampleRate > 0 ? double(frames()) / sampleRate : 0.0; }
};

using AudioClip = std::shared_ptr<const AudioClipData>;

// Decodes a WAV or Ogg Vorbis file with libsndfile. Returns null when the file is
// missing or cannot be decoded (nothing is thrown).
AudioClip DecodeAudioFile(const std::string& file, const std::string& name);

}  // namespace eng
