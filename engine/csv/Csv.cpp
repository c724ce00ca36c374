#include "engine/csv/Csv.h"

#include <cstddef>

namespace eng::csv {

std::vector<Record> Parse(std::string_view text, std::string* problem) {
  if (problem) problem->clear();
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());

  std::vector<Record> records;
  Record record;
  std::string field;
  std::size_t line = 1;  // source line, for the problem report
  auto report = [&](const char* what) {
    if (problem && problem->empty()) *problem = "line " + std::to_string(line) + ": " + what;
  };
  // Consumes the line break starting at i (CR, LF or CRLF); returns its length.
  auto breakLength = [&](std::size_t i) -> std::size_t {
    if (text[i] == '\n') return 1;
    if (text[i] == '\r') return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    return 0;
  };

  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    // One field starts at i.
    if (text[i] == '"') {
      ++i;
      bool closed = false;
      while (i < n) {
        char c = text[i];
        if (c == '"') {
          if (i + 1 < n && text[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        if (std::size_t b = breakLength(i)) {
          field += "\r\n";
          i += b;
          ++line;
          continue;
        }
        field += c;
        ++i;
      }
      if (!closed) report("unterminated quoted field");
      // Anything up to the next comma or line break is stray text; keep it.
      bool stray = false;
      while (i < n && text[i] != ',' && !breakLength(i)) {
        field += text[i++];
        stray = true;
      }
      if (stray) report("text after a closing quote");
    } else {
      while (i < n && text[i] != ',' && !breakLength(i)) {
        if (text[i] == '"') report("quote inside an unquoted field");
        field += text[i++];
      }
    }

    record.push_back(std::move(field));
    field.clear();
    if (i >= n) break;
    if (text[i] == ',') {
      ++i;
      // A comma at the very end still opens one last (empty) field.
      if (i == n) record.emplace_back();
      continue;
    }
    i += breakLength(i);
    ++line;
    records.push_back(std::move(record));
    record.clear();
  }
  // Either the text did not end with a line break (the last record is still open), or
  // it did and the single final break made no new record.
  if (!record.empty()) records.push_back(std::move(record));
  return records;
}

}  // namespace eng::csv
