// The database's event stream and the node it builds: never crashes; the events do not
// depend on how the bytes were cut into chunks; no event is longer than the limit; the
// node's text, when it has one, reads back as the JSON it was made from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cloud/EventStream.h"

namespace {

constexpr std::size_t kLimit = 4096;

struct Run {
  std::vector<eng::cloud::StreamEvent> events;
  bool ok = true;
};

Run Parse(std::string_view text, std::size_t cut) {
  eng::cloud::EventStreamParser p(kLimit);
  Run r;
  r.ok = p.Feed(text.substr(0, cut), r.events);
  if (r.ok) r.ok = p.Feed(text.substr(cut), r.events);
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Run whole = Parse(text, text.size());
  const Run split = Parse(text, size ? data[0] % (size + 1) : 0);
  if (whole.ok != split.ok) std::abort();
  if (whole.ok) {
    if (whole.events.size() != split.events.size()) std::abort();
    for (std::size_t i = 0; i < whole.events.size(); ++i)
      if (whole.events[i].event != split.events[i].event || whole.events[i].data != split.events[i].data) std::abort();
  }
  eng::cloud::NodeState node;
  for (const auto& ev : whole.events) {
    if (ev.data.size() > kLimit) std::abort();
    std::string why;
    node.Apply(ev.event, ev.data, &why);
    if (auto json = node.Json()) {
      auto back = nlohmann::json::parse(*json, nullptr, false);
      if (back.is_discarded() || back.is_null()) std::abort();
    }
  }
  return 0;
}
