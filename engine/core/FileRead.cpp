/*
 * Reads a regular file into a string under a size limit, and puts file kinds into words for
 * messages. The kind is checked with fstat on the descriptor already open, so what is checked is
 * what gets read. After a successful open, failures set `status` and `why` and fall through to one
 * close, and a partial read is thrown away.
 */
#include "engine/core/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace eng {

// The symlink case comes up only for a type taken from symlink_status, as status follows links.
const char* KindOf(std::filesystem::file_type type) {
  using T = std::filesystem::file_type;
  switch (type) {
    case T::regular: return "a regular file";
    case T::directory: return "a folder";
    case T::fifo: return "a FIFO";
    case T::block:
    case T::character: return "a device";
    case T::socket: return "a socket";
    case T::symlink: return "a link";
    case T::not_found: return "nothing";
    default: return "not a regular file";
  }
}

FileReadStatus ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& out,
                               std::string& why) {
  out.clear();
  why.clear();
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      // A link whose target is gone reads as missing, and says so.
      struct stat link {};
      // lstat looks at the link itself; stat would follow it and fail just as open did.
      if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) why = "a link to nothing";
      return FileReadStatus::Missing;
    }
    why = std::strerror(errno);
    return FileReadStatus::Unreadable;
  }
  FileReadStatus status = FileReadStatus::Ok;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    why = std::strerror(errno);
    status = FileReadStatus::Unreadable;
  } else if (!S_ISREG(st.st_mode)) {
    why = S_ISDIR(st.st_mode)    ? "a folder, not a file"
          : S_ISFIFO(st.st_mode) ? "a FIFO, not a regular file"
          : S_ISSOCK(st.st_mode) ? "a socket, not a regular file"
          : (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) ? "a device, not a regular file"
                                                          : "not a regular file";
    status = FileReadStatus::Unreadable;
  } else {
    char buf[65536];
    while (true) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0) {
        // A signal cut the call short before any byte arrived, so trying again loses nothing.
        if (errno == EINTR) continue;
        why = std::strerror(errno);
        status = FileReadStatus::Unreadable;
        break;
      }
      if (n == 0) break;
      // Tested before appending, so `out` never grows past the limit. With maxBytes 100000, a
      // first read of 65536 fits and a second of 65536 would make 131072, which is refused; a file
      // of exactly 100000 bytes passes.
      if (out.size() + std::size_t(n) > maxBytes) {
        why = "larger than " + std::to_string(maxBytes) + " bytes";
        status = FileReadStatus::TooLarge;
        break;
      }
      out.append(buf, std::size_t(n));
    }
  }
  ::close(fd);
  if (status != FileReadStatus::Ok) out.clear();
  return status;
}

}  // namespace eng
