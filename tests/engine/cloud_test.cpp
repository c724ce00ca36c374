// The cloud layer over its local back end: configuration, remote values, database
// listeners, capped downloads, app instances, and results handed only to live owners.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <limits>

#include "engine/cloud/App.h"
#include "engine/cloud/Backend.h"
#include "engine/cloud/CloudConfig.h"
#include "engine/cloud/Database.h"
#include "engine/cloud/LocalBackend.h"
#include "engine/cloud/RemoteConfig.h"
#include "engine/cloud/Storage.h"
#include "engine/platform/Application.h"
#include "support/CloudFixture.h"

namespace {

namespace cloud = eng::cloud;
using test::PumpUntil;

// Adds nothing of its own. The folder cloudDir plays the hosted service: what a test writes there
// with Write is what the cloud layer finds published.
class CloudTest : public test::WithCloud<test::EngineTest> {};

// Counts the log lines that start with the error mark. rfind with position 0 looks only at the
// start, so a mark quoted further along a line is not counted. The count covers everything since
// the last Log::Clear.
int ErrorLines() {
  int n = 0;
  for (auto& l : eng::Log::Lines()) n += l.rfind("[error] ", 0) == 0;
  return n;
}

// An absent file is normal and silent. A file that cannot be read or parsed is one error, and the
// defaults stand. A value of the wrong type keeps its default without an error.
TEST_F(CloudTest, ConfigurationFolderCases) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    const char* appId;
    const char* apiKey;
    int errors;
  };
  // Each make works on a folder that has just been emptied, so the empty folder case has nothing
  // to do and the missing folder case takes the folder away again.
  const Case cases[] = {
      {"missing folder", [](auto& d) { std::filesystem::remove_all(d); }, "com.kelvorigs.game", "", 0},
      {"empty folder", [](auto&) {}, "com.kelvorigs.game", "", 0},
      {"not JSON", [](auto& d) { test::WriteFile(d / "config.json", "{oops"); }, "com.kelvorigs.game", "", 1},
      {"a folder named config.json", [](auto& d) { std::filesystem::create_directories(d / "config.json"); },
       "com.kelvorigs.game", "", 1},
      {"wrong types keep defaults",
       [](auto& d) { test::WriteFile(d / "config.json", R"({"app_identifier": 7, "promotion": "x"})"); },
       "com.kelvorigs.game", "", 0},
      {"values", [](auto& d) {
         test::WriteFile(d / "config.json",
                         R"({"app_identifier": "com.example.other", "promotion": {"api_key": "k1", "app_id": "a"}})");
       }, "com.example.other", "k1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto dir = cloudDir / "case";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    c.make(dir);
    // Cleared right before the read, so that the errors counted below belong to this case alone.
    eng::Log::Clear();
    const cloud::CloudConfig cfg = cloud::ReadConfig(dir.string());
    EXPECT_EQ(cfg.appIdentifier, c.appId);
    EXPECT_EQ(cfg.promotion.api_key, c.apiKey);
    EXPECT_EQ(cfg.storeUrl, "market://details?id=" + std::string(c.appId));
    EXPECT_EQ(ErrorLines(), c.errors);
  }
}

// A path is split into its segments or refused as a whole; it is never tidied up. So a/../b does
// not become b, and a%2fb is not decoded. One leading slash is allowed, a trailing one is not.
TEST_F(CloudTest, SafePathsAreSegmentsOfPlainCharacters) {
  EXPECT_EQ(cloud::SplitSafePath("/android"), (std::vector<std::string>{"android"}));
  EXPECT_EQ(cloud::SplitSafePath("Thumbnail/English/car.png"),
            (std::vector<std::string>{"Thumbnail", "English", "car.png"}));
  for (const char* bad : {"", "/", "a//b", "../x", "a/../b", "a/./b", "a\\b", "a%2fb", "a/b/", "a\nb", "한글"})
    EXPECT_FALSE(cloud::SplitSafePath(bad)) << bad;
  // The length is passed so that the NUL stays in the string. Without it the text would end at
  // "a", which is a valid path, and nothing would be tested.
  EXPECT_FALSE(cloud::SplitSafePath(std::string("a\0b", 3)));
}

// A value goes through three stages: the default, the fetched one, and the active one. GetLong
// goes on giving the default 108 after the fetch, and 109 only after the activation.
TEST_F(CloudTest, RemoteValuesAreReadAfterFetchAndActivate) {
  auto& rc = cloud::RemoteConfig::DefaultInstance();
  rc.SetDefaultsAsync({{"android_version", 108}});
  EXPECT_EQ(rc.GetLong("android_version"), 108);
  // A key that is neither set nor fetched reads as 0, the same as a text that is no number, so a
  // caller cannot tell the two apart by the value.
  EXPECT_EQ(rc.GetLong("absent"), 0);
  Write("remote_config.json", R"({"android_version": 109, "as_text": "42", "word": "x"})");

  auto fetched = rc.FetchAsync();
  ASSERT_TRUE(PumpUntil(e(), [&] { return fetched.done(); }));
  EXPECT_TRUE(fetched.IsCompleted());
  EXPECT_EQ(rc.GetLong("android_version"), 108) << "fetched values wait for activation";
  const cloud::ConfigInfo info = rc.GetInfo();
  EXPECT_EQ(info.last_fetch_status, cloud::LastFetchStatus::Success);
  EXPECT_NEAR(double(info.fetch_time), double(cloud::RemoteConfig::NowMs()), 60'000.0);

  auto activated = rc.ActivateAsync();
  EXPECT_EQ(activated.result(), true);
  EXPECT_EQ(rc.GetLong("android_version"), 109);
  EXPECT_EQ(rc.GetLong("as_text"), 42);
  EXPECT_EQ(rc.GetLong("word"), 0);
}

using test::ScriptedBackend;

// The scripted back end returns the outcome set on it and counts its calls, so the test can tell a
// fetch that was made from one answered out of the last result.
TEST_F(CloudTest, FetchKeepsToItsMinimumIntervalAndRecordsFailures) {
  auto backend = std::make_shared<ScriptedBackend>();
  cloud::SetBackendForTesting(backend);
  auto& rc = cloud::RemoteConfig::DefaultInstance();

  auto first = rc.FetchAsync();
  ASSERT_TRUE(PumpUntil(e(), [&] { return first.done(); }));
  auto second = rc.FetchAsync();
  // Complete at once, with no frame run in between, and the back end was not called: the count
  // below stays at 1.
  EXPECT_TRUE(second.IsCompleted()) << "within 12 hours the last fetch stands";
  EXPECT_EQ(backend->fetches, 1);

  backend->outcome.kind = cloud::FetchOutcome::Kind::Throttled;
  backend->outcome.throttledUntilMs = 1'800'000'000'000;
  // The interval of 0 gets past the 12-hour rule. The end of the throttling must come out in
  // GetInfo exactly as the back end gave it.
  auto throttled = rc.FetchAsync(0);
  ASSERT_TRUE(PumpUntil(e(), [&] { return throttled.done(); }));
  EXPECT_TRUE(throttled.IsFaulted());
  EXPECT_EQ(rc.GetInfo().last_fetch_status, cloud::LastFetchStatus::Failure);
  EXPECT_EQ(rc.GetInfo().last_fetch_failure_reason, cloud::FetchFailureReason::Throttled);
  EXPECT_EQ(rc.GetInfo().throttled_end_time, 1'800'000'000'000u);

  backend->outcome.kind = cloud::FetchOutcome::Kind::Error;
  // The throttling recorded just before does not hold this fetch back: it still reaches the back
  // end, and its own reason replaces the earlier one.
  auto failed = rc.FetchAsync(0);
  ASSERT_TRUE(PumpUntil(e(), [&] { return failed.done(); }));
  EXPECT_TRUE(failed.IsFaulted());
  EXPECT_EQ(rc.GetInfo().last_fetch_failure_reason, cloud::FetchFailureReason::Error);
  // The first, the throttled and the failed fetch; the second one made no call.
  EXPECT_EQ(backend->fetches, 3);
}

TEST_F(CloudTest, ABrokenRemoteFileFaultsTheFetchAndKeepsTheValues) {
  auto& rc = cloud::RemoteConfig::DefaultInstance();
  rc.SetDefaultsAsync({{"android_version", 108}});
  Write("remote_config.json", "[1, 2");
  eng::Log::Clear();
  // Fetch and activation are asked for in one call. When the fetch fails, the whole call is
  // faulted and the default of 108 still holds.
  auto f = rc.FetchAndActivateAsync();
  ASSERT_TRUE(PumpUntil(e(), [&] { return f.done(); }));
  EXPECT_TRUE(f.IsFaulted());
  // What failed and why, in one line of the engine's (the game adds its own fixed text).
  ASSERT_EQ(ErrorLines(), 1);
  EXPECT_NE(eng::Log::Lines().back().find("remote_config.json is not a JSON object (not valid JSON)"), std::string::npos)
      << eng::Log::Lines().back();
  EXPECT_EQ(rc.GetInfo().last_fetch_failure_reason, cloud::FetchFailureReason::Error);
  EXPECT_EQ(rc.GetLong("android_version"), 108);
}

// Every way the published files can be broken: the fetch of the remote values, or the
// read of a database node, fails with one message that names the file and why.
// Nothing published is no values and no error.
TEST_F(CloudTest, ABrokenPublishedFileSaysWhichAndWhy) {
  namespace fs = std::filesystem;
  const fs::path dir = cloudDir / "broken";
  // Each row breaks both files in the same way, and the two expected texts differ where the rules
  // do. The remote values must be an object, while a database node may be any JSON, so an array is
  // an error only for the first. The two million characters are over both limits, 262144 and
  // 1048576 bytes.
  struct Case {
    const char* what;
    std::function<void(const fs::path& file)> make;
    std::string remote, node;  // what follows the file's name; empty: no error
  } cases[] = {
      {"nothing there", [](const fs::path&) {}, "", ""},
      {"too large", [](const fs::path& f) { test::WriteFile(f, "{\"a\": \"" + std::string(2'000'000, 'x') + "\"}"); },
       " is larger than 262144 bytes", " is larger than 1048576 bytes"},
      {"an array", [](const fs::path& f) { test::WriteFile(f, "[1, 2]"); }, " is not a JSON object", ""},
      {"empty", [](const fs::path& f) { test::WriteFile(f, ""); }, " is not a JSON object (not valid JSON)",
       " is not valid JSON"},
      {"cut short", [](const fs::path& f) { test::WriteFile(f, "{\"a\": "); }, " is not a JSON object (not valid JSON)",
       " is not valid JSON"},
      {"a folder", [](const fs::path& f) { fs::create_directories(f); }, " cannot be read (a folder, not a file)",
       " cannot be read (a folder, not a file)"},
      {"a FIFO", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
       " cannot be read (a FIFO, not a regular file)", " cannot be read (a FIFO, not a regular file)"},
      {"a link to /dev/zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
       " cannot be read (a device, not a regular file)", " cannot be read (a device, not a regular file)"},
      {"a dangling link", [](const fs::path& f) { fs::create_symlink(f.parent_path() / "gone", f); },
       " is a link to nothing", " is a link to nothing"},
  };
  // The back end's calls take a stop flag. This one never asks to stop, and its sleep returns true
  // at once, so no case spends time waiting.
  struct NeverStop : cloud::StopFlag {
    bool stopped() const override { return false; }
    bool SleepFor(std::chrono::milliseconds) const override { return true; }
  } never;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The last case may have left a folder, a FIFO or a link under the same names, so everything
    // is removed before the next one is made.
    fs::remove_all(dir);
    fs::create_directories(dir / "database");
    const fs::path remote = dir / "remote_config.json", node = dir / "database" / "android.json";
    c.make(remote);
    c.make(node);
    // The back end is called directly, without the layer above it: each result is there when the
    // call returns, and no frames have to run.
    cloud::LocalBackend local(dir.string(), "Available");
    const cloud::FetchOutcome fetched = local.FetchRemoteConfig({}, never);
    EXPECT_EQ(fetched.kind, c.remote.empty() ? cloud::FetchOutcome::Kind::Ok : cloud::FetchOutcome::Kind::Error);
    if (!c.remote.empty()) {
      // The message is the file's full path followed by the reason. For a database node, the
      // node's own address comes before both.
      EXPECT_EQ(fetched.message, remote.string() + c.remote);
    }
    const cloud::NodeValue read = local.ReadNode("/android");
    // The nothing there row matters here too: a node without a file is an answer without a value,
    // not an error.
    EXPECT_EQ(read.isError, !c.node.empty());
    if (!c.node.empty()) {
      EXPECT_EQ(read.message, "Database node /android: " + node.string() + c.node);
    }
  }
}

// The build number of the update notice is read as a whole number whatever the remote
// value holds: out of range it holds at the end of the range (a newer build), never
// wraps or reads as whatever an overflowing cast gives.
TEST_F(CloudTest, RemoteValuesReadAsWholeNumbersWithinRange) {
  auto& rc = cloud::RemoteConfig::DefaultInstance();
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max(), kMin = std::numeric_limits<std::int64_t>::min();
  // Numbers beyond the range stop at its end: 18446744073709551615 fits only an unsigned 64-bit
  // integer, so it reads as kMax. Fractions are cut, not rounded: 108.9 gives 108. Text counts
  // only if it is a whole number within range, so "1e300" and the twenty nines give 0 and not
  // kMax.
  const std::pair<nlohmann::json, std::int64_t> cases[] = {
      {1e300, kMax},          {2e19, kMax},  {18446744073709551615ull, kMax}, {-1e300, kMin},
      {108.9, 108},           {"109", 109},  {"1e300", 0},                    {"99999999999999999999", 0},
      {true, 1},              {nullptr, 0},  {nlohmann::json::array(), 0},
  };
  for (const auto& [value, expected] : cases) {
    // Setting the defaults again replaces the value under the same key, and it can be read at
    // once, so one instance serves all the cases.
    rc.SetDefaultsAsync({{"v", value}});
    EXPECT_EQ(rc.GetLong("v"), expected) << value.dump();
  }
}

TEST_F(CloudTest, AppInstancesAreFoundByName) {
  // Creating an app under a name already in use returns the existing one and ignores the new
  // options: the key stays "one". Code that needs other options has to use another name.
  cloud::App* a = cloud::App::Create({.api_key = "one"}, "FB_MoreApps");
  cloud::App* b = cloud::App::Create({.api_key = "two"}, "FB_MoreApps");
  EXPECT_EQ(a, b);
  EXPECT_EQ(b->options().api_key, "one");
  EXPECT_EQ(cloud::App::GetInstance("FB_MoreApps"), a);
  EXPECT_EQ(cloud::App::GetInstance("other"), nullptr);
  // The second Create added nothing, and the lookup of an unknown name did not create an app
  // either.
  EXPECT_EQ(cloud::App::Count(), 1);
}

// Keeps a listener's events in order. The callback points back to this object, so it must not be
// moved or go away while the listener is registered.
struct Heard {
  std::vector<cloud::ValueChangedEvent> events;
  std::function<void(const cloud::ValueChangedEvent&)> fn() {
    return [this](const cloud::ValueChangedEvent& ev) { events.push_back(ev); };
  }
};

// Four things happen to one file: it is there at the start, changes, breaks, and is deleted. Each
// must give exactly one event, so the size checked after each step also catches a repeated one.
TEST_F(CloudTest, AListenerHearsTheValueOnceThenEveryChangeUntilRemoved) {
  cloud::App* app = cloud::App::Create({}, "listen");
  auto ref = cloud::Database::GetInstance(app)->GetReference("/android");
  Write("database/android.json", R"({"datas": []})");
  Heard heard;
  auto reg = ref.AddValueListener(heard.fn(), nullptr);
  ASSERT_TRUE(PumpUntil(e(), [&] { return heard.events.size() == 1; }));
  EXPECT_EQ(heard.events[0].snapshot.GetRawJsonValue(), R"({"datas":[]})");
  // Unchanged content is no change.
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  // A frame runs after the wait, so that an event queued in the meantime would be delivered and
  // seen by the check.
  e().Frame();
  EXPECT_EQ(heard.events.size(), 1u);

  Write("database/android.json", R"({"datas": [1]})");
  ASSERT_TRUE(PumpUntil(e(), [&] { return heard.events.size() == 2; }));
  EXPECT_EQ(heard.events[1].snapshot.GetRawJsonValue(), R"({"datas":[1]})");

  // A broken file is an event with an error, and the listener stays registered: the deletion after
  // it is still heard.
  Write("database/android.json", "{broken");
  ASSERT_TRUE(PumpUntil(e(), [&] { return heard.events.size() == 3; }));
  EXPECT_TRUE(heard.events[2].hasError);
  EXPECT_NE(heard.events[2].errorMessage.find("not valid JSON"), std::string::npos);

  // A deleted file means a node without a value, and that is not an error.
  std::filesystem::remove(cloudDir / "database" / "android.json");
  ASSERT_TRUE(PumpUntil(e(), [&] { return heard.events.size() == 4; }));
  EXPECT_FALSE(heard.events[3].hasError);
  EXPECT_FALSE(heard.events[3].snapshot.exists());

  reg.Remove();
  Write("database/android.json", R"({"after": true})");
  // Time and frames enough for the change to be noticed and delivered; without them the count
  // could stay at 4 merely because nothing had run yet.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  e().RunFrames(3);
  EXPECT_EQ(heard.events.size(), 4u);
}

// Both kinds of result are asked for with the same life token, which is then marked dead before
// any frame has run.
TEST_F(CloudTest, NothingReachesADeadOwner) {
  cloud::App* app = cloud::App::Create({}, "owner");
  Write("database/android.json", "{}");
  Write("storage/a.bin", "abc");
  auto owner = std::make_shared<eng::LifeToken>();
  Heard heard;
  bool downloaded = false;
  auto reg = cloud::Database::GetInstance(app)->GetReference("android").AddValueListener(heard.fn(), owner);
  cloud::Storage::GetInstance(app)->GetReference("a.bin").GetBytesAsync(
      100, [&](cloud::DownloadResult) { downloaded = true; }, owner);
  owner->alive = false;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // The data was there and the frames that would hand it over do run, so the silence comes from
  // the dead owner and not from a lack of time.
  e().RunFrames(3);
  EXPECT_TRUE(heard.events.empty());
  EXPECT_FALSE(downloaded);
}

// The cap is inclusive: the file of 1000 bytes passes with a cap of 1000 and fails with 999. It is
// never cut to fit, so a failed download has no bytes.
TEST_F(CloudTest, DownloadsKeepUnderTheirCap) {
  cloud::App* app = cloud::App::Create({}, "store");
  Write("storage/Thumbnail/English/car.png", std::string(1000, 'x'));
  auto* storage = cloud::Storage::GetInstance(app);
  struct Case {
    const char* path;
    std::size_t cap;
    bool ok;
  };
  // The path with two dots would lead out of the storage folder to the config.json above it, and
  // has to fail like a file that is not there.
  const Case cases[] = {
      {"/Thumbnail/English/car.png", 1000, true},
      {"/Thumbnail/English/car.png", 999, false},
      {"/Thumbnail/English/none.png", 1000, false},
      {"/Thumbnail/../../config.json", 1000, false},
      {"/Thumbnail/English", 1000, false},  // a folder
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::optional<cloud::DownloadResult> got;
    storage->GetReference(c.path).GetBytesAsync(c.cap, [&](cloud::DownloadResult r) { got = std::move(r); }, nullptr);
    ASSERT_TRUE(PumpUntil(e(), [&] { return got.has_value(); }));
    EXPECT_EQ(got->ok, c.ok) << got->error;
    EXPECT_EQ(got->bytes.size(), c.ok ? 1000u : 0u);
  }
}

// Only https, market and itms-apps links open. Everything else is refused, plain http included,
// and so is a link of an allowed kind that holds a space, a control character or anything outside
// ASCII.
TEST_F(CloudTest, OnlySafeLinksOpenAndHeadlessOnlyLogs) {
  struct Case {
    std::string url;
    bool opens;
  };
  const Case cases[] = {
      {"https://example.com/app?id=1", true},
      {"market://details?id=com.example", true},
      {"itms-apps://apps.example.com/app/id1", true},
      {"http://example.com", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"intent://x#Intent;end", false},
      {"https://exa mple.com", false},
      {"https://example.com/\n[info] open URL https://fake", false},
      {"https://example.com/\u202egnp.exe", false},  // a right-to-left override
      {"https://ex\xc3\xa4mple.com/", false},
      {std::string("https://a\0b", 11), false},
      {"https://", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    eng::Log::Clear();
    EXPECT_EQ(eng::Application::OpenURL(c.url), c.opens);
    // One line for each call, opened or not. An opened link is logged in full; for a refused one
    // only the error mark is checked.
    ASSERT_EQ(eng::Log::Lines().size(), 1u);
    if (c.opens) EXPECT_EQ(eng::Log::Lines()[0], "[info] open URL " + c.url);
    else EXPECT_EQ(eng::Log::Lines()[0].rfind("[error] ", 0), 0u);
  }
}

}  // namespace
