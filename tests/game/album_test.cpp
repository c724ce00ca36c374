// The keepsake album: a tap on the strip opens a picture full screen, a swipe turns
// to the next; behind the gate a grown-up deletes one or saves a copy into the user's
// pictures folder (or through the platform's own saver, as the web page has).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/PictureExport.h"
#include "game/building/Keepsake.h"
#include "game/building/Panel_Album.h"
#include "game/building/Panel_Keepsakes.h"
#include "game/ui/Panel_ParentGate.h"
#include "support/BlankPng.h"
#include "support/CloudFixture.h"
#include "support/MainSceneFixture.h"

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A home of the test's own, so the pictures folder is a temp one.
class HomeGuard {
 public:
  explicit HomeGuard(const fs::path& home) {
    if (const char* h = getenv("HOME")) old_ = h;
    if (const char* c = getenv("XDG_CONFIG_HOME")) oldConfig_ = c;
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
  }
  ~HomeGuard() {
    if (old_) setenv("HOME", old_->c_str(), 1);
    else unsetenv("HOME");
    if (oldConfig_) setenv("XDG_CONFIG_HOME", oldConfig_->c_str(), 1);
  }

 private:
  std::optional<std::string> old_, oldConfig_;
};

class AlbumTest : public test::MainSceneTest {
 protected:
  void SetUp() override {
    MainSceneTest::SetUp();
    home = test::TempDir("home");
    guard = std::make_unique<HomeGuard>(home);
    folder = e().dataDir() / "keepsakes";
    fs::create_directories(folder);
    // Three pictures, each a different size so their bytes tell them apart.
    for (int i = 1; i <= 3; ++i)
      std::ofstream(folder / ("keepsake_00000" + std::to_string(i) + ".png"), std::ios::binary)
          << test::BlankPng(32 + i, 18);
    strip = e().FindObjectOfType<kr::Panel_Keepsakes>(true);
    album = e().FindObjectOfType<kr::Panel_Album>(true);
    ASSERT_TRUE(strip && album);
    strip->Open();
    // The strip decodes its pictures on background threads, in any order.
    ASSERT_TRUE(test::PumpUntil(e(), [&] {
      for (int i = 0; i < 3; ++i)
        if (!strip->SpriteOf(strip->pictureAt(i))) return false;
      return true;
    }));
    e().Frame();
  }
  void TearDown() override {
    guard.reset();
    MainSceneTest::TearDown();
  }
  // A press and release, or a drag, in screen pixels from the top-left.
  void Press(eng::Vec2 from, eng::Vec2 to) {
    e().input().PushPointerDown(from);
    e().Frame();
    e().input().PushPointerMove({(from.x + to.x) / 2, (from.y + to.y) / 2});
    e().Frame();
    e().input().PushPointerMove(to);
    e().Frame();
    e().input().PushPointerUp(to);
    e().RunFrames(2);
  }
  eng::Vec2 TopLeft(eng::Vec2 yUp) { return {yUp.x, float(e().screenHeight()) - yUp.y}; }
  void TapPicture(int i) {
    const eng::Vec2 at = TopLeft(strip->content.get()->gameObject()->children()[std::size_t(i)]
                                     ->GetComponent<eng::RectTransform>()->ScreenRect().Center());
    Press(at, at);
  }
  void Swipe(float dx) { Press({640 - dx / 2, 360}, {640 + dx / 2, 360}); }
  kr::Panel_ParentGate* gate() { return e().FindObjectOfType<kr::Panel_ParentGate>(true); }
  void AnswerGate(bool right) {
    kr::Panel_ParentGate* g = gate();
    ASSERT_TRUE(g->isOpen());
    for (char c : std::to_string(g->first() * g->second() + (right ? 0 : 1))) g->OnClick_Digit(c - '0');
    g->OnClick_OK();
  }
  std::string Shown() { return album->shown().filename().string(); }
  int Lines(const std::string& prefix) {
    int n = 0;
    for (const auto& l : eng::Log::Lines()) n += l.rfind(prefix, 0) == 0;
    return n;
  }

  fs::path home, folder;
  std::unique_ptr<HomeGuard> guard;
  kr::Panel_Keepsakes* strip = nullptr;
  kr::Panel_Album* album = nullptr;
};

TEST_F(AlbumTest, ATapOpensAPictureFullScreenAndASwipeTurnsToTheNext) {
  TapPicture(1);
  ASSERT_TRUE(album->isOpen());
  EXPECT_EQ(Shown(), "keepsake_000002.png");
  EXPECT_EQ(album->img_picture.get()->sprite, strip->SpriteOf(album->shown()));
  struct Step {
    float dx;
    const char* shown;
  };
  for (Step s : {Step{-300, "keepsake_000001.png"}, Step{-300, "keepsake_000001.png"}, Step{300, "keepsake_000002.png"},
                 Step{300, "keepsake_000003.png"}, Step{300, "keepsake_000003.png"}, Step{20, "keepsake_000003.png"}}) {
    SCOPED_TRACE(s.dx);
    Swipe(s.dx);
    EXPECT_EQ(Shown(), s.shown);
  }
  // A drag along the strip scrolls it and opens nothing.
  Back();
  EXPECT_FALSE(album->isOpen());
  EXPECT_TRUE(strip->isOpen()) << "the back key closes the album alone";
  Press({900, 360}, {600, 360});
  EXPECT_FALSE(album->isOpen());
}

TEST_F(AlbumTest, AGrownUpDeletesThePictureShownAndTheNextTakesItsPlace) {
  TapPicture(0);
  ASSERT_EQ(Shown(), "keepsake_000003.png");
  Click("Btn_DeleteKeepsake");
  AnswerGate(false);
  EXPECT_TRUE(fs::exists(folder / "keepsake_000003.png")) << "a wrong answer deletes nothing";
  Click("Btn_DeleteKeepsake");
  AnswerGate(true);
  EXPECT_FALSE(fs::exists(folder / "keepsake_000003.png"));
  EXPECT_EQ(strip->pictureCount(), 2);
  EXPECT_EQ(Shown(), "keepsake_000002.png");
  for (const char* next : {"keepsake_000001.png", ""}) {
    Click("Btn_DeleteKeepsake");
    AnswerGate(true);
    EXPECT_EQ(Shown(), next);
  }
  EXPECT_FALSE(album->isOpen()) << "the last one gone closes the album";
  EXPECT_FALSE(strip->isOpen()) << "and leaves no empty strip behind it";
  EXPECT_TRUE(kr::Keepsake::List().empty());
  e().RunFrames(2);
  EXPECT_FALSE(strip->obj_control.get()->activeSelf()) << "and the lobby control goes";
}

// The picture shown is gone when the grown-up deletes it (another game on the folder
// pruned it): one line says so and the album moves on, as after a delete.
TEST_F(AlbumTest, APictureGoneMeanwhileSaysSoAndTheNextTakesItsPlace) {
  TapPicture(0);
  ASSERT_EQ(Shown(), "keepsake_000003.png");
  fs::remove(folder / "keepsake_000003.png");
  eng::Log::Clear();
  Click("Btn_DeleteKeepsake");
  AnswerGate(true);
  EXPECT_EQ(Lines("[error] Could not delete the keepsake picture: keepsake_000003.png is gone already"), 1);
  EXPECT_EQ(strip->pictureCount(), 2);
  EXPECT_EQ(Shown(), "keepsake_000002.png");
}

TEST_F(AlbumTest, ACopyGoesIntoThePicturesFolderUnderANameOfItsOwnWithOneInfoLine) {
  // The user has named another pictures folder.
  fs::create_directories(home / ".config");
  std::ofstream(home / ".config" / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                         "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  TapPicture(1);
  eng::Log::Clear();
  Click("Btn_SaveKeepsake");
  AnswerGate(true);
  const fs::path copy = home / "Bilder" / "KelvoRigs_keepsake_000002.png";
  ASSERT_TRUE(fs::is_regular_file(copy));
  EXPECT_EQ(Bytes(copy), Bytes(folder / "keepsake_000002.png"));
  EXPECT_EQ(Lines("[info] Saved a copy of the keepsake picture as " + copy.string()), 1);
  EXPECT_EQ(album->txt_notice.get()->text, copy.filename().string());
  EXPECT_TRUE(album->txt_notice.get()->gameObject()->activeSelf());
  e().RunSeconds(kr::Panel_Album::kNoticeSeconds + 0.1);
  EXPECT_FALSE(album->txt_notice.get()->gameObject()->activeSelf());

  // A second copy never replaces the first.
  std::ofstream(copy, std::ios::binary | std::ios::trunc) << "the user's own edit";
  Click("Btn_SaveKeepsake");
  AnswerGate(true);
  EXPECT_EQ(Bytes(copy), "the user's own edit");
  EXPECT_EQ(Bytes(home / "Bilder" / "KelvoRigs_keepsake_000002-2.png"), Bytes(folder / "keepsake_000002.png"));
  EXPECT_EQ(Lines("[error]"), 0);
}

TEST_F(AlbumTest, APlatformSaverGetsTheBytesAndTheName) {
  std::vector<std::uint8_t> got;
  std::string name;
  eng::PictureExport::SetSaver([&](const std::vector<std::uint8_t>& png, const std::string& n) {
    got = png;
    name = n;
    return eng::PictureExport::Result{true, "download " + n, ""};
  });
  TapPicture(1);
  Swipe(-300);
  Click("Btn_SaveKeepsake");
  AnswerGate(true);
  EXPECT_EQ(name, "keepsake_000001.png");
  EXPECT_EQ(std::string(got.begin(), got.end()), Bytes(folder / "keepsake_000001.png"));
  EXPECT_FALSE(fs::exists(home / "Pictures")) << "nothing written on the desktop's side";
  EXPECT_EQ(Lines("[info] Saved a copy of the keepsake picture as download keepsake_000001.png"), 1);
  // A saver that fails says so, and nothing else changes.
  eng::PictureExport::SetSaver([](const std::vector<std::uint8_t>&, const std::string&) {
    return eng::PictureExport::Result{false, "", "the page refused"};
  });
  Click("Btn_SaveKeepsake");
  AnswerGate(true);
  EXPECT_EQ(Lines("[error] Could not save a copy of the keepsake picture: the page refused"), 1);
  eng::PictureExport::SetSaver(nullptr);
}

TEST_F(AlbumTest, OnlyTheAlbumsOwnPicturesAreDeletedOrRead) {
  const fs::path outside = e().dataDir() / "setting";
  std::ofstream(outside) << "{}";
  fs::create_symlink(outside, folder / "keepsake_000009.png");
  std::vector<std::uint8_t> bytes;
  for (const fs::path& p : {outside, folder / "keepsake_000009.png", folder / "notes.txt", folder / ".." / "setting"}) {
    SCOPED_TRACE(p.string());
    EXPECT_FALSE(kr::Keepsake::Delete(p));
    EXPECT_FALSE(kr::Keepsake::Read(p, bytes, nullptr));
  }
  EXPECT_TRUE(fs::exists(outside));
  EXPECT_TRUE(fs::is_symlink(folder / "keepsake_000009.png")) << "a link under a picture's name is left alone";
  EXPECT_TRUE(kr::Keepsake::Read(folder / "keepsake_000001.png", bytes, nullptr));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), Bytes(folder / "keepsake_000001.png"));
}

TEST(PictureExportTest, ThePicturesFolderFollowsTheUsersDirectories) {
  const fs::path home = test::TempDir("pictures_home");
  HomeGuard guard(home);
  struct Case {
    const char* userDirs;  // null: no file
    fs::path expected;
  };
  const Case cases[] = {
      {nullptr, home / "Pictures"},
      {"XDG_PICTURES_DIR=\"$HOME/Fotos\"\n", home / "Fotos"},
      {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"/srv/pics\"\n", "/srv/pics"},
      {"XDG_PICTURES_DIR=\"Fotos\"\n", home / "Pictures"},          // not a path we can trust
      {"XDG_PICTURES_DIR=\"$HOME/$(rm -rf x)\"\n", home / "$(rm -rf x)"},  // taken as a name, never run
      {"XDG_PICTURES_DIR=\"${OTHER}/x\"\n", home / "Pictures"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.userDirs ? c.userDirs : "no file");
    fs::remove_all(home / ".config");
    if (c.userDirs) {
      fs::create_directories(home / ".config");
      std::ofstream(home / ".config" / "user-dirs.dirs") << c.userDirs;
    }
    EXPECT_EQ(eng::PictureExport::PicturesFolder(), c.expected);
  }
  unsetenv("HOME");
  EXPECT_TRUE(eng::PictureExport::PicturesFolder().empty());
  const eng::PictureExport::Result r = eng::PictureExport::Save({1, 2, 3}, "keepsake_000001.png");
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.why.empty());
}

// What a user's home may hold in place of the usual files: a user-dirs.dirs that is a
// FIFO or endless is not waited on or read without end (the folder falls back to
// Pictures); a pictures folder that is the user's own link to another folder takes the
// copy there; one that is no folder at all says what it is.
TEST(PictureExportTest, AHomeOfOddFilesNeitherHangsNorLosesTheCopy) {
  const fs::path home = test::TempDir("odd_home");
  HomeGuard guard(home);
  const fs::path dirs = home / ".config" / "user-dirs.dirs";
  for (const char* kind : {"fifo", "endless"}) {
    SCOPED_TRACE(kind);
    fs::remove_all(home / ".config");
    fs::create_directories(home / ".config");
    if (std::string(kind) == "fifo") ASSERT_EQ(::mkfifo(dirs.c_str(), 0600), 0);
    else fs::create_symlink("/dev/zero", dirs);
    // On a thread of its own, so that a read that never ends fails the test instead of hanging it.
    auto result = std::make_shared<std::pair<std::atomic<bool>, fs::path>>();
    std::thread([result] {
      result->second = eng::PictureExport::PicturesFolder();
      result->first = true;
    }).detach();
    for (int i = 0; i < 1000 && !result->first; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(result->first) << "still reading " << dirs;
    EXPECT_EQ(result->second, home / "Pictures");
  }
  fs::remove_all(home / ".config");

  const fs::path elsewhere = home / "disk" / "Photos";
  struct Case {
    const char* what;
    std::function<void()> make;
    fs::path copy;    // where the copy lands; empty: refused
    std::string why;  // the refusal
  } cases[] = {
      {"a link to a folder", [&] { fs::create_directories(elsewhere); fs::create_directory_symlink(elsewhere, home / "Pictures"); },
       fs::canonical(home) / "disk" / "Photos" / "KelvoRigs_keepsake_000001.png", ""},
      {"a dangling link", [&] { fs::create_directory_symlink(elsewhere, home / "Pictures"); }, {},
       (home / "Pictures").string() + " is a link to nothing, not a folder"},
      {"a link to a file", [&] { fs::create_directories(home / "disk"); std::ofstream(home / "disk" / "f") << "x"; fs::create_symlink(home / "disk" / "f", home / "Pictures"); }, {},
       (home / "Pictures").string() + " is a link to a regular file, not a folder"},
      {"a file", [&] { std::ofstream(home / "Pictures") << "x"; }, {},
       (home / "Pictures").string() + " is not a folder (a regular file); left it alone"},
      {"missing", [] {}, home / "Pictures" / "KelvoRigs_keepsake_000001.png", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(home / "Pictures");
    fs::remove_all(home / "disk");
    c.make();
    const eng::PictureExport::Result r = eng::PictureExport::Save({1, 2, 3}, "keepsake_000001.png");
    EXPECT_EQ(r.ok, !c.copy.empty()) << r.why;
    if (c.copy.empty()) {
      EXPECT_EQ(r.why, c.why);
    } else {
      EXPECT_EQ(r.where, c.copy.string());
      EXPECT_EQ(Bytes(c.copy), std::string("\1\2\3", 3));
    }
  }
}

}  // namespace
