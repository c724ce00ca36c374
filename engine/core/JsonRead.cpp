/*
 * Parses JSON text under limits on size, nesting and value count. ReadJson turns away oversized
 * text before parsing, then feeds the parser's events to LimitedSax, which counts each value and
 * passes it on to the library's document builder. A callback that returns false stops the parse,
 * and the reason it stored is what the caller gets.
 */
#include "engine/core/JsonRead.h"

namespace eng {

namespace {

using Json = nlohmann::json;

// Builds the document as the library's own reader does, refusing at the first value
// past a limit, so a hostile document is never built deeper or bigger than allowed.
class LimitedSax {
 public:
  LimitedSax(Json& root, const JsonLimits& limits) : dom_(root, /*allow_exceptions=*/false), limits_(limits) {}

  bool null() { return Value() && dom_.null(); }
  bool boolean(bool v) { return Value() && dom_.boolean(v); }
  bool number_integer(Json::number_integer_t v) { return Value() && dom_.number_integer(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return Value() && dom_.number_unsigned(v); }
  bool number_float(Json::number_float_t v, const Json::string_t& s) { return Value() && dom_.number_float(v, s); }
  bool string(Json::string_t& v) { return Value() && dom_.string(v); }
  bool binary(Json::binary_t& v) { return Value() && dom_.binary(v); }
  bool start_object(std::size_t n) { return Open() && dom_.start_object(n); }
  // Keys are not counted: {"a":1} makes two values, the object and the 1.
  bool key(Json::string_t& k) { return dom_.key(k); }
  bool end_object() {
    --depth_;
    return dom_.end_object();
  }
  bool start_array(std::size_t n) { return Open() && dom_.start_array(n); }
  bool end_array() {
    --depth_;
    return dom_.end_array();
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    if (why_.empty()) why_ = "not valid JSON";
    return false;
  }

  const std::string& why() const { return why_; }

 private:
  // With maxValues 3, [1,2,3] fails at the last number, as the array itself is the first value.
  bool Value() {
    if (++values_ <= limits_.maxValues) return true;
    why_ = "more than " + std::to_string(limits_.maxValues) + " values";
    return false;
  }
  // A container counts as a value first, then as a level. With maxDepth 2, [[1]] passes and a
  // third [ is refused; end_array and end_object give the level back.
  bool Open() {
    if (!Value()) return false;
    if (++depth_ <= limits_.maxDepth) return true;
    why_ = "nested deeper than " + std::to_string(limits_.maxDepth) + " levels";
    return false;
  }

  // Writes into the caller's root by reference, so root has to outlive this object.
  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  const JsonLimits& limits_;
  int depth_ = 0;
  std::size_t values_ = 0;
  std::string why_;
};

}  // namespace

std::optional<Json> ReadJson(std::string_view text, const JsonLimits& limits, std::string* why) {
  // `why` may be null, and on success it keeps whatever the caller had in it.
  auto fail = [why](std::string w) -> std::optional<Json> {
    if (why) *why = std::move(w);
    return std::nullopt;
  };
  if (text.size() > limits.maxBytes) return fail("larger than " + std::to_string(limits.maxBytes) + " bytes");
  if (text.find('\0') != std::string_view::npos) return fail("not valid JSON");
  Json root;
  LimitedSax sax(root, limits);
  bool ok = false;
  try {
    ok = Json::sax_parse(text.begin(), text.end(), &sax, nlohmann::detail::input_format_t::json, /*strict=*/true);
  } catch (const std::exception&) {
    ok = false;  // the library's own errors are reported through parse_error; this is only a guard
  }
  if (!ok || root.is_discarded()) return fail(sax.why().empty() ? "not valid JSON" : sax.why());
  return root;
}

}  // namespace eng
