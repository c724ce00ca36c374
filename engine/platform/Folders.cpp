/*
 * Works out which folders the game reads its assets from and writes its data to. Each lookup tries
 * its sources in turn and returns the first that serves. The data path falls back from SDL's
 * folder to one under the temp folder, where WhyNotPrivate must find nothing wrong before the path
 * is handed out.
 */
#include "engine/platform/Folders.h"

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/Log.h"

namespace eng {
namespace {

// Empty when the folder is ours alone, else what is wrong with it.
std::string WhyNotPrivate(const std::filesystem::path& dir) {
  struct stat st {};
  // lstat reads the entry itself, so a link is reported as a link, whatever it leads to.
  if (::lstat(dir.c_str(), &st) != 0) return std::strerror(errno);
  if (S_ISLNK(st.st_mode)) return "a link";
  if (!S_ISDIR(st.st_mode)) return "not a folder";
  if (st.st_uid != ::getuid()) return "owned by user " + std::to_string(st.st_uid);
  // Group and other bits must all be clear: 0700 passes, 0750 leaves 050 and is refused.
  if (st.st_mode & 077) return "open to other users";
  return {};
}

}  // namespace

std::filesystem::path PrivateDataFolderIn(const std::filesystem::path& root) {
  const std::string uid = std::to_string(::getuid());
  const std::filesystem::path dir = root / ("kelvorigs-" + uid);
  ::mkdir(dir.c_str(), 0700);  // an existing one is checked below like a new one
  const std::string why = WhyNotPrivate(dir);
  if (why.empty()) return dir;

  std::string pattern = (root / ("kelvorigs-" + uid + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data())) {
    Log::Error("Data folder \"" + dir.string() + "\" is " + why + "; settings of this run are kept in \"" + pattern +
               "\" only");
    return pattern;
  }
  Log::Error("Data folder \"" + dir.string() + "\" is " + why + " and no private one could be made (" +
             std::strerror(errno) + "); settings are not saved");
  // A path that can never be created: every write fails and is reported, nothing leaks.
  return "/dev/null/kelvorigs";
}

std::filesystem::path AssetsFolder() {
  if (const char* env = std::getenv("KELVORIGS_ASSETS")) return env;
  if (char* base = SDL_GetBasePath()) {
    std::filesystem::path p = std::filesystem::path(base) / "assets";
    // The path holds its own copy, so SDL's string is freed before either way out.
    SDL_free(base);
    if (std::filesystem::is_directory(p)) return p;
  }
  return KR_DEFAULT_ASSETS;
}

std::filesystem::path DataFolder() {
  if (char* pref = SDL_GetPrefPath("KelvoRigs", "KelvoRigs")) {
    std::filesystem::path p = pref;
    SDL_free(pref);
    return p;
  }
  // Initialised once: a second run of the fallback could make another random folder and split the
  // settings between them.
  static const std::filesystem::path fallback = [] {
    std::error_code ec;
    std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
    return PrivateDataFolderIn(ec ? std::filesystem::path("/tmp") : tmp);
  }();
  return fallback;
}

}  // namespace eng
