/*
 * Watches the keepsake list's generation number to switch the lobby control, and rebuilds the row
 * of pictures on each opening. Fill runs before the base Open, so the panel appears with its row
 * laid out. Sprites already loaded are carried over from one opening to the next.
 */
#include "game/building/Panel_Keepsakes.h"

#include "engine/runtime/Engine.h"
#include "engine/core/Object.h"
#include "engine/render/Texture.h"
#include "game/building/Keepsake.h"

namespace kr {

void Panel_Keepsakes::Update() {
  if (seenGeneration_ != Keepsake::Generation()) {
    seenGeneration_ = Keepsake::Generation();
    any_ = !Keepsake::List().empty();
  }
  if (eng::Object* c = obj_control.get(); c && c->activeSelf() != any_) c->SetActive(any_);
}

void Panel_Keepsakes::Open() {
  Fill();
  Panel::Open();
}

void Panel_Keepsakes::Fill() {
  eng::RectTransform* row = content.get();
  if (!row) return;
  eng::Engine& e = eng::Engine::Get();
  for (auto& child : row->gameObject()->children()) e.Destroy(child.get());
  shown_ = Keepsake::List();
  std::map<std::filesystem::path, eng::SpritePtr> keep;
  // x is the left edge of the next picture. With the default sizes two pictures are centred at 360
  // and 1040, and the row ends 1400 wide.
  float x = spacing;
  for (const auto& file : shown_) {
    eng::SpritePtr& sprite = keep[file];
    if (auto it = loaded_.find(file); it != loaded_.end()) sprite = it->second;
    if (!sprite)
      if (auto tex = eng::Texture::FromFile(file.string(), file.filename().string())) sprite = eng::MakeSprite(tex);
    if (!sprite) continue;  // unreadable: left out
    eng::Object* pic = e.CreateObject("Keepsake_" + file.stem().string(), row->gameObject());
    pic->AddComponent<eng::RectTransform>()->SetAnchoredBox({0, 0.5f}, {x + pictureSize.x * 0.5f, 0}, pictureSize);
    auto* img = pic->AddComponent<eng::Image>();
    img->sprite = sprite;
    img->raycastTarget = false;  // the strip under it takes the swipe
    x += pictureSize.x + spacing;
  }
  // Sprites of files no longer listed are let go here; an unreadable file holds a null entry and
  // is tried again at the next Fill.
  loaded_ = std::move(keep);
  row->SetAnchoredBox({0, 0.5f}, {x * 0.5f, 0}, {x, pictureSize.y});
  if (eng::ScrollRect* s = strip.get()) s->SetHorizontalNormalizedPosition(0);
}

}  // namespace kr
