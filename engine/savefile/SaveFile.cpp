#include "engine/savefile/SaveFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/core/AtomicFile.h"
#include "engine/core/Compat.h"
#include "engine/core/FileRead.h"
#include "engine/core/JsonRead.h"
#include "engine/core/Log.h"

namespace eng {
namespace {

using Json = nlohmann::json;

// A settings file is a few dozen bytes; anything this big is not ours.
constexpr std::size_t kMaxFileBytes = 1 << 20;
// How many kept-aside copies may pile up before a broken file stays where it is.
constexpr int kMaxCorruptCopies = 100;
// A temporary file this old belongs to no write that is still running.
constexpr auto kStaleTemp = std::chrono::minutes(1);

std::atomic<bool> g_crashBeforeRename{false};

// Per path, for this run: trouble already reported (one line, not one per read), and
// files that could not be read, which this run must never write over.
std::mutex g_mutex;
std::set<std::string> g_reported;
std::set<std::string> g_unreadable;

struct Loaded {
  bool exists = false;
  bool writable = true;
  Json values = Json::object();
};

void ReportOnce(const std::filesystem::path& path, const std::string& text) {
  std::lock_guard lock(g_mutex);
  if (g_reported.insert(path.string()).second) Log::Error(text);
}

// Moves `from` to the first free name of base, base.1, base.2, ...; never replaces a file.
bool MoveAsideWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& base,
                               std::filesystem::path& to, std::string& why) {
  for (int k = 0; k < kMaxCorruptCopies; ++k) {
    to = k == 0 ? base : std::filesystem::path(base.string() + "." + std::to_string(k));
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) break;
    // A file system without the no-replace rename: a hard link fails on an existing name too.
    if (::link(from.c_str(), to.c_str()) == 0) {
      if (::unlink(from.c_str()) == 0) return true;
      ::unlink(to.c_str());
      break;
    }
    if (errno != EEXIST) break;
  }
  why = errno == EEXIST ? "too many kept-aside copies" : std::strerror(errno);
  return false;
}

// Reads and checks the file; a broken one is moved aside and reported here, so every
// caller simply sees "no file" afterwards.
Loaded Load(const SaveFile& file) {
  const std::filesystem::path& path = file.Path();
  Loaded result;
  {
    std::lock_guard lock(g_mutex);
    result.writable = g_unreadable.count(path.string()) == 0;
  }
  std::string text, why;
  switch (ReadRegularFile(path, kMaxFileBytes, text, why)) {
    case FileReadStatus::Missing: return result;
    case FileReadStatus::Unreadable:
      {
        std::lock_guard lock(g_mutex);
        g_unreadable.insert(path.string());
      }
      ReportOnce(path, "SaveFile: cannot read \"" + path.string() + "\" (" + why +
                           "); left it as it is, using defaults and saving nothing in this run");
      return Loaded{false, false, Json::object()};
    case FileReadStatus::TooLarge: break;
    case FileReadStatus::Ok:
      if (text.empty()) {
        why = "empty file";
        break;
      }
      if (auto parsed = ReadJson(text, JsonLimits{kMaxFileBytes, SaveFile::kMaxDepth, 100000}, &why)) {
        if (parsed->is_object()) {
          result.exists = true;
          result.values = std::move(*parsed);
          return result;
        }
        why = "not a JSON object";
      }
      break;
  }

  std::filesystem::path aside;
  std::string moveWhy;
  if (MoveAsideWithoutReplacing(path, file.CorruptPath(), aside, moveWhy)) {
    Log::Error("SaveFile: cannot read \"" + path.string() + "\" (" + why + "); moved it to \"" + aside.string() +
               "\", using defaults");
    return result;
  }
  // Writing now would destroy the only copy of the player's bytes.
  ReportOnce(path, "SaveFile: cannot read \"" + path.string() + "\" (" + why + ") nor move it aside (" + moveWhy +
                       "), using defaults and saving nothing in this run");
  return Loaded{false, false, Json::object()};
}

// Removes the temporary files of writes that died before their rename.
void RemoveStaleTemps(const std::filesystem::path& dir, const std::string& prefix) {
  std::error_code ec;
  const auto now = std::filesystem::file_time_type::clock::now();
  for (const auto& entry : std::filesystem::directory_iterator(dir.empty() ? "." : dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0 || !entry.is_regular_file(ec) || entry.is_symlink(ec)) continue;
    const auto when = entry.last_write_time(ec);
    if (!ec && now - when > kStaleTemp) std::filesystem::remove(entry.path(), ec);
  }
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += std::size_t(n);
  }
  return true;
}

}  // namespace

SaveFile::SaveFile(std::filesystem::path dir, std::string name)
    : dir_(std::move(dir)), name_(std::move(name)), path_(dir_ / name_) {}

std::string SaveFile::TempPrefix() const { return name_ + ".tmp"; }
std::filesystem::path SaveFile::CorruptPath() const { return dir_ / (name_ + ".corrupt"); }

void SaveFile::SimulateCrashBeforeRename(bool on) { g_crashBeforeRename = on; }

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
  std::string tmp;
  auto fail = [&](const std::string& what) {
    Log::Error("SaveFile: cannot write \"" + path_.string() + "\" (" + what + ")");
    if (!tmp.empty()) ::unlink(tmp.c_str());
    return false;
  };
  try {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::create_directories(dir_, ec);
    if (ec) return fail("cannot create folder: " + ec.message());

    FolderLock lock(dir_);
    Loaded l = Load(*this);
    if (!l.writable) return false;  // the file's trouble is already reported
    if (isBool) {
      l.values[std::string(key)] = value != 0;
    } else {
      l.values[std::string(key)] = value;
    }
    // `replace` keeps a key with broken UTF-8 from throwing inside dump().
    const std::string text = l.values.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";

    RemoveStaleTemps(dir_, TempPrefix());
    // mkostemp creates the file exclusively (a planted link makes it fail, it never
    // follows one) under a fresh name, readable and writable by the owner only.
    std::string pattern = (dir_ / (TempPrefix() + ".XXXXXX")).string();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return fail(std::string("cannot create temporary file: ") + std::strerror(errno));
    tmp = pattern;
    bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    const int err = errno;
    ok = (::close(fd) == 0) && ok;
    if (!ok) return fail(std::string("writing temporary file: ") + std::strerror(err));

    if (g_crashBeforeRename) return false;  // the "process" died here; tmp stays behind

    if (::rename(tmp.c_str(), path_.c_str()) != 0) return fail(std::string("rename: ") + std::strerror(errno));
    if (!lock.SyncFolder()) Log::Error("SaveFile: cannot flush folder of \"" + path_.string() + "\"");
    return true;
  } catch (const std::exception& e) {
    return fail(std::string("unexpected failure: ") + e.what());
  }
}

}  // namespace eng
