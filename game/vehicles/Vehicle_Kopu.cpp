/*
 * Runs the excavator's frame: the wheels first, then the arm end, which eases toward a held press.
 * The shovel moves apart from that, in two coroutines started by PlayShovel, where preopen holds
 * the last requested state. Caught particles raise colMeta until it requests a close, and a
 * finished dump sets it back to zero. Both turns switch the collider's mode and layer before
 * moving, and share one voice guard.
 */
#include "game/vehicles/Vehicle_Kopu.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/render/WorldRenderer.h"
#include "engine/resources/Resources.h"
#include "game/audio/AudioFX_Manager.h"
#include "game/ui/MessageBox.h"

namespace kr {

// Invoke names CheckVoiceFX by string, so a rename has to change both places.
KR_METHODS(Vehicle_Kopu, KR_BIND(Vehicle_Kopu, CheckVoiceFX), KR_BIND(Vehicle_Kopu, CollisionDest),
           KR_BIND(Vehicle_Kopu, PlayShovel))

float ShovelAngle(float from, float to, float t) {
  // Folds the difference into 0..360, then past 180 goes the other way round: -25 to -120 gives
  // 265, then -95.
  float d = (to - from) - 360.0f * std::floor((to - from) / 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return from + d * eng::Clamp01(t);
}

namespace {
// The turn the shovel starts from (0 without a shovel).
float LocalRotation(const eng::Ref<eng::Object>& o) {
  const eng::Object* p = o.get();
  return p ? p->transform().localRotation() : 0.0f;
}
}  // namespace

void Vehicle_Kopu::Update() {
  DriveStep();
  ArmStep();
}

void Vehicle_Kopu::ArmStep() {
  eng::Object* armObj = tf_arm.get();
  if (!missionAction || !armObj || MessageBox::AnyOpen()) return;
  const eng::Input& in = eng::Engine::Get().input();
  if (!in.GetMouseButton()) return;
  eng::Camera* cam = eng::Camera::main();
  if (!cam) return;
  curMousePos = cam->ScreenToWorldPoint(in.mousePosition());

  eng::Transform& arm = armObj->transform();
  const eng::Vec2 p = arm.position();
  // Covers a tenth of the remaining way each frame, in world space: 5 units off moves 0.5.
  arm.setPosition({p.x + (curMousePos.x - p.x) * kArmFollow, p.y + (curMousePos.y - p.y) * kArmFollow});

  // Read back after the move, because the box limits are in the parent's space.
  eng::Vec2 local = arm.localPosition();
  local.x = std::clamp(local.x, kArmMinX, kArmMaxX);
  if (local.y < shovellimit_y_min) local.y = shovellimit_y_min;
  else if (local.y > shovellimit_y_max) local.y = shovellimit_y_max;
  // The rig has the last word: its result is not clamped to the box again.
  if (const Kopu_ArmRig* rig = armRig.get()) local = rig->OffTheCab(local, kArmMaxX);
  arm.setLocalPosition(local);
}

void Vehicle_Kopu::OnMouseDown() {
  if (eng::Rigidbody2D* rb = rigidbody2D.get(); moveAction && rb) rb->AddForce({0, kHopForce}, eng::ForceMode2D::Force);
}

void Vehicle_Kopu::PlayShovel(bool open) {
  // preopen starts true, so an open request before any close does nothing.
  if (open == preopen) return;
  preopen = open;
  // A running task of the same kind takes the request over; the other kind may run
  // beside it, and the later one wins the angle once the earlier ends.
  if (open) {
    if (!openTask.Running()) openTask = StartCoroutine(AnimateShovelOpen());
  } else {
    if (!closeTask.Running()) closeTask = StartCoroutine(AnimateShovelClose());
  }
}

eng::Task Vehicle_Kopu::AnimateShovelOpen() {
  const float angle_to = kOpenAngle;
  // Starting from the present angle keeps a turn begun mid-way from jumping.
  const float angle_from = LocalRotation(tf_shovel);
  float t = 0;
  if (auto* col = collider_shovel.get()) {
    col->setIsTrigger(true);
    eng::PhysicsLayers::SetLayer(col->gameObject(), shovelLayerOpen);
  }
  PlayVoiceFX();
  while (t < 1) {
    // A full turn takes 0.4 seconds; closing, at 5 per second, takes 0.2.
    t += eng::Time::deltaTime() * 2.5f;
    if (t > 1) {
      t = 1;
    } else if (t > 0.25f) {
      // The load pours out during the last three quarters of the turn.
      if (auto* s = spawner.get()) s->SetStop(false);
      if (auto* dirt = tf_dirtimg.get()) dirt->transform().setLocalScale({1, 1 - t});
    }
    if (auto* shovel = tf_shovel.get()) shovel->transform().setLocalRotation(ShovelAngle(angle_from, angle_to, t));
    co_await eng::NextFrame{};
  }
  // Particles caught during the dump do not count toward the next scoop.
  colMeta = 0;
  if (auto* s = spawner.get()) s->SetStop(true);
  openTask = {};
}

eng::Task Vehicle_Kopu::AnimateShovelClose() {
  const float angle_to = kCloseAngle;
  const float angle_from = LocalRotation(tf_shovel);
  float t = 0;
  if (auto* col = collider_shovel.get()) {
    col->setIsTrigger(false);
    eng::PhysicsLayers::SetLayer(col->gameObject(), shovelLayerClosed);
  }
  PlayVoiceFX();
  while (t < 1) {
    t = std::min(t + eng::Time::deltaTime() * 5.0f, 1.0f);
    if (auto* dirt = tf_dirtimg.get()) dirt->transform().setLocalScale({1, t});
    if (auto* shovel = tf_shovel.get()) shovel->transform().setLocalRotation(ShovelAngle(angle_from, angle_to, t));
    co_await eng::NextFrame{};
  }
  co_await eng::NextFrame{};
  closeTask = {};
}

void Vehicle_Kopu::CollisionMetaball(eng::MetaballParticle* particle) {
  if (!particle || !particle->gameObject()) return;
  // Its own poured dirt must not fill the shovel again.
  if (particle->gameObject()->name().find(kOwnDirt) != std::string::npos) return;
  particle->SetLifetime(0.1f);
  // Catches past the 20th ask again, which PlayShovel ignores while closed is the last request.
  if (++colMeta >= kScoopCount) PlayShovel(false);
}

void Vehicle_Kopu::PlayVoiceFX() {
  if (isPlayVoice) return;
  isPlayVoice = true;
  const int n = eng::Random::Range(1, 4);
  eng::AudioClip clip = eng::Resources::LoadAudioClip(VoiceFXPath("Kopu", n));
  // A line that does not load leaves the guard set: Kopu stays quiet from then on.
  if (!clip) return;
  if (AudioFX_Manager* fx = AudioFX_Manager::Instance()) fx->PlayOneShot(clip);
  // Scheduled even without a sound manager, so the guard still lifts after 3 seconds.
  Invoke("CheckVoiceFX", kVoiceGuard);
}

}  // namespace kr
