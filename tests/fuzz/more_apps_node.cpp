// The more-apps node: any text is read or refused with a reason; what is read keeps to
// the limits, and written out again it reads back the same. Reaching the list through
// the event stream's node (a put of the same value) gives the same list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/cloud/EventStream.h"
#include "game/online/MoreAppsNode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  namespace m = kr::moreapps;
  std::string why;
  const auto list = m::Parse(text, &why);
  if (!list) {
    if (why.empty()) std::abort();
    return 0;
  }
  if (list->datas.size() > m::kMaxEntries) std::abort();
  nlohmann::json out = nlohmann::json::array();
  for (const auto& d : list->datas) {
    if (d.url.size() > m::kMaxUrl || d.thumbnail.size() > m::kMaxName || d.bundleid.size() > m::kMaxName) std::abort();
    out.push_back({{"thumbnail", d.thumbnail}, {"url", d.url}, {"bundleid", d.bundleid}});
  }
  const auto again = m::Parse(nlohmann::json{{"datas", out}}.dump(), &why);
  if (!again || again->datas != list->datas) std::abort();

  eng::cloud::NodeState node;
  const auto value = nlohmann::json::parse(text, nullptr, false);
  if (!node.Apply("put", nlohmann::json{{"path", "/"}, {"data", value}}.dump(), &why)) std::abort();
  const auto viaStream = node.Json() ? m::Parse(*node.Json(), &why) : std::nullopt;
  if (!viaStream || viaStream->datas != list->datas) std::abort();
  return 0;
}
