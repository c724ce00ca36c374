// The cloud configuration file (config.json in the cloud folder) and the safe-path
// split that every storage and database path goes through: any bytes give a
// configuration (defaults where the file says nothing usable), every value within its
// length; any path is split into safe segments that join back to it, or refused.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/cloud/Backend.h"
#include "engine/cloud/CloudConfig.h"
#include "engine/core/Log.h"

namespace {
bool SafeChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-' || c == ' ';
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  static const std::string dir = [] {
    const std::string d = (std::filesystem::is_directory("/dev/shm") ? std::string("/dev/shm")
                                                                     : std::filesystem::temp_directory_path().string()) +
                          "/kelvorigs-fuzz-config-" + std::to_string(getpid());
    std::filesystem::create_directories(d);
    return d;
  }();
  std::ofstream(dir + "/config.json", std::ios::binary | std::ios::trunc).write(text.data(), std::streamsize(size));
  // The reader says what it refused in the log, which keeps every line: not here.
  static const bool quiet = (eng::Log::SetEcho(false), true);
  (void)quiet;
  eng::Log::Clear();
  const eng::cloud::CloudConfig c = eng::cloud::ReadConfig(dir);
  if (c.appIdentifier.empty() || c.storeUrl.empty()) std::abort();
  for (const std::string* v : {&c.appIdentifier, &c.promotionStoreUrl, &c.project.api_key, &c.promotion.database_url,
                               &c.remoteConfigUrl, &c.installationsUrl, &c.storageUrl})
    if (v->size() > 2048) std::abort();

  const auto parts = eng::cloud::SplitSafePath(text);
  if (parts) {
    std::string joined;
    for (const std::string& p : *parts) {
      if (p.empty() || p == "." || p == "..") std::abort();
      for (char ch : p)
        if (!SafeChar(ch)) std::abort();
      joined += (joined.empty() ? "" : "/") + p;
    }
    if (joined != (text.front() == '/' ? text.substr(1) : text)) std::abort();
  }
  return 0;
}
