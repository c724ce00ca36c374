#pragma once
// Reading a file that comes from outside the program (settings, cloud configuration,
// input scripts, data tables). Only a regular file is read; a FIFO, a device or a folder
// under the expected name is refused at once instead of blocking or throwing. Nothing
// here throws.
#include <cstddef>
#include <filesystem>
#include <string>

namespace eng {

enum class FileReadStatus {
  Ok,          // `out` holds the whole file
  Missing,     // no such file (or a path through a missing folder); `why` is "a link
               // to nothing" for a link whose target is gone, else empty
  Unreadable,  // present but could not be read: no permission, no file handles left,
               // not a regular file, an I/O error; `why` says which
  TooLarge,    // read, but longer than `maxBytes`
};

// What kind of thing a path holds, for messages: "a regular file", "a folder", "a
// FIFO", "a device", "a socket", "a link", "nothing".
const char* KindOf(std::filesystem::file_type type);

FileReadStatus ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& out,
                               std::string& why);

}  // namespace eng
