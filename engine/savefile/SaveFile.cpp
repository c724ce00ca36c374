#include "engine/savefile/SaveFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"

namespace eng {
namespace {

using Json = nlohmann::json;

// A settings file is a few dozen bytes; anything this big is not ours.
constexpr std::size_t kMaxFileBytes = 1 << 20;

std::atomic<bool> g_crashBeforeRename{false};

// Paths whose broken file could not even be moved aside: report them once per run, not
// on every read of a switch.
std::mutex g_stuckMutex;
std::set<std::string> g_stuckPaths;

struct Loaded {
  bool exists = false;
  Json values = Json::object();
};

enum class ReadResult { Ok, Missing, Broken };

ReadResult ReadWholeFile(const std::filesystem::path& path, std::string& out,
                         std::string& why) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    if (errno == ENOENT || errno == ENOTDIR) return ReadResult::Missing;
    why = std::strerror(errno);
    return ReadResult::Broken;
  }
  char buf[4096];
  bool failed = false;
  while (true) {
    std::size_t n = std::fread(buf, 1, sizeof buf, f);
    out.append(buf, n);
    if (out.size() > kMaxFileBytes) {
      why = "file too large";
      failed = true;
      break;
    }
    if (n < sizeof buf) {
      if (std::ferror(f)) {
        why = std::strerror(errno);
        failed = true;
      }
      break;
    }
  }
  std::fclose(f);
  return failed ? ReadResult::Broken : ReadResult::Ok;
}

bool SyncFolder(const std::filesystem::path& dir) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

SaveFile::SaveFile(std::filesystem::path dir, std::string name)
    : dir_(std::move(dir)), name_(std::move(name)), path_(dir_ / name_) {}

std::filesystem::path SaveFile::TempPath() const { return dir_ / (name_ + ".tmp"); }
std::filesystem::path SaveFile::CorruptPath() const { return dir_ / (name_ + ".corrupt"); }

void SaveFile::SimulateCrashBeforeRename(bool on) { g_crashBeforeRename = on; }

// Reads and checks the file; a broken one is moved aside and reported here, so every
// caller simply sees "no file" afterwards.
static Loaded Load(const SaveFile& file) {
  Loaded result;
  try {
    // The temporary file of an interrupted write holds nothing we trust.
    std::error_code ec;
    std::filesystem::remove(file.TempPath(), ec);

    std::string text, why;
    ReadResult r = ReadWholeFile(file.Path(), text, why);
    if (r == ReadResult::Missing) return result;
    if (r == ReadResult::Ok) {
      Json parsed = Json::parse(text, nullptr, /*allow_exceptions=*/false);
      if (parsed.is_object()) {
        result.exists = true;
        result.values = std::move(parsed);
        std::lock_guard lock(g_stuckMutex);
        g_stuckPaths.erase(file.Path().string());
        return result;
      }
      why = text.empty() ? "empty file" : parsed.is_discarded() ? "not valid JSON"
                                                                : "not a JSON object";
    }

    std::filesystem::rename(file.Path(), file.CorruptPath(), ec);
    if (!ec) {
      Log::Error("SaveFile: cannot read \"" + file.Path().string() + "\" (" + why +
                 "); moved it to \"" + file.CorruptPath().string() +
                 "\", using defaults");
      return result;
    }
    std::lock_guard lock(g_stuckMutex);
    if (g_stuckPaths.insert(file.Path().string()).second) {
      Log::Error("SaveFile: cannot read \"" + file.Path().string() + "\" (" + why +
                 ") nor move it aside (" + ec.message() + "), using defaults");
    }
  } catch (const std::exception& e) {
    Log::Error(std::string("SaveFile: unexpected failure reading \"") +
               file.Path().string() + "\": " + e.what());
  }
  return Loaded{};
}

bool SaveFile::FileExists() const { return Load(*this).exists; }

bool SaveFile::KeyExists(std::string_view key) const {
  Loaded l = Load(*this);
  return l.values.contains(key);
}

bool SaveFile::GetBool(std::string_view key, bool def) const {
  Loaded l = Load(*this);
  auto it = l.values.find(key);
  if (it == l.values.end() || !it->is_boolean()) return def;
  return it->get<bool>();
}

int32_t SaveFile::GetInt(std::string_view key, int32_t def) const {
  Loaded l = Load(*this);
  auto it = l.values.find(key);
  if (it == l.values.end()) return def;
  constexpr int64_t lo = std::numeric_limits<int32_t>::min();
  constexpr int64_t hi = std::numeric_limits<int32_t>::max();
  if (it->is_number_unsigned()) {
    uint64_t v = it->get<uint64_t>();
    return v <= uint64_t(hi) ? int32_t(v) : def;
  }
  if (it->is_number_integer()) {
    int64_t v = it->get<int64_t>();
    return v >= lo && v <= hi ? int32_t(v) : def;
  }
  return def;  // floats, strings, bools, null: not an int
}

bool SaveFile::SetBool(std::string_view key, bool value) { return Write(key, true, value); }
bool SaveFile::SetInt(std::string_view key, int32_t value) { return Write(key, false, value); }

bool SaveFile::Write(std::string_view key, bool isBool, int32_t value) {
  const std::filesystem::path tmp = TempPath();
  auto fail = [&](const std::string& what, bool removeTemp = true) {
    Log::Error("SaveFile: cannot write \"" + path_.string() + "\" (" + what + ")");
    if (removeTemp) {
      std::error_code ec;
      std::filesystem::remove(tmp, ec);
    }
    return false;
  };
  try {
    Loaded l = Load(*this);
    if (isBool) {
      l.values[std::string(key)] = value != 0;
    } else {
      l.values[std::string(key)] = value;
    }
    // `replace` keeps a key with broken UTF-8 from throwing inside dump().
    const std::string text =
        l.values.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";

    std::error_code ec;
    if (!dir_.empty()) std::filesystem::create_directories(dir_, ec);
    if (ec) return fail("cannot create folder: " + ec.message());

    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return fail(std::string("cannot create temporary file: ") + std::strerror(errno));
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = ok && std::fflush(f) == 0;
    ok = ok && ::fsync(::fileno(f)) == 0;
    int err = errno;
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) return fail(std::string("writing temporary file: ") + std::strerror(err));

    if (g_crashBeforeRename) return false;  // the "process" died here; tmp stays behind

    if (::rename(tmp.c_str(), path_.c_str()) != 0)
      return fail(std::string("rename: ") + std::strerror(errno));
    // Without this the rename itself may not survive a power cut.
    if (!SyncFolder(dir_))
      Log::Error("SaveFile: cannot flush folder of \"" + path_.string() + "\"");
    return true;
  } catch (const std::exception& e) {
    return fail(std::string("unexpected failure: ") + e.what());
  }
}

}  // namespace eng
