/*
 * Turns untrusted JSON text into a list of app entries, all or nothing. The checks run from the
 * outside in, from the text's syntax to the list and then each entry's members, and the first
 * failure ends the parse with its reason.
 */
#include "game/online/MoreAppsNode.h"

#include <tuple>

#include <nlohmann/json.hpp>

#include "engine/core/JsonRead.h"

namespace kr::moreapps {

std::optional<FBDB_DATAS> Parse(const std::string& json, std::string* why) {
  // Gives every refusal one exit; the reason is dropped when the caller passes a null why.
  auto fail = [why](std::string w) -> std::optional<FBDB_DATAS> {
    if (why) *why = std::move(w);
    return std::nullopt;
  };
  std::string invalid;
  auto parsed = eng::ReadJson(json, eng::JsonLimits{json.size(), 8, 100000}, &invalid);
  if (!parsed) return fail("the value is " + invalid);
  const nlohmann::json& j = *parsed;
  if (!j.is_object()) return fail("the value is not an object");
  auto list = j.find("datas");
  if (list == j.end() || !list->is_array()) return fail("\"datas\" is not a list");
  if (list->size() > kMaxEntries) return fail("\"datas\" has more than " + std::to_string(kMaxEntries) + " entries");
  FBDB_DATAS out;
  out.datas.reserve(list->size());
  for (std::size_t i = 0; i < list->size(); ++i) {
    const auto& e = (*list)[i];
    if (!e.is_object()) return fail("entry " + std::to_string(i) + " is not an object");
    FBDB_DATA d;
    // Pairs each member name with its destination and its cap in bytes. A text exactly at the cap
    // passes: a 256-byte thumbnail is kept, a 257-byte one refuses the whole list.
    for (auto [name, field, cap] : {std::tuple{"thumbnail", &d.thumbnail, kMaxName},
                                    std::tuple{"url", &d.url, kMaxUrl},
                                    std::tuple{"bundleid", &d.bundleid, kMaxName}}) {
      auto it = e.find(name);
      if (it == e.end() || !it->is_string())
        return fail("entry " + std::to_string(i) + " has no text \"" + name + "\"");
      if (it->get_ref<const std::string&>().size() > cap)
        return fail("entry " + std::to_string(i) + " has an overlong \"" + name + "\"");
      *field = it->get<std::string>();
    }
    out.datas.push_back(std::move(d));
  }
  return out;
}

}  // namespace kr::moreapps
