// The lobby and the building site on a window held upright: the landscape screen is a
// band across the output's middle, and above the band the output is the colour most
// of the band's top row has. Whatever of the scenery reaches that row is sliced flat
// there, in the middle of the sky (before, the lobby's sun was).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "engine/render/Renderer.h"
#include "support/MainSceneFixture.h"

namespace {

class UprightSceneryTest : public test::MainSceneTest {
 protected:
  void Configure(eng::EngineConfig& cfg) override {
    cfg.createRenderer = true;
    cfg.width = 720;
    cfg.height = 1280;
  }
  // The share of the game screen's top row within a few steps of its most common colour.
  double PlainShareOfTopRow() {
    e().RenderNow();
    eng::Renderer* r = e().renderer();
    const int w = r->width();
    std::vector<std::uint8_t> row(std::size_t(w) * 4);
    const SDL_Rect top{0, 0, w, 1};
    if (SDL_RenderReadPixels(r->sdl(), &top, SDL_PIXELFORMAT_RGBA32, row.data(), w * 4) != 0) return 0;
    auto near = [&](int a, int b) {
      for (int k = 0; k < 3; ++k)
        if (std::abs(int(row[std::size_t(4 * a + k)]) - int(row[std::size_t(4 * b + k)])) > 6) return false;
      return true;
    };
    int best = 0;
    for (int i = 0; i < w; i += 8) {
      int n = 0;
      for (int j = 0; j < w; ++j) n += near(i, j);
      best = std::max(best, n);
    }
    return double(best) / w;
  }
};

TEST_F(UprightSceneryTest, NothingOfTheLobbyOrTheSiteReachesTheTopOfTheBand) {
  ASSERT_EQ(e().screenHeight(), 405);
  struct Case {
    const char* what;
    std::function<void()> open;
  };
  const Case cases[] = {
      {"the lobby", [] {}},
      {"a finished site, its buses in", [&] {
         ASSERT_TRUE(gm->OpenFinishedSite(0));
         e().RunSeconds(4);
       }},
  };
  for (const Case& c : cases) {
    c.open();
    EXPECT_GT(PlainShareOfTopRow(), 0.99) << c.what << ": the band's top row is sky alone";
  }
}

}  // namespace
