// The text table: any text loads or is refused without crashing, a load keeps exactly
// the rows after the header, and every lookup finds the first row that matches.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/csv/Csv.h"
#include "game/localization/CSVDatas_Localization.h"

using kr::CSVDatas_Localization;
using Row = CSVDatas_Localization::Row;

namespace {

// Checks each finder against a plain scan of the rows. It must run while the load that produced
// the rows is still the current table, because the finders are static and read that table. The cap
// of 64 rows bounds the work, since each row costs scans for four columns.
void CheckLookups(const std::vector<Row>& rows) {
  for (std::size_t i = 0; i < rows.size() && i < 64; ++i) {
    const Row& r = rows[i];
    // Pairs a field with its two finders, so one loop body covers the four columns.
    struct Column {
      const std::string Row::*field;
      const Row* (*find)(std::string_view);
      std::vector<Row> (*findAll)(std::string_view);
    } columns[] = {
        {&Row::key, &CSVDatas_Localization::Find_key, &CSVDatas_Localization::FindAll_key},
        {&Row::Korean, &CSVDatas_Localization::Find_Korean, &CSVDatas_Localization::FindAll_Korean},
        {&Row::English, &CSVDatas_Localization::Find_English, &CSVDatas_Localization::FindAll_English},
        {&Row::Indonesian, &CSVDatas_Localization::Find_Indonesian, &CSVDatas_Localization::FindAll_Indonesian},
    };
    for (const Column& c : columns) {
      const std::string& value = r.*c.field;
      // The scan for the first match needs no bound: row i holds the value itself, so it stops at
      // i at the latest. With keys a, b, a and i = 2, it stops at 0 and count becomes 2.
      std::size_t first = 0, count = 0;
      while (rows[first].*c.field != value) ++first;
      for (const Row& other : rows) count += other.*c.field == value;
      const Row* found = c.find(value);
      // Compares addresses, not contents, so returning a later row with the same text would fail.
      if (!found || found != &CSVDatas_Localization::GetRowList()[first]) std::abort();
      if (c.findAll(value).size() != count) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The static initializer runs once per process, and the comma expression only gives it a value
  // to store.
  static const bool quiet = (eng::Log::SetEcho(false), true);
  (void)quiet;
  // Emptied for each input, so the line count checked after a refusal covers this load alone.
  eng::Log::Clear();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<eng::csv::Record> records = eng::csv::Parse(text);
  // Record 0 is the header and is not checked for width. Empty text or a lone header leaves this
  // true, so both must load as a table without rows. Longer rows pass too; only fewer than four
  // fields refuse the table.
  bool allFull = true;
  for (std::size_t i = 1; i < records.size(); ++i) allFull = allFull && records[i].size() >= 4;

  const bool loaded = CSVDatas_Localization::Load(text);
  // The table is static and outlives a run, so IsLoaded must follow this load even when the
  // previous input left a good table behind.
  if (loaded != allFull || CSVDatas_Localization::IsLoaded() != loaded) std::abort();
  if (!loaded) {
    // A refused table says so in one line (none when the same refusal was just reported).
    if (eng::Log::Lines().size() > 1) std::abort();
    return 0;
  }
  const std::vector<Row>& rows = CSVDatas_Localization::GetRowList();
  // The empty case is split off because 0 - 1 would wrap around in an unsigned size. Three records
  // give two rows.
  const std::size_t expected = records.empty() ? 0 : records.size() - 1;
  if (rows.size() != expected || std::size_t(CSVDatas_Localization::NumRows()) != expected) std::abort();
  for (std::size_t i = 0; i < expected; ++i) {
    // Row i comes from record i + 1, past the header. Index 3 exists because a successful load was
    // just shown to mean four fields or more in each row.
    const eng::csv::Record& f = records[i + 1];
    const Row& r = rows[i];
    if (r.key != f[0] || r.Korean != f[1] || r.English != f[2] || r.Indonesian != f[3]) std::abort();
  }
  // One past the last row gives null; for an empty table that is index 0.
  if (CSVDatas_Localization::GetAt(int(expected)) != nullptr) std::abort();
  CheckLookups(rows);
  return 0;
}
