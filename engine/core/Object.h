#pragma once
// A scene object: a name, an active flag, a transform, components and children.
// A scene owns its root objects; an object owns its components and children.
#include <atomic>
#include <cassert>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace eng {

class Object;

// Position, z rotation (degrees) and scale, local to the parent.
class Transform {
 public:
  explicit Transform(Object* o) : object_(o) {}
  Object* gameObject() const { return object_; }

  Vec2 localPosition() const { return localPosition_; }
  void setLocalPosition(Vec2 p) {
    localPosition_ = p;
    Edited();
  }
  float localRotation() const { return localRotation_; }
  void setLocalRotation(float deg) {
    localRotation_ = deg;
    Edited();
  }
  Vec2 localScale() const { return localScale_; }
  void setLocalScale(Vec2 s) {
    localScale_ = s;
    Edited();
  }
  void setLocalScale(float s) { setLocalScale(Vec2{s, s}); }
  // Counts every change of any transform (place, turn, scale, parent): the same count
  // twice means nothing moved in between.
  static std::uint64_t edits() { return edits_; }

  // Marked by the physics world while a step runs on the physics thread beside the
  // drawing: nothing may move a transform then (the step reads them, and the drawing
  // shows the world as the last step left it). Debug builds assert it in every setter.
  static void MarkStepBesideDrawing(bool on) { stepBesideDrawing_.store(on, std::memory_order_release); }
  static bool stepBesideDrawing() { return stepBesideDrawing_.load(std::memory_order_acquire); }

  Vec2 position() const;            // world
  void setPosition(Vec2 world);
  float rotation() const;           // world z rotation in degrees
  void setRotation(float worldDeg);
  Vec2 lossyScale() const;

  Affine localToWorld() const;
  Affine worldToLocal() const { return localToWorld().Inverse(); }
  Vec2 TransformPoint(Vec2 local) const { return localToWorld().Apply(local); }
  Vec2 InverseTransformPoint(Vec2 world) const { return worldToLocal().Apply(world); }

  Transform* parent() const;
  void SetParent(Transform* parent, bool worldPositionStays = true);
  std::size_t childCount() const;
  Transform* GetChild(std::size_t i) const;
  Transform* Find(std::string_view path) const;

 private:
  friend class Object;
  Object* object_;
  Vec2 localPosition_{0, 0};
  float localRotation_ = 0;
  Vec2 localScale_{1, 1};
  static inline std::uint64_t edits_ = 0;
  static inline std::atomic<bool> stepBesideDrawing_{false};
  static void Edited() {
    assert(!stepBesideDrawing() && "a transform moved while a physics step ran beside the drawing");
    ++edits_;
  }
};

class Object : public Lifetime {
 public:
  explicit Object(std::string name);
  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  Object* parent() const { return parent_; }
  const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
  void SetParent(Object* parent, bool worldPositionStays = true);
  // Child by name, or by a path of names "A/B/C" below this object.
  Object* Find(std::string_view path) const;
  std::string Path() const;

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    raw->steps_ = StepsOf<T>();
    Attach(std::move(c));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (!c->destroyMarked_)
        if (T* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> r;
    for (auto& c : components_)
      if (T* t = dynamic_cast<T*>(c.get())) r.push_back(t);
    return r;
  }
  // Depth first, this object first; inactive objects only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
      if (T* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
      if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto& ch : children_) ch->GetComponentsInChildren<T>(out, includeInactive);
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> r;
    GetComponentsInChildren<T>(r, includeInactive);
    return r;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Object* o = this; o; o = o->parent_)
      if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // A named message to every component of this object that offers the operation.
  // Delivered whatever the object's active state; no receiver is fine.
  void SendMessage(std::string_view method, const Arg& arg = {});

  bool destroyMarked() const { return destroyMarked_; }

 private:
  friend class SceneTree;
  friend class Transform;
  friend class Scene;
  void Attach(std::unique_ptr<Component> c);
  void RefreshActive(bool parentActive);

  std::string name_;
  Transform transform_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // true once placed under an active parent / scene
  bool inScene_ = false;
  bool destroyMarked_ = false;
  Object* parent_ = nullptr;
  std::vector<std::unique_ptr<Object>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
  return object_ ? object_->GetComponent<T>() : nullptr;
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return object_ ? object_->GetComponentInChildren<T>(includeInactive) : nullptr;
}

}  // namespace eng
