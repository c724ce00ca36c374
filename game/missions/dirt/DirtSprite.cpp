/*
 * Animates a pile's height with a single tween and hands out its collider, which is looked up once
 * and then kept.
 */
#include "game/missions/dirt/DirtSprite.h"

#include "engine/core/Object.h"
#include "engine/physics/Collider2D.h"

namespace kr {

eng::Collider2D* DirtSprite::collider2D() {
  // Null marks an empty cache, so a pile without a collider is searched again on each call.
  if (!c2d) c2d = GetComponent<eng::Collider2D>();
  return c2d.get();
}

void DirtSprite::SetActive(bool active) {
  eng::Object* o = gameObject();
  eng::Transform* t = &o->transform();
  // Two tweens on one scale would fight until the older ends.
  tween_.Kill();
  // The completion step holds a Ref and checks it, because the pile may be gone when the tween
  // ends.
  eng::Ref<DirtSprite> self(this);
  tween_ = eng::tween::Float(
               o->lifeToken(), [t] { return t->localScale().y; },
               [t](float y) { t->setLocalScale({t->localScale().x, y}); }, active ? 1.0f : 0.0f, kTweenSeconds)
               .OnComplete([self] {
                 DirtSprite* pile = self.get();
                 if (!pile) return;
                 if (eng::Collider2D* c = pile->collider2D()) c->SetEnabled(true);
               });
}

}  // namespace kr
