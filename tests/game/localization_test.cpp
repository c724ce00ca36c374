// The text table, the language manager and the labels that follow it.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Language.h"
#include "engine/savefile/SaveFile.h"
#include "engine/ui/Ui.h"
#include "game/localization/CSVDatas_Localization.h"
#include "game/localization/LocalizationManager.h"
#include "game/localization/Localization_UIText.h"
#include "game/settings/SaveConstData.h"
#include "support/EngineFixture.h"

namespace {

using eng::LanguageCode;
using kr::CSVDatas_Localization;
using kr::LocalizationManager;
using kr::Localization_UIText;
using Row = CSVDatas_Localization::Row;

// Checks how localized text gets from a CSV table to labels on screen. Table text enters either
// straight through Load or through a file that the first lookup reads, and the manager then picks
// the column for the current language. Labels put their objects in the manager's eventTargets, and
// SetCurLanguage walks that list so each one fetches its text again. This fixture redirects the
// assets directory so a test decides which table exists, and may replace it halfway. The device
// language must be overridden, or a choice stored, before the manager is first asked for its
// language.
class LocalizationTest : public test::EngineTest {
 protected:
  // Keeps both paths for the helpers: assets is where WriteTable puts the CSV, and data is the
  // engine's own data directory, so settings opened by a test are the ones the game reads.
  void Configure(eng::EngineConfig& cfg) override {
    cfg.assetsDir = test::TempDir("assets");
    assets = cfg.assetsDir;
    data = cfg.dataDir;
  }
  // The override is set through a free function rather than on the fixture's engine, so it is
  // cleared here to keep one test's language out of the next.
  void TearDown() override {
    eng::SetDeviceLanguageOverride(std::nullopt);
    test::EngineTest::TearDown();
  }
  // Truncates, so a second call replaces the whole table. Binary mode keeps the line breaks
  // exactly as given, and the temporary stream closes at the end of the statement, so the text is
  // on disk before the next lookup.
  void WriteTable(const std::string& text) {
    std::filesystem::create_directories(assets / "Datas");
    std::ofstream(assets / "Datas" / "KelvoRigsData - Localization.csv", std::ios::binary | std::ios::trunc) << text;
  }
  // Searching backwards from position 0 can match only at the start, so this is a prefix test: a
  // line beginning with "[error]" adds 1, one that holds it further in adds 0.
  int ErrorLines() const {
    int n = 0;
    for (const auto& l : eng::Log::Lines()) n += l.rfind("[error]", 0) == 0;
    return n;
  }
  LocalizationManager& loc() { return *LocalizationManager::Instance(); }

  std::filesystem::path assets, data;
};

// ---- the table ------------------------------------------------------------------

struct CsvCase {
  // Becomes the last part of the test's name, so it must be unique in the suite and made of
  // letters, digits or underscores.
  const char* name;
  std::string csv;
  std::vector<Row> rows;
};

class TableFormat : public LocalizationTest, public ::testing::WithParamInterface<CsvCase> {};

TEST_P(TableFormat, LoadsTheRows) {
  const CsvCase& c = GetParam();
  ASSERT_TRUE(CSVDatas_Localization::Load(c.csv));
  EXPECT_TRUE(CSVDatas_Localization::IsLoaded());
  const auto& rows = CSVDatas_Localization::GetRowList();
  // Must stop the test on a mismatch, because the loop below indexes both lists with the same i.
  ASSERT_EQ(rows.size(), c.rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].key, c.rows[i].key) << "row " << i;
    EXPECT_EQ(rows[i].Korean, c.rows[i].Korean) << "row " << i;
    EXPECT_EQ(rows[i].English, c.rows[i].English) << "row " << i;
    EXPECT_EQ(rows[i].Indonesian, c.rows[i].Indonesian) << "row " << i;
  }
  EXPECT_EQ(ErrorLines(), 0);
}

// The cases fix the parsing rules. The first record is dropped whatever it says, and a break after
// the last row adds no row. Inside quotes a doubled quote gives one, so a field of four quote
// characters reads as a single quote, and a lone LF or CR comes out as CR LF. Spaces are kept, and
// fields past the fourth do not reach the row.
INSTANTIATE_TEST_SUITE_P(
    Csv, TableFormat,
    ::testing::Values(
        CsvCase{"Empty", "", {}},
        CsvCase{"HeaderOnly", "Key,Korean,English,Indonesian", {}},
        CsvCase{"HeaderOnlyWithBreak", "Key,Korean,English,Indonesian\n", {}},
        CsvCase{"LF", "h\nk1,가,a,x\nk2,나,b,y\n", {{"k1", "가", "a", "x"}, {"k2", "나", "b", "y"}}},
        CsvCase{"CRLF", "h\r\nk1,가,a,x\r\nk2,나,b,y", {{"k1", "가", "a", "x"}, {"k2", "나", "b", "y"}}},
        CsvCase{"CR", "h\rk1,가,a,x\rk2,나,b,y\r", {{"k1", "가", "a", "x"}, {"k2", "나", "b", "y"}}},
        CsvCase{"QuotedComma", "h\nk,\"하나, 둘\",\"one, two\",x", {{"k", "하나, 둘", "one, two", "x"}}},
        CsvCase{"DoubledQuote", "h\nk,a,\"say \"\"hi\"\"\",\"\"\"\"", {{"k", "a", "say \"hi\"", "\""}}},
        CsvCase{"BreakInQuotesLF", "h\nk,a,\"line1\nline2\",x\n", {{"k", "a", "line1\r\nline2", "x"}}},
        CsvCase{"BreakInQuotesCR", "h\rk,\"a\rb\",c,d\r", {{"k", "a\r\nb", "c", "d"}}},
        CsvCase{"NotTrimmed", "h\n k , a ,b,c \n", {{" k ", " a ", "b", "c "}}},
        CsvCase{"ExtraFieldsIgnored", "h\nk,a,b,c,d,e\n", {{"k", "a", "b", "c"}}},
        CsvCase{"EmptyFields", "h\nk,,,\n", {{"k", "", "", ""}}},
        CsvCase{"HeaderSkippedWhateverItHolds", "k0,a,b,c\nk1,d,e,f", {{"k1", "d", "e", "f"}}}),
    [](const ::testing::TestParamInfo<CsvCase>& i) { return std::string(i.param.name); });

TEST_F(LocalizationTest, LoadsOnTheFirstLookupOnly) {
  WriteTable("h\nk1,가,a,x\n");
  // Asking IsLoaded does not start a load; the NumRows call after it does.
  EXPECT_FALSE(CSVDatas_Localization::IsLoaded());
  EXPECT_EQ(CSVDatas_Localization::NumRows(), 1);
  EXPECT_TRUE(CSVDatas_Localization::IsLoaded());

  WriteTable("h\nk1,가,a,x\nk2,나,b,y\n");  // loaded once per run
  EXPECT_EQ(CSVDatas_Localization::NumRows(), 1);
  // Index 1 would be k2 in the rewritten file. Null shows that the one-row table from the first
  // load still answers, and that an index past the end is not an error.
  EXPECT_EQ(CSVDatas_Localization::GetAt(1), nullptr);
  ASSERT_NE(CSVDatas_Localization::GetAt(0), nullptr);
  EXPECT_EQ(CSVDatas_Localization::GetAt(0)->key, "k1");
}

TEST_F(LocalizationTest, LookupsScanInFileOrderAndCompareExactly) {
  ASSERT_TRUE(CSVDatas_Localization::Load("h\n"
                                          "dup,가,First,p\n"
                                          "other,나,Hello,q\n"
                                          "dup,다,Second,p\n"));
  ASSERT_NE(CSVDatas_Localization::Find_key("dup"), nullptr);
  EXPECT_EQ(CSVDatas_Localization::Find_key("dup")->English, "First");
  // Both "dup" rows come back, in file order, where Find_key stops at the first.
  auto all = CSVDatas_Localization::FindAll_key("dup");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].English, "First");
  EXPECT_EQ(all[1].English, "Second");

  // Neither case nor a trailing space is forgiven, so keys have to be spelled exactly as in the
  // table.
  EXPECT_EQ(CSVDatas_Localization::Find_key("Dup"), nullptr);
  EXPECT_EQ(CSVDatas_Localization::Find_key("dup "), nullptr);
  EXPECT_TRUE(CSVDatas_Localization::FindAll_key("missing").empty());
  EXPECT_EQ(CSVDatas_Localization::Find_English("hello"), nullptr);
  ASSERT_NE(CSVDatas_Localization::Find_English("Hello"), nullptr);
  EXPECT_EQ(CSVDatas_Localization::Find_English("Hello")->key, "other");
  ASSERT_NE(CSVDatas_Localization::Find_Korean("다"), nullptr);
  // This text stands only in the second "dup" row, so a search by column reaches rows that
  // Find_key hides behind an earlier duplicate.
  EXPECT_EQ(CSVDatas_Localization::Find_Korean("다")->English, "Second");
  EXPECT_EQ(CSVDatas_Localization::FindAll_Indonesian("p").size(), 2u);
  EXPECT_EQ(CSVDatas_Localization::Find_Indonesian("q")->key, "other");
  EXPECT_EQ(CSVDatas_Localization::FindAll_English("Second").size(), 1u);
  EXPECT_EQ(CSVDatas_Localization::FindAll_Korean("가").size(), 1u);
}

TEST_F(LocalizationTest, EmptyTableFindsNothing) {
  ASSERT_TRUE(CSVDatas_Localization::Load("Key,Korean,English,Indonesian\n"));
  EXPECT_EQ(CSVDatas_Localization::NumRows(), 0);
  EXPECT_EQ(CSVDatas_Localization::GetAt(0), nullptr);
  // "Key" is the header's own first cell; null shows the header is not searchable as a row.
  EXPECT_EQ(CSVDatas_Localization::Find_key("Key"), nullptr);
  EXPECT_EQ(CSVDatas_Localization::Find_English(""), nullptr);
}

TEST_F(LocalizationTest, ShortLineStopsTheLoadKeepsEarlierRowsAndIsRetried) {
  // The k2 line has three fields where four are needed. The load stops there, so k1 stays and k3
  // is never reached, although k3 itself is well formed.
  WriteTable("h\nk1,가,a,x\nk2,나,b\nk3,다,c,z\n");
  EXPECT_EQ(CSVDatas_Localization::NumRows(), 1);
  EXPECT_NE(CSVDatas_Localization::Find_key("k1"), nullptr);
  EXPECT_EQ(CSVDatas_Localization::Find_key("k3"), nullptr);
  EXPECT_FALSE(CSVDatas_Localization::IsLoaded());
  EXPECT_EQ(ErrorLines(), 1) << "a table retried on every lookup is reported once";

  WriteTable("h\nk1,가,a,x\nk2,나,b,y\nk3,다,c,z\n");
  // Three rows, not four: the retry starts afresh instead of adding to the k1 kept from the failed
  // load.
  EXPECT_EQ(CSVDatas_Localization::NumRows(), 3);
  EXPECT_TRUE(CSVDatas_Localization::IsLoaded());
}

// A blank line between rows counts as a record with too few fields and fails the load, unlike the
// single break that may end the file.
TEST_F(LocalizationTest, BlankLineInsideTheTableIsAShortLine) {
  EXPECT_FALSE(CSVDatas_Localization::Load("h\nk1,a,b,c\n\nk2,a,b,c\n"));
  EXPECT_FALSE(CSVDatas_Localization::IsLoaded());
  EXPECT_EQ(ErrorLines(), 1);
}

TEST_F(LocalizationTest, MissingTableGivesEmptyTextsUntilItAppears) {
  eng::SetDeviceLanguageOverride(LanguageCode::English);
  // With no table the result is an empty string, not the key, and the failed load is tried again
  // at the next lookup.
  EXPECT_EQ(loc().Get("UIText_AppQuit"), "");
  EXPECT_EQ(CSVDatas_Localization::NumRows(), 0);
  EXPECT_FALSE(CSVDatas_Localization::IsLoaded());
  EXPECT_EQ(ErrorLines(), 1);

  WriteTable("h\nUIText_AppQuit,그만?,Quit?,Keluar?\n");
  EXPECT_EQ(loc().Get("UIText_AppQuit"), "Quit?");
}

// ---- the language manager ---------------------------------------------------------

class LanguageTest : public LocalizationTest {
 protected:
  // The base set-up comes first because WriteTable needs the assets path that Configure records.
  // Nothing is loaded yet, so a test can still replace this table before its first lookup.
  void SetUp() override {
    LocalizationTest::SetUp();
    WriteTable("Key,Korean,English,Indonesian\n"
               "Hello,안녕,Hello,Halo\n"
               "Bye,잘가,Bye,Dah\n");
  }
  // Builds an object with a text and a label on it. The key is set inside the build callback so
  // that it is in place when the label first fills its text; set afterwards, the text would start
  // out empty. The engine owns the label, so the pointer must not be used once its object is
  // destroyed.
  Localization_UIText* Label(const std::string& name, const std::string& key, eng::Object* parent = nullptr) {
    Localization_UIText* label = nullptr;
    e().Build(
        name,
        [&](eng::Object& o) {
          o.AddComponent<eng::Text>();
          label = o.AddComponent<Localization_UIText>();
          label->key = key;
        },
        parent);
    return label;
  }
  // Opens the settings file directly, so a test can plant or inspect the stored choice without
  // going through the manager.
  eng::SaveFile Settings() const { return eng::SaveFile(data, kr::SaveConstData::FilePath); }
};

struct LangCase {
  LanguageCode lang;
  const char* hello;
  const char* name;
};

class TextByLanguage : public LanguageTest, public ::testing::WithParamInterface<LangCase> {};

TEST_P(TextByLanguage, DeviceLanguageWhenNothingIsStored) {
  eng::SetDeviceLanguageOverride(GetParam().lang);
  EXPECT_EQ(loc().CurLanguage(), GetParam().lang);
  EXPECT_EQ(loc().Get("Hello"), GetParam().hello);
  EXPECT_EQ(loc().Get("Nope"), "");
  EXPECT_EQ(loc().GetCurLanguageName(), GetParam().name);
}

// Japanese and the value 77 have no column in this table, so both read the English text, and their
// language name is empty rather than "English".
INSTANTIATE_TEST_SUITE_P(Languages, TextByLanguage,
                         ::testing::Values(LangCase{LanguageCode::Korean, "안녕", "한글"},
                                           LangCase{LanguageCode::English, "Hello", "English"},
                                           LangCase{LanguageCode::Indonesian, "Halo", "Indonesian"},
                                           LangCase{LanguageCode::Japanese, "Hello", ""},
                                           LangCase{LanguageCode(77), "Hello", ""}));

// A language is a column: the header names it after the stored four, and a language
// with a column reads it; a row too short to hold its text reads English.
TEST_F(LocalizationTest, ALanguageTheHeaderAddsReadsItsOwnColumn) {
  // The Bye row has four fields, enough to load but none for Japanese, so it falls back to English
  // for that language alone. The last row supplies the name Japanese is shown by; Korean gets its
  // name without any such row.
  WriteTable("key,Korean,English,Indonesian,Japanese\n"
             "Hello,안녕,Hello,Halo,こんにちは\n"
             "Bye,잘가,Bye,Dah\n"
             "UIText_Language_Japanese,日本語,日本語,日本語,日本語\n");
  EXPECT_EQ(CSVDatas_Localization::Languages(),
            (std::vector<std::string>{"Korean", "English", "Indonesian", "Japanese"}));
  struct Case {
    LanguageCode lang;
    const char *hello, *bye, *name;
  };
  const Case cases[] = {{LanguageCode::Japanese, "こんにちは", "Bye", "日本語"},
                        {LanguageCode::Korean, "안녕", "잘가", "한글"},
                        {LanguageCode::French, "Hello", "Bye", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(eng::LanguageName(c.lang));
    loc().SetCurLanguage(c.lang);
    EXPECT_EQ(loc().Get("Hello"), c.hello);
    EXPECT_EQ(loc().Get("Bye"), c.bye);
    EXPECT_EQ(loc().GetCurLanguageName(), c.name);
  }
  // The stored columns are what they always were, whatever the header calls them.
  ASSERT_TRUE(CSVDatas_Localization::Load("a,b,c,d\nHello,안녕,Hello,Halo\n"));
  // Loading again replaces the earlier table, added language included. With the header "a,b,c,d"
  // the first four columns still go by position, so Halo is found as Indonesian.
  EXPECT_EQ(CSVDatas_Localization::Languages(), (std::vector<std::string>{"Korean", "English", "Indonesian"}));
  EXPECT_EQ(CSVDatas_Localization::Find_key("Hello")->Indonesian, "Halo");
}

TEST_F(LanguageTest, StoredChoiceWinsOverTheDeviceAndIsReadOnce) {
  eng::SetDeviceLanguageOverride(LanguageCode::English);
  // Stored 20 reads back as Indonesian. It has to be written before the first CurLanguage call,
  // which settles the language; the 23 written later, the value for Korean, goes unnoticed.
  ASSERT_TRUE(Settings().SetInt(kr::SaveConstData::Key_LanguageState, 20));
  EXPECT_EQ(loc().CurLanguage(), LanguageCode::Indonesian);
  ASSERT_TRUE(Settings().SetInt(kr::SaveConstData::Key_LanguageState, 23));
  EXPECT_EQ(loc().CurLanguage(), LanguageCode::Indonesian);
}

// Answers the broadcast like any other component: what it sees tells the order.
class LanguageSpy : public eng::Component {
  KR_COMPONENT(LanguageSpy, eng::Component)
  KR_METHOD_TABLE()
 public:
  // Records what is already true while the broadcast runs: the language the manager reports, and
  // whether the choice is in the settings file yet. The spawn hook runs last, so it cannot disturb
  // those readings.
  void OnChangeLanguage() {
    ++calls;
    seen = kr::LocalizationManager::Instance()->CurLanguage();
    storedDuringBroadcast = eng::SaveFile(eng::Engine::Get().dataDir(), kr::SaveConstData::FilePath)
                                .KeyExists(kr::SaveConstData::Key_LanguageState);
    if (spawn) spawn();
  }
  int calls = 0;
  LanguageCode seen = LanguageCode::Unknown;
  // Starts as true so that a false afterwards proves the handler ran and found no stored key.
  bool storedDuringBroadcast = true;
  // May be left empty, hence the check before the call. A test's hook captures locals by
  // reference, so it must not run after that test's body ends.
  std::function<void()> spawn;
};
KR_METHODS(LanguageSpy, KR_BIND(LanguageSpy, OnChangeLanguage))

TEST_F(LanguageTest, ChangeRelabelsEveryLabelThenStoresTheChoice) {
  eng::SetDeviceLanguageOverride(LanguageCode::English);
  Localization_UIText* hello = Label("hello", "Hello");
  Localization_UIText* bye = Label("bye", "Bye");
  LanguageSpy* spy = nullptr;
  e().Build("spy", [&](eng::Object& o) { spy = o.AddComponent<LanguageSpy>(); });
  // Labels register themselves but the spy does not, so its object is added by hand.
  loc().eventTargets.push_back(spy->gameObject());
  ASSERT_EQ(hello->UIText()->text, "Hello");

  hello->gameObject()->SetActive(false);  // hidden labels are relabelled too
  loc().SetCurLanguage(LanguageCode::Korean);

  EXPECT_EQ(hello->UIText()->text, "안녕");
  EXPECT_EQ(bye->UIText()->text, "잘가");
  EXPECT_EQ(spy->calls, 1);
  EXPECT_EQ(spy->seen, LanguageCode::Korean);
  // Together with seen, this pins the order: the current language changes first, then the
  // receivers are told, and the choice is stored last.
  EXPECT_FALSE(spy->storedDuringBroadcast);
  EXPECT_EQ(Settings().GetInt(kr::SaveConstData::Key_LanguageState, -1), 23);
  EXPECT_EQ(loc().CurLanguage(), LanguageCode::Korean);
}

TEST_F(LanguageTest, BroadcastDropsDestroyedLabels) {
  eng::SetDeviceLanguageOverride(LanguageCode::English);
  Localization_UIText* first = Label("first", "Hello");
  Localization_UIText* gone = Label("gone", "Hello");
  Localization_UIText* last = Label("last", "Bye");
  ASSERT_EQ(loc().eventTargets.size(), 3u);

  e().Destroy(gone->gameObject());
  // Gives the destruction a frame to take effect, so the broadcast meets an entry whose object is
  // gone.
  e().RunFrames(1);
  loc().SetCurLanguage(LanguageCode::Indonesian);

  ASSERT_EQ(loc().eventTargets.size(), 2u);
  // The survivors keep their order: first, gone, last becomes first, last.
  EXPECT_EQ(loc().eventTargets[0].get(), first->gameObject());
  EXPECT_EQ(loc().eventTargets[1].get(), last->gameObject());
  EXPECT_EQ(first->UIText()->text, "Halo");
  EXPECT_EQ(last->UIText()->text, "Dah");
}

TEST_F(LanguageTest, LabelRegistersWhenFirstActiveAndShowsTheCurrentLanguage) {
  eng::SetDeviceLanguageOverride(LanguageCode::English);
  eng::Object* hidden = e().CreateObject("hidden");
  hidden->SetActive(false);
  Localization_UIText* late = Label("late", "Hello", hidden);
  EXPECT_TRUE(loc().eventTargets.empty());

  loc().SetCurLanguage(LanguageCode::Indonesian);
  // The label has not been active yet, so it is not registered and the change passes it by.
  // Activating its parent below both registers it and fills in the language current by then.
  EXPECT_EQ(late->UIText()->text, "");

  hidden->SetActive(true);
  EXPECT_EQ(late->UIText()->text, "Halo");
  ASSERT_EQ(loc().eventTargets.size(), 1u);
}

TEST_F(LanguageTest, EmptyKeyMissingKeyAndMissingLabel) {
  eng::SetDeviceLanguageOverride(LanguageCode::Korean);
  Localization_UIText* empty = Label("empty", "");
  Localization_UIText* missing = Label("missing", "NoSuchKey");
  Localization_UIText* bare = nullptr;
  e().Build("bare", [&](eng::Object& o) {
    // No text component is added here, so UIText is null. The label still registers, and the later
    // language change must get past it.
    bare = o.AddComponent<Localization_UIText>();
    bare->key = "Hello";
  });
  EXPECT_EQ(empty->UIText()->text, "");
  EXPECT_EQ(missing->UIText()->text, "");
  EXPECT_EQ(bare->UIText(), nullptr);
  EXPECT_EQ(loc().eventTargets.size(), 3u);

  loc().SetCurLanguage(LanguageCode::English);
  EXPECT_EQ(empty->UIText()->text, "");
  // A key that is empty or not in the table gives an empty text without logging an error.
  EXPECT_EQ(ErrorLines(), 0);
}

TEST_F(LanguageTest, SetKeyRetitlesAtOnceWithoutABroadcast) {
  eng::SetDeviceLanguageOverride(LanguageCode::Indonesian);
  Localization_UIText* title = Label("title", "Hello");
  LanguageSpy* spy = nullptr;
  e().Build("spy", [&](eng::Object& o) { spy = o.AddComponent<LanguageSpy>(); });
  loc().eventTargets.push_back(spy->gameObject());

  title->SetKey("Bye");
  EXPECT_EQ(title->key, "Bye");
  EXPECT_EQ(title->UIText()->text, "Dah");
  // SetKey refreshes its own label directly, so other receivers hear nothing.
  EXPECT_EQ(spy->calls, 0);
}

// A receiver that brings up a new label mid-broadcast must not break the walk; the
// newcomer shows the new language and stays registered behind the others.
TEST_F(LanguageTest, LabelCreatedDuringTheBroadcastIsKept) {
  eng::SetDeviceLanguageOverride(LanguageCode::English);
  Localization_UIText* before = Label("before", "Hello");
  LanguageSpy* spy = nullptr;
  e().Build("spy", [&](eng::Object& o) { spy = o.AddComponent<LanguageSpy>(); });
  loc().eventTargets.push_back(spy->gameObject());
  Localization_UIText* spawned = nullptr;
  // Adds to eventTargets while the manager is walking it. The guard keeps it to one new label
  // however often the spy is called.
  spy->spawn = [&] {
    if (!spawned) spawned = Label("spawned", "Bye");
  };

  loc().SetCurLanguage(LanguageCode::Korean);
  ASSERT_NE(spawned, nullptr);
  // Korean at once, because the manager's language is already switched when the hook builds the
  // label.
  EXPECT_EQ(spawned->UIText()->text, "잘가");
  EXPECT_EQ(before->UIText()->text, "안녕");
  // Before, spy and spawned, each held once: the list is neither cut back to its old length nor
  // given the newcomer twice.
  ASSERT_EQ(loc().eventTargets.size(), 3u);
  EXPECT_EQ(loc().eventTargets[2].get(), spawned->gameObject());
}

}  // namespace
