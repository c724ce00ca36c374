#pragma once
// The more-apps node as the database holds it: {"datas": [{"thumbnail", "url",
// "bundleid"}, …]}. Outside data, so it is read strictly and bounded.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kr::moreapps {

// One promoted app.
struct FBDB_DATA {
  std::string thumbnail;  // the file name of its picture in the language's folder
  std::string url;        // the link opened when the entry is tapped
  std::string bundleid;   // its application identifier
  bool operator==(const FBDB_DATA&) const = default;
};
struct FBDB_DATAS {
  std::vector<FBDB_DATA> datas;
};

// A node with more entries than this is refused: the list is for a handful of apps.
constexpr std::size_t kMaxEntries = 300;
constexpr std::size_t kMaxUrl = 2048;
constexpr std::size_t kMaxName = 256;

// An object whose "datas" is an array of objects with the string members "thumbnail",
// "url" and "bundleid" (other members ignored). Anything else, more than kMaxEntries
// entries or an overlong member is none, with the reason in `why`.
std::optional<FBDB_DATAS> Parse(const std::string& json, std::string* why);

}  // namespace kr::moreapps
