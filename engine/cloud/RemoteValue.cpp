/*
 * Picks a conversion by the JSON value's type and falls through to 0 when none applies.
 */
#include "engine/cloud/RemoteValue.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace eng::cloud {

std::int64_t ValueAsLong(const nlohmann::json& v) {
  using Limits = std::numeric_limits<std::int64_t>;
  // Tested first because is_number_integer is also true for unsigned values, and those above the
  // signed maximum would wrap.
  if (v.is_number_unsigned()) {
    const std::uint64_t u = v.get<std::uint64_t>();
    return u > std::uint64_t(Limits::max()) ? Limits::max() : std::int64_t(u);
  }
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // NaN fails both range checks below and would reach the cast.
    if (std::isnan(d)) return 0;
    // 2^63 is exactly representable; everything at or past it is out of range.
    if (d >= 9223372036854775808.0) return Limits::max();
    if (d < -9223372036854775808.0) return Limits::min();
    return std::int64_t(d);
  }
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    if (s.empty() || s.size() > 32) return 0;
    errno = 0;
    char* end = nullptr;
    const long long n = std::strtoll(s.c_str(), &end, 10);
    // The whole text must be used up: "12" gives 12, "12ab" gives 0.
    if (errno == 0 && end == s.c_str() + s.size()) return n;
  }
  return 0;
}

}  // namespace eng::cloud
