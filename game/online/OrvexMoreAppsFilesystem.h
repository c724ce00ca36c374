#pragma once
// The thumbnail cache on the device, under the persistent data folder. Paths are
// appended to BasePath as text ("/Thumbnail/English/car.ima") and must stay inside
// its Thumbnail folder: a path with any other form is refused with an error line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kr {

class OrvexMoreAppsFilesystem {
 public:
  static constexpr std::size_t kMaxFileBytes = 4 * 1024 * 1024;

  // The persistent data folder, read on first use.
  static const std::string& BasePath();
  static bool FileExists(const std::string& path);
  // Writes the whole file or nothing (eng::AtomicFile: a fresh temporary file beside
  // it, never through a link). False when refused or not written. Any thread.
  static bool Save(const std::string& path, const std::vector<std::uint8_t>& bytes);
  // Removes a broken cache file (a link itself, never what it points at).
  static void Remove(const std::string& path);
  // The whole file (never more than kMaxFileBytes); none when missing or refused.
  static std::optional<std::vector<std::uint8_t>> Load(const std::string& path);

  // "/Thumbnail/<segment>/.../<segment>", with every segment safe (letters, digits,
  // '.', '_', '-', ' ', never "." or "..").
  static bool IsCachePath(const std::string& path);
};

}  // namespace kr
