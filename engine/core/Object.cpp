/*
 * Implements the object tree and the transforms that hang on it. A transform stores only local
 * values; world values are worked out on each call by walking up the parents, so moving a parent
 * needs no update below it. Objects report attached components and changes of active state to the
 * SceneTree, which runs the component hooks, and SetParent moves ownership between child lists and
 * the scene's roots.
 */
#include "engine/core/Object.h"

#include <algorithm>

#include "engine/core/SceneTree.h"
#include "engine/core/Log.h"

namespace eng {

// --- Transform ------------------------------------------------------------------

Affine Transform::localToWorld() const {
  // Each ancestor is multiplied on the left, so a point goes through this transform first and the
  // root's last.
  Affine m = Affine::TRS(localPosition_, localRotation_, localScale_);
  for (Object* p = object_->parent(); p; p = p->parent()) {
    const Transform& t = p->transform();
    m = Affine::TRS(t.localPosition_, t.localRotation_, t.localScale_) * m;
  }
  return m;
}

Vec2 Transform::position() const { return localToWorld().Apply({0, 0}); }

void Transform::setPosition(Vec2 world) {
  Object* p = object_->parent();
  localPosition_ = p ? p->transform().InverseTransformPoint(world) : world;
  Edited();
}

// A plain sum of degrees, not wrapped: 270 under a parent at 180 reads 450.
float Transform::rotation() const {
  float r = localRotation_;
  for (Object* p = object_->parent(); p; p = p->parent()) r += p->transform().localRotation_;
  return r;
}

void Transform::setRotation(float worldDeg) {
  Object* p = object_->parent();
  localRotation_ = worldDeg - (p ? p->transform().rotation() : 0.0f);
  Edited();
}

Vec2 Transform::lossyScale() const {
  Vec2 s = localScale_;
  for (Object* p = object_->parent(); p; p = p->parent()) s = Vec2::Scale(s, p->transform().localScale_);
  return s;
}

Transform* Transform::parent() const {
  Object* p = object_->parent();
  return p ? &p->transform() : nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  object_->SetParent(parent ? parent->gameObject() : nullptr, worldPositionStays);
}

std::size_t Transform::childCount() const { return object_->children().size(); }

Transform* Transform::GetChild(std::size_t i) const {
  const auto& ch = object_->children();
  return i < ch.size() ? &ch[i]->transform() : nullptr;
}

Transform* Transform::Find(std::string_view path) const {
  Object* o = object_->Find(path);
  return o ? &o->transform() : nullptr;
}

// --- Object ------------------------------------------------------------------------

Object::Object(std::string name) : name_(std::move(name)), transform_(this) {}

// Runs before the members are destroyed, so a Ref to this object or its components already reads
// null while they are being torn down.
Object::~Object() {
  KillToken();
  for (auto& c : components_) c->KillToken();
}

void Object::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // Set before the scene is told, because that call may run Awake at once, and Awake may ask for
  // its object.
  raw->object_ = this;
  components_.push_back(std::move(c));
  if (inScene_) SceneTree::Get().OnComponentAttached(raw);
}

void Object::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  // A root counts as having an active parent. Outside a scene only the flag is kept.
  if (inScene_) RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// Stops where the combined state does not change, since nothing below can change either. The hooks
// run before the children are visited and may switch this object again or add children, hence the
// fresh read of activeInHierarchy_ and the index loop.
void Object::RefreshActive(bool parentActive) {
  const bool now = parentActive && activeSelf_;
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  SceneTree::Get().OnActiveChanged(this, now);
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshActive(activeInHierarchy_);
}

void Object::SetParent(Object* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  for (Object* p = parent; p; p = p->parent_)
    if (p == this) {
      Log::Error("Cannot parent " + name_ + " under its own descendant");
      return;
    }
  // The world pose has to be taken while the old parent is still linked.
  const Vec2 worldPos = transform_.position();
  const float worldRot = transform_.rotation();
  const Vec2 worldScale = transform_.lossyScale();

  SceneTree& e = SceneTree::Get();
  std::unique_ptr<Object> self;
  auto& from = parent_ ? parent_->children_ : e.roots_;
  for (auto it = from.begin(); it != from.end(); ++it)
    if (it->get() == this) {
      self = std::move(*it);
      from.erase(it);
      break;
    }
  // Not found in its owner's list, so there is no ownership to move and the parent stays as it
  // was.
  if (!self) return;
  parent_ = parent;
  Transform::Edited();
  auto& to = parent ? parent->children_ : e.roots_;
  to.push_back(std::move(self));

  if (worldPositionStays) {
    // parent_ is already the new one, so these setters convert into its space.
    transform_.setPosition(worldPos);
    transform_.setRotation(worldRot);
    Vec2 ps = parent ? parent->transform_.lossyScale() : Vec2{1, 1};
    // World scale 6 under a parent scale of 2 is stored as 3. An axis where the parent's scale is
    // 0 takes the world value undivided.
    transform_.setLocalScale({ps.x != 0 ? worldScale.x / ps.x : worldScale.x,
                              ps.y != 0 ? worldScale.y / ps.y : worldScale.y});
  }
  RefreshActive(parent ? parent->activeInHierarchy_ : true);
}

// Looks only at direct children at each step, inactive ones too, and the first match wins without
// backtracking. An empty path gives this object, and "A/" gives the same as "A".
Object* Object::Find(std::string_view path) const {
  const Object* cur = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Object* next = nullptr;
    for (auto& ch : cur->children_)
      if (ch->name_ == part) {
        next = ch.get();
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Object*>(cur);
}

std::string Object::Path() const {
  std::string p = name_;
  for (Object* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
  return p;
}

void Object::SendMessage(std::string_view method, const Arg& arg) {
  // Index loop: a receiver may add components to this object.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (const MethodEntry* m = c->Methods()->Find(method)) m->call(c, arg);
  }
}

}  // namespace eng
