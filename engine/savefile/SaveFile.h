#pragma once
// One small named key-value file in the persistent data folder (the settings live in
// "setting"). Values are typed: a bool stays a bool, an int stays a 32-bit int.
//
// Reliability rules:
//  - Every write goes to "<name>.tmp" in the same folder, is flushed to disk, renamed
//    over the file and the folder is flushed, so a crash leaves the old file or the new
//    one, never a torn one. A leftover "<name>.tmp" is never read and is removed.
//  - A file that cannot be read or parsed is moved aside to "<name>.corrupt" (replacing
//    an older one), reported as one [error] line, and reads give the defaults.
//  - A value of another type under a key reads as the caller's default; the other keys
//    of the file are still good, and the next write of that key replaces the bad value.
//  - Nothing throws; a failed write is logged and reported by the return value.
//
// No cache: every call reads the file again. It holds a handful of keys, so a read is
// one small open/read/parse, and it can never disagree with what is on disk.
// Main thread only.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace eng {

class SaveFile {
 public:
  SaveFile(std::filesystem::path dir, std::string name);

  // True when the file is present and readable. A broken file is moved aside here
  // already, so this answers false for it.
  bool FileExists() const;
  // True when the file holds `key`, whatever the type of its value.
  bool KeyExists(std::string_view key) const;

  bool GetBool(std::string_view key, bool def) const;
  int32_t GetInt(std::string_view key, int32_t def) const;

  // Adds or replaces `key`, keeps every other key, and writes the file at once.
  // False when the write failed (already logged); the old file is then untouched.
  bool SetBool(std::string_view key, bool value);
  bool SetInt(std::string_view key, int32_t value);

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path TempPath() const;
  std::filesystem::path CorruptPath() const;

  // Tests: when on, a write stops right after the temporary file is on disk, before
  // the rename, exactly where a power cut would hurt most. The write reports false.
  static void SimulateCrashBeforeRename(bool on);

 private:
  bool Write(std::string_view key, bool isBool, int32_t value);

  std::filesystem::path dir_;
  std::string name_;
  std::filesystem::path path_;
};

}  // namespace eng
