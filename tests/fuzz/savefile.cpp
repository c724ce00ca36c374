// The save file: any bytes on disk read without crashing; a write keeps every other key
// of a good file, leaves one whole file (never a torn one) and keeps a broken file aside.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/savefile/SaveFile.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// tmpfs when there is one: each run writes and flushes a file.
fs::path Folder() {
  static const fs::path dir = [] {
    fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path d = base / ("kr_fuzz_savefile_" + std::to_string(::getpid()));
    fs::create_directories(d);
    eng::Log::SetEcho(false);
    return d;
  }();
  return dir;
}

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The depth the save file accepts, counted the way a JSON value nests.
int Depth(const Json& j) {
  int deepest = 0;
  if (j.is_structured())
    for (const Json& child : j) deepest = std::max(deepest, Depth(child));
  return j.is_structured() ? deepest + 1 : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path dir = Folder();
  for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::ofstream(dir / "setting", std::ios::binary) << bytes;
  eng::Log::Clear();

  // What the file holds as the save file should see it: JSON text (which has no NUL
  // byte) of an object within the depth limit.
  Json before = Json::parse(bytes, nullptr, false);
  const bool good = bytes.find('\0') == std::string::npos && before.is_object() &&
                    Depth(before) <= eng::SaveFile::kMaxDepth;

  eng::SaveFile file(dir, "setting");
  const bool fx = file.GetBool("AudioFXState", true);
  const int32_t lang = file.GetInt("LanguageState", 10);
  if (!good && (!fx || lang != 10)) std::abort();  // a broken file reads as the defaults
  if (!file.SetBool("BGMState", false)) std::abort();

  const Json after = Json::parse(Read(dir / "setting"), nullptr, false);
  if (!after.is_object() || after["BGMState"] != false) std::abort();
  if (good) {
    // Every other key is kept, with its value as JSON writes it (an overflowing number
    // such as 1e400 reads as infinity and is written as null either way).
    if (after.size() != before.size() + (before.contains("BGMState") ? 0 : 1)) std::abort();
    for (auto it = before.begin(); it != before.end(); ++it)
      if (it.key() != "BGMState" && (!after.contains(it.key()) || after[it.key()].dump() != it.value().dump()))
        std::abort();
    if (fs::exists(dir / "setting.corrupt")) std::abort();
  } else {
    if (after.size() != 1) std::abort();
    if (Read(dir / "setting.corrupt") != bytes) std::abort();  // the player's bytes, kept
  }
  return 0;
}
