// The kept backdrop: offscreen frames put the unmoving scenery back from a copy
// instead of drawing it again, and must look exactly like frames drawn afresh,
// whatever changed in between.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/runtime/Engine.h"
#include "engine/destructible/DestructibleSprite.h"
#include "engine/render/Renderer.h"
#include "engine/render/WorldRenderer.h"
#include "support/EngineFixture.h"

namespace {

using eng::Color;
using eng::Vec2;

// Scenery that counts how often it is really drawn.
class CountingSprite : public eng::SpriteRenderer {
  KR_COMPONENT(CountingSprite, eng::SpriteRenderer)
 public:
  int draws = 0;
  void Draw(eng::Renderer& r, const eng::Camera& cam) override {
    ++draws;
    // The base class does the real drawing, so the count goes up without altering a pixel.
    eng::SpriteRenderer::Draw(r, cam);
  }
};

// Something that cannot be kept (drawn every frame, like the dirt).
class Overlay : public eng::WorldDrawable {
  KR_COMPONENT(Overlay, eng::WorldDrawable)
 public:
  void Draw(eng::Renderer& r, const eng::Camera&) override {
    const Vec2 p[4] = {{10, 10}, {30, 10}, {30, 30}, {10, 30}};
    const Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    // At half alpha the scenery beneath shows through, so a wrong backdrop under this quad still
    // changes the compared pixels.
    r.DrawQuad(nullptr, p, uv, Color{1, 0, 0, 0.5f});
  }
};

// The scene is layered by sortingOrder: sky -20, hill -10, ground -5, then the overlay at 0, which
// splits what can be kept from the front sprite at 5.
class BackdropTest : public test::EngineTest {
 protected:
  void Configure(eng::EngineConfig& cfg) override {
    cfg.createRenderer = true;
    cfg.width = 160;
    cfg.height = 120;
  }
  void SetUp() override {
    test::EngineTest::SetUp();
    eng::Object* cam = e().CreateObject("Camera");
    camera = cam->AddComponent<eng::Camera>();
    // The view is twice this size in height: 120 px / (2 * 6) = 10 px per unit, the same scale the
    // sprites use, so one texel covers one screen pixel.
    camera->orthographicSize = 6;  // 10 px per unit
    // 200x140 texels make 20x14 units against a 16x12 view, so the sky still fills the frame after
    // the camera moves by 0.5.
    sky = Sprite("Sky", {0, 0}, 0xff8040ffu, 200, 140, -20);
    hill = Sprite("Hill", {2, -2}, 0x80ff8040u, 60, 30, -10);  // half transparent
    eng::Object* g = e().CreateObject("Ground");
    g->transform().setPosition({0, -4});
    ground = g->AddComponent<eng::DestructibleSprite>();
    ground->sprite = eng::MakeSprite(eng::Texture::Solid(80, 20, 0xff3070a0u, "ground"), {0.5f, 0.5f}, 10);
    ground->sortingOrder = -5;
    e().CreateObject("Overlay")->AddComponent<Overlay>()->sortingOrder = 0;
    // In front of what cannot be kept: never part of the backdrop.
    front = Sprite("Front", {-3, 1}, 0xffffff00u, 20, 20, 5);
  }
  // w and h are texels; at 10 per unit with a centred pivot, a 60x30 sprite spans 6x3 units around
  // its position.
  CountingSprite* Sprite(const char* name, Vec2 at, std::uint32_t rgba, int w, int h, int order) {
    eng::Object* o = e().CreateObject(name);
    o->transform().setPosition(at);
    auto* s = o->AddComponent<CountingSprite>();
    s->sprite = eng::MakeSprite(eng::Texture::Solid(w, h, rgba, name), {0.5f, 0.5f}, 10);
    s->sortingOrder = order;
    return s;
  }
  // Renders once with the backdrop allowed or not and returns the whole frame for an exact
  // comparison. The flag goes back to true afterwards, so a fresh frame doesn't leave the backdrop
  // off.
  std::vector<std::uint32_t> Frame(bool backdrop) {
    eng::Renderer& r = *e().renderer();
    r.allowBackdrop = backdrop;
    e().RenderNow();
    std::vector<std::uint32_t> px(std::size_t(r.width() * r.height()));
    SDL_RenderReadPixels(r.sdl(), nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), r.width() * 4);
    r.allowBackdrop = true;
    return px;
  }
  eng::Camera* camera = nullptr;
  CountingSprite *sky = nullptr, *hill = nullptr, *front = nullptr;
  eng::DestructibleSprite* ground = nullptr;
};

TEST_F(BackdropTest, UnchangedSceneryIsDrawnOnceAndFramesStayTheSame) {
  const auto fresh = Frame(false);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Frame(true), fresh) << "frame " << i;
  // Counts are taken after the first frames, which may include real draws while the copy is made;
  // only the difference over the next five matters.
  const int skyDraws = sky->draws, frontDraws = front->draws;
  for (int i = 0; i < 5; ++i) Frame(true);
  EXPECT_EQ(sky->draws, skyDraws);           // put back from the copy
  EXPECT_EQ(front->draws, frontDraws + 5);  // drawn every frame
}

TEST_F(BackdropTest, EveryChangeToTheSceneryShowsAtOnce) {
  // The cases run in order on one scene and their changes add up: the hill stays moved and tinted,
  // and hide and deactivate are undone by the case after each.
  struct Case {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"move", [&] { hill->transform().setPosition({1, -2}); }},
      {"tint", [&] { hill->color = Color{0.2f, 0.4f, 1, 1}; }},
      {"hide", [&] { hill->SetEnabled(false); }},
      {"show", [&] { hill->SetEnabled(true); }},
      {"deactivate", [&] { sky->gameObject()->SetActive(false); }},
      {"reactivate", [&] { sky->gameObject()->SetActive(true); }},
      {"stamp", [&] {
         // The temporary hole texture lives until the end of this full expression, so the raw
         // pointer holds for the whole call.
         ground->Stamp({0, -4}, {2, 2}, 0, eng::Texture::Solid(8, 8, 0xffffffffu, "hole").get(), Color::White(),
                       eng::DestructibleSprite::kAllLayers, eng::StampMode::Cut);
       }},
      {"camera", [&] { camera->transform().setPosition({0.5f, 0}); }},
      {"pixels", [&] {
         auto* s = hill->sprite->texture->surface();
         static_cast<std::uint32_t*>(s->pixels)[0] = 0xff0000ffu;
         // Only a texel was written: the hill's transform, colour and texture pointer are
         // unchanged, so this call is what announces the edit.
         hill->sprite->texture->MarkDirty();
       }},
  };
  Frame(true);
  Frame(true);  // the backdrop is in use from here on
  for (auto& c : cases) {
    c.change();
    for (int i = 0; i < 3; ++i) {
      // The kept frame comes first, so the backdrop path is the first to meet the change. The
      // later rounds cover frames where a renewed copy may be in use.
      const auto kept = Frame(true);
      EXPECT_EQ(kept, Frame(false)) << c.what << ", frame " << i;
    }
  }
}

}  // namespace
