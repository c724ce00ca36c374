// The keepsake picture of a finished building: written at the finish press, whole
// or not at all, the newest twelve kept; the lobby's strip that shows them.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/BackgroundWork.h"
#include "engine/core/Log.h"
#include "engine/particles/ParticleSystem.h"
#include "game/building/BuildManager.h"
#include "game/building/Keepsake.h"
#include "game/building/Panel_Keepsakes.h"
#include "support/BlankPng.h"
#include "support/MainSceneFixture.h"

namespace {

namespace fs = std::filesystem;

// Runs the finish of a building in the real main scene and checks the picture files it leaves in
// the data folder. Finish brings the site to its end, presses the button and then flushes, because
// pictures are written apart from the call that asks for them. After that the tests compare file
// names, decoded pixels and error lines in the log. Any further Save needs its own Flush before
// the folder is read. The folder starts out absent, and some tests fill or spoil it before the
// press.
class KeepsakeTest : public test::MainSceneTest {
 protected:
  void SetUp() override {
    MainSceneTest::SetUp();
    build = gm->mng_Build.get();
    folder = e().dataDir() / "keepsakes";
  }
  // A finished site with its toys delivered, then the finish press.
  void Finish() {
    build->Setting_Building(3);
    build->setBuildRatio(1);
    build->Show();
    e().RunSeconds(5.2);
    Click("Btn_BuildEnd");
    kr::Keepsake::Flush();
  }
  // Keeps the order of List, newest first, which the expected names below depend on.
  std::vector<std::string> Names() {
    std::vector<std::string> n;
    for (auto& p : kr::Keepsake::List()) n.push_back(p.filename().string());
    return n;
  }
  int ErrorLines() {
    int n = 0;
    // rfind with position 0 matches only at the start of the line. The count covers everything
    // logged since the last Clear.
    for (auto& l : eng::Log::Lines()) n += l.rfind("[error] Could not save the keepsake picture", 0) == 0;
    return n;
  }
  kr::BuildManager* build = nullptr;
  fs::path folder;
};

// The picture as RGBA pixels, rows from the top.
std::vector<std::uint32_t> Pixels(const fs::path& file) {
  SDL_Surface* raw = IMG_Load(file.string().c_str());
  if (!raw) return {};
  SDL_Surface* pic = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  std::vector<std::uint32_t> px;
  if (pic->w == kr::Keepsake::kWidth && pic->h == kr::Keepsake::kHeight)
    for (int y = 0; y < pic->h; ++y)
      for (int x = 0; x < pic->w; ++x) px.push_back(static_cast<std::uint32_t*>(pic->pixels)[y * (pic->pitch / 4) + x]);
  SDL_FreeSurface(pic);
  return px;
}

TEST_F(KeepsakeTest, TheFinishPressSavesThePictureOfTheSiteWithTheFourFriends) {
  Finish();
  ASSERT_EQ(Names(), std::vector<std::string>{"keepsake_000001.png"});
  EXPECT_EQ(ErrorLines(), 0);
  // The same site without its building and without the friends, to tell what they add.
  build->spr_Building.get()->sprite = nullptr;
  const fs::path bare = kr::Keepsake::Save(*build->obj_Build.get(), *eng::Camera::main(), {});
  kr::Keepsake::Flush();
  const auto with = Pixels(folder / "keepsake_000001.png"), without = Pixels(bare);
  ASSERT_EQ(with.size(), std::size_t(kr::Keepsake::kWidth) * kr::Keepsake::kHeight);
  ASSERT_EQ(without.size(), with.size());
  // Counts the pixels in row y, from x0 up to but not including x1, that are not identical in the
  // two pictures.
  auto differ = [&](int x0, int x1, int y) {
    int n = 0;
    for (int x = x0; x < x1; ++x) n += with[std::size_t(y) * kr::Keepsake::kWidth + std::size_t(x)] != without[std::size_t(y) * kr::Keepsake::kWidth + std::size_t(x)];
    return n;
  };
  // The building stands 2.6 units right of centre (54 pixels a unit): its middle row
  // differs across its width; the friends fill the bottom-left; the sky is the same.
  const int bx = int((2.6f + 5 * 16.0f / 9) * 54), by = int((5 + 3 - 1.5f) * 54);
  // bx is 620 and by is 351, so this looks at columns 560 to 679 and wants more than 80 of the 120
  // changed. The last check, near the top edge, wants no change at all, which shows that the
  // differences come from what was removed.
  EXPECT_GT(differ(bx - 60, bx + 60, by), 80);
  EXPECT_GT(differ(20, 480, 470), 200);
  EXPECT_EQ(differ(0, 200, 5), 0);
}

TEST_F(KeepsakeTest, OnlyTheNewestTwelveAreKept) {
  fs::create_directories(folder);
  for (int i = 1; i <= 13; ++i) {
    char name[32];
    // Padding to six digits makes the names sort in the order of their numbers.
    std::snprintf(name, sizeof name, "keepsake_%06d.png", i);
    std::ofstream(folder / name) << "old";
  }
  // The unfinished file must not count as picture 20: the new one is expected to be 14, one above
  // the highest finished picture. Keeping twelve then leaves 14 down to 3.
  std::ofstream(folder / "keepsake_000020.png.part") << "a write that never ended";
  std::ofstream(folder / "notes.txt") << "not ours";
  Finish();
  const auto names = Names();
  ASSERT_EQ(names.size(), 12u);
  EXPECT_EQ(names.front(), "keepsake_000014.png");
  EXPECT_EQ(names.back(), "keepsake_000003.png");
  EXPECT_FALSE(fs::exists(folder / "keepsake_000002.png"));
  EXPECT_TRUE(fs::exists(folder / "notes.txt"));
}

TEST_F(KeepsakeTest, PicturesAskedForWhileOneIsBeingWrittenTakeNumbersOfTheirOwn) {
  Finish();
  // No Flush between the calls, so a number cannot be chosen only from the files already on disk;
  // otherwise two pictures could get the same name.
  for (int i = 0; i < 3; ++i) kr::Keepsake::Save(*build->obj_Build.get(), *eng::Camera::main(), build->spr_friends);
  kr::Keepsake::Flush();
  EXPECT_EQ(Names(), (std::vector<std::string>{"keepsake_000004.png", "keepsake_000003.png", "keepsake_000002.png",
                                               "keepsake_000001.png"}));
}

// Every name in the folder that is not a picture of ours.
std::vector<std::string> Others(const fs::path& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string n = it->path().filename().string();
    if (n.find(".part") != std::string::npos) out.push_back(n);
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(KeepsakeTest, APictureThatCannotBeWrittenLeavesNothingHalfDoneAndOneErrorLine) {
  const fs::path elsewhere = folder.parent_path() / "elsewhere";
  auto twelveOld = [](const fs::path& f) {
    fs::create_directories(f);
    for (int i = 1; i <= 12; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "keepsake_%06d.png", i);
      std::ofstream(f / name) << "an older picture";
    }
  };
  const std::string f = folder.string();
  struct Case {
    const char* what;
    std::function<void()> spoil;
    std::size_t keptThere;  // pictures left in the folder the keepsakes are read from
    std::string says;       // the error line after "Could not save the keepsake picture: "
    std::string ends;       // ... which, when `says` is only its start, ends so
  } cases[] = {
      {"the folder is a file", [&] { std::ofstream(folder) << "x"; }, 0,
       f + " is not a folder (a regular file); left it alone", ""},
      {"the folder is a FIFO", [&] { ASSERT_EQ(mkfifo(folder.c_str(), 0600), 0); }, 0,
       f + " is not a folder (a FIFO); left it alone", ""},
      {"the folder is a link to another folder",
       [&] {
         twelveOld(elsewhere);
         fs::create_directory_symlink(elsewhere, folder);
       },
       0, f + " is a link, not a folder of ours; left it alone", ""},
      {"the folder is a dangling link", [&] { fs::create_directory_symlink(elsewhere / "gone", folder); }, 0,
       f + " is a link to nothing, not a folder of ours; left it alone", ""},
      // A full disk: every write past the first kilobyte fails, as on a full card.
      {"the disk is full",
       [&] {
         twelveOld(folder);
         std::signal(SIGXFSZ, SIG_IGN);
         rlimit small{1024, RLIM_INFINITY};
         ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
       },
       12, "writing " + f + "/keepsake_000013.png.part.", ": File too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder);  // a link goes, not what it points at
    fs::remove_all(elsewhere);
    c.spoil();
    eng::Log::Clear();
    Finish();
    rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &unlimited);
    EXPECT_EQ(ErrorLines(), 1);
    const std::string start = "[error] Could not save the keepsake picture: ";
    for (const std::string& l : eng::Log::Lines()) {
      if (l.rfind(start, 0) != 0) continue;
      if (c.ends.empty()) {
        EXPECT_EQ(l, start + c.says);
      } else {
        EXPECT_EQ(l.rfind(start + c.says, 0), 0u) << l;
        EXPECT_TRUE(l.size() > c.ends.size() && l.compare(l.size() - c.ends.size(), c.ends.size(), c.ends) == 0) << l;
      }
    }
    EXPECT_EQ(Names().size(), c.keptThere);
    EXPECT_TRUE(Others(folder).empty());
    if (fs::is_directory(elsewhere)) {
      EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), {}), 12);
    }
    // The game goes on: the ending plays and the lobby follows.
    for (auto& ps : build->particles_ending) EXPECT_TRUE(ps.get()->isEmitting());
    e().RunSeconds(6.7);
    EXPECT_EQ(Alpha("MainPanel"), 1);
  }
  fs::remove_all(folder);
}

// What another game, a crash or a prank left in the folder is never written through,
// waited on or taken: links and FIFOs under temporary names, another game's write in
// progress, and a number past six digits.
TEST_F(KeepsakeTest, NamesLeftInTheFolderAreNeverWrittenThroughOrTaken) {
  fs::create_directories(folder);
  const fs::path victim = folder.parent_path() / "victim.txt";
  std::ofstream(victim) << "keep me";
  fs::create_symlink(victim, folder / "keepsake_000001.png.part");
  ASSERT_EQ(mkfifo((folder / "keepsake_000002.png.part").c_str(), 0600), 0);
  std::ofstream(folder / "keepsake_999998.png.part.0123abcd") << "another game's picture, being written";
  std::ofstream(folder / "keepsake_999997.png") << "old";
  Finish();
  EXPECT_EQ(Names(), (std::vector<std::string>{"keepsake_999999.png", "keepsake_999997.png"}));
  Finish();
  EXPECT_EQ(Names(), (std::vector<std::string>{"keepsake_1000000.png", "keepsake_999999.png", "keepsake_999997.png"}));
  std::ifstream in(victim);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");
  EXPECT_EQ(Others(folder), (std::vector<std::string>{"keepsake_000001.png.part", "keepsake_000002.png.part",
                                                      "keepsake_999998.png.part.0123abcd"}));
  EXPECT_EQ(ErrorLines(), 0);
}

// A name planted at the last number a name of ours holds (eighteen digits) stops
// nothing: the pictures take free numbers below it and show. Before, the next took
// nineteen digits, a name no list ever showed, and every later one failed.
TEST_F(KeepsakeTest, ANamePlantedAtTheLastNumberStopsNoPicture) {
  fs::create_directories(folder);
  std::ofstream(folder / "keepsake_999999999999999999.png") << "planted";
  Finish();
  Finish();
  EXPECT_EQ(Names(), (std::vector<std::string>{"keepsake_999999999999999999.png", "keepsake_000002.png",
                                                "keepsake_000001.png"}));
  EXPECT_TRUE(Others(folder).empty());
  EXPECT_EQ(ErrorLines(), 0);
}

// A "keepsakes" that is a link to a folder of pictures elsewhere is not ours: nothing
// in it is listed, read or deleted (before, the album listed them and its delete
// removed them there).
TEST_F(KeepsakeTest, AKeepsakeFolderThatIsALinkShowsAndDeletesNothing) {
  const fs::path elsewhere = folder.parent_path() / "elsewhere";
  fs::create_directories(elsewhere);
  std::ofstream(elsewhere / "keepsake_000001.png", std::ios::binary) << test::BlankPng(32, 18);
  fs::create_directory_symlink(elsewhere, folder);
  EXPECT_TRUE(kr::Keepsake::List().empty());
  std::string why;
  std::vector<std::uint8_t> bytes;
  EXPECT_FALSE(kr::Keepsake::Delete(folder / "keepsake_000001.png", &why));
  EXPECT_EQ(why, "keepsake_000001.png is not a keepsake picture");
  EXPECT_FALSE(kr::Keepsake::Read(folder / "keepsake_000001.png", bytes, nullptr));
  EXPECT_TRUE(fs::exists(elsewhere / "keepsake_000001.png"));
  fs::remove(folder);
}

TEST_F(KeepsakeTest, TheLobbyStripShowsThePicturesNewestFirstOnceThereAreAny) {
  auto* panel = e().FindObjectOfType<kr::Panel_Keepsakes>();
  ASSERT_NE(panel, nullptr);
  // One frame lets the panel settle its control for an empty folder before it is checked.
  e().Frame();
  EXPECT_FALSE(panel->obj_control.get()->activeSelf());
  Finish();
  e().RunSeconds(6.7);
  Finish();
  e().RunSeconds(6.7);
  EXPECT_TRUE(panel->obj_control.get()->activeSelf());
  Click("Btn_Keepsakes");
  EXPECT_EQ(Alpha("Panel_Keepsakes"), 1);
  // Stops the test here if the count is wrong, since the two children are indexed below.
  ASSERT_EQ(panel->pictureCount(), 2);
  const auto& pics = panel->content.get()->gameObject()->children();
  EXPECT_EQ(pics[0]->name(), "Keepsake_keepsake_000002");
  // Being first among the children is not enough: the newest picture must also lie furthest left.
  EXPECT_LT(pics[0]->GetComponent<eng::RectTransform>()->offsetMin.x, pics[1]->GetComponent<eng::RectTransform>()->offsetMin.x);
  Back();
  EXPECT_EQ(Alpha("Panel_Keepsakes"), 0);
}

// A picture planted in the folder is outside input: one far larger than a keepsake (a
// small file that decodes to gigabytes) or not a picture at all is left out with one
// line, and the rest show.
TEST_F(KeepsakeTest, TheStripLeavesOutPicturesItCannotRead) {
  auto* panel = e().FindObjectOfType<kr::Panel_Keepsakes>();
  Finish();
  e().RunSeconds(6.7);
  std::ofstream(folder / "keepsake_000002.png", std::ios::binary) << test::BlankPng(4100, 4100);
  std::ofstream(folder / "keepsake_000003.png") << "<html>not a picture</html>";
  eng::Log::Clear();
  Click("Btn_Keepsakes");
  for (int i = 0; i < 100 && panel->pictureCount() != 1; ++i) {
    eng::background::Finish();
    e().Frame();
  }
  ASSERT_EQ(panel->pictureCount(), 1);
  EXPECT_EQ(panel->content.get()->gameObject()->children().back()->name(), "Keepsake_keepsake_000001");
  int lines = 0;
  for (auto& l : eng::Log::Lines()) lines += l.rfind("[error] Keepsake picture", 0) == 0;
  EXPECT_EQ(lines, 2);

  // With nothing readable left the strip closes, and its control goes.
  Back();
  fs::remove(folder / "keepsake_000001.png");
  Click("Btn_Keepsakes");
  for (int i = 0; i < 100 && panel->obj_control.get()->activeSelf(); ++i) {
    eng::background::Finish();
    e().Frame();
  }
  EXPECT_FALSE(panel->obj_control.get()->activeSelf());
  e().RunSeconds(1);
  EXPECT_EQ(Alpha("Panel_Keepsakes"), 0);
}

// Pictures planted in the folder cost the strip no more memory than keepsakes: one
// with more pixels than a keepsake is left out (before, anything up to 2048 x 2048 was
// kept whole, and twelve of those held 200 MB); one of another shape is kept at most a
// keepsake's size.
TEST_F(KeepsakeTest, PlantedPicturesAreKeptNoLargerThanAKeepsake) {
  auto* panel = e().FindObjectOfType<kr::Panel_Keepsakes>();
  Finish();
  e().RunSeconds(6.7);
  std::ofstream(folder / "keepsake_000002.png", std::ios::binary) << test::BlankPng(1200, 1200);
  std::ofstream(folder / "keepsake_000003.png", std::ios::binary) << test::BlankPng(1900, 200);
  eng::Log::Clear();
  Click("Btn_Keepsakes");
  for (int i = 0; i < 100 && !(panel->pictureCount() == 2 && panel->SpriteOf(folder / "keepsake_000003.png")); ++i) {
    eng::background::Finish();
    e().Frame();
  }
  ASSERT_EQ(panel->pictureCount(), 2);
  int lines = 0;
  for (auto& l : eng::Log::Lines())
    lines += l == "[error] Keepsake picture " + (folder / "keepsake_000002.png").string() + " left out: it is too large an image";
  EXPECT_EQ(lines, 1);
  for (const char* name : {"keepsake_000001.png", "keepsake_000003.png"}) {
    const eng::SpritePtr s = panel->SpriteOf(folder / name);
    ASSERT_TRUE(s && s->texture) << name;
    EXPECT_LE(s->texture->width(), kr::Keepsake::kWidth) << name;
    EXPECT_LE(s->texture->height(), kr::Keepsake::kHeight) << name;
  }
  EXPECT_EQ(panel->SpriteOf(folder / "keepsake_000003.png")->texture->width(), kr::Keepsake::kWidth);
}

// A folder full of files under keepsake names that are not pictures: the strip tries
// the newest twelve, as it shows no more, with one line each, then closes and its
// control goes. Before, each failure pulled the next older name in, until every one
// of 10,000 had been read and refused, a line each, over minutes.
TEST_F(KeepsakeTest, AFolderOfJunkCostsTheStripTwelveTriesAtMost) {
  auto* panel = e().FindObjectOfType<kr::Panel_Keepsakes>();
  Finish();  // keepsake_000001.png, a real picture, the oldest
  e().RunSeconds(6.7);
  for (int i = 2; i <= 400; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "keepsake_%06d.png", i);
    std::ofstream(folder / name) << "junk";
  }
  eng::Log::Clear();
  Click("Btn_Keepsakes");
  for (int i = 0; i < 100 && panel->obj_control.get()->activeSelf(); ++i) {
    eng::background::Finish();
    e().Frame();
  }
  EXPECT_FALSE(panel->obj_control.get()->activeSelf());
  int lines = 0;
  for (auto& l : eng::Log::Lines()) lines += l.rfind("[error] Keepsake picture", 0) == 0;
  EXPECT_EQ(lines, kr::Keepsake::kKept);
  e().RunSeconds(1);
  EXPECT_EQ(Alpha("Panel_Keepsakes"), 0);
}

}  // namespace
