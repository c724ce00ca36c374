#include "engine/savefile/SaveFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "engine/core/Log.h"

namespace fs = std::filesystem;
using eng::SaveFile;

namespace {

std::string ReadRaw(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteRaw(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

int ErrorLines() {
  const auto& lines = eng::Log::Lines();
  return int(std::count_if(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.rfind("[error] ", 0) == 0; }));
}

class SaveFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Log::SetEcho(false);
    eng::Log::Clear();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    dir = fs::temp_directory_path() / ("kr_savefile_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    SaveFile::SimulateCrashBeforeRename(false);
    fs::remove_all(dir);
  }
  SaveFile File() const { return SaveFile(dir, "setting"); }
  fs::path Target() const { return dir / "setting"; }

  fs::path dir;
};

// What a run finds on disk at start-up, and whether that counts as a broken file.
struct Fault {
  const char* name;
  std::optional<std::string> content;  // nullopt: no file at all
  bool broken;
};

const Fault kFaults[] = {
    {"missing", std::nullopt, false},
    {"empty", "", true},
    {"garbage", std::string("\x00\xff\xfe not json at all", 20), true},
    {"truncated", R"({"BGMState": false, "AudioFXSt)", true},
    {"truncatedAfterValue", R"({"BGMState": false)", true},
    {"arrayNotObject", R"([true, 23])", true},
    {"bareNumber", "23", true},
};

TEST_F(SaveFileTest, FaultsReadAsDefaultsAndBrokenFilesAreMovedAsideOnce) {
  for (const Fault& f : kFaults) {
    SCOPED_TRACE(f.name);
    fs::remove(Target());
    fs::remove(dir / "setting.corrupt");
    eng::Log::Clear();
    if (f.content) WriteRaw(Target(), *f.content);

    SaveFile file = File();
    EXPECT_TRUE(file.GetBool("BGMState", true));
    EXPECT_FALSE(file.GetBool("BGMState", false));
    EXPECT_EQ(file.GetInt("LanguageState", 23), 23);
    EXPECT_FALSE(file.KeyExists("BGMState"));
    EXPECT_FALSE(file.FileExists());
    EXPECT_FALSE(fs::exists(Target()));

    EXPECT_EQ(ErrorLines(), f.broken ? 1 : 0);
    EXPECT_EQ(eng::Log::Lines().size(), f.broken ? 1u : 0u);
    ASSERT_EQ(fs::exists(dir / "setting.corrupt"), f.broken);
    if (f.broken) {
      // The player's bytes are kept for a post-mortem, untouched.
      EXPECT_EQ(ReadRaw(dir / "setting.corrupt"), *f.content);
      EXPECT_NE(eng::Log::Lines()[0].find("setting"), std::string::npos);
    }
  }
}

TEST_F(SaveFileTest, OnlyOneCorruptCopyIsKept) {
  WriteRaw(Target(), "first garbage");
  EXPECT_FALSE(File().FileExists());
  WriteRaw(Target(), "second garbage");
  EXPECT_FALSE(File().FileExists());

  EXPECT_EQ(ReadRaw(dir / "setting.corrupt"), "second garbage");
  EXPECT_EQ(ErrorLines(), 2);  // one per broken file, not one per read
  int entries = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST_F(SaveFileTest, WriteAfterBrokenFileStartsFresh) {
  WriteRaw(Target(), "{{{");
  ASSERT_TRUE(File().SetBool("BGMState", false));
  EXPECT_EQ(nlohmann::json::parse(ReadRaw(Target())), nlohmann::json({{"BGMState", false}}));
  EXPECT_EQ(ReadRaw(dir / "setting.corrupt"), "{{{");
  EXPECT_EQ(ErrorLines(), 1);
}

TEST_F(SaveFileTest, WrongTypesReadAsTheDefaultOfThatKeyOnly) {
  WriteRaw(Target(), R"({"BGMState": false, "AudioFXState": "x", "LanguageState": true,
                         "Float": 20.0, "Huge": 5000000000, "HugeNegative": -5000000000,
                         "Null": null,
                         "Min": -2147483648, "Max": 2147483647})");
  SaveFile file = File();
  EXPECT_FALSE(file.GetBool("BGMState", true));  // the good neighbour survives
  EXPECT_TRUE(file.GetBool("AudioFXState", true));
  EXPECT_EQ(file.GetInt("LanguageState", 10), 10);
  EXPECT_EQ(file.GetInt("Float", 10), 10);
  EXPECT_EQ(file.GetInt("Huge", 10), 10);
  EXPECT_EQ(file.GetInt("HugeNegative", 10), 10);
  EXPECT_EQ(file.GetInt("Null", 10), 10);
  EXPECT_FALSE(file.GetBool("Min", false));  // an int is not a truthy bool
  EXPECT_EQ(file.GetInt("BGMState", 7), 7);
  EXPECT_EQ(file.GetInt("Min", 0), INT32_MIN);
  EXPECT_EQ(file.GetInt("Max", 0), INT32_MAX);
  EXPECT_TRUE(file.KeyExists("AudioFXState"));  // present, just not usable

  // A partly bad file is not a broken file.
  EXPECT_TRUE(file.FileExists());
  EXPECT_FALSE(fs::exists(dir / "setting.corrupt"));
  EXPECT_EQ(ErrorLines(), 0);

  // The next write of the bad key replaces it and leaves the rest alone.
  ASSERT_TRUE(file.SetBool("AudioFXState", false));
  EXPECT_FALSE(File().GetBool("AudioFXState", true));
  EXPECT_FALSE(File().GetBool("BGMState", true));
  EXPECT_EQ(File().GetInt("Max", 0), INT32_MAX);
}

TEST_F(SaveFileTest, RoundTripKeepsTypesAndOtherKeys) {
  {
    SaveFile file = File();
    EXPECT_FALSE(file.FileExists());
    ASSERT_TRUE(file.SetBool("BGMState", false));
    ASSERT_TRUE(file.SetBool("AudioFXState", true));
    ASSERT_TRUE(file.SetInt("LanguageState", 20));
    ASSERT_TRUE(file.SetInt("Negative", -5));
    ASSERT_TRUE(file.SetBool("BGMState", true));  // replace, not append
  }
  SaveFile later = File();  // a later run
  EXPECT_TRUE(later.FileExists());
  EXPECT_TRUE(later.KeyExists("LanguageState"));
  EXPECT_FALSE(later.KeyExists("Missing"));
  EXPECT_TRUE(later.GetBool("BGMState", false));
  EXPECT_TRUE(later.GetBool("AudioFXState", false));
  EXPECT_EQ(later.GetInt("LanguageState", 0), 20);
  EXPECT_EQ(later.GetInt("Negative", 0), -5);

  // Typed on disk: a bool is not stored as 0/1, an int not as a string.
  nlohmann::json disk = nlohmann::json::parse(ReadRaw(Target()));
  EXPECT_EQ(disk, nlohmann::json({{"BGMState", true},
                                  {"AudioFXState", true},
                                  {"LanguageState", 20},
                                  {"Negative", -5}}));
  EXPECT_TRUE(disk["BGMState"].is_boolean());
  EXPECT_TRUE(disk["LanguageState"].is_number_integer());
  EXPECT_FALSE(fs::exists(dir / "setting.tmp"));
  EXPECT_EQ(ErrorLines(), 0);
}

TEST_F(SaveFileTest, LeftoverTemporaryFileIsIgnoredAndCleaned) {
  WriteRaw(Target(), R"({"BGMState": false})");
  WriteRaw(dir / "setting.tmp", R"({"BGMState": tr)");
  SaveFile file = File();
  EXPECT_FALSE(file.GetBool("BGMState", true));
  EXPECT_FALSE(fs::exists(dir / "setting.tmp"));
  EXPECT_EQ(ErrorLines(), 0);

  // Only a temporary file: there is no settings file yet.
  fs::remove(Target());
  WriteRaw(dir / "setting.tmp", R"({"BGMState": false})");
  EXPECT_FALSE(File().FileExists());
  EXPECT_TRUE(File().GetBool("BGMState", true));
}

TEST_F(SaveFileTest, CrashBetweenWriteAndRenameKeepsTheOldFile) {
  SaveFile file = File();
  ASSERT_TRUE(file.SetBool("BGMState", false));
  ASSERT_TRUE(file.SetInt("LanguageState", 23));
  const std::string before = ReadRaw(Target());

  SaveFile::SimulateCrashBeforeRename(true);
  EXPECT_FALSE(file.SetBool("BGMState", true));
  SaveFile::SimulateCrashBeforeRename(false);
  // The new content reached the disk only in the temporary file.
  ASSERT_TRUE(fs::exists(dir / "setting.tmp"));
  EXPECT_TRUE(nlohmann::json::parse(ReadRaw(dir / "setting.tmp"))["BGMState"].get<bool>());
  EXPECT_EQ(ReadRaw(Target()), before);

  SaveFile nextRun = File();
  EXPECT_FALSE(nextRun.GetBool("BGMState", true));
  EXPECT_EQ(nextRun.GetInt("LanguageState", 0), 23);
  EXPECT_FALSE(fs::exists(dir / "setting.tmp"));
  ASSERT_TRUE(nextRun.SetBool("BGMState", true));
  EXPECT_TRUE(File().GetBool("BGMState", false));
  EXPECT_EQ(ErrorLines(), 0);
}

TEST_F(SaveFileTest, CrashDuringFirstWriteLeavesNoFile) {
  SaveFile::SimulateCrashBeforeRename(true);
  EXPECT_FALSE(File().SetInt("LanguageState", 20));
  SaveFile::SimulateCrashBeforeRename(false);
  EXPECT_FALSE(File().FileExists());
  EXPECT_EQ(File().GetInt("LanguageState", 10), 10);
}

TEST_F(SaveFileTest, WriteCreatesMissingFolderAndReportsAnImpossibleOne) {
  SaveFile nested(dir / "a" / "b", "setting");
  ASSERT_TRUE(nested.SetBool("BGMState", false));
  EXPECT_FALSE(SaveFile(dir / "a" / "b", "setting").GetBool("BGMState", true));

  // A folder path that runs through a regular file cannot be created.
  WriteRaw(dir / "plain", "x");
  SaveFile impossible(dir / "plain" / "sub", "setting");
  EXPECT_FALSE(impossible.SetBool("BGMState", false));
  EXPECT_TRUE(impossible.GetBool("BGMState", true));
  EXPECT_EQ(ErrorLines(), 1);
}

}  // namespace
