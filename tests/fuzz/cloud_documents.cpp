// The documents of the cloud as the local folder and the hosted service hand them over
// (a database node, the remote values): any bytes are read within the cloud's limits
// or refused with a reason; a node that is read writes out as JSON that reads back the
// same, through the event stream's node too; every remote value reads as a whole
// number without undefined behaviour, the way the game reads its build number.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "engine/cloud/EventStream.h"
#include "engine/cloud/RemoteValue.h"
#include "engine/core/JsonRead.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const eng::JsonLimits limits{1 << 20, 32, 100000};
  std::string why;
  const auto doc = eng::ReadJson(text, limits, &why);
  if (!doc) {
    if (why.empty()) std::abort();
    return 0;
  }
  const std::string dumped = doc->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  const auto again = eng::ReadJson(dumped, eng::JsonLimits{1 << 24, 32, 100000}, &why);
  if (!again) std::abort();

  eng::cloud::NodeState node;
  const std::string put = nlohmann::json{{"path", "/"}, {"data", *again}}.dump();
  if (!node.Apply("put", put, &why)) std::abort();
  if (node.Json() && !eng::ReadJson(*node.Json(), eng::JsonLimits{1 << 24, 32, 200000})) std::abort();

  if (doc->is_object())
    for (const auto& [key, value] : doc->items()) {
      const std::int64_t n = eng::cloud::ValueAsLong(value);
      if (value.is_number_float()) {
        const double d = value.get<double>();
        if (d >= 1 && n < 1) std::abort();  // a large build number never reads as small
      }
    }
  return 0;
}
