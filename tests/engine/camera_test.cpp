// The camera follower: on the target, smooth when the target changes, never showing
// anything outside its bounds at any screen shape, zoomed in where the bounds are
// smaller than the view, and the camera given back as it was when it goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <string>
#include <vector>

#include "engine/camera/CameraFollow.h"
#include "engine/runtime/Engine.h"
#include "engine/core/Object.h"
#include "engine/render/WorldRenderer.h"
#include "support/EngineFixture.h"

namespace {

using eng::Vec2;

struct Screen {
  int w, h;
  const char* name;
};

const std::vector<Screen> kScreens{{1024, 768, "4x3"},  {1280, 720, "16x9"},   {2560, 1080, "21x9"},
                                   {720, 1280, "portrait phone"}, {768, 1024, "portrait tablet"}};

class CameraFollowTest : public test::EngineTest, public testing::WithParamInterface<Screen> {
 protected:
  void Configure(eng::EngineConfig& cfg) override {
    cfg.width = GetParam().w;
    cfg.height = GetParam().h;
  }
  void SetUp() override {
    EngineTest::SetUp();
    cam = e().CreateObject("Main Camera")->AddComponent<eng::Camera>();
    cam->orthographicSize = 5;
    cam->transform().setPosition({1, 2});
    target = e().CreateObject("Target");
    follow = e().CreateObject("Follow")->AddComponent<eng::CameraFollow>();
    follow->boundsMin = {-20, -6};
    follow->boundsMax = {20, 10};
    follow->offset = {0, 1};
    follow->SetTarget(target);
  }

  // The world rectangle the screen shows: lower-left and upper-right corners.
  std::pair<Vec2, Vec2> Visible() const {
    const Vec2 lo = cam->ScreenToWorldPoint({0, 0});
    const Vec2 hi = cam->ScreenToWorldPoint({float(GetParam().w), float(GetParam().h)});
    return {lo, hi};
  }
  void ExpectInsideBounds(const char* where) {
    const auto [lo, hi] = Visible();
    constexpr float eps = 1e-4f;
    EXPECT_GE(lo.x, follow->boundsMin.x - eps) << where;
    EXPECT_GE(lo.y, follow->boundsMin.y - eps) << where;
    EXPECT_LE(hi.x, follow->boundsMax.x + eps) << where;
    EXPECT_LE(hi.y, follow->boundsMax.y + eps) << where;
  }

  eng::Camera* cam = nullptr;
  eng::Object* target = nullptr;
  eng::CameraFollow* follow = nullptr;
};

TEST_P(CameraFollowTest, TheViewStaysInsideTheBoundsWhereverTheTargetGoes) {
  struct Spot {
    Vec2 at;
    const char* name;
  };
  for (const Spot& s : {Spot{{-40, -20}, "beyond the lower left"}, Spot{{40, 30}, "beyond the upper right"},
                        Spot{{-19, 0}, "at the left wall"}, Spot{{19.5f, 9}, "at the right top"},
                        Spot{{0, 0}, "in the middle"}}) {
    target->transform().setPosition(s.at);
    e().RunSeconds(3);
    ExpectInsideBounds(s.name);
  }
  // Well inside, the camera sits on the target (plus its offset).
  target->transform().setPosition({1, 1.5f});
  e().RunSeconds(3);
  EXPECT_NEAR(cam->transform().position().x, 1, 0.01f);
  EXPECT_NEAR(cam->transform().position().y, 2.5f, 0.01f);
}

TEST_P(CameraFollowTest, NarrowOrLowBoundsZoomInInsteadOfShowingPastThem) {
  // A level 8 wide and 6 high is smaller than a 10-unit-high view in every shape.
  follow->boundsMin = {-4, -3};
  follow->boundsMax = {4, 3};
  follow->minHalfWidth = 8;  // a wish for a wide view; the bounds win
  target->transform().setPosition({3, 2});
  e().RunSeconds(1);
  ExpectInsideBounds("small level");
  const auto [lo, hi] = Visible();
  // The view fills the level along its tighter axis.
  const bool widthBinds = float(GetParam().w) / GetParam().h >= 8.0f / 6.0f;
  if (widthBinds) EXPECT_NEAR(hi.x - lo.x, 8, 0.01f);
  else EXPECT_NEAR(hi.y - lo.y, 6, 0.01f);
}

TEST_P(CameraFollowTest, TheFollowersViewWishIsKeptWhereTheLevelAllowsIt) {
  // At least 9 units either side of the target, at every shape: portrait zooms out.
  follow->minHalfWidth = 9;
  follow->boundsMin = {-40, -20};
  follow->boundsMax = {40, 40};
  e().RunSeconds(0.5);
  const auto [lo, hi] = Visible();
  EXPECT_GE((hi.x - lo.x) * 0.5f, 9 - 1e-3f);
  EXPECT_GE((hi.y - lo.y) * 0.5f, 5 - 1e-3f);
}

TEST_P(CameraFollowTest, ANewTargetIsReachedSmoothlyAndTheCameraIsGivenBack) {
  target->transform().setPosition({-10, 0});
  e().Frame();  // the first frame snaps onto the target
  const Vec2 start = cam->transform().position();
  EXPECT_NEAR(start.x, std::max(-10.0f, follow->boundsMin.x + follow->viewHalfSize().x), 1e-3f);

  eng::Object* other = e().CreateObject("Other");
  other->transform().setPosition({10, 0});
  follow->SetTarget(other);
  e().Frame();
  const Vec2 one = cam->transform().position();
  EXPECT_GT(one.x, start.x);
  EXPECT_LT(one.x - start.x, 0.25f * (10 - start.x)) << "one frame moves only part of the way";
  e().RunSeconds(1);
  const float goal = std::min(10.0f, follow->boundsMax.x - follow->viewHalfSize().x);
  EXPECT_NEAR(cam->transform().position().x, goal, 0.02f);

  // The target gone: the camera stays where it is.
  e().Destroy(other);
  e().RunSeconds(0.5);
  EXPECT_NEAR(cam->transform().position().x, goal, 0.02f);

  e().Destroy(follow->gameObject());
  e().Frame();
  EXPECT_EQ(cam->transform().position(), (Vec2{1, 2}));
  EXPECT_EQ(cam->orthographicSize, 5.0f);
  EXPECT_EQ(cam->minHalfWidth, 0.0f);
}

// The picture: a level drawn exactly over the bounds fills the whole screen, with
// the target in a far corner, so no pixel of the sky beyond it shows.
class CameraFollowPictureTest : public CameraFollowTest {
 protected:
  void Configure(eng::EngineConfig& cfg) override {
    CameraFollowTest::Configure(cfg);
    cfg.createRenderer = true;
  }
};

TEST_P(CameraFollowPictureTest, OnlyTheLevelIsOnScreen) {
  constexpr std::uint32_t kLevel = 0x3070a0ffu;
  eng::Object* level = e().CreateObject("Level");
  level->transform().setPosition({0, 2});  // the middle of the bounds
  auto* sr = level->AddComponent<eng::SpriteRenderer>();
  sr->sprite = eng::MakeSprite(eng::Texture::Solid(4, 4, kLevel, "level"), {0.5f, 0.5f}, 1);
  sr->drawMode = eng::SpriteRenderer::DrawMode::Sliced;
  sr->size = follow->boundsMax - follow->boundsMin;
  for (Vec2 corner : {Vec2{-50, -50}, Vec2{50, 50}, Vec2{-50, 50}}) {
    target->transform().setPosition(corner);
    e().RunSeconds(2);
    e().RenderNow();
    // The game's screen (a window held upright shows it as a band across its middle).
    const int w = e().screenWidth(), h = e().screenHeight();
    for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {w / 2, h / 2}})
      EXPECT_EQ(test::ScreenPixel(e(), x, y), kLevel) << "pixel " << x << "," << y;
  }
}

std::string ScreenName(const testing::TestParamInfo<Screen>& i) {
  std::string n = i.param.name;
  for (char& c : n)
    if (c == ' ') c = '_';
  return n;
}
INSTANTIATE_TEST_SUITE_P(Screens, CameraFollowTest, testing::ValuesIn(kScreens), ScreenName);
INSTANTIATE_TEST_SUITE_P(Screens, CameraFollowPictureTest, testing::ValuesIn(kScreens), ScreenName);

}  // namespace
