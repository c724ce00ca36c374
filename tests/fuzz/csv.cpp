// The CSV reader: never crashes, a plain CSV reads as a naive split, and a well-quoted
// one reads back exactly the fields it was written from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/csv/Csv.h"

namespace {

using eng::csv::Record;

std::vector<std::string> Split(std::string_view text, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    std::size_t at = text.find(sep, start);
    out.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return out;
    start = at + 1;
  }
}

// No quotes and no CR: lines split on LF (one final LF makes no record), fields on commas.
void CheckPlain(std::string_view text) {
  if (text.find_first_of("\"\r") != std::string_view::npos || text.substr(0, 3) == "\xEF\xBB\xBF") return;
  std::vector<Record> expected;
  if (!text.empty()) {
    std::string_view body = text.back() == '\n' ? text.substr(0, text.size() - 1) : text;
    for (const std::string& line : Split(body, '\n')) expected.push_back(Split(line, ','));
  }
  if (eng::csv::Parse(text) != expected) std::abort();
}

// Fields from the bytes: 0x1e ends a record, 0x1f a field. Each line break in a field
// becomes CRLF first: that is what the reader gives back for any break inside quotes.
std::vector<Record> RecordsFrom(std::string_view bytes) {
  std::vector<Record> out;
  for (const std::string& rec : Split(bytes, '\x1e')) {
    Record r;
    for (const std::string& raw : Split(rec, '\x1f')) {
      std::string f;
      for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r' || raw[i] == '\n') {
          f += "\r\n";
          if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
        } else {
          f += raw[i];
        }
      }
      r.push_back(std::move(f));
    }
    out.push_back(std::move(r));
  }
  return out;
}

std::string WriteQuoted(const std::vector<Record>& records) {
  std::string out;
  for (const Record& r : records) {
    for (std::size_t i = 0; i < r.size(); ++i) {
      if (i) out += ',';
      out += '"';
      for (char c : r[i]) out += c == '"' ? std::string("\"\"") : std::string(1, c);
      out += '"';
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string problem;
  eng::csv::Parse(text, &problem);
  CheckPlain(text);
  const std::vector<Record> records = RecordsFrom(text);
  if (eng::csv::Parse(WriteQuoted(records)) != records) std::abort();
  return 0;
}
