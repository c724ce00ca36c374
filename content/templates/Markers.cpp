#include "content/templates/Markers.h"

#include "engine/runtime/Engine.h"
#include "engine/core/Object.h"
#include "engine/render/WorldRenderer.h"
#include "engine/resources/Resources.h"
#include "game/missions/markers/SpotMarker.h"
#include "game/missions/markers/ZoneMarker.h"

namespace content {

namespace {
// The arrow hovers over a vehicle's roof (the tallest stands about 2.6 units).
constexpr float kArrowHeight = 3.0f;
constexpr float kArrowBounce = 0.4f;
constexpr float kArrowPixelsPerUnit = 70;  // drawn large: about 1.7 x 2 units
constexpr int kArrowOrder = 30;  // in front of vehicles and dirt
constexpr int kFlagOrder = 3;    // behind the vehicles, in front of the ground
// The flag hops on its spot too, so it is found by its movement and not by its red.
constexpr float kFlagBounce = 0.18f;
constexpr float kFlagPeriod = 1.2f;
}  // namespace

eng::Object* BuildSpotMarker(eng::Object* parent, eng::Vec2 spot, SpotStyle style) {
  return eng::Engine::Get().Build(
      "SpotMarker",
      [&](eng::Object& root) {
        root.transform().setPosition(spot);
        eng::Object* pic = eng::Engine::Get().CreateObject("Picture", &root);
        auto* sr = pic->AddComponent<eng::SpriteRenderer>();
        auto* m = root.AddComponent<kr::SpotMarker>();
        m->picture = pic;
        if (style == SpotStyle::Arrow) {
          sr->sprite = eng::Resources::LoadSprite("world/marker_arrow", {0.5f, 0.0f}, kArrowPixelsPerUnit);
          sr->sortingOrder = kArrowOrder;
          m->restHeight = kArrowHeight;
          m->bounce = kArrowBounce;
        } else {
          sr->sprite = eng::Resources::LoadSprite("world/marker_flag", {0.24f, 0.04f}, 100);
          sr->sortingOrder = kFlagOrder;
          m->bounce = kFlagBounce;
          m->period = kFlagPeriod;
        }
        pic->transform().setLocalPosition({0, m->restHeight});
      },
      parent);
}

eng::Object* BuildZoneMarker(eng::Object* parent, eng::Vec2 centre, eng::Vec2 size) {
  return eng::Engine::Get().Build(
      "ZoneMarker",
      [&](eng::Object& root) {
        root.transform().setPosition(centre);
        root.AddComponent<kr::ZoneMarker>()->size = size;
      },
      parent);
}

}  // namespace content
