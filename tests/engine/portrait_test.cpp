// A window held upright: the game's landscape screen shows whole as a 16:9 band
// across the middle of the output, with the sky's colour above it and the ground's
// below; the game sees only the band, and a script's positions (a screenshot's
// pixels) land where the screenshot shows them.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/render/Renderer.h"
#include "engine/render/WorldRenderer.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiSystem.h"
#include "support/EngineFixture.h"

namespace {

using eng::Color;
using eng::Vec2;

constexpr Color kSky{0.5f, 0.75f, 1, 1}, kGround{0.5f, 0.25f, 0, 1}, kSun{1, 1, 0, 1};

// The whole screen: sky over ground, and a sun standing on the top edge.
class Scenery : public eng::WorldDrawable {
  KR_COMPONENT(Scenery, eng::WorldDrawable)
 public:
  void Draw(eng::Renderer& r, const eng::Camera&) override {
    const float w = float(r.width()), h = float(r.height());
    Fill(r, {0, h / 2}, {w, h}, kSky);
    Fill(r, {0, 0}, {w, h / 2}, kGround);
    Fill(r, {w * 0.2f, h - 10}, {w * 0.35f, h}, kSun);
  }
  static void Fill(eng::Renderer& r, Vec2 lo, Vec2 hi, Color c) {
    const Vec2 p[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
    const Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    r.DrawQuad(nullptr, p, uv, c);
  }
};

struct Shape {
  int width, height;
  int screenHeight, originY;  // what the game sees, and where its screen starts
};

class PortraitTest : public test::EngineTest, public testing::WithParamInterface<Shape> {
 protected:
  void Configure(eng::EngineConfig& cfg) override {
    cfg.createRenderer = true;
    cfg.width = GetParam().width;
    cfg.height = GetParam().height;
  }
  // Top-left pixel (x, y) of a saved screenshot, as 0xRRGGBB.
  static std::uint32_t Pixel(SDL_Surface* s, int x, int y) {
    const auto* p = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
  }
  static std::uint32_t Rgb(Color c) {
    auto b = [](float v) { return std::uint32_t(v * 255 + 0.5f); };
    return b(c.r) << 16 | b(c.g) << 8 | b(c.b);
  }
};

TEST_P(PortraitTest, TheLandscapeScreenShowsWholeWithItsSkyAboveAndItsGroundBelow) {
  const Shape s = GetParam();
  EXPECT_EQ(e().screenWidth(), s.width);
  EXPECT_EQ(e().screenHeight(), s.screenHeight);
  EXPECT_EQ(e().screenOrigin().y, float(s.originY));
  EXPECT_STREQ(SDL_GetHint(SDL_HINT_ORIENTATIONS), "LandscapeLeft LandscapeRight");

  e().CreateObject("Camera")->AddComponent<eng::Camera>();
  e().CreateObject("Scenery")->AddComponent<Scenery>();
  e().RenderNow();
  const std::string path = (test::TempDir("shot") / "frame.png").string();
  ASSERT_TRUE(e().renderer()->SaveScreenshot(path));
  SDL_Surface* loaded = IMG_Load(path.c_str());
  ASSERT_NE(loaded, nullptr);
  SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->w, s.width);
  EXPECT_EQ(shot->h, s.height);
  const int mid = s.width / 2, sunX = s.width * 27 / 100;
  auto near = [&](int x, int y, Color c) {
    const std::uint32_t got = Pixel(shot, x, y), want = Rgb(c);
    for (int shift : {0, 8, 16})
      if (std::abs(int((got >> shift) & 255) - int((want >> shift) & 255)) > 2) return false;
    return true;
  };
  // The band holds the scene as drawn, the sun on its top edge.
  EXPECT_TRUE(near(sunX, s.originY + 2, kSun));
  EXPECT_TRUE(near(mid, s.originY + s.screenHeight / 4, kSky));
  EXPECT_TRUE(near(mid, s.originY + s.screenHeight * 3 / 4, kGround));
  // Above it all is sky, even over the sun; below it all is ground.
  for (int y : {0, s.originY - 1})
    for (int x : {0, sunX, s.width - 1})
      if (s.originY > 0) EXPECT_TRUE(near(x, y, kSky)) << x << "," << y;
  for (int y : {s.originY + s.screenHeight, s.height - 1})
    for (int x : {0, sunX, s.width - 1})
      if (s.originY > 0) EXPECT_TRUE(near(x, y, kGround)) << x << "," << y;
  SDL_FreeSurface(shot);
}

TEST_P(PortraitTest, AScriptsPositionsAndTapsAreTheScreenshotsPixels) {
  const Shape s = GetParam();
  eng::Object* canvas = e().CreateObject("Canvas");
  canvas->AddComponent<eng::RectTransform>();
  canvas->AddComponent<eng::Canvas>();
  eng::Object* go = e().CreateObject("Btn_Go", canvas);
  go->AddComponent<eng::RectTransform>()->SetAnchoredBox({0.5f, 0.5f}, {0, 0}, {200, 100});
  go->AddComponent<eng::Image>();
  int clicks = 0;
  go->AddComponent<eng::Button>()->AddListener([&] { ++clicks; });
  e().input().resolveTap = [this](const std::string& n) { return e().ui().TapPoint(e(), n); };
  const auto at = e().ui().TapPoint(e(), "Btn_Go");
  ASSERT_TRUE(at.has_value());
  EXPECT_FLOAT_EQ(at->y, float(s.originY) + float(s.screenHeight) / 2) << "the band's middle, in the whole picture";

  std::string err;
  auto script = eng::InputScript::Parse("0.1 tap Btn_Go\n0.5 down 20 " + std::to_string(s.originY + 10) + "\n", err);
  ASSERT_TRUE(script) << err;
  e().input().SetScript(*script);
  e().RunSeconds(0.3);
  EXPECT_EQ(clicks, 1);
  e().RunSeconds(0.3);
  EXPECT_EQ(e().input().mousePosition(), (Vec2{20, float(s.screenHeight - 10)})) << "10 pixels under the band's top";
}

INSTANTIATE_TEST_SUITE_P(Outputs, PortraitTest,
                         testing::Values(Shape{320, 180, 180, 0}, Shape{320, 240, 240, 0}, Shape{320, 640, 180, 230}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
