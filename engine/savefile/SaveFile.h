#pragma once
// One small named key-value file in the persistent data folder (the settings live in
// "setting"). Values are typed: a bool stays a bool, an int stays a 32-bit int.
//
// Reliability rules:
//  - Every write goes to a temporary file "<name>.tmp.XXXXXX" in the same folder,
//    created exclusively under a unique name (never through a link), owner-only, flushed
//    to disk, renamed over the file, and the folder is flushed: a crash leaves the old
//    file or the new one, never a torn one, and two games on one folder never write into
//    each other's temporary file. A write holds a lock on the folder from its read to its
//    rename, so two games do not lose each other's keys either. A temporary file left by
//    a crash is never read and is removed once it is a minute old.
//  - Only a file that was read and does not parse is broken (also one nested deeper than
//    kMaxDepth or larger than 1 MiB): it is moved aside to "<name>.corrupt" (or
//    "<name>.corrupt.1", ".2", ...: a kept-aside file never replaces an earlier one),
//    reported as one [error] line, and reads give the defaults.
//  - A file that is present but cannot be read (no permission, no file handles left, not
//    a regular file) is left alone: reads give the defaults, one [error] line says so,
//    and no write of this run replaces it, so the player's choices are still there for
//    the next run that can read them.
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

  // Settings hold flat keys; anything nested deeper than this is not ours.
  static constexpr int kMaxDepth = 32;

  const std::filesystem::path& Path() const { return path_; }
  // The temporary files of writes are "<TempPrefix()>XXXXXX".
  std::string TempPrefix() const;
  // Where the first broken file is kept; later ones get ".1", ".2", ... after it.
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
