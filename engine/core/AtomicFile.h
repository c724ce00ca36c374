#pragma once
// Writing a file the way a careful phone app does: the bytes go into a temporary file
// beside the file, created exclusively under a fresh name (never through a link, never
// a FIFO or a device, owner-only); every write is checked, the file flushed to disk and
// renamed into place, and the folder flushed, so a crash or a full disk leaves the old
// file or the new one, never a torn one. On any failure the temporary file is removed.
// Every step works in one folder opened once without following a link, so a folder
// swapped for a link meanwhile is never written through. Nothing here throws.
#include <cstddef>
#include <filesystem>
#include <string>

namespace eng {

class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();  // abandons a file that was not committed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  AtomicFile(AtomicFile&& o) noexcept;
  AtomicFile& operator=(AtomicFile&& o) noexcept;

  // Opens `folder` (which must be a real folder, not a link) and creates the temporary
  // file "<name>.part.XXXXXXXX" in it. False with `why` when it cannot.
  bool Create(const std::filesystem::path& folder, const std::string& name, std::string* why);
  bool Write(const void* data, std::size_t n, std::string* why);
  // Flushes, renames over `name` (with `replace` false an existing file of that name
  // is kept and the commit fails) and flushes the folder.
  bool Commit(bool replace, std::string* why);
  // Closes and removes the temporary file.
  void Abandon();

  bool open() const { return fd_ >= 0; }
  std::string tempName() const { return temp_; }
  std::filesystem::path path() const { return folder_ / name_; }

 private:
  int dir_ = -1, fd_ = -1;
  std::filesystem::path folder_;
  std::string name_, temp_;
};

// Creates `folder` when it is missing, with its parents; true when it is then a real
// folder (not a link to one). `why` says what is wrong otherwise.
bool EnsureRealFolder(const std::filesystem::path& folder, std::string* why);

// The whole of `bytes` to `file` through an AtomicFile, replacing what was there.
bool WriteFileWhole(const std::filesystem::path& file, const void* bytes, std::size_t n, std::string* why);

// Holds an exclusive lock on a folder while it lives, so two games on one folder take
// turns (the settings and the keepsake numbers use the data folder's). A lock that
// stays taken (another program sitting on it) is waited for a second, then the caller
// goes ahead: its renames still keep every file whole.
class FolderLock {
 public:
  explicit FolderLock(const std::filesystem::path& dir);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  // Without this a rename in the folder may not survive a power cut.
  bool SyncFolder() const;

 private:
  int fd_ = -1;
};

}  // namespace eng
