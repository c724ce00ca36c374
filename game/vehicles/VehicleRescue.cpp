#include "game/vehicles/VehicleRescue.h"

#include <cmath>

#include "engine/runtime/Engine.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/core/LevelBounds.h"
#include "game/vehicles/VehicleBase.h"

namespace kr {

namespace {
// Degrees folded into -180..180.
float Folded(float deg) {
  deg = std::fmod(deg, 360.0f);
  if (deg > 180) deg -= 360;
  if (deg < -180) deg += 360;
  return deg;
}
constexpr float kStandingAngle = 30.0f;  // upright enough to count as standing
constexpr float kTouchGap = 0.08f;       // outlines this close count as touching
constexpr float kWallTouch = 0.35f;      // this close to an end wall counts as against it
constexpr float kOutOfArea = 0.5f;       // this far past its working area counts as out
constexpr float kFreeSeconds = 2.0f;     // free this long: the stuck clock starts again
}  // namespace

eng::Rigidbody2D* VehicleRescue::body() {
  if (!body_) body_ = GetComponent<eng::Rigidbody2D>();
  return body_.get();
}

void VehicleRescue::Start() { lastGround_ = transform().position(); }

bool VehicleRescue::OnGround() {
  auto* world = eng::PhysicsWorld::TryGet();
  if (!world) return false;
  // Straight down from the origin, through the vehicle's own wheels and tools.
  eng::Vec2 from = transform().position();
  float left = groundProbe;
  for (int tries = 0; tries < 6 && left > 0; ++tries) {
    auto hit = world->Raycast(from, {0, -1}, left);
    if (!hit || !hit->collider) return false;
    bool own = false;
    for (eng::Object* o = hit->collider->gameObject(); o && !own; o = o->parent()) own = o == gameObject();
    if (!own && !hit->collider->isTrigger()) return true;
    const float step = hit->distance + 0.01f;
    from = from + eng::Vec2{0, -step};
    left -= step;
  }
  return false;
}

void VehicleRescue::Place(eng::Vec2 position, float rotation) {
  transform().setPosition(position);
  transform().setRotation(rotation);
  for (eng::Rigidbody2D* rb : gameObject()->GetComponentsInChildren<eng::Rigidbody2D>()) {
    rb->setVelocity({0, 0});
    rb->setAngularVelocity(0);
  }
}

void VehicleRescue::Watch(eng::Vec2 home, std::function<float()> progress, std::function<void()> onRescued) {
  home_ = home;
  progress_ = std::move(progress);
  onRescued_ = std::move(onRescued);
  lastProgress_ = progress_ ? progress_() : 0;
  stuckFor_ = 0;
  freeFor_ = 0;
}

void VehicleRescue::Unwatch() {
  progress_ = nullptr;
  onRescued_ = nullptr;
  stuckFor_ = 0;
}

bool VehicleRescue::Wedged() {
  if (std::fabs(Folded(transform().rotation())) > wedgeAngle) return true;
  // A pit with walls steeper than the wheels can climb holds a vehicle level enough
  // and clear of everything else.
  if (watching() && transform().position().y < home_.y - sinkDepth) return true;
  VehicleBase* self = GetComponent<VehicleBase>();
  if (!self) return false;
  const std::vector<eng::Rect> own = self->BodyOutlines();
  if (own.empty()) return false;
  const eng::Vec2 span = self->SpanX();
  if (const LevelBounds* b = LevelBounds::Current())
    if (span.x <= b->left + kWallTouch || span.y >= b->right - kWallTouch) return true;
  if (span.x < self->areaLeft - kOutOfArea || span.y > self->areaRight + kOutOfArea) return true;
  return self->TouchingOtherVehicle(kTouchGap) != nullptr;
}

bool VehicleRescue::WatchStep() {
  const float dt = eng::Time::deltaTime();
  if (hopping()) {
    hopClock_ += dt;
    const float t = std::min(1.0f, hopClock_ / std::max(0.01f, hopSeconds));
    const float s = t * t * (3 - 2 * t);
    const eng::Vec2 line = hopFrom_ + (home_ - hopFrom_) * s;
    Place(line + eng::Vec2{0, hopHeight * std::sin(t * 3.1415927f)}, eng::Lerp(hopFromRotation_, 0.0f, s));
    if (t < 1) return true;
    hopClock_ = -1;
    stuckFor_ = 0;
    freeFor_ = 0;
    lastGround_ = home_;
    if (onRescued_) {
      auto call = onRescued_;  // the call may end the watch
      call();
    }
    return true;
  }
  if (!progress_) return false;
  const float p = progress_();
  if (p != lastProgress_) {
    lastProgress_ = p;
    stuckFor_ = 0;
    return false;
  }
  if (Wedged()) {
    stuckFor_ += dt;
    freeFor_ = 0;
  } else if ((freeFor_ += dt) >= kFreeSeconds) {
    stuckFor_ = 0;
  }
  if (stuckFor_ < stuckSeconds) return false;
  hopClock_ = 0;
  rightingClock_ = -1;
  tippedFor_ = 0;
  hopFrom_ = transform().position();
  hopFromRotation_ = Folded(transform().rotation());
  return true;
}

void VehicleRescue::Update() {
  eng::Rigidbody2D* rb = body();
  if (!rb || rb->bodyType() != eng::RigidbodyType2D::Dynamic ||
      rb->constraints() == eng::RigidbodyConstraints2D::FreezeAll) {
    tippedFor_ = 0;
    rightingClock_ = -1;
    hopClock_ = -1;
    stuckFor_ = 0;
    return;
  }
  if (!righting() && WatchStep()) return;
  const eng::Vec2 at = transform().position();
  if (LevelBounds::FallenOut(at.y)) {
    rightingClock_ = -1;
    tippedFor_ = 0;
    Place(lastGround_ + eng::Vec2{0, 0.2f}, 0);
    return;
  }
  const float angle = Folded(transform().rotation());

  if (righting()) {
    rightingClock_ += eng::Time::deltaTime();
    const float t = std::min(1.0f, rightingClock_ / std::max(0.01f, rightingSeconds));
    const float s = t * t * (3 - 2 * t);  // eases in and out
    const float lift = rightingLift * std::sin(std::min(1.0f, t * 1.6f) * 1.5707964f);
    Place(fromPosition_ + eng::Vec2{0, lift}, eng::Lerp(fromRotation_, 0.0f, s));
    if (t >= 1) rightingClock_ = -1;  // let go: it drops the last bit onto its wheels
    return;
  }

  if (std::fabs(angle) > tipAngle) {
    tippedFor_ += eng::Time::deltaTime();
    if (tippedFor_ >= tipSeconds) {
      tippedFor_ = 0;
      rightingClock_ = 0;
      fromRotation_ = angle;
      fromPosition_ = at;
    }
    return;
  }
  tippedFor_ = 0;
  // Standing where it was last seen on the ground (parked), the probe could only set
  // the same place again: the raycasts are spared.
  if (at == lastGround_) return;
  if (std::fabs(angle) < kStandingAngle && OnGround()) lastGround_ = at;
}

}  // namespace kr
