#include "game/vehicles/Vehicle_Tiko.h"

#include "engine/runtime/Engine.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "game/ui/MessageBox.h"

namespace kr {

void Vehicle_Tiko::SetMissionAction(bool value) {
  VehicleBase::SetMissionAction(value);
  if (value) {
    as_Engine()->Play();
    return;
  }
  if (auto* s = spawner.get()) s->SetStop(true);
  Wheels();
  motor.motorSpeed = 0;
  HandMotorToWheels();
  as_Engine()->Stop();
  StopAllCoroutines();
}

void Vehicle_Tiko::SetMoveAction(bool value) {
  moveAction = value;
  SetMissionAction(true);
  if (value) as_Engine()->Play();
  else as_Engine()->Stop();
}

void Vehicle_Tiko::Update() {
  if (!missionAction) return;
  if (MessageBox::AnyOpen()) {
    if (move) {
      StopAllCoroutines();
      if (auto* s = spawner.get()) s->SetStop(true);
    }
    TouchesHeldOff();
    return;
  }
  eng::Engine& e = eng::Engine::Get();
  const eng::Input& in = e.input();
  if (in.GetMouseButtonDown()) {
    move = true;
    StartCoroutine(PlayVoiceFX());
  } else if (in.GetMouseButtonUp()) {
    move = false;
    StopAllCoroutines();
    if (auto* s = spawner.get()) s->SetStop(true);
    Wheels();
    motor.motorSpeed = 0;
    HandMotorToWheels();
  }
  if (!move) return;

  const float d = in.mousePosition().x < float(e.screenWidth()) * 0.5f ? -1.0f : 1.0f;
  // It pours while it is driven either way: a child holding towards the truck it
  // fills (the side its line points at) pours as well as one holding away from it.
  if (auto* s = spawner.get()) s->SetStop(false);
  Wheels();
  motor.motorSpeed = DriveSpeed(d);
  HandMotorToWheels();
}

}  // namespace kr
