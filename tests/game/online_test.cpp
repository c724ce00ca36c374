// The online parts on the local cloud folder: the start-up fetch and its lines, the
// update notice, the more-apps list with its thumbnail cache, the store button, and
// the grown-ups' gate in front of every link.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <unistd.h>

#include "content/Content.h"
#include "engine/input/Input.h"
#include "engine/cloud/App.h"
#include "engine/cloud/RemoteConfig.h"
#include "engine/platform/Language.h"
#include "game/localization/LocalizationManager.h"
#include "game/online/FirebaseRemoteConfig.h"
#include "game/online/HarloApps.h"
#include "game/online/OrvexMoreApps.h"
#include "game/online/OrvexMoreAppsFilesystem.h"
#include "game/online/OrvexMoreAppsItem.h"
#include "engine/render/PictureDecode.h"
#include "engine/ui/ScrollRect.h"
#include "game/online/ThumbnailImage.h"
#include "game/ui/MessageBox.h"
#include "game/ui/Panel_Grownups.h"
#include "game/ui/Panel_ParentGate.h"
#include "support/CloudFixture.h"
#include "support/MainSceneFixture.h"

namespace {

namespace cloud = eng::cloud;
using eng::LanguageCode;
using test::PumpUntil;

// Compares whole lines, level tag included, so "[info] " or "[error] " has to be part of what is
// passed in. Lines whose end varies need CountPrefix instead.
int Count(const std::string& line) {
  int n = 0;
  for (auto& l : eng::Log::Lines()) n += l == line;
  return n;
}
// rfind with start position 0 can only match at the beginning of the line, so this is a
// starts-with test that does not search the rest of the line.
int CountPrefix(const std::string& prefix) {
  int n = 0;
  for (auto& l : eng::Log::Lines()) n += l.rfind(prefix, 0) == 0;
  return n;
}

// Returns the bytes of a real one-colour PNG by saving it through SDL_image and reading the file
// back. Tests serve these bytes as cloud pictures, and also cut or patch them to make broken ones.
std::string Png(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 60, 30, 255));
  // One file per process: ctest runs this binary's tests side by side, and a picture
  // read while another process rewrites it would come back cut short.
  const auto dir = test::TempRoot("png");
  std::filesystem::create_directories(dir);
  auto file = dir / ("png-" + std::to_string(getpid()) + "-" + std::to_string(w) + "x" + std::to_string(h));
  IMG_SavePNG(s, file.string().c_str());
  SDL_FreeSurface(s);
  std::string bytes;
  {
    // The inner block ends the stream's life, so the file is closed before it is removed.
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::remove(file);
  return bytes;
}

// --- start-up fetch --------------------------------------------------------------------

class StartupTest : public test::WithCloud<test::EngineTest> {
 protected:
  // Each test calls this itself, after its cloud file or its backend is in place, because the
  // fetch begins here.
  void Start() {
    kr::FirebaseRemoteConfig::Instance()->InitializeFirebase();
  }
};

TEST_F(StartupTest, AFetchedBuildNumberIsLoggedAndBecomesActive) {
  Write("remote_config.json", R"({"android_version": 109})");
  // The fetch and its activation run on cloud workers: held, the fetch is surely out
  // while the default is looked at.
  auto held = std::make_shared<test::HeldFetches>(cloud::CurrentBackend());
  // The wrapper was built around the backend in use until now, so once released the fetch can
  // still read the file written above. It goes in before Start so that the fetch passes through
  // it.
  cloud::SetBackendForTesting(held);
  Start();
  e().RunFrames(3);
  EXPECT_EQ(kr::FirebaseRemoteConfig::Instance()->Get_Version(), 108) << "until the fetched value is active";
  held->Release();
  ASSERT_TRUE(PumpUntil(e(), [] { return kr::FirebaseRemoteConfig::Instance()->Get_Version() == 109; }));
  // lines below is a reference to the log itself, not a copy, so the cloud is shut down before the
  // log is read by index.
  cloud::Shutdown();
  const auto& lines = eng::Log::Lines();
  // Has to be an ASSERT: the checks below index up to lines[2], which would read past the end of a
  // shorter log.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "[info] Fetching data...");
  EXPECT_EQ(lines[1], "[info] Fetch completed successfully!");
  const std::string ready = "[info] Remote data loaded and ready (last fetch time ";
  // The third line ends in a time that differs on every run. Its fixed start is checked first,
  // then the remainder is compared with the fetch time RemoteConfig itself reports, followed by
  // the closing text.
  EXPECT_EQ(lines[2].rfind(ready, 0), 0u) << lines[2];
  EXPECT_EQ(lines[2].substr(ready.size()),
            cloud::FormatTime(cloud::RemoteConfig::DefaultInstance().GetInfo().fetch_time) + ").");
}

TEST_F(StartupTest, AThrottledFetchSaysUntilWhen) {
  auto backend = std::make_shared<test::ScriptedBackend>();
  backend->outcome.kind = cloud::FetchOutcome::Kind::Throttled;
  // The value is in milliseconds: 1'800'000'000'000 / 1000 = 1'800'000'000 seconds since 1970,
  // which gives the time expected in the log line below.
  backend->outcome.throttledUntilMs = 1'800'000'000'000;  // 2027-01-15 08:00:00 UTC
  cloud::SetBackendForTesting(backend);
  Start();
  ASSERT_TRUE(PumpUntil(e(), [] { return CountPrefix("[info] Fetch throttled until ") == 1; }));
  cloud::Shutdown();
  // A throttled fetch logs two lines, the general error and the time it is throttled until, and
  // each must appear just once.
  EXPECT_EQ(Count("[info] Fetch encountered an error."), 1);
  EXPECT_EQ(Count("[info] Fetch throttled until 2027-01-15 08:00:00 UTC"), 1);
  EXPECT_EQ(kr::FirebaseRemoteConfig::Instance()->Get_Version(), 108);
}

TEST_F(StartupTest, AFailedFetchKeepsTheDefault) {
  // The file exists but does not parse, so the fetch ends in failure and nothing replaces the
  // default of 108.
  Write("remote_config.json", "not json");
  Start();
  ASSERT_TRUE(PumpUntil(e(), [] { return Count("[info] Fetch failed for unknown reason") == 1; }));
  EXPECT_EQ(kr::FirebaseRemoteConfig::Instance()->Get_Version(), 108);
}

class StartupDownTest : public StartupTest {
  // Written in this hook and not in the test body, because the body runs only after SetUp has
  // finished.
  void PrepareCloud(eng::EngineConfig&) override { Write("config.json", R"({"dependency_status": "UnavailableMissing"})"); }
};

TEST_F(StartupDownTest, AFailedDependencyCheckLogsOneErrorAndFetchesNothing) {
  Start();
  e().RunFrames(3);
  // The checks below include one for a line that must be absent. Shutting the cloud down first
  // leaves less room for a late line to slip in after the count.
  cloud::Shutdown();
  EXPECT_EQ(Count("[error] Could not resolve all Firebase dependencies: UnavailableMissing"), 1);
  EXPECT_EQ(Count("[info] Fetching data..."), 0);
}

// --- the main scene with a cloud folder ------------------------------------------------

class OnlineSceneTest : public test::WithCloud<test::EngineTest> {
 protected:
  kr::GameManager* gm = nullptr;
  std::int64_t remoteVersion = 0;  // set before SetUp: made active before the scene loads
  // Like remoteVersion, this is read inside SetUp, so a subclass assigns it before calling the
  // base SetUp.
  LanguageCode deviceLanguage = LanguageCode::English;

  // The order matters: the language override is set before the engine starts, the content is
  // registered before the scene that uses it is loaded, and a remote build number is active before
  // that scene looks at it.
  void SetUp() override {
    eng::SetDeviceLanguageOverride(deviceLanguage);
    test::WithCloud<test::EngineTest>::SetUp();
    content::RegisterAll();
    // Zero means that no remote config is written and the default build number stays. With 109 the
    // file holds {"android_version": 109}, and loading waits until that value is fetched and
    // activated.
    if (remoteVersion) {
      Write("remote_config.json", R"({"android_version": )" + std::to_string(remoteVersion) + "}");
      auto f = cloud::RemoteConfig::DefaultInstance().FetchAndActivateAsync();
      ASSERT_TRUE(PumpUntil(e(), [&] { return f.done(); }));
    }
    ASSERT_TRUE(e().LoadSceneNow("Main"));
    e().Frame();
    gm = kr::GameManager::Instance();
    // Drops what start-up, loading and the first frame logged, so the counts in the tests cover
    // only what happens from here on.
    eng::Log::Clear();
  }
  // The override is set through a free function and would outlive this fixture. It is reset after
  // the engine is down, so the next test does not inherit the language.
  void TearDown() override {
    test::WithCloud<test::EngineTest>::TearDown();
    eng::SetDeviceLanguageOverride(std::nullopt);
  }
  // Calls the button directly, without pointer input, so it does not show that the button can be
  // reached on screen. A missing object fails the test, but the ASSERT returns only from this
  // helper and the caller carries on.
  void Click(const char* name, eng::Object* under = nullptr) {
    eng::Object* o = under ? under->Find(name) : e().Find(name);
    ASSERT_NE(o, nullptr) << name;
    o->GetComponent<eng::Button>()->Click();
  }
  kr::Panel_ParentGate* gate() { return e().FindObjectOfType<kr::Panel_ParentGate>(true); }
  // Types the gate's answer (or a wrong one) on its pad and presses OK.
  void AnswerGate(bool right) {
    kr::Panel_ParentGate* g = gate();
    ASSERT_TRUE(g->isOpen());
    // The wrong answer is the product plus one: for 7 and 4 the right one is 28 and the wrong one
    // 29.
    const int answer = g->first() * g->second() + (right ? 0 : 1);
    eng::Object* gateObj = g->gameObject();
    // Types one key per digit, from the left: 28 presses Key_2 and then Key_8. The search is
    // limited to the gate's own object.
    for (char c : std::to_string(answer)) Click(("Key_" + std::string(1, c)).c_str(), gateObj);
    Click("Key_OK", gateObj);
  }
  kr::OrvexMoreApps* more() { return kr::OrvexMoreApps::Instance(); }
  // Collects the active children of Content that carry an item component, in child order. The
  // pointers hold only until the next rebuild, which destroys the old entries, so tests call this
  // again instead of keeping the result.
  std::vector<kr::OrvexMoreAppsItem*> Entries() {
    std::vector<kr::OrvexMoreAppsItem*> r;
    for (auto& ch : e().Find("Content")->children())
      if (ch->activeSelf())
        if (auto* i = ch->GetComponent<kr::OrvexMoreAppsItem>()) r.push_back(i);
    return r;
  }
  std::vector<std::string> EntryIds() {
    std::vector<std::string> ids;
    for (auto* i : Entries()) ids.push_back(i->data()->bundleid);
    return ids;
  }
  static std::string Node(const std::vector<std::array<const char*, 3>>& apps) {
    nlohmann::json list = nlohmann::json::array();
    for (auto& a : apps) list.push_back({{"thumbnail", a[0]}, {"url", a[1]}, {"bundleid", a[2]}});
    return nlohmann::json{{"datas", list}}.dump();
  }
};

TEST_F(OnlineSceneTest, NoNoticeWithoutANewerBuild) {
  // remoteVersion is still 0 here, so the build number is the default and the notice has no reason
  // to open.
  e().RunFrames(5);
  EXPECT_FALSE(e().FindObjectOfType<kr::MessageBox>()->isOpen());
}

class NewerBuildTest : public OnlineSceneTest {
  void SetUp() override {
    // One above the default of 108, and set before the base SetUp, which is where it is read.
    remoteVersion = 109;
    OnlineSceneTest::SetUp();
  }
};

TEST_F(NewerBuildTest, TheNoticeSendsThroughTheGateAndComesBackAfterEveryPress) {
  auto* box = e().FindObjectOfType<kr::MessageBox>();
  ASSERT_TRUE(box->isOpen());
  EXPECT_EQ(box->txt_msg.get()->text, kr::LocalizationManager::Instance()->Get("UIText_VersionUpdate"));
  // The wrong answer goes first because the log is not cleared between rounds: the link count is
  // still 0 after the wrong answer and reaches 1 after the right one.
  for (bool right : {false, true}) {
    Click("Btn_OK");
    EXPECT_TRUE(box->isOpen()) << "the notice is back";
    AnswerGate(right);
    EXPECT_FALSE(gate()->isOpen());
    EXPECT_EQ(Count("[info] open URL market://details?id=com.kelvorigs.game"), right ? 1 : 0);
  }
}

class MoreAppsTest : public OnlineSceneTest {
 protected:
  // The middle entry carries the game's own bundle id, so the list should show only a and b, and
  // no picture is stored for it. The two stored pictures differ in size, which lets a test tell
  // which one an entry received.
  void PrepareCloud(eng::EngineConfig&) override {
    Write("database/android.json", Node({{"a.png", "https://example.com/a", "com.example.a"},
                                         {"own.png", "https://example.com/own", "com.kelvorigs.game"},
                                         {"b.png", "market://details?id=com.example.b", "com.example.b"}}));
    Write("storage/Thumbnail/English/a.png", Png(64, 64));
    Write("storage/Thumbnail/English/b.png", Png(32, 48));
  }
  // Runs the engine until the ids match exactly, in number and in order. An empty list waits until
  // no entries are left, and succeeds at once if there are none already.
  bool WaitEntries(std::vector<std::string> ids) {
    return PumpUntil(e(), [&] { return EntryIds() == ids; });
  }
  // Both parts are needed: the picture's object must be switched on and it must hold a texture.
  bool Thumbnailed(kr::OrvexMoreAppsItem* i) { return i->ri_thumbnail.get()->gameObject()->activeSelf() && i->ri_thumbnail.get()->texture; }
};

TEST_F(MoreAppsTest, TheListSkipsTheGameItselfAndCachesThumbnailsOnce) {
  ASSERT_TRUE(WaitEntries({"com.example.a", "com.example.b"}));
  ASSERT_TRUE(PumpUntil(e(), [&] { return Thumbnailed(Entries()[0]) && Thumbnailed(Entries()[1]); }));
  EXPECT_EQ(Count("[info] Load Storage /Thumbnail/English/a.ima"), 1);
  EXPECT_EQ(Count("[info] Load Storage /Thumbnail/English/b.ima"), 1);
  // Only b.png is 48 high, a.png being 64, so this shows that the second entry got its own
  // picture.
  EXPECT_EQ(Entries()[1]->ri_thumbnail.get()->texture->height(), 48);
  const auto cache = e().dataDir() / "Thumbnail" / "English";
  EXPECT_TRUE(std::filesystem::is_regular_file(cache / "a.ima"));
  EXPECT_EQ(Entries()[0]->txt_download.get()->text, "FREE DOWNLOAD");

  // A second change rebuilds: new entries, the cached picture read without a download.
  eng::Log::Clear();
  // With the cloud copy gone a download could not bring the picture, so if it still appears it
  // came from the cache.
  std::filesystem::remove(cloudDir / "storage" / "Thumbnail" / "English" / "a.png");
  auto* old = Entries()[0];
  // The raw pointer cannot tell whether its object still exists. The Ref turns false once the
  // entry is destroyed, so it is what gets checked after the rebuild.
  eng::Ref<kr::OrvexMoreAppsItem> oldRef(old);
  Write("database/android.json", Node({{"a.png", "https://example.com/a2", "com.example.a"}}));
  ASSERT_TRUE(WaitEntries({"com.example.a"}));
  e().Frame();
  EXPECT_FALSE(oldRef) << "old entries are destroyed";
  EXPECT_TRUE(PumpUntil(e(), [&] { return Thumbnailed(Entries()[0]); }));
  EXPECT_EQ(Entries()[0]->data()->url, "https://example.com/a2");
  EXPECT_EQ(CountPrefix("[info] Load Storage "), 0);
}

// Bytes are cached only once they prove a whole picture; a broken cache file (from an
// older build, a crash, a full disk) is removed and the picture fetched again.
TEST_F(MoreAppsTest, OnlyWholePicturesAreCachedAndABrokenCacheIsFetchedAgain) {
  const auto cache = e().dataDir() / "Thumbnail" / "English";
  // The list built during start-up may already have cached good copies, which would hide the
  // broken ones written next.
  std::filesystem::remove_all(cache);
  const std::string png = Png(32, 48);
  Write("storage/Thumbnail/English/a.png", "<html><body>Sign in to continue</body></html>");
  // A PNG ends with an empty IEND chunk of 12 bytes: 4 for the length, 4 for the type and 4 for
  // the checksum. Cutting just that leaves all the pixel data in place, yet the file must still
  // count as incomplete.
  Write("storage/Thumbnail/English/b.png", png.substr(0, png.size() - 12));  // the end cut off
  Write("database/android.json", Node({{"a.png", "https://example.com/a", "com.example.a"},
                                       {"b.png", "https://example.com/b", "com.example.b"}}));
  ASSERT_TRUE(PumpUntil(e(), [&] { return CountPrefix("[error] More apps: the thumbnail ") >= 2; }));
  EXPECT_FALSE(std::filesystem::exists(cache / "a.ima"));
  EXPECT_FALSE(std::filesystem::exists(cache / "b.ima"));

  Write("storage/Thumbnail/English/a.png", png);
  std::filesystem::create_directories(cache);
  // The first 40 bytes hold the 8-byte signature and the whole 25-byte header chunk, 33 in all,
  // but no complete picture. A check that looked at the header alone would accept this file.
  test::WriteFile(cache / "a.ima", png.substr(0, 40));
  eng::Log::Clear();
  Write("database/android.json", Node({{"a.png", "https://example.com/a2", "com.example.a"}}));
  ASSERT_TRUE(WaitEntries({"com.example.a"}));
  ASSERT_TRUE(PumpUntil(e(), [&] { return Thumbnailed(Entries()[0]); }));
  EXPECT_EQ(CountPrefix("[error] More apps: the cached thumbnail /Thumbnail/English/a.ima"), 1);
  EXPECT_EQ(Count("[info] Load Storage /Thumbnail/English/a.ima"), 1);
  // The download must have replaced the 40-byte file with the complete picture.
  EXPECT_EQ(std::filesystem::file_size(cache / "a.ima"), png.size());
}

// A flood of changes (a stream sending thousands of patches a second) rebuilds the
// list once with the latest value, and asks for each thumbnail once: one rebuild
// waits at most, and a thumbnail being downloaded is joined, not asked for again.
TEST_F(MoreAppsTest, AFloodOfChangesRebuildsOnceAndDownloadsEachThumbnailOnce) {
  ASSERT_TRUE(WaitEntries({"com.example.a", "com.example.b"}));
  // Without cached files each thumbnail has to be downloaded, which is what the counts at the end
  // measure.
  std::filesystem::remove_all(e().dataDir() / "Thumbnail");
  eng::Log::Clear();
  for (int i = 0; i < 2000; ++i) {
    eng::cloud::ValueChangedEvent ev;
    // Kept in a named variable because Node is given only a pointer to its characters.
    const std::string url = "https://example.com/a" + std::to_string(i);
    ev.snapshot.json = Node({{"a.png", url.c_str(), "com.example.a"}, {"b.png", "https://example.com/b", "com.example.b"}});
    // Calls the listener directly, so all 2000 changes arrive without passing through the database
    // file.
    more()->FBDataManager_ValueChanged(ev);
    // Runs at i = 0, 200 and so on up to 1800, ten times in all. The 199 changes after the last
    // pause arrive with no frame between them, and the list must still end on the latest, a1999.
    if (i % 200 == 0) e().RunSeconds(0.15);  // rebuilds now and then, with downloads still out
  }
  ASSERT_TRUE(PumpUntil(e(), [&] {
    auto items = Entries();
    return items.size() == 2 && items[0]->data()->url == "https://example.com/a1999" && Thumbnailed(items[0]) &&
           Thumbnailed(items[1]);
  }));
  EXPECT_EQ(Count("[info] Load Storage /Thumbnail/English/a.ima"), 1);
  EXPECT_EQ(Count("[info] Load Storage /Thumbnail/English/b.ima"), 1);
}

TEST_F(MoreAppsTest, ANodeOfTheWrongShapeIsRefusedAndTheListStays) {
  ASSERT_TRUE(WaitEntries({"com.example.a", "com.example.b"}));
  std::string big = R"({"datas": [)";
  // Each of the 301 entries is well formed, so the node can be refused only for its length. The
  // comma is left out before the first entry, where i is 0.
  for (int i = 0; i < 301; ++i) big += std::string(i ? "," : "") + R"({"thumbnail": "t.png", "url": "https://x", "bundleid": "x"})";
  big += "]}";
  for (const std::string& bad : {std::string(R"({"datas": {"thumbnail": "a"}})"), std::string(R"([1, 2])"),
                                 std::string(R"({"datas": [{"thumbnail": 1, "url": "u", "bundleid": "b"}]})"), big}) {
    // Shortened because the long list would otherwise fill the failure message.
    SCOPED_TRACE(bad.substr(0, 60));
    eng::Log::Clear();
    Write("database/android.json", bad);
    ASSERT_TRUE(PumpUntil(e(), [] { return CountPrefix("[error] More apps: the node /android is refused: ") == 1; }));
    // Leaves time after the refusal for a rebuild to show up, since the check below is that none
    // happened.
    e().RunSeconds(0.2);
    EXPECT_EQ(EntryIds(), (std::vector<std::string>{"com.example.a", "com.example.b"}));
  }
}

TEST_F(MoreAppsTest, InitTwiceMakesOneInstanceAndOneListener) {
  ASSERT_TRUE(WaitEntries({"com.example.a", "com.example.b"}));
  cloud::App* app = more()->app();
  more()->Init();
  EXPECT_EQ(more()->app(), app);
  EXPECT_EQ(cloud::App::Count(), 1);
  // One listener: a change rebuilds once, so the thumbnails are asked for once.
  eng::Log::Clear();
  // With the cache emptied the rebuild must download again, so the number of download lines shows
  // how many times it was asked for.
  std::filesystem::remove_all(e().dataDir() / "Thumbnail");
  Write("database/android.json", Node({{"b.png", "https://example.com/b", "com.example.b"}}));
  ASSERT_TRUE(WaitEntries({"com.example.b"}));
  ASSERT_TRUE(PumpUntil(e(), [] { return Count("[info] Load Storage /Thumbnail/English/b.ima") >= 1; }));
  // The wait above ends at the first download. This extra time lets a second one, from a doubled
  // listener, reach the log before the exact count.
  e().RunSeconds(0.3);
  EXPECT_EQ(Count("[info] Load Storage /Thumbnail/English/b.ima"), 1);
}

TEST_F(MoreAppsTest, TheCornerOpensThroughTheGateAndEntriesLeaveThroughItAgain) {
  ASSERT_TRUE(WaitEntries({"com.example.a", "com.example.b"}));
  auto* corner = e().Find("Panel_Grownups")->GetComponent<kr::Panel>();
  Click("Btn_Grownups");
  // A wrong answer closes the gate without opening the corner, so the button has to be pressed
  // again before the second try.
  AnswerGate(false);
  EXPECT_FALSE(corner->isOpen());
  Click("Btn_Grownups");
  AnswerGate(true);
  EXPECT_TRUE(corner->isOpen());
  EXPECT_EQ(more()->txt_title.get()->text, "Fun & New Applications");

  // Being past the gate once is not enough: a press on an entry asks again before its link opens.
  Entries()[1]->OnClick();
  AnswerGate(true);
  EXPECT_EQ(Count("[info] open URL market://details?id=com.example.b"), 1);
  e().input().PushKeyDown("Escape");
  e().input().PushKeyUp("Escape");
  e().RunFrames(2);
  EXPECT_FALSE(corner->isOpen());
}

TEST_F(MoreAppsTest, ThePromotionSitsUnderTheCornersSettingsWhileTheListHasEntries) {
  auto* corner = e().FindObjectOfType<kr::Panel_Grownups>(true);
  ASSERT_NE(corner, nullptr);
  ASSERT_TRUE(WaitEntries({"com.example.a", "com.example.b"}));
  corner->Open();
  e().RunFrames(2);
  EXPECT_TRUE(corner->promotionShown());
  EXPECT_EQ(corner->cg_promotion.get()->alpha, 1.0f);
  // The sheet's height is the settings alone or the settings plus the promotion, so the scrolling
  // range follows whether the list has entries.
  EXPECT_FLOAT_EQ(corner->rt_sheet.get()->sizeDelta().y, corner->settingsHeight + corner->promotionHeight);
  EXPECT_FLOAT_EQ(corner->sr_sheet.get()->verticalNormalizedPosition(), 1.0f) << "the settings come first";
  // A list left with only the game itself has no entries: the promotion goes.
  Write("database/android.json", Node({{"own.png", "https://example.com/own", "com.kelvorigs.game"}}));
  // The only entry in the new node is the game itself, which is filtered out, so the list becomes
  // empty.
  ASSERT_TRUE(WaitEntries({}));
  e().RunFrames(2);
  EXPECT_FALSE(corner->promotionShown());
  EXPECT_EQ(corner->cg_promotion.get()->alpha, 0.0f);
  EXPECT_FLOAT_EQ(corner->rt_sheet.get()->sizeDelta().y, corner->settingsHeight);
}

// A grown-up slides the sheet back up from the promotion as they came down to it: a
// drag that starts on an entry of the list slides the sheet and asks no question.
TEST_F(MoreAppsTest, ADragFromAnEntryOfTheListSlidesTheSheet) {
  auto* corner = e().FindObjectOfType<kr::Panel_Grownups>(true);
  ASSERT_TRUE(WaitEntries({"com.example.a", "com.example.b"}));
  corner->Open();
  e().RunFrames(2);
  const float h = float(e().screenHeight());
  // Presses, moves in ten equal steps with a frame after each, then lets go. A dy of -640 moves 64
  // pixels a step, from y 650 to y 10. The frames between the steps let the sheet see a drag and
  // not a single jump.
  auto drag = [&](eng::Vec2 from, float dy) {
    e().input().PushPointerDown(from);
    e().RunFrames(1);
    for (int i = 1; i <= 10; ++i) {
      e().input().PushPointerMove({from.x, from.y + dy * float(i) / 10});
      e().RunFrames(1);
    }
    e().input().PushPointerUp({from.x, from.y + dy});
    e().RunFrames(2);
  };
  eng::ScrollRect* sheet = corner->sr_sheet.get();
  drag({930, 650}, -640);  // up, on the note
  // An ASSERT because the second drag proves something only if the sheet is really down at the
  // promotion.
  ASSERT_LT(sheet->verticalNormalizedPosition(), 0.1f) << "down at the promotion";
  const eng::Rect entry = Entries()[0]->GetComponent<eng::RectTransform>()->ScreenRect();
  // Pointer positions count y downwards from the top while ScreenRect counts it upwards, so the
  // entry's centre is flipped with the screen height before it is pressed.
  drag({entry.Center().x, h - entry.Center().y}, 300);  // down, on the first entry
  EXPECT_GT(sheet->verticalNormalizedPosition(), 0.3f) << "the sheet slid back up";
  EXPECT_FALSE(gate()->isOpen()) << "a drag is no press on the entry";
}

class MoreAppsKoreanDeviceTest : public MoreAppsTest {
  void SetUp() override {
    // Has to come before the base SetUp, which hands the language to the engine before it starts.
    deviceLanguage = LanguageCode::Korean;
    MoreAppsTest::SetUp();
  }
};

TEST_F(MoreAppsKoreanDeviceTest, OtherDeviceLanguagesKeepTheEditorTextsAndTheEnglishPictures) {
  ASSERT_TRUE(WaitEntries({"com.example.a", "com.example.b"}));
  ASSERT_TRUE(PumpUntil(e(), [&] { return Thumbnailed(Entries()[0]) && Thumbnailed(Entries()[1]); }));
  EXPECT_EQ(Count("[info] Load Storage /Thumbnail/English/a.ima"), 1);
  // An English device replaces this text with "FREE DOWNLOAD". For Korean the text set in the
  // scene stays, and the picture still comes from the English folder.
  EXPECT_EQ(Entries()[0]->txt_download.get()->text, "GET IT");
  more()->Open();
  EXPECT_EQ(more()->txt_title.get()->text, "More Apps");
}

TEST_F(MoreAppsTest, UnsafeThumbnailNamesAndLinksAreRefused) {
  Write("database/android.json",
        Node({{"../../config.json", "javascript:alert(1)", "com.example.x"}, {"a%2f.png", "https://ok", "com.example.y"}}));
  ASSERT_TRUE(WaitEntries({"com.example.x", "com.example.y"}));
  e().RunFrames(3);
  // Both names are refused, one for its path steps and one for its percent sign, and no download
  // is started for either. The entries themselves stay in the list, without a picture.
  EXPECT_EQ(CountPrefix("[error] More apps: refused the thumbnail name "), 2);
  EXPECT_EQ(CountPrefix("[info] Load Storage "), 0);
  EXPECT_FALSE(Thumbnailed(Entries()[0]));
  Entries()[0]->OnClick();
  // The link is judged only after the gate: even a right answer leads to a logged refusal and no
  // opened URL.
  AnswerGate(true);
  EXPECT_EQ(CountPrefix("[info] open URL"), 0);
  EXPECT_EQ(CountPrefix("[error] Refused to open a link"), 1);
}

// --- the gate -------------------------------------------------------------------------

TEST_F(OnlineSceneTest, TheGateAsksInWordsOfTheLanguageWithNewNumbersEachTime) {
  struct Case {
    LanguageCode lang;
    const char* question;
  };
  auto* lm = kr::LocalizationManager::Instance();
  for (const Case& c : {Case{LanguageCode::English, "What is seven times four?"},
                        Case{LanguageCode::Korean, "칠 곱하기 사의 답은?"},
                        Case{LanguageCode::Indonesian, "Berapa tujuh kali empat?"}}) {
    // Question takes the numbers as arguments but the language from the manager, so the language
    // is switched before each call.
    lm->SetCurLanguage(c.lang);
    EXPECT_EQ(kr::Panel_ParentGate::Question(7, 4), c.question);
  }
  std::set<std::pair<int, int>> seen;
  // No real question equals 0 and 0, since the first number is at least 3, so the first round
  // passes the comparison with the one before.
  std::pair<int, int> last{0, 0};
  for (int i = 0; i < 20; ++i) {
    gate()->Ask({});
    const std::pair<int, int> now{gate()->first(), gate()->second()};
    EXPECT_NE(now, last);
    EXPECT_GE(now.first, 3);
    EXPECT_LE(now.second, 9);
    // Stores the pair as the previous question and adds it to the set in one step. Neighbouring
    // questions must differ, while repeats further apart are allowed.
    seen.insert(last = now);
    gate()->Close();
  }
  EXPECT_GT(seen.size(), 5u);
}

class StoreButtonTest : public OnlineSceneTest {
  void PrepareCloud(eng::EngineConfig&) override {
    Write("config.json", R"({"promotion_store_url": "https://example.com/our-apps"})");
  }
};

TEST_F(StoreButtonTest, TheStoreButtonShowsTheCaptionOfTheLanguage) {
  auto* btn = e().FindObjectOfType<kr::HarloApps_Btn>(true);
  eng::Object* ko = btn->gameObject()->Find("Img_Download_KOREAN");
  eng::Object* en = btn->gameObject()->Find("Img_Download_ENGLISH");
  auto* lm = kr::LocalizationManager::Instance();
  lm->SetCurLanguage(LanguageCode::Korean);
  // No frame runs between the language change and this check, so the button has to switch its
  // pictures within the SetCurLanguage call.
  EXPECT_TRUE(ko->activeSelf());
  EXPECT_FALSE(en->activeSelf());
  // There are only two pictures, and a language that is neither Korean nor English shows the
  // English one.
  lm->SetCurLanguage(LanguageCode::Indonesian);
  EXPECT_FALSE(ko->activeSelf());
  EXPECT_TRUE(en->activeSelf());
  btn->OnClick();
  AnswerGate(true);
  EXPECT_EQ(Count("[info] open URL https://example.com/our-apps"), 1);
}

// --- outside data -----------------------------------------------------------------------

TEST(MoreAppsData, NodeShapes) {
  struct Case {
    const char* json;
    int entries;  // -1: refused
  };
  // Unknown extra fields are accepted and an empty list is valid, giving 0 entries. A missing
  // field, a wrong type, a null entry or broken JSON refuses the whole node, not just the entry at
  // fault.
  const Case cases[] = {
      {R"({"datas": []})", 0},
      {R"({"datas": [{"thumbnail": "a.png", "url": "https://a", "bundleid": "a", "extra": 1}], "more": 2})", 1},
      {R"({"datas": [{"thumbnail": "a.png", "url": "https://a"}]})", -1},
      {R"({"datas": "x"})", -1},
      {R"({})", -1},
      {R"("text")", -1},
      {R"({"datas": [null]})", -1},
      {"{", -1},
  };
  for (const Case& c : cases) {
    std::string why;
    auto got = kr::moreapps::Parse(c.json, &why);
    // A refusal is turned into -1 so that it cannot be mistaken for a valid list with 0 entries.
    EXPECT_EQ(got ? int(got->datas.size()) : -1, c.entries) << c.json;
    if (!got) EXPECT_FALSE(why.empty());
  }
}

TEST(MoreAppsData, ThumbnailNamesAndCachePaths) {
  for (const char* ok : {"car.png", "icon.jpg", "my app-1.png"}) EXPECT_TRUE(kr::OrvexMoreAppsItem::IsSafeThumbnailName(ok)) << ok;
  // The percent sign is refused as well as the slash, because "%2f" is an encoded slash.
  for (const char* bad : {"", "a/b.png", "..", "../x.png", "a\\b.png", "a%2fb.png", ".hidden", "/abs.png"})
    EXPECT_FALSE(kr::OrvexMoreAppsItem::IsSafeThumbnailName(bad)) << bad;
  // The explicit length of 6 keeps the zero byte and the characters after it. Without it the
  // string would end at "a" and the case would test nothing.
  EXPECT_FALSE(kr::OrvexMoreAppsItem::IsSafeThumbnailName(std::string("a\0.png", 6)));
  EXPECT_TRUE(kr::OrvexMoreAppsFilesystem::IsCachePath("/Thumbnail/English/car.ima"));
  for (const char* bad : {"/Thumbnail/../setting", "/Other/x.ima", "Thumbnail/English/x.ima", "/Thumbnail/"})
    EXPECT_FALSE(kr::OrvexMoreAppsFilesystem::IsCachePath(bad)) << bad;
}

TEST(MoreAppsData, ImageHeadersAreCheckedBeforeDecoding) {
  auto bytes = [](const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
  const std::string png = Png(20, 10);
  auto h = eng::ReadPictureHeader(bytes(png));
  ASSERT_TRUE(h);
  EXPECT_EQ(h->width, 20);
  EXPECT_EQ(h->height, 10);
  std::string huge = png;  // the same file claiming 100000 x 10 pixels
  // In a PNG the width stands at bytes 16 to 19, after the 8-byte signature and the header chunk's
  // length and type, highest byte first. 0x000186a0 is 65536 + 34304 + 160 = 100000.
  huge[16] = 0, huge[17] = 1, huge[18] = char(0x86), huge[19] = char(0xa0);
  std::string why;
  EXPECT_FALSE(kr::DecodeThumbnail(bytes(huge), "huge", &why));
  // Checking the reason shows that the claimed size stopped it, and not a failure while decoding a
  // file whose pixel data no longer fits its header.
  EXPECT_EQ(why, "is too large an image");
  // A bare GIF start, a JPEG with nothing between its first and last marker, a PNG cut inside the
  // header chunk that runs to byte 33, and no bytes at all.
  for (const std::string& junk : {std::string("GIF89a......"), std::string("\xff\xd8\xff\xd9"), png.substr(0, 30), std::string()})
    EXPECT_FALSE(kr::DecodeThumbnail(bytes(junk), "junk", &why));
  // The untouched picture must still decode, otherwise a decoder that refused everything would
  // pass the checks above.
  EXPECT_TRUE(kr::DecodeThumbnail(bytes(png), "ok", &why));
}

}  // namespace
