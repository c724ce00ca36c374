/*
 * Writes files through a temporary sibling, and prepares and locks the folders such files live in.
 * Create opens the folder and the temporary file, Write appends to it, and Commit flushes it and
 * gives it its final name; WriteFileWhole runs the three in that order. The members dir_, fd_ and
 * temp_ record what is still held, -1 or an empty name meaning nothing, and Abandon releases
 * whatever they name. In these steps the errno text is captured before cleanup calls can change
 * it.
 */
#include "engine/core/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>
#include <thread>

#include "engine/core/Compat.h"
#include "engine/core/FileRead.h"

namespace eng {

namespace {
std::string Err(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Returns false so a failing caller can report and leave in one statement; a null `why` drops the
// text.
bool Say(std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return false;
}
}  // namespace

AtomicFile::~AtomicFile() { Abandon(); }

// The member initialisers have already set both descriptors to -1, so the Abandon inside the
// assignment finds nothing to release.
AtomicFile::AtomicFile(AtomicFile&& o) noexcept { *this = std::move(o); }

AtomicFile& AtomicFile::operator=(AtomicFile&& o) noexcept {
  if (this != &o) {
    Abandon();
    dir_ = o.dir_;
    fd_ = o.fd_;
    folder_ = std::move(o.folder_);
    name_ = std::move(o.name_);
    temp_ = std::move(o.temp_);
    // The source must forget its descriptors, or its destructor would close the ones now owned
    // here.
    o.dir_ = o.fd_ = -1;
  }
  return *this;
}

bool AtomicFile::Create(const std::filesystem::path& folder, const std::string& name, std::string* why) {
  Abandon();
  folder_ = folder;
  name_ = name;
  dir_ = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir_ < 0) return Say(why, Err(("cannot open the folder " + folder.string()).c_str()));
  static thread_local std::mt19937_64 random{std::random_device{}() ^
                                             std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count())};
  for (int tries = 0; tries < 100; ++tries) {
    char tail[16];
    // Eight hex digits and the terminator fit in 16 chars: 0x1f for the name "save" gives
    // "save.part.0000001f".
    std::snprintf(tail, sizeof tail, "%08llx", static_cast<unsigned long long>(random() & 0xffffffffu));
    temp_ = name + ".part." + tail;
    // O_EXCL with O_CREAT never follows a link and never opens what is already there.
    fd_ = ::openat(dir_, temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ >= 0) return true;
    // Only a name collision is worth another random name; other errors would repeat.
    if (errno != EEXIST) break;
  }
  const std::string text = Err(("cannot create a temporary file in " + folder.string()).c_str());
  temp_.clear();
  ::close(dir_);
  dir_ = -1;
  return Say(why, text);
}

bool AtomicFile::Write(const void* data, std::size_t n, std::string* why) {
  if (fd_ < 0) return Say(why, "the file is not open");
  const auto* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t w = ::write(fd_, p, n);
    // An interrupted write took no bytes, so the same range is tried again.
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      // A zero return sets no errno, so one is supplied for the message.
      if (w == 0) errno = EIO;
      const std::string text = Err(("writing " + (folder_ / temp_).string()).c_str());
      Abandon();
      return Say(why, text);
    }
    // A write may be short: if 4 of 10 bytes are taken, the next pass offers the remaining 6.
    p += w;
    n -= std::size_t(w);
  }
  return true;
}

bool AtomicFile::Commit(bool replace, std::string* why) {
  if (fd_ < 0) return Say(why, "the file is not open");
  auto fail = [&](const char* what) {
    const std::string text = Err((std::string(what) + " " + path().string()).c_str());
    Abandon();
    return Say(why, text);
  };
  // The data must reach the disk before the rename, or a crash could leave the final name on
  // incomplete contents.
  if (::fsync(fd_) != 0) return fail("flushing");
  const int fd = fd_;
  // Forgotten before the close is checked, so Abandon in the failure path cannot close the same
  // number twice.
  fd_ = -1;
  if (::close(fd) != 0) {
    fd_ = -1;
    return fail("closing");
  }
  if (replace) {
    if (::renameat(dir_, temp_.c_str(), dir_, name_.c_str()) != 0) return fail("renaming into");
  } else if (::renameat2(dir_, temp_.c_str(), dir_, name_.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) return fail("renaming into");
    // A file system without the no-replace rename: a hard link fails on an existing name too.
    if (::linkat(dir_, temp_.c_str(), dir_, name_.c_str(), 0) != 0) return fail("renaming into");
    ::unlinkat(dir_, temp_.c_str(), 0);
  }
  // The temporary name no longer needs removing, so a later Abandon must not look for it.
  temp_.clear();
  const bool synced = ::fsync(dir_) == 0;
  const std::string text = synced ? std::string() : Err(("flushing the folder " + folder_.string()).c_str());
  ::close(dir_);
  dir_ = -1;
  // The file is in place either way; only its surviving a power cut is in doubt.
  return synced || Say(why, text);
}

void AtomicFile::Abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (dir_ >= 0) {
    // The unlink is relative to dir_, so it has to come before that descriptor is closed.
    if (!temp_.empty()) ::unlinkat(dir_, temp_.c_str(), 0);
    ::close(dir_);
  }
  dir_ = -1;
  temp_.clear();
}

bool EnsureRealFolder(const std::filesystem::path& folder, std::string* why) {
  std::error_code ec;
  const auto st = std::filesystem::symlink_status(folder, ec);
  // Tested before `ec`, because a missing path may also be reported as an error there.
  if (st.type() == std::filesystem::file_type::not_found) {
    std::filesystem::create_directories(folder, ec);
    if (ec) return Say(why, "cannot make the folder " + folder.string() + ": " + ec.message());
    return true;
  }
  if (ec) return Say(why, folder.string() + ": " + ec.message());
  if (st.type() == std::filesystem::file_type::symlink) {
    const bool dangling = std::filesystem::status(folder, ec).type() == std::filesystem::file_type::not_found;
    return Say(why, folder.string() + (dangling ? " is a link to nothing" : " is a link") +
                        ", not a folder of ours; left it alone");
  }
  if (st.type() != std::filesystem::file_type::directory)
    return Say(why, folder.string() + " is not a folder (" + KindOf(st.type()) + "); left it alone");
  return true;
}

bool WriteFileWhole(const std::filesystem::path& file, const void* bytes, std::size_t n, std::string* why) {
  AtomicFile f;
  return f.Create(file.parent_path(), file.filename().string(), why) && f.Write(bytes, n, why) &&
         f.Commit(/*replace=*/true, why);
}

FolderLock::FolderLock(const std::filesystem::path& dir) {
  fd_ = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return;
  // 200 tries 5 ms apart make about one second; fd_ stays open even without the lock, so
  // SyncFolder still works.
  for (int tries = 0; tries < 200; ++tries) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
    if (errno != EWOULDBLOCK && errno != EINTR) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

FolderLock::~FolderLock() {
  // Closing the descriptor also releases the flock.
  if (fd_ >= 0) ::close(fd_);
}

bool FolderLock::SyncFolder() const { return fd_ >= 0 && ::fsync(fd_) == 0; }

}  // namespace eng
