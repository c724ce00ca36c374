/*
 * Turns the JSON list of missions into entries in file order, so an entry's index is its mission
 * number. One parser serves two callers: the accessor that loads through the engine's resources,
 * logs a failure and keeps the result, and the reader that takes a folder, keeps nothing and hands
 * the error text back. The parser delivers the whole list or none of it, as the first bad entry
 * empties the output.
 */
#include "content/missions/MissionCatalogue.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <set>

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/core/SceneTree.h"
#include "engine/resources/Resources.h"

namespace content {

namespace {
constexpr const char* kCatalogue = "Datas/Missions.json";
// What the engine's resource reader takes for a text file.
constexpr std::size_t kMaxCatalogueBytes = std::size_t(64) << 20;
}  // namespace

bool ParseMissionCatalogue(const std::string& text, const std::string& file, std::vector<MissionEntry>& out,
                           std::string& error) {
  using nlohmann::json;
  out.clear();
  const json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = file + ": not a JSON object";
    return false;
  }
  const auto list = j.find("missions");
  if (list == j.end() || !list->is_array() || list->empty()) {
    error = file + ": missions: expected a list of at least one mission";
    return false;
  }
  std::set<std::string> names;
  for (std::size_t i = 0; i < list->size(); ++i) {
    const json& m = (*list)[i];
    const std::string where = file + ": missions[" + std::to_string(i) + "]";
    MissionEntry e;
    // An entry that is no object fails at the first key, so a bare 3 at index 1 is reported as
    // missions[1].name.
    for (auto [key, field] : {std::pair{"name", &e.name}, {"layout", &e.layout}, {"picture", &e.picture}}) {
      const auto v = m.is_object() ? m.find(key) : m.end();
      if (!m.is_object() || v == m.end() || !v->is_string() || v->get_ref<const std::string&>().empty()) {
        error = where + "." + key + ": expected a text";
        out.clear();
        return false;
      }
      *field = v->get<std::string>();
    }
    if (!names.insert(e.name).second) {
      error = where + ".name: '" + e.name + "' is used twice";
      out.clear();
      return false;
    }
    out.push_back(std::move(e));
  }
  return true;
}

const std::vector<MissionEntry>& MissionCatalogue() {
  static std::optional<std::vector<MissionEntry>> catalogue;
  // Runs once, on the first call. When the registered reset empties the optional, references
  // handed out before it dangle and the next call reads the file again.
  static const bool reset = (eng::RegisterStaticReset([] { catalogue.reset(); }), true);
  (void)reset;
  if (!catalogue) {
    // Filled before the read, so a failure leaves an empty list that is kept, and the error is not
    // logged again on each call.
    catalogue.emplace();
    std::string error;
    if (const auto text = eng::Resources::LoadText(kCatalogue); !text)
      eng::Log::Error(std::string("Mission catalogue ") + kCatalogue + " is missing");
    else if (!ParseMissionCatalogue(*text, kCatalogue, *catalogue, error))
      eng::Log::Error("Mission catalogue " + error);
  }
  return *catalogue;
}

// A good catalogue has at least one mission, so an empty result means failure; `error` is left
// untouched on success.
std::vector<MissionEntry> MissionCatalogueIn(const std::filesystem::path& assets, std::string& error) {
  std::vector<MissionEntry> out;
  std::string text, why;
  const std::filesystem::path file = assets / kCatalogue;
  switch (eng::ReadRegularFile(file, kMaxCatalogueBytes, text, why)) {
    case eng::FileReadStatus::Ok:
      if (!ParseMissionCatalogue(text, kCatalogue, out, error)) out.clear();
      break;
    case eng::FileReadStatus::Missing: error = file.string() + " is missing"; break;
    case eng::FileReadStatus::TooLarge: error = file.string() + " is too large"; break;
    case eng::FileReadStatus::Unreadable: error = file.string() + " cannot be read (" + why + ")"; break;
  }
  return out;
}

}  // namespace content
