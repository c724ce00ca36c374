#pragma once
// The text table: one row per text key, one column per language, read from the CSV
// resource "Datas/KelvoRigsData - Localization" on the first lookup. Lookups scan the
// rows in file order; the first match wins.
//
// The columns are key, Korean, English, Indonesian, as the file has always stored
// them, and then any further languages, each named in the header line by its
// LanguageCode member name ("key,Korean,English,Indonesian,Japanese"): a language is
// a column. The header's first four names are not read.
//
// A missing resource or a row with fewer than four fields stops the load with one
// [error] line: the rows before it stay, the table counts as not loaded, and the next
// lookup tries the whole load again. A row shorter than the header lacks the texts of
// the last languages (Text() gives null for them).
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
    std::vector<std::string> more;  // the texts of the languages after the first three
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

  // The languages of the table, in column order: Korean, English, Indonesian, then
  // those the header names after them.
  static const std::vector<std::string>& Languages();
  // The row's text in the language of that name; null for a language the table lacks
  // or a row too short to hold it.
  static const std::string* Text(const Row& row, std::string_view language);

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
