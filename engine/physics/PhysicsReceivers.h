#pragma once
// What a component can hear of the physics, each by deriving from its interface
// beside Component (a component that derives from neither hears nothing):
//   TriggerReceiver  the trigger contacts of its object's colliders, after the world
//                    step (Collider2D.h says who hears what, and in which order);
//   PressReceiver    presses on its object's own colliders that no UI element took:
//                    OnMouseDown on the press, OnMouseDrag while held, OnMouseUp on
//                    the release wherever it happens (PhysicsWorld::PointerDown).
namespace eng {

class Collider2D;

class TriggerReceiver {
 public:
  virtual ~TriggerReceiver() = default;
  virtual void OnTriggerEnter2D(Collider2D*) {}
  virtual void OnTriggerExit2D(Collider2D*) {}
};

class PressReceiver {
 public:
  virtual ~PressReceiver() = default;
  virtual void OnMouseDown() {}
  virtual void OnMouseUp() {}
  virtual void OnMouseDrag() {}
};

}  // namespace eng
