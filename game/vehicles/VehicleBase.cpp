/*
 * Drives a vehicle by touch: while the move action is on, holding the left or right half of the
 * screen sets a motor speed that is handed to the wheel joints, and the engine's pitch follows the
 * body's speed. Before that, the solid outlines are measured against the area, the level's ends
 * and the other enabled vehicles, and the speed becomes 0 where the way is blocked. Wheels,
 * skeleton and animator are looked up at first use.
 */
#include "game/vehicles/VehicleBase.h"

#include <algorithm>
#include <cstdio>

#include "engine/runtime/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/resources/Resources.h"
#include "game/audio/AudioFX_Manager.h"
#include "game/core/LevelBounds.h"
#include "game/settings/SettingInfo.h"
#include "game/ui/MessageBox.h"

namespace kr {

KR_METHODS(VehicleBase, KR_BIND(VehicleBase, SetMoveAction), KR_BIND(VehicleBase, SetMissionAction),
           KR_BIND(VehicleBase, PlayAnimation))

std::string VoiceFXPath(const std::string& vehicle, int n) {
  // Pads to three digits, so n = 2 gives "VoiceFX_002". The buffer has room for 7 characters and
  // the terminator; snprintf cuts off anything longer.
  char num[8];
  std::snprintf(num, sizeof num, "%03d", n);
  return "AudioFiles/voices/FX/" + vehicle + "/VoiceFX_" + num;
}

eng::SkeletonAnimation* VehicleBase::skeletonAnimation() {
  if (!sa) sa = GetComponent<eng::SkeletonAnimation>();
  return sa.get();
}

eng::AnimationStateMachine* VehicleBase::animator() {
  if (!ani) ani = GetComponent<eng::AnimationStateMachine>();
  return ani.get();
}

const std::vector<eng::Ref<eng::WheelJoint2D>>& VehicleBase::Wheels() {
  // A flag of its own, not a test for an empty list, so a vehicle without wheel joints is not
  // searched again on each call. Joints added after the first fetch are not picked up.
  if (!wheelsFetched) {
    wheelsFetched = true;
    wheels.clear();
    for (eng::WheelJoint2D* j : gameObject()->GetComponentsInChildren<eng::WheelJoint2D>()) wheels.emplace_back(j);
    motor = {0, kMotorTorque};
  }
  return wheels;
}

eng::AudioSource* VehicleBase::as_Engine() {
  eng::AudioSource* a = as_engine.get();
  if (!a) {
    a = gameObject()->AddComponent<eng::AudioSource>();
    a->playOnAwake = false;
    a->loop = true;
    a->clip = eng::Resources::LoadAudioClip(kEngineClip);
    as_engine = a;
  }
  // Read every time, so switching effects off in the settings reaches a running engine.
  a->setVolume(SettingInfo::Instance()->Load_AudioFXState() ? 1.0f : 0.0f);
  return a;
}

void VehicleBase::PlayAnimation(std::string aniName) {
  if (eng::AnimationStateMachine* m = animator()) m->Play(aniName);
}

void VehicleBase::FixBody(bool fix) {
  if (eng::Rigidbody2D* rb = rigidbody2D.get())
    rb->setConstraints(fix ? eng::RigidbodyConstraints2D::FreezeAll : eng::RigidbodyConstraints2D::None);
}

void VehicleBase::HandMotorToWheels() {
  for (const auto& w : Wheels())
    if (eng::WheelJoint2D* j = w.get()) j->setMotor(motor);
}

void VehicleBase::SetMoveAction(bool value) {
  moveAction = value;
  if (value) {
    as_Engine()->Play();
  } else {
    Wheels();  // the first fetch resets the motor, so fetch before setting its speed
    motor.motorSpeed = 0;
    HandMotorToWheels();
  }
}

void VehicleBase::SetMissionAction(bool value) {
  missionAction = value;
  if (value) as_Engine()->Play();
}

void VehicleBase::Update() { DriveStep(); }

bool VehicleBase::TouchesHeldOff() {
  if (!MessageBox::AnyOpen()) return false;
  // Lets go of the held touch and stops the wheels once, on the first step with a box open. As
  // move is now false, closing the box does not set the vehicle off again; that takes a new press.
  if (move) {
    move = false;
    Wheels();
    motor.motorSpeed = 0;
    HandMotorToWheels();
  }
  return true;
}

void VehicleBase::DriveStep() {
  if (!moveAction) return;
  if (TouchesHeldOff()) return;
  eng::Engine& e = eng::Engine::Get();
  const eng::Input& in = e.input();
  // Press and release are single events, so move carries the held state through the frames between
  // them.
  if (in.GetMouseButtonDown()) {
    move = true;
  } else if (in.GetMouseButtonUp()) {
    move = false;
    Wheels();
    motor.motorSpeed = 0;
    HandMotorToWheels();
  }
  if (!move) return;

  // Exactly on the middle counts as the right half.
  const float speed = DriveSpeed(in.mousePosition().x < float(e.screenWidth()) * 0.5f ? -1.0f : 1.0f);
  Wheels();
  motor.motorSpeed = speed;
  HandMotorToWheels();

  const eng::Rigidbody2D* rb = rigidbody2D.get();
  // At rest the pitch is 1.0, and at a speed of 4 it is 2.0. Without a body it stays at 1.0.
  const float pitch = rb ? 1.0f + 0.25f * rb->velocity().Length() : 1.0f;
  as_Engine()->setPitch(pitch);
}

namespace {
// Enabled vehicles, in the order they were enabled; emptied with the process statics.
std::vector<VehicleBase*>& EnabledVehicles() {
  // The list is made once and never freed. The reset only empties it, so the static pointer stays
  // valid afterwards.
  static std::vector<VehicleBase*>* list = [] {
    auto* l = new std::vector<VehicleBase*>();
    eng::RegisterStaticReset([l] { l->clear(); });
    return l;
  }();
  return *list;
}
}  // namespace

void VehicleBase::OnEnable() {
  auto& l = EnabledVehicles();
  // The search keeps a vehicle from being listed twice if it is enabled again without a disable
  // between.
  if (std::find(l.begin(), l.end(), this) == l.end()) l.push_back(this);
}

void VehicleBase::OnDisable() {
  auto& l = EnabledVehicles();
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

const std::vector<eng::Collider2D*>& VehicleBase::BodyColliders() const {
  const std::uint64_t now = eng::PhysicsWorld::ListEdits();
  // The child search is repeated only when the physics world's edit number differs from the one
  // seen last time. A rebuild refills the same vector, so callers should not keep its elements for
  // later.
  if (bodyCollidersAt_ != now) {
    bodyColliders_.clear();
    for (eng::Collider2D* c : gameObject()->GetComponentsInChildren<eng::Collider2D>())
      if (c->gameObject()->GetComponent<eng::Rigidbody2D>()) bodyColliders_.push_back(c);
    bodyCollidersAt_ = now;
  }
  return bodyColliders_;
}

std::vector<eng::Rect> VehicleBase::BodyOutlines() const {
  std::vector<eng::Rect> out;
  for (const eng::Collider2D* c : BodyColliders()) {
    // Asked on each call and not stored with the list, so a collider that turns into a trigger or
    // stops being live drops out at once.
    if (c->isTrigger() || !c->isLive()) continue;
    out.push_back(c->bounds());
  }
  return out;
}

eng::Vec2 VehicleBase::SpanX() const {
  // x is the left edge and y the right one. They start the wrong way round so that the first
  // outline replaces both; with no outlines x stays greater than y, which DriveSpeed takes as
  // nothing to measure.
  eng::Vec2 span{1e9f, -1e9f};
  for (const eng::Rect& b : BodyOutlines()) {
    span.x = std::min(span.x, b.x);
    span.y = std::max(span.y, b.x + b.w);
  }
  return span;
}

VehicleBase* VehicleBase::TouchingOtherVehicle(float gap, float dir) const {
  const std::vector<eng::Rect> own = BodyOutlines();
  if (own.empty()) return nullptr;
  const float centre = transform().position().x;
  for (VehicleBase* other : EnabledVehicles()) {
    if (other == this || !other->isActiveAndEnabled()) continue;
    // With a direction given, only vehicles ahead count: from a centre of 5, driving right, one at
    // 3 gives -2 and is skipped. This lets a vehicle drive away from one it is touching. A dir of
    // 0 looks both ways.
    if (dir != 0 && (other->transform().position().x - centre) * dir <= 0) continue;
    // Two outlines touch when they come within the gap on both axes. With a gap of 0.05, a box
    // ending at x = 2.00 touches one that begins at 2.04, provided their heights meet too.
    for (const eng::Rect& b : other->BodyOutlines())
      for (const eng::Rect& a : own)
        if (a.x - gap <= b.x + b.w && b.x - gap <= a.x + a.w && a.y - gap <= b.y + b.h && b.y - gap <= a.y + a.h)
          return other;
  }
  return nullptr;
}

float VehicleBase::DriveSpeed(float dir) {
  // This far from a level's end wall its driving stops; this close to another
  // vehicle counts as against it.
  constexpr float kWallGap = 0.2f;
  constexpr float kTouchGap = 0.05f;
  float left = areaLeft, right = areaRight;
  if (const LevelBounds* b = LevelBounds::Current()) {
    // The tighter limit wins: with a level end at -10 and an areaLeft of -12, driving left stops
    // at -9.8.
    left = std::max(left, b->left + kWallGap);
    right = std::min(right, b->right - kWallGap);
  }
  const eng::Vec2 span = SpanX();
  if (span.x > span.y) return dir * kDriveSpeed;  // nothing solid to measure
  // Each limit blocks only the direction that leads towards it, so a vehicle at or past the edge
  // can still drive back.
  if (dir < 0 && span.x <= left) return 0;
  if (dir > 0 && span.y >= right) return 0;
  // Pushing on against another vehicle would only climb onto it.
  if (TouchingOtherVehicle(kTouchGap, dir)) return 0;
  return dir * kDriveSpeed;
}

void VehicleBase::Start() {
  if (eng::SkeletonAnimation* s = skeletonAnimation()) s->Initialize(true);
}

// The folder is taken by value because the coroutine goes on after the call returns, when a
// reference to the caller's string could be dangling.
eng::Task VehicleBase::VoiceLoop(std::string voiceFolder) {
  for (;;) {
    const int n = eng::Random::Range(1, 4);
    eng::AudioClip clip = eng::Resources::LoadAudioClip(VoiceFXPath(voiceFolder, n));
    if (clip)
      if (AudioFX_Manager* fx = AudioFX_Manager::Instance()) fx->PlayOneShot(clip);
    // The wait comes even when no clip was found, so each round suspends and the endless loop
    // cannot hold up the frame.
    const float wait = eng::Random::Range(2.0f, 4.0f);
    co_await eng::Seconds{wait};
  }
}

}  // namespace kr
