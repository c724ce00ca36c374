#include "engine/physics/Collider2D.h"

#include <cmath>

#include "engine/core/Object.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/Rigidbody2D.h"

namespace eng {

namespace {
std::uint64_t g_serial = 0;

Affine BodyFrame(const Object* o) {
  const Transform& t = o->transform();
  return Affine::TRS(t.position(), t.rotation(), {1, 1});
}
}  // namespace

Collider2D::Collider2D() : serial_(++g_serial) {}

Collider2D::~Collider2D() { Detach(); }

bool Collider2D::isLive() const { return !fixtures_.empty() && HostBody() != nullptr; }

int Collider2D::layer() const { return gameObject() ? PhysicsLayers::GetLayer(gameObject()) : 0; }

Rigidbody2D* Collider2D::NearestBody() const { return gameObject()->GetComponentInParent<Rigidbody2D>(); }

b2Body* Collider2D::HostBody() const {
  PhysicsWorld* w = PhysicsWorld::TryGet();
  if (!w) return nullptr;
  if (attached_) return attached_->LiveBody();
  if (static_ && w->impl().Owns(gen_)) return static_;
  return nullptr;
}

// --- life -------------------------------------------------------------------------------

void Collider2D::OnEnable() {
  PhysicsWorld::Impl::Add(PhysicsWorld::Get().impl().colliders, this);
  Attach();
}

void Collider2D::OnDisable() { Detach(); }

void Collider2D::Attach() {
  PhysicsWorld& w = PhysicsWorld::Get();
  Rigidbody2D* rb = NearestBody();
  if (rb) {
    if (!rb->LiveBody()) {
      // The body wakes later in this build; it adopts its colliders when it does.
      state_ = State::Pending;
      return;
    }
    attached_ = rb;
    rb->colliders_.push_back(this);
    state_ = State::Attached;
  } else {
    b2BodyDef def;
    def.type = b2_staticBody;
    staticPos_ = transform().position();
    staticRot_ = transform().rotation();
    def.position = ToB2(staticPos_);
    def.angle = staticRot_ * kDeg2Rad;
    static_ = w.impl().World().CreateBody(&def);
    gen_ = w.impl().gen;
    state_ = State::Static;
  }
  Build();
}

void Collider2D::Detach() {
  DropFixtures();
  if (attached_) {
    auto& v = attached_->colliders_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    attached_->ApplyMass();
    attached_ = nullptr;
  }
  PhysicsWorld* w = PhysicsWorld::TryGet();
  if (static_) {
    if (w && w->impl().Owns(gen_)) w->impl().world->DestroyBody(static_);
    static_ = nullptr;
  }
  if (w) PhysicsWorld::Impl::Remove(w->impl().colliders, this);
  state_ = State::Off;
}

void Collider2D::Reattach() {
  const bool listed = listIndex_ >= 0;
  Detach();
  if (!listed && !isActiveAndEnabled()) return;
  PhysicsWorld::Impl::Add(PhysicsWorld::Get().impl().colliders, this);
  Attach();
}

void Collider2D::DropFixtures() {
  if (b2Body* b = HostBody())
    for (b2Fixture* f : fixtures_) b->DestroyFixture(f);  // ends its contacts: exits are queued
  fixtures_.clear();
  multiShape_ = false;
}

void Collider2D::Build() {
  b2Body* body = HostBody();
  if (!body) return;
  Affine toBody;
  if (attached_ && attached_->gameObject() != gameObject()) {
    // On a child of the body's object: the shapes sit where the child sits relative to it.
    toBody = BodyFrame(attached_->gameObject()).Inverse() * transform().localToWorld();
  } else {
    const Vec2 s = transform().lossyScale();
    toBody = Affine::TRS({0, 0}, 0, s);
  }
  builtFrom_ = toBody;
  multiShape_ = false;
  ShapeSink sink(*this, body, toBody);
  BuildShapes(sink);
  if (fixtures_.size() > 1) multiShape_ = true;
  if (attached_) attached_->ApplyMass();
  body->SetAwake(true);
}

void Collider2D::Rebuild() {
  b2Body* body = HostBody();
  if (!body) return;
  DropFixtures();
  Build();
  WakeAround();
  // A shape put somewhere new pushes what it lands in, as a moving body would; a
  // settled grain that changed shape may overlap its neighbours, so it gets up.
  if (PhysicsWorld* w = PhysicsWorld::TryGet(); w && attached_) {
    attached_->reshapedAt_ = w->impl().steps;
    attached_->GetUp();
  }
}

void Collider2D::WakeAround() {
  // Box2D wakes the bodies of contacts it ends, but sleeping bodies never meet a shape
  // that grows or moves onto them, so wake whatever lies under the shapes now.
  b2Body* body = HostBody();
  if (!body) return;
  body->SetAwake(true);
  struct Waker final : b2QueryCallback {
    bool ReportFixture(b2Fixture* f) override {
      f->GetBody()->SetAwake(true);
      return true;
    }
  } waker;
  if (!body->IsEnabled()) return;  // no broad-phase boxes to ask with
  for (b2Fixture* f : fixtures_)
    for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) body->GetWorld()->QueryAABB(&waker, f->GetAABB(i));
}

void Collider2D::ShapeChanged() {
  if (state_ == State::Attached || state_ == State::Static) Rebuild();
}

void Collider2D::ApplyLayer() {
  b2Filter f;
  f.categoryBits = std::uint16_t(layer());
  f.maskBits = 0xffff;
  f.groupIndex = 0;
  b2Body* body = HostBody();
  if (!body) return;
  for (b2Fixture* fx : fixtures_) fx->SetFilterData(f);
  WakeAround();  // sleeping bodies take no notice of pairs that may collide now
}

void Collider2D::SyncIn() {
  switch (state_) {
    case State::Off: return;
    case State::Pending: {
      Rigidbody2D* rb = NearestBody();
      if (!rb || rb->LiveBody()) {
        state_ = State::Off;
        Attach();
      }
      return;
    }
    case State::Attached: {
      if (!attached_->LiveBody()) return;
      if (attached_->gameObject() != gameObject()) {
        if (NearestBody() != attached_) {
          Reattach();  // moved under another body, or out from under this one
          return;
        }
        const Affine now = BodyFrame(attached_->gameObject()).Inverse() * transform().localToWorld();
        if (!NearlySameAffine(now, builtFrom_)) Rebuild();
      } else {
        const Vec2 s = transform().lossyScale();
        if (s.x != builtFrom_.a || s.y != builtFrom_.d) Rebuild();
      }
      return;
    }
    case State::Static: {
      if (NearestBody()) {
        Reattach();  // a body above it now: it becomes one of that body's shapes
        return;
      }
      b2Body* b = HostBody();
      if (!b) return;
      const Vec2 p = transform().position();
      const float r = transform().rotation();
      if (p != staticPos_ || r != staticRot_) {
        staticPos_ = p;
        staticRot_ = r;
        for (b2ContactEdge* e = b->GetContactList(); e; e = e->next) e->other->SetAwake(true);
        b->SetTransform(ToB2(p), r * kDeg2Rad);
        WakeAround();
      }
      const Vec2 s = transform().lossyScale();
      if (s.x != builtFrom_.a || s.y != builtFrom_.d) Rebuild();
      return;
    }
  }
}

// --- properties ------------------------------------------------------------------------

void Collider2D::setIsTrigger(bool on) {
  if (on == isTrigger_) return;
  isTrigger_ = on;
  // Made anew rather than flagged: Box2D would carry an overlapping contact across the
  // change, and the trigger side would never hear its exit.
  ShapeChanged();
}

void Collider2D::setOffset(Vec2 o) {
  if (!std::isfinite(o.x) || !std::isfinite(o.y) || o == offset_) return;
  offset_ = o;
  ShapeChanged();
}

void Collider2D::setDensity(float d) {
  if (!std::isfinite(d) || d == density_) return;
  density_ = std::max(0.0f, d);
  ShapeChanged();
}

void Collider2D::setFriction(float f) {
  if (!std::isfinite(f) || f == friction_) return;
  friction_ = std::max(0.0f, f);
  ShapeChanged();
}

void Collider2D::setBounciness(float b) {
  if (!std::isfinite(b) || b == bounciness_) return;
  bounciness_ = std::max(0.0f, b);
  ShapeChanged();
}

bool Collider2D::OverlapPoint(Vec2 world) {
  // Only this collider and its body catch up with their transforms: cheap enough to
  // ask of many colliders in a frame.
  if (attached_) attached_->SyncIn(0, false);
  SyncIn();
  if (!HostBody()) return false;
  const b2Vec2 p = ToB2(world);
  for (b2Fixture* f : fixtures_)
    if (f->TestPoint(p)) return true;
  return false;
}

Rect Collider2D::bounds() const {
  if (!HostBody() || fixtures_.empty()) return {};
  bool any = false;
  b2AABB box;
  for (b2Fixture* f : fixtures_) {
    const b2Transform& xf = f->GetBody()->GetTransform();
    for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) {
      b2AABB a;
      f->GetShape()->ComputeAABB(&a, xf, i);
      if (!any) box = a;
      else box.Combine(a);
      any = true;
    }
  }
  if (!any) return {};
  return {box.lowerBound.x, box.lowerBound.y, box.upperBound.x - box.lowerBound.x,
          box.upperBound.y - box.lowerBound.y};
}

}  // namespace eng
