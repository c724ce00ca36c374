#include "engine/platform/PictureExport.h"

#include <cstdlib>
#include <sstream>
#include <system_error>

#include "engine/core/AtomicFile.h"
#include "engine/core/FileRead.h"
#include "engine/core/SceneTree.h"

namespace eng::PictureExport {

namespace fs = std::filesystem;

namespace {
Saver& Current() {
  static Saver* saver = [] {
    auto* s = new Saver();
    RegisterStaticReset([s] { *s = nullptr; });
    return s;
  }();
  return *saver;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// user-dirs.dirs is a dozen lines; one far longer is not that file.
constexpr std::size_t kMaxUserDirsBytes = 64 * 1024;

// XDG_PICTURES_DIR="$HOME/Pictures" or ="/absolute/path"; anything else is not ours to
// guess at.
fs::path FromUserDirs(const fs::path& file, const fs::path& home) {
  // A regular file of a few lines: a FIFO is never waited on, /dev/zero never read.
  std::string text, why;
  if (ReadRegularFile(file, kMaxUserDirsBytes, text, why) != FileReadStatus::Ok) return {};
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    constexpr std::string_view key = "XDG_PICTURES_DIR=\"";
    if (line.rfind(key, 0) != 0) continue;
    const std::size_t end = line.find('"', key.size());
    if (end == std::string::npos) return {};
    const std::string v = line.substr(key.size(), end - key.size());
    if (v.rfind("$HOME/", 0) == 0) return home / v.substr(6);
    if (v == "$HOME") return home;
    if (!v.empty() && v[0] == '/' && v.find('$') == std::string::npos) return v;
    return {};
  }
  return {};
}

// The game's name in front, then "-2", "-3", ... before the extension while a file of
// that name is there already.
std::string FreeName(const std::string& name, int attempt) {
  const fs::path n = "KelvoRigs_" + name;
  if (attempt <= 1) return n.string();
  return n.stem().string() + "-" + std::to_string(attempt) + n.extension().string();
}

Result SaveToFolder(const std::vector<std::uint8_t>& png, const std::string& name) {
  Result r;
  const fs::path named = PicturesFolder();
  if (named.empty()) {
    r.why = "no home folder to find the pictures folder in";
    return r;
  }
  // The user's own link to a pictures folder elsewhere is followed; the copy is then
  // made in the folder it leads to, still never through a link inside it.
  std::error_code ec;
  fs::path folder = named;
  if (fs::is_symlink(fs::symlink_status(named, ec))) {
    if (const fs::file_type to = fs::status(named, ec).type(); to != fs::file_type::directory) {
      r.why = named.string() + " is a link to " + KindOf(to) + ", not a folder";
      return r;
    }
    folder = fs::canonical(named, ec);
    if (ec) {
      r.why = named.string() + ": " + ec.message();
      return r;
    }
  }
  if (!EnsureRealFolder(folder, &r.why)) return r;
  for (int attempt = 1; attempt <= 100; ++attempt) {
    const std::string candidate = FreeName(name, attempt);
    if (fs::exists(fs::symlink_status(folder / candidate, ec))) continue;
    AtomicFile file;
    if (!file.Create(folder, candidate, &r.why) || !file.Write(png.data(), png.size(), &r.why)) return r;
    // Never over a file that came meanwhile: then the next name.
    if (!file.Commit(/*replace=*/false, &r.why)) {
      if (fs::exists(fs::symlink_status(folder / candidate, ec))) continue;
      return r;
    }
    r.ok = true;
    r.where = (folder / candidate).string();
    return r;
  }
  r.why = "too many pictures of that name in " + folder.string();
  return r;
}
}  // namespace

void SetSaver(Saver saver) { Current() = std::move(saver); }

Result Save(const std::vector<std::uint8_t>& png, const std::string& name) {
  if (const Saver& s = Current()) return s(png, name);
  return SaveToFolder(png, name);
}

fs::path PicturesFolder() {
  const std::string home = Env("HOME");
  if (home.empty()) return {};
  const std::string config = Env("XDG_CONFIG_HOME");
  const fs::path configDir = !config.empty() && config[0] == '/' ? fs::path(config) : fs::path(home) / ".config";
  if (fs::path p = FromUserDirs(configDir / "user-dirs.dirs", home); !p.empty()) return p;
  return fs::path(home) / "Pictures";
}

}  // namespace eng::PictureExport
