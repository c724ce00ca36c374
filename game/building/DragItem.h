#pragma once
// A delivered item: a random look with a collider sized to it, standing on its
// pivot at its bottom edge. The first press takes it off its bus (which goes for
// the next one) into "DragItemsRoot"; a drag moves it by physics, pushing what it
// meets; letting go flings it towards where the pointer left it.
//
// While it waits on its bus the item's body is kinematic and rides along; the
// press makes it a falling, tumbling body. The pointer that pressed the item is
// the one that drags and throws it: another finger neither takes nor moves it.
//
// However it is dragged or flung, a toy stays on the screen: the drag follows the
// finger only inside the site's playable box (SiteBounds), and a toy found outside
// it (knocked through a wall) is put back just inside, at rest.
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/WorldRenderer.h"
#include "engine/physics/PhysicsReceivers.h"

namespace kr {

class SiteBounds;

class DragItem : public eng::Component, public eng::PressReceiver {
  KR_COMPONENT(DragItem, eng::Component)
 public:
  // Template wiring.
  std::vector<eng::SpritePtr> sprites;  // the possible looks
  eng::Ref<eng::Camera> cam;            // set by the bus that made the item
  eng::AudioClip ac_drop;

  static constexpr float kFling = 10.0f;

  eng::Transform* tf_root();
  eng::Rigidbody2D* rigidbody();
  eng::SpriteRenderer* sprRend();
  eng::BoxCollider2D* boxCollider();
  eng::Vec2 pointerWorld() const { return curMousePos; }

  void Awake() override;
  void OnMouseDown() override;
  void OnMouseDrag() override;
  void OnMouseUp() override;
  // The check that keeps a taken toy inside the site.
  void FixedUpdate() override;

 private:
  // The pressing pointer's position in world units.
  eng::Vec2 PointerToWorld();
  // The box the toy's pivot may be in (everywhere without a site around it).
  eng::Rect Inside();

  eng::Ref<SiteBounds> bounds_;
  eng::Ref<eng::Object> root;
  eng::Ref<eng::Rigidbody2D> rigidbody2d;
  eng::Vec2 curMousePos;
  eng::Ref<eng::SpriteRenderer> rend;
  eng::Ref<eng::BoxCollider2D> col;
  int pointer = 0;
};

}  // namespace kr
