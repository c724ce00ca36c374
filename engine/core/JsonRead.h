#pragma once
// The one way a JSON document from outside the program is read (settings, cloud
// documents and answers, the database's events, layouts, skeletons). The parser keeps
// to three limits before it builds anything: the size of the text, how deep arrays and
// objects nest (writing out or comparing a value recurses once per level, so a deep one
// would run a thread out of stack), and how many values the document holds. Nothing
// here throws.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace eng {

struct JsonLimits {
  std::size_t maxBytes = 1 << 20;
  int maxDepth = 32;              // arrays and objects inside each other; 0 allows only scalars
  std::size_t maxValues = 100000; // every value counts, members and elements alike
};

// The document, or none with `why` in words ("not valid JSON", "nested deeper than 32
// levels", "larger than 1048576 bytes", "more than 100000 values"). A NUL byte anywhere
// makes the text invalid (the parser would take it for the end of the text).
std::optional<nlohmann::json> ReadJson(std::string_view text, const JsonLimits& limits, std::string* why = nullptr);

}  // namespace eng
