#include "engine/core/Parse.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "engine/core/Compat.h"

namespace eng {

std::optional<double> ParseFinite(std::string_view text) {
  if (text.empty()) return std::nullopt;
  double value = 0;
  const char* end = text.data() + text.size();
#ifdef KR_COMPAT_PARSE_DOUBLE
  const compat::DoubleParse parsed = compat::ParseDouble(text);
  const char* ptr = text.data() + parsed.used;
  const std::errc ec = parsed.ec;
  value = parsed.value;
#else
  auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
#endif
  if (ptr != end) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // from_chars refuses underflow and overflow alike; the syntax is known good here,
    // so strtod tells which one it was.
    const std::string copy(text);
    value = std::strtod(copy.c_str(), nullptr);
  } else if (ec != std::errc()) {
    return std::nullopt;
  }
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<std::uint64_t> ParseUnsigned(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::string Clip(std::string_view text, std::size_t max) {
  if (text.size() <= max) return std::string(text);
  std::size_t cut = max;
  // Step back over UTF-8 continuation bytes so a character is never split.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "...";
}

}  // namespace eng
