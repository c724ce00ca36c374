#pragma once
// The text table: one row per text key, one column per language, read from the CSV
// resource "Datas/KelvoRigsData - Localization" on the first lookup. The first line is
// a header. Lookups scan the rows in file order; the first match wins.
//
// A missing resource or a row with fewer than four fields stops the load with one
// [error] line: the rows before it stay, the table counts as not loaded, and the next
// lookup tries the whole load again.
#include <string>
#include <string_view>
#include <vector>

namespace kr {

class CSVDatas_Localization {
 public:
  struct Row {
    std::string key;
    std::string Korean;
    std::string English;
    std::string Indonesian;
  };

  static constexpr const char* ResourcePath = "Datas/KelvoRigsData - Localization";

  static void StaticLoad();
  // Replaces the table with the rows of `csv`. False when a row was short (logged).
  static bool Load(std::string_view csv);
  static bool IsLoaded();

  static std::vector<Row>& GetRowList();
  static int NumRows();
  // Null at or beyond NumRows(); `i` must not be negative.
  static const Row* GetAt(int i);

  static const Row* Find_key(std::string_view find);
  static std::vector<Row> FindAll_key(std::string_view find);
  static const Row* Find_Korean(std::string_view find);
  static std::vector<Row> FindAll_Korean(std::string_view find);
  static const Row* Find_English(std::string_view find);
  static std::vector<Row> FindAll_English(std::string_view find);
  static const Row* Find_Indonesian(std::string_view find);
  static std::vector<Row> FindAll_Indonesian(std::string_view find);

  CSVDatas_Localization() = delete;
};

}  // namespace kr
