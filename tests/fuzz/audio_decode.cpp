// Sound files (WAV, Ogg Vorbis): any bytes decode or are refused; what decodes is mono
// or stereo, whole frames, every sample finite within -1..1, never longer than a music
// loop may be.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/audio/AudioClip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // In memory where there is a memory file system: a disk makes every run wait.
  static const std::string file = (std::filesystem::is_directory("/dev/shm") ? std::string("/dev/shm")
                                                                              : std::filesystem::temp_directory_path().string()) +
                                  "/kelvorigs-fuzz-audio-" + std::to_string(getpid()) + "";
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
  const eng::AudioClip clip = eng::DecodeAudioFile(file, "fuzz");
  if (!clip) return 0;
  if (clip->channels != 1 && clip->channels != 2) std::abort();
  if (clip->samples.size() % std::size_t(clip->channels) != 0) std::abort();
  if (clip->frames() > std::size_t(48000) * 60 * 10) std::abort();
  for (float s : clip->samples)
    if (!std::isfinite(s) || s < -1 || s > 1) std::abort();
  return 0;
}
