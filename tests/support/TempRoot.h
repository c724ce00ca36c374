#pragma once
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

namespace test {

// A temporary folder of this test binary's own, named after where the binary lives:
// suites of two builds or two checkouts, run side by side, never clear each other's
// files, and a rerun reuses its folder.
inline std::filesystem::path TempRoot(const std::string& kind) {
  std::error_code ec;
  const std::string exe = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  char tag[32];
  std::snprintf(tag, sizeof tag, "%016zx", std::hash<std::string>{}(exe));
  return std::filesystem::temp_directory_path() / ("kelvorigs-" + kind + "-" + tag);
}

}  // namespace test
