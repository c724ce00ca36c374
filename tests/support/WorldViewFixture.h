#pragma once
// A headless engine with a W x H renderer and a sky-blue camera at the origin, for
// tests that look at what the world draws: the colour over a world point, and a
// screenshot into $KR_SHOTS when it is set (to look at by eye).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/runtime/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/render/WorldRenderer.h"
#include "support/EngineFixture.h"

namespace test {

struct Rgb {
  int r, g, b;
};

template <int W, int H>
class WorldViewTest : public EngineTest {
 protected:
  static constexpr unsigned kSky = 0x9fd8f5;
  void Configure(eng::EngineConfig& cfg) override {
    cfg.createRenderer = true;
    cfg.width = W;
    cfg.height = H;
  }
  // Half the view's height in world units.
  eng::Camera* MakeCamera(float orthographicSize) {
    camera = e().CreateObject("Camera")->AddComponent<eng::Camera>();
    camera->orthographicSize = orthographicSize;
    camera->backgroundColor = eng::Color::Hex(kSky);
    return camera;
  }
  // The last frame's colour over a world point.
  Rgb At(eng::Vec2 world) {
    const eng::Vec2 s = camera->WorldToScreenPoint(world);
    const std::uint32_t px = ScreenPixel(e(), int(s.x), int(s.y));
    return {int(px >> 24), int((px >> 16) & 0xff), int((px >> 8) & 0xff)};
  }
  void Shot(const std::string& name) {
    if (const char* dir = std::getenv("KR_SHOTS")) e().renderer()->SaveScreenshot(std::string(dir) + "/" + name);
  }
  eng::Camera* camera = nullptr;
};

}  // namespace test
