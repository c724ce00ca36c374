// The keepsake picture of a finished building: written at the finish press, whole
// or not at all, the newest twelve kept; the lobby's strip that shows them.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/particlesystem/ParticleSystem.h"
#include "game/building/BuildManager.h"
#include "game/building/Keepsake.h"
#include "game/building/Panel_Keepsakes.h"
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

TEST_F(KeepsakeTest, APictureThatCannotBeWrittenLeavesNothingHalfDoneAndOneErrorLine) {
  // The inner folder "in" makes the blocking folders non-empty, so a plain remove cannot clear
  // them out of the way. A folder with a picture's name is neither listed nor counted as number 1,
  // since the save is still expected to fail on that name.
  struct Case {
    const char* what;
    void (*spoil)(const fs::path& folder);
  } cases[] = {
      {"the folder is a file", [](const fs::path& f) { std::ofstream(f) << "x"; }},
      {"the picture's name is a folder", [](const fs::path& f) { fs::create_directories(f / "keepsake_000001.png" / "in"); }},
      {"the temporary name is a folder",
       [](const fs::path& f) { fs::create_directories(f / "keepsake_000001.png.part" / "in"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Takes away what the previous case left, so each one starts without a folder and tries number
    // 1 again.
    fs::remove_all(folder);
    c.spoil(folder);
    eng::Log::Clear();
    Finish();
    EXPECT_EQ(ErrorLines(), 1);
    EXPECT_TRUE(Names().empty());
    // The game goes on: the ending plays and the lobby follows.
    for (auto& ps : build->particles_ending) EXPECT_TRUE(ps.get()->isEmitting());
    // Long enough for the ending to give way to the lobby, from which the next case can start.
    e().RunSeconds(6.7);
    EXPECT_EQ(Alpha("MainPanel"), 1);
  }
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

}  // namespace
