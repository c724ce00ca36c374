/*
 * Drives the wheels from a held press and keeps the engine sound in step. Update runs DriveStep,
 * which turns the press into one shared motor value, hands it to every joint and sets the pitch
 * from the chassis speed. Components, wheels and the audio source are looked up or made on first
 * use and then kept. Since the first wheel fetch overwrites the motor, Wheels must run before a
 * speed is set.
 */
#include "game/vehicles/VehicleBase.h"

#include <cstdio>

#include "engine/runtime/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/resources/Resources.h"
#include "game/audio/AudioFX_Manager.h"
#include "game/settings/SettingInfo.h"

namespace kr {

KR_METHODS(VehicleBase, KR_BIND(VehicleBase, SetMoveAction), KR_BIND(VehicleBase, SetMissionAction),
           KR_BIND(VehicleBase, PlayAnimation))

std::string VoiceFXPath(const std::string& vehicle, int n) {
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
  if (!wheelsFetched) {
    // A flag instead of a test for an empty list, so a vehicle without wheels is not searched
    // again on each call.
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

// The joints are given the motor by setMotor, so a change to the motor field reaches them only
// through this call.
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

// Only stores the switch and starts the sound; the job itself must test missionAction, as
// Vehicle_Kopu does in its arm step.
void VehicleBase::SetMissionAction(bool value) {
  missionAction = value;
  if (value) as_Engine()->Play();
}

void VehicleBase::Update() { DriveStep(); }

// The press and release are seen only in their own frame, so move remembers the hold in between.
// The side is read again each frame, so sliding across the middle reverses the wheels.
void VehicleBase::DriveStep() {
  if (!moveAction) return;
  eng::Engine& e = eng::Engine::Get();
  const eng::Input& in = e.input();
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
  const float speed = in.mousePosition().x < float(e.screenWidth()) * 0.5f ? -kDriveSpeed : kDriveSpeed;
  Wheels();
  motor.motorSpeed = speed;
  HandMotorToWheels();

  const eng::Rigidbody2D* rb = rigidbody2D.get();
  // Pitch rises by a quarter for each unit of speed: standing still gives 1, a speed of 4 gives 2.
  const float pitch = rb ? 1.0f + 0.25f * rb->velocity().Length() : 1.0f;
  as_Engine()->setPitch(pitch);
}

void VehicleBase::Start() {
  if (eng::SkeletonAnimation* s = skeletonAnimation()) s->Initialize(true);
}

eng::Task VehicleBase::VoiceLoop(std::string voiceFolder) {
  for (;;) {
    const int n = eng::Random::Range(1, 4);
    eng::AudioClip clip = eng::Resources::LoadAudioClip(VoiceFXPath(voiceFolder, n));
    if (clip)
      if (AudioFX_Manager* fx = AudioFX_Manager::Instance()) fx->PlayOneShot(clip);
    // The pause is taken even when the clip did not load; without it the endless loop would never
    // give the frame back.
    const float wait = eng::Random::Range(2.0f, 4.0f);
    co_await eng::Seconds{wait};
  }
}

}  // namespace kr
