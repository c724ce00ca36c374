/*
 * Opens the path once and asks the open descriptor for the file type, so the check and the reads
 * concern the same file even if the name is replaced in between. The content is gathered in
 * chunks, and once the file is open each outcome passes the single close at the end.
 */
#include "engine/core/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace eng {

FileReadStatus ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& out,
                               std::string& why) {
  out.clear();
  why.clear();
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return FileReadStatus::Missing;
    why = std::strerror(errno);
    return FileReadStatus::Unreadable;
  }
  FileReadStatus status = FileReadStatus::Ok;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    why = std::strerror(errno);
    status = FileReadStatus::Unreadable;
  } else if (!S_ISREG(st.st_mode)) {
    why = S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file";
    status = FileReadStatus::Unreadable;
  } else {
    char buf[65536];
    while (true) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0) {
        if (errno == EINTR) continue;
        why = std::strerror(errno);
        status = FileReadStatus::Unreadable;
        break;
      }
      if (n == 0) break;
      // Tested before appending, so out never exceeds maxBytes. With a limit of 100000, a first
      // chunk of 65536 is kept; a second of 34465 would make 100001 and is refused.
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
