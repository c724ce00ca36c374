#pragma once
// The orthographic camera the world is drawn through: where it stands is the centre of
// the screen, and its size is half the view height in world units.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

class Camera : public Component {
  KR_COMPONENT(Camera, Component)
 public:
  float orthographicSize = 5.0f;  // half the view height in world units
  float minHalfWidth = 0;          // when set, narrow screens zoom out to show at least this much
  Color backgroundColor = Color::Hex(0x9fd8f5);
  // The first camera enabled (the scene's own), without searching the scene.
  static Camera* main();
  void OnEnable() override;
  void OnDisable() override;
  // Screen pixels (y-up) <-> world.
  Vec2 ScreenToWorldPoint(Vec2 screen) const;
  Vec2 WorldToScreenPoint(Vec2 world) const;
  float PixelsPerUnit() const;
};

}  // namespace eng
