#pragma once
// A zone to fill, seen without reading: a dashed, rounded outline around a
// rectangle centred on the object, with a soft tint inside that rises from the
// bottom as the shown ratio goes from 0 to 1 and turns green when it is full. A full
// zone also shows a big tick in its middle, so "done" reads without telling colours
// apart.
//
// The ratio is either set directly (`ratio`) or read each frame from a component's
// float member (BindRatio), e.g. an objective's completeRatio. A bound source that
// has been destroyed leaves the last ratio read.
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture.h"
#include "engine/render/WorldRenderer.h"

namespace kr {

class ZoneMarker : public eng::WorldDrawable {
  KR_COMPONENT(ZoneMarker, eng::WorldDrawable)
 public:
  eng::Vec2 size{3, 2};        // world units, centred on the object
  float ratio = 0;             // 0..1, the part filled
  // The default art of the dashes and the tick.
  static constexpr const char* kDashArt = "world/marker_dash";
  static constexpr const char* kTickArt = "ui/badge_done";
  eng::SpritePtr dash;         // one dash of the outline (kDashArt by default)
  eng::SpritePtr tick;         // the mark of a full zone (kTickArt by default)
  float tickShare = 0.5f;      // its side, as a share of the zone's shorter side
  float dashLength = 0.42f;    // world units along the outline
  float dashGap = 0.2f;
  float dashThickness = 0.16f;
  float cornerRadius = 0.35f;
  eng::Color emptyTint = eng::Color::Hex(0xffffff, 0.3f);
  eng::Color fillTint = eng::Color::Hex(0xffc830, 0.8f);
  eng::Color fullTint = eng::Color::Hex(0x5ad04a, 0.85f);

  ZoneMarker();

  // Shows `source->*member` (clamped to 0..1) from the next frame on.
  template <class T>
  void BindRatio(T* source, float T::*member) {
    source_ = source;
    read_ = [member](const eng::Component& c) { return static_cast<const T&>(c).*member; };
  }
  // The ratio as drawn (after reading the bound source).
  float shownRatio() const { return ratio; }

  void Awake() override;
  void Update() override;
  bool AppendLook(std::vector<std::uint32_t>& key, const eng::Camera& cam) override;
  void Draw(eng::Renderer& r, const eng::Camera& cam) override;

 private:
  enum class Art { None, Dash, Tick };
  struct Quad {
    eng::Vec2 p[4];
    eng::Color tint;
    Art art;
  };
  eng::Texture* TextureOf(Art art) const;
  // Everything drawn, in screen pixels: tint, fill, the dashes, then the tick.
  void Quads(const eng::Camera& cam, std::vector<Quad>& out) const;

  eng::Ref<eng::Component> source_;
  std::function<float(const eng::Component&)> read_;
  mutable std::vector<Quad> quads_;
};

}  // namespace kr
