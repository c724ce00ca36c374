/*
 * Keeps the localization rows in one table shared by the static methods. Lookups, row access and
 * the language list go through StaticLoad first, which reads the resource only while the table is
 * not loaded and hands the text to Load. Load rebuilds rows and language names together, and Text
 * uses the position of a name in that list to find the column. Returned pointers and references
 * lead into the shared table, so pointers to rows hold only until a load or a static reset clears
 * them.
 */
#include "game/localization/CSVDatas_Localization.h"

#include <string>

#include "engine/runtime/Engine.h"
#include "engine/core/Log.h"
#include "engine/csv/Csv.h"
#include "engine/resources/Resources.h"

namespace kr {

namespace {
using Row = CSVDatas_Localization::Row;

const std::vector<std::string> kStoredLanguages{"Korean", "English", "Indonesian"};

struct Table {
  std::vector<Row> rowList;
  bool isLoaded = false;
  std::vector<std::string> languages = kStoredLanguages;
  // A broken table is retried on every lookup; saying so each time would bury the log.
  std::string lastError;
  Table() {
    // The callback keeps a bare this, which works because the one Table is the static inside T()
    // and is never moved or freed while the program runs.
    eng::RegisterStaticReset([this] {
      rowList.clear();
      isLoaded = false;
      languages = kStoredLanguages;
      lastError.clear();
    });
  }
};

Table& T() {
  static Table t;
  return t;
}

void ReportOnce(const std::string& text) {
  Table& t = T();
  // Only a repeat of the latest message is dropped. A successful load clears lastError, so the
  // same fault is reported again if it returns later.
  if (t.lastError == text) return;
  t.lastError = text;
  eng::Log::Error(text);
}

// The pointer to member picks the column, so one scan serves the key and every stored language.
// The comparison is exact, including case.
const Row* FindFirst(std::string_view find, std::string Row::*column) {
  CSVDatas_Localization::StaticLoad();
  for (const Row& r : T().rowList)
    if (r.*column == find) return &r;
  return nullptr;
}

// The rows are copied, so unlike the pointer from FindFirst the result survives a reload of the
// table.
std::vector<Row> FindAll(std::string_view find, std::string Row::*column) {
  CSVDatas_Localization::StaticLoad();
  std::vector<Row> out;
  for (const Row& r : T().rowList)
    if (r.*column == find) out.push_back(r);
  return out;
}
}  // namespace

void CSVDatas_Localization::StaticLoad() {
  if (T().isLoaded) return;
  std::optional<std::string> text = eng::Resources::LoadText(ResourcePath);
  if (!text) {
    T().rowList.clear();
    ReportOnce(std::string("Localization table missing: ") + ResourcePath);
    return;
  }
  Load(*text);
}

bool CSVDatas_Localization::Load(std::string_view csv) {
  Table& t = T();
  t.rowList.clear();
  t.isLoaded = false;
  std::vector<eng::csv::Record> records = eng::csv::Parse(csv);
  // Record 0 is the header: past the stored four, it names the further languages.
  t.languages = kStoredLanguages;
  // The key column has no language, so names sit one place lower than their columns: a fifth
  // header field "Japanese" is column 4 but languages[3].
  if (!records.empty())
    for (std::size_t c = 4; c < records[0].size(); ++c) t.languages.push_back(records[0][c]);
  for (std::size_t i = 1; i < records.size(); ++i) {
    eng::csv::Record& f = records[i];
    if (f.size() < 4) {
      ReportOnce("Localization table: line " + std::to_string(i + 1) + " has " + std::to_string(f.size()) +
                 " fields, 4 needed; loading stopped there");
      return false;
    }
    Row row{std::move(f[0]), std::move(f[1]), std::move(f[2]), std::move(f[3]), {}};
    // languages.size() + 1 is the number of columns with the key included. With four languages the
    // bound is 5, so only column 4 goes into more, and fields beyond the header are dropped.
    for (std::size_t c = 4; c < f.size() && c < t.languages.size() + 1; ++c) row.more.push_back(std::move(f[c]));
    t.rowList.push_back(std::move(row));
  }
  // Set only after the last row has passed, so a table with a header and no rows also counts as
  // loaded and is not read again.
  t.isLoaded = true;
  t.lastError.clear();
  return true;
}

bool CSVDatas_Localization::IsLoaded() { return T().isLoaded; }

// The reference is mutable: a caller's edits change the table that all lookups read.
std::vector<Row>& CSVDatas_Localization::GetRowList() {
  StaticLoad();
  return T().rowList;
}

int CSVDatas_Localization::NumRows() {
  StaticLoad();
  return static_cast<int>(T().rowList.size());
}

const Row* CSVDatas_Localization::GetAt(int i) {
  StaticLoad();
  if (i < 0 || static_cast<std::size_t>(i) >= T().rowList.size()) return nullptr;
  return &T().rowList[static_cast<std::size_t>(i)];
}

const std::vector<std::string>& CSVDatas_Localization::Languages() {
  StaticLoad();
  return T().languages;
}

const std::string* CSVDatas_Localization::Text(const Row& row, std::string_view language) {
  const std::vector<std::string>& names = Languages();
  for (std::size_t c = 0; c < names.size(); ++c) {
    if (names[c] != language) continue;
    switch (c) {
      case 0: return &row.Korean;
      case 1: return &row.English;
      case 2: return &row.Indonesian;
      // The first three languages have their own fields, so languages[3] maps to more[0] and
      // languages[4] to more[1].
      default: return c - 3 < row.more.size() ? &row.more[c - 3] : nullptr;
    }
  }
  return nullptr;
}

const Row* CSVDatas_Localization::Find_key(std::string_view find) { return FindFirst(find, &Row::key); }
std::vector<Row> CSVDatas_Localization::FindAll_key(std::string_view find) { return FindAll(find, &Row::key); }
const Row* CSVDatas_Localization::Find_Korean(std::string_view find) { return FindFirst(find, &Row::Korean); }
std::vector<Row> CSVDatas_Localization::FindAll_Korean(std::string_view find) { return FindAll(find, &Row::Korean); }
const Row* CSVDatas_Localization::Find_English(std::string_view find) { return FindFirst(find, &Row::English); }
std::vector<Row> CSVDatas_Localization::FindAll_English(std::string_view find) {
  return FindAll(find, &Row::English);
}
const Row* CSVDatas_Localization::Find_Indonesian(std::string_view find) { return FindFirst(find, &Row::Indonesian); }
std::vector<Row> CSVDatas_Localization::FindAll_Indonesian(std::string_view find) {
  return FindAll(find, &Row::Indonesian);
}

}  // namespace kr
