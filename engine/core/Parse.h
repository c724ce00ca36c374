#pragma once
// Strict parsing of numbers typed by people (command line, input scripts): the whole
// text is the number, no spaces, no sign where none makes sense, no NaN or infinity.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// A finite decimal number ("2", "0.5", "1e-3", "-4"). A value too small to represent
// reads as the nearest one the type holds (1e-320 is a tiny positive number, 1e-400 is
// 0); one too large, "nan", "inf", hex and anything with extra characters is nullopt.
std::optional<double> ParseFinite(std::string_view text);

// Decimal digits only, within the type's range.
std::optional<std::uint64_t> ParseUnsigned(std::string_view text);

// `text` for an error message: at most `max` bytes, cut with "..." and never in the
// middle of a UTF-8 sequence.
std::string Clip(std::string_view text, std::size_t max = 80);

}  // namespace eng
