/*
 * Tests a JSON settings store, and the choice of a private data folder, against real files in a
 * temporary folder. A test typically plants bytes, links or permissions there, calls SaveFile,
 * then checks three things: the returned values, what is left on disk, and how many errors were
 * logged. The fixture gives each test an empty folder and an empty log. A new SaveFile on the same
 * folder stands for a later run of the game, while reusing one object tests what it remembers. The
 * log and the crash switch are shared by the whole process, so they have to be reset between
 * tests.
 */
#include "engine/savefile/SaveFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/platform/Folders.h"

namespace fs = std::filesystem;
using eng::SaveFile;

namespace {

// Copies the bytes unchanged, NULs included. A file that cannot be opened also comes back as an
// empty string, so callers that care must check that it exists.
std::string ReadRaw(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces what the file held. The stream is a temporary that dies at the end of the statement, so
// the bytes are flushed and closed before the next line runs. A failed write is not reported.
void WriteRaw(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// Counts the log lines that start with the error prefix; rfind from position 0 can only match at
// the start. The count covers what was logged since the last Clear.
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
    // Parameterized test names contain slashes, which would turn the folder name into a nested
    // path.
    std::replace(name.begin(), name.end(), '/', '_');
    // The process id keeps test programs running at the same time apart, and the test name does so
    // within one program.
    dir = fs::temp_directory_path() / ("kr_savefile_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    // The switch is static and outlives the test. A failed ASSERT can leave a test before it is
    // turned off, and later tests would then fail to write.
    SaveFile::SimulateCrashBeforeRename(false);
    fs::remove_all(dir);
  }
  // Returns a new object on each call, so File().GetBool(...) right after a write checks the disk
  // and not something an earlier object remembered.
  SaveFile File() const { return SaveFile(dir, "setting"); }
  fs::path Target() const { return dir / "setting"; }
  // The names of the temporary files in the folder, sorted.
  std::vector<std::string> Temps() const {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().rfind("setting.tmp", 0) == 0) out.push_back(e.path().filename().string());
    // Directory order is unspecified, and callers compare the whole list.
    std::sort(out.begin(), out.end());
    return out;
  }
  // Five minutes is old enough for a write to treat a temporary file as abandoned; one just
  // created is taken for another game's and left alone.
  static void MakeOld(const fs::path& p) {
    fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::minutes(5));
  }

  fs::path dir;
};

// What a run finds on disk at start-up, and whether that counts as a broken file.
struct Fault {
  const char* name;
  std::optional<std::string> content;  // nullopt: no file at all
  // True when the file must be moved aside and logged. A missing file is a normal first run and
  // must log nothing.
  bool broken;
};

// The strings holding a NUL are given explicit lengths, because a plain literal would stop at the
// first NUL: the garbage would become empty and the last case a valid object. There, 19 bytes of
// object, the NUL and 8 more bytes make 28.
const Fault kFaults[] = {
    {"missing", std::nullopt, false},
    {"empty", "", true},
    {"garbage", std::string("\x00\xff\xfe not json at all", 20), true},
    {"truncated", R"({"BGMState": false, "AudioFXSt)", true},
    {"truncatedAfterValue", R"({"BGMState": false)", true},
    {"arrayNotObject", R"([true, 23])", true},
    {"bareNumber", "23", true},
    {"nulThenMore", std::string("{\"BGMState\": false}\0{\"x\": 1}", 28), true},
};

TEST_F(SaveFileTest, FaultsReadAsDefaultsAndBrokenFilesAreMovedAsideOnce) {
  for (const Fault& f : kFaults) {
    SCOPED_TRACE(f.name);
    fs::remove(Target());
    // A leftover from the previous case would hold this name, and the next broken file would be
    // kept under a numbered one instead.
    fs::remove(dir / "setting.corrupt");
    eng::Log::Clear();
    if (f.content) WriteRaw(Target(), *f.content);

    SaveFile file = File();
    // Asking with both defaults shows that the default itself comes back; a fixed answer would
    // fail one of the two.
    EXPECT_TRUE(file.GetBool("BGMState", true));
    EXPECT_FALSE(file.GetBool("BGMState", false));
    EXPECT_EQ(file.GetInt("LanguageState", 23), 23);
    EXPECT_FALSE(file.KeyExists("BGMState"));
    EXPECT_FALSE(file.FileExists());
    EXPECT_FALSE(fs::exists(Target()));

    // One error for all the calls above on the same object: the first access moves the file aside,
    // and the later ones must not report it again.
    EXPECT_EQ(ErrorLines(), f.broken ? 1 : 0);
    EXPECT_EQ(eng::Log::Lines().size(), f.broken ? 1u : 0u);
    // Needed before the bytes are compared: for the empty case, a missing file would read back as
    // the same empty string.
    ASSERT_EQ(fs::exists(dir / "setting.corrupt"), f.broken);
    if (f.broken) {
      // The player's bytes are kept for a post-mortem, untouched.
      EXPECT_EQ(ReadRaw(dir / "setting.corrupt"), *f.content);
      EXPECT_NE(eng::Log::Lines()[0].find("setting"), std::string::npos);
    }
  }
}

TEST_F(SaveFileTest, AKeptAsideFileNeverReplacesAnEarlierOne) {
  const std::string broken[] = {"first garbage", "second garbage", "third garbage"};
  for (const std::string& text : broken) {
    WriteRaw(Target(), text);
    EXPECT_FALSE(File().FileExists());
  }
  EXPECT_EQ(ReadRaw(dir / "setting.corrupt"), "first garbage");
  EXPECT_EQ(ReadRaw(dir / "setting.corrupt.1"), "second garbage");
  EXPECT_EQ(ReadRaw(dir / "setting.corrupt.2"), "third garbage");
  EXPECT_EQ(ErrorLines(), 3);  // one per broken file, not one per read
  EXPECT_FALSE(fs::exists(Target()));
}

TEST_F(SaveFileTest, AFileNestedTooDeepIsBrokenAndTheNextWriteWorks) {
  // Before, 50,000 levels read fine and the next write overflowed the stack.
  const int depth = 50'000;
  const std::string deep = R"({"BGMState": false, "x": )" + std::string(depth, '[') + std::string(depth, ']') + "}";
  WriteRaw(Target(), deep);
  EXPECT_TRUE(File().GetBool("BGMState", true));
  EXPECT_EQ(ReadRaw(dir / "setting.corrupt"), deep);
  ASSERT_TRUE(File().SetBool("AudioFXState", false));
  // Only the new key is there, so nothing of the file moved aside was carried into the write.
  EXPECT_EQ(nlohmann::json::parse(ReadRaw(Target())), nlohmann::json({{"AudioFXState", false}}));
  EXPECT_EQ(ErrorLines(), 1);

  // A little nesting under another key is kept by a write, brackets in strings do not count.
  const std::string shallow = R"({"x": [[{"y": "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["}]]})";
  WriteRaw(Target(), shallow);
  ASSERT_TRUE(File().SetBool("BGMState", false));
  nlohmann::json kept = nlohmann::json::parse(ReadRaw(Target()));
  EXPECT_EQ(kept["x"], nlohmann::json::parse(shallow)["x"]);
  EXPECT_EQ(ErrorLines(), 1);
}

// Present but not readable: the file is left as it is and this run never writes over it.
TEST_F(SaveFileTest, AFileThatCannotBeReadIsLeftAloneAndNotWrittenOver) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;  // puts the unreadable thing at the path
    // Wraps the accesses for a fault that must be in force only while they run; by default it just
    // calls them.
    std::function<void(const std::function<void()>&)> around = [](const std::function<void()>& f) { f(); };
  };
  const std::string good = R"({"BGMState": false, "LanguageState": 20})";
  // The fifo has no writer, so a plain blocking open would hang the test instead of failing.
  std::vector<Case> cases = {
      {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"folder", [](const fs::path& p) { fs::create_directory(p); }},
      {"tooManyOpenFiles", [&](const fs::path& p) { WriteRaw(p, good); },
       [](const std::function<void()>& f) {
         // Every descriptor taken, as under `ulimit -n` with a busy process.
         rlimit old{};
         ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
         rlimit low = old;
         // Only the soft limit is lowered, so it can be raised again without privileges.
         low.rlim_cur = 64;
         ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
         std::vector<int> fds;
         // Duplicates stderr until dup fails, which leaves no descriptor free for the calls made
         // by f.
         for (int fd; (fd = ::dup(2)) >= 0;) fds.push_back(fd);
         f();
         for (int fd : fds) ::close(fd);
         ::setrlimit(RLIMIT_NOFILE, &old);
       }},
  };
  if (::geteuid() != 0)  // the super-user reads through any mode
    cases.push_back({"noPermission", [&](const fs::path& p) {
                       WriteRaw(p, good);
                       fs::permissions(p, fs::perms::none);
                     }});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path where = dir / c.name;
    fs::create_directory(where);
    eng::Log::Clear();
    c.make(where / "setting");
    SaveFile file(where, "setting");
    // Starts as true so that the check below fails if the wrapper returns early and the write
    // never runs.
    bool wrote = true;
    c.around([&] {
      // The defaults differ from the readable content (true against false, 10 against 20), so a
      // value that was read after all would show.
      EXPECT_TRUE(file.GetBool("BGMState", true));
      EXPECT_EQ(file.GetInt("LanguageState", 10), 10);
      wrote = file.SetBool("AudioFXState", false);
    });
    EXPECT_FALSE(wrote);
    // Readable again later in this run: still not written over.
    EXPECT_FALSE(file.SetBool("AudioFXState", false));
    EXPECT_EQ(ErrorLines(), 1);
    EXPECT_FALSE(fs::exists(where / "setting.corrupt"));
    // Gives back the access taken by the noPermission case, so that the content can be compared.
    fs::permissions(where / "setting", fs::perms::owner_all, fs::perm_options::add);
    // The folder and the fifo have no content to compare, and reading the fifo would block.
    if (fs::is_regular_file(where / "setting")) {
      EXPECT_EQ(ReadRaw(where / "setting"), good);
    }
    int entries = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(where)) ++entries;
    // Only the planted entry remains, so the refused writes left no temporary file behind.
    EXPECT_EQ(entries, 1);
  }
}

TEST_F(SaveFileTest, WritesNeverFollowAPlantedLinkAndAreOwnerOnly) {
  WriteRaw(dir / "victim", "someone else's file");
  fs::create_symlink(dir / "victim", dir / "setting.tmp");
  fs::create_symlink(dir / "victim", dir / "setting.tmp.000000");
  ::umask(022);
  ASSERT_TRUE(File().SetBool("BGMState", false));
  EXPECT_EQ(ReadRaw(dir / "victim"), "someone else's file");
  EXPECT_FALSE(File().GetBool("BGMState", true));
  struct stat st {};
  // lstat looks at the entry itself; stat would follow a link and report the file behind it.
  ASSERT_EQ(::lstat(Target().c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  // With the umask at 022, a file created with the usual 0666 would end up 0644 and fail here, so
  // the write has to ask for a narrower mode.
  EXPECT_EQ(st.st_mode & 0077, 0u);
}

TEST_F(SaveFileTest, TwoGamesOnOneFolderNeverTearTheFileNorLoseAWrite) {
  constexpr int kToggles = 60;
  // Returns the number of failed writes. Each process builds its own SaveFile inside the call,
  // after the fork.
  auto toggle = [&](const char* key) {
    int failed = 0;
    SaveFile file = File();
    for (int i = 0; i < kToggles; ++i) failed += !file.SetBool(key, i % 2 == 0);
    return failed;
  };
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // _exit skips the rest of the test program in the child, including the TearDown that would
  // delete the folder under the parent. Failures recorded in the child would not reach the parent,
  // so the exit status carries the result.
  if (child == 0) _exit(toggle("AudioFXState") == 0 ? 0 : 1);
  const int failedHere = toggle("BGMState");
  int status = 0;
  // The child must be finished before the file is examined. The last toggle has i = 59, which is
  // odd, so both keys must end as false.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(failedHere, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Both games' last choices are in one whole file; no temporary file is left.
  EXPECT_EQ(nlohmann::json::parse(ReadRaw(Target())),
            nlohmann::json({{"BGMState", (kToggles - 1) % 2 == 0}, {"AudioFXState", (kToggles - 1) % 2 == 0}}));
  EXPECT_EQ(ErrorLines(), 0);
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
  // A float is refused as an int even when its value is whole.
  EXPECT_EQ(file.GetInt("Float", 10), 10);
  // Cut to 32 bits, 5000000000 would become 705032704; out of range must give the default instead.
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
  // JSON comparison treats 20 and 20.0 as equal, so the stored types are checked separately.
  EXPECT_TRUE(disk["BGMState"].is_boolean());
  EXPECT_TRUE(disk["LanguageState"].is_number_integer());
  EXPECT_TRUE(Temps().empty());
  EXPECT_EQ(ErrorLines(), 0);
}

TEST_F(SaveFileTest, LeftoverTemporaryFilesAreIgnoredAndStaleOnesCleanedByAWrite) {
  WriteRaw(Target(), R"({"BGMState": false})");
  WriteRaw(dir / "setting.tmp", R"({"BGMState": tr)");           // an older game's fixed name
  WriteRaw(dir / "setting.tmp.AbC123", R"({"BGMState": true})");  // a crashed write
  WriteRaw(dir / "setting.tmp.XyZ789", R"({"BGMState": true})");  // another game, writing now
  MakeOld(dir / "setting.tmp");
  MakeOld(dir / "setting.tmp.AbC123");
  SaveFile file = File();
  EXPECT_FALSE(file.GetBool("BGMState", true));
  EXPECT_EQ(Temps().size(), 3u);  // a read changes nothing

  ASSERT_TRUE(file.SetBool("AudioFXState", true));
  // The two aged files are gone; the fresh one stays because its writer may still be about to
  // rename it.
  EXPECT_EQ(Temps(), std::vector<std::string>{"setting.tmp.XyZ789"});
  EXPECT_FALSE(File().GetBool("BGMState", true));
  EXPECT_EQ(ErrorLines(), 0);

  // Only a temporary file: there is no settings file yet.
  fs::remove(Target());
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
  // Turned off before the next ASSERT, so that the later writes in this test are real ones.
  SaveFile::SimulateCrashBeforeRename(false);
  // The new content reached the disk only in the temporary file.
  ASSERT_EQ(Temps().size(), 1u);
  const fs::path tmp = dir / Temps()[0];
  EXPECT_TRUE(nlohmann::json::parse(ReadRaw(tmp))["BGMState"].get<bool>());
  EXPECT_EQ(ReadRaw(Target()), before);

  SaveFile nextRun = File();
  EXPECT_FALSE(nextRun.GetBool("BGMState", true));
  EXPECT_EQ(nextRun.GetInt("LanguageState", 0), 23);
  // The file is only moments old, and without ageing it the next write would leave it in place.
  MakeOld(tmp);
  ASSERT_TRUE(nextRun.SetBool("BGMState", true));
  EXPECT_TRUE(Temps().empty());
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
  // Only the failed write is logged; the read that follows it and the nested folder that could be
  // created add nothing.
  EXPECT_EQ(ErrorLines(), 1);
}

}  // namespace

namespace {

// The data folder when neither HOME nor XDG_DATA_HOME names one.
TEST_F(SaveFileTest, TheFallbackDataFolderIsPrivateOrNotUsed) {
  const fs::path mine = dir / ("kelvorigs-" + std::to_string(::getuid()));
  struct Case {
    const char* name;
    std::function<void()> plant;  // what another user left under the name
    // Whether the planted name itself must be returned. If not, a different private folder is
    // expected, along with one logged error.
    bool used;
  };
  const Case cases[] = {
      {"fresh", [] {}, true},
      {"ownPrivateFolder", [&] { fs::create_directory(mine); fs::permissions(mine, fs::perms::owner_all); }, true},
      {"openToOthers", [&] { fs::create_directory(mine); fs::permissions(mine, fs::perms::all); }, false},
      {"link", [&] { fs::create_directory(dir / "elsewhere"); fs::create_directory_symlink(dir / "elsewhere", mine); },
       false},
      {"file", [&] { WriteRaw(mine, "x"); }, false},
      {"otherOwner",
       [&] {
         fs::create_directory(mine);
         fs::permissions(mine, fs::perms::owner_all);
         // Only the super-user can give a folder away. For anyone else this case stays a private
         // folder of their own, so it is expected to be used.
         if (::geteuid() == 0) {
           ASSERT_EQ(::chown(mine.c_str(), 65534, 65534), 0);
         }
       },
       ::geteuid() != 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one name, so whatever the previous case planted has to go first.
    fs::remove_all(dir);
    fs::create_directories(dir);
    eng::Log::Clear();
    c.plant();
    const fs::path got = eng::PrivateDataFolderIn(dir);
    EXPECT_EQ(got == mine, c.used) << got;
    EXPECT_EQ(ErrorLines(), c.used ? 0 : 1);
    struct stat st {};
    // These checks hold for either outcome: the folder returned must be a real directory, owned by
    // this user, closed to others and directly inside the given one.
    ASSERT_EQ(::lstat(got.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, ::getuid());
    EXPECT_EQ(st.st_mode & 0077, 0u);
    EXPECT_EQ(got.parent_path(), dir);
  }
}

}  // namespace
