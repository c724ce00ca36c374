#pragma once
// The base of every objective: one vehicle bound to one goal. Starting it switches
// its child objects on, points the mission's camera at its vehicle and has the
// vehicle's character say the objective's line. A met goal makes the vehicle cheer,
// plays the completion sound and, 4 s later, hands over to the mission's next
// objective; 3 s after that the finished objective and its vehicle leave the scene
// (unless `completeDestroy` is false).
//
// While an objective runs without progress and nobody touches the screen for 20 s,
// its character says the line again (at most once every 20 s).
//
// While it runs, its vehicle is kept in the objective's working area and watched by
// its rescue (VehicleRescue): wedged without progress for 15 s, it hops back upright
// to where this objective started it, and the line is said again.
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/ui/DialogueBox.h"
#include "game/vehicles/VehicleBase.h"
#include "engine/physics/PhysicsReceivers.h"

namespace eng {
class MetaballParticle;
}

namespace kr {

class Mission;

class MissionObject : public eng::Component, public eng::TriggerReceiver {
  KR_COMPONENT(MissionObject, eng::Component)
  KR_METHOD_TABLE()
 public:
  static constexpr const char* kCompleteClip = "AudioFiles/Special & Powerup (37)";
  static constexpr float kHandOverDelay = 4.0f;  // goal met -> next objective
  static constexpr float kDestroyDelay = 3.0f;   // hand-over -> objective and vehicle gone
  static constexpr float kIdleHintSeconds = 20.0f;

  // Progress, from 0 at the start; the goal of each kind decides when it is met.
  float completeRatio = 0;
  bool isplay = false;
  // Met. An objective already complete in its template is never started.
  bool complete = false;
  // Template wiring.
  eng::Ref<VehicleBase> targetVehicle;
  std::vector<eng::Ref<eng::Object>> objs_child;  // on at the start, off at the hand-over
  bool completeDestroy = true;
  // The working area its vehicle is kept in while it runs (VehicleBase::areaLeft/Right).
  float areaLeft = -1e9f, areaRight = 1e9f;

  // The common start; each kind calls it from its own start.
  virtual void Mission_Start(Mission* parent);
  // The hand-over, reached as a deferred call 4 s after the goal is met.
  virtual void CallMissionCheck();
  // Removes the target vehicle, then the objective (a deferred call 3 s after the hand-over).
  void DestroyObject();

  // The key of the line the objective says: `msgID` when the layout gives one, else
  // the kind's own ("" for none).
  std::string msgID;
  std::string LineKey() const { return msgID.empty() ? OwnLineKey() : msgID; }
  // Who says this objective's line, and the kind's own key for it.
  virtual DialogueBox::Character LineCharacter() const { return DialogueBox::Kopu; }
  virtual std::string OwnLineKey() const { return {}; }

  Mission* mission() const { return parentMission.get(); }
  // The scene's dialogue box (looked up again while there is none).
  DialogueBox* dialogueBox();
  // The completion sound, made on first use; each access sets its volume from the
  // effects switch.
  eng::AudioSource* as_Complete();

  // Where its vehicle has to go now: its spot until reached, then its counting
  // zone, else its dump zone (null without any).
  eng::Object* Goal() const;

  // Idle hint: watches progress and touches while the objective runs; the camera's
  // focus follows the goal.
  void Update() override;

 protected:
  // The completion step: cheer, stop the vehicle's job, sound and hand-over. The
  // sound plays without a parent mission too when `soundWithoutParent` is set.
  void CompleteObjective(bool soundWithoutParent = false);
  // Opens the dialogue box with this objective's line, when a box exists.
  void SayLine();
  // The particle of a contact while the objective runs (null when not counted).
  eng::MetaballParticle* RunningParticleContact(eng::Collider2D* other) const;
  // A contact of the dirt-name kinds: while running, a collider whose object's name
  // contains `checkname` adds `add`, then the particle (if any) lives 1 s more; the
  // goal is met at a ratio of 1 or more.
  void CountNamedContact(eng::Collider2D* other, const char* checkname, float add);

  eng::Ref<Mission> parentMission;

 private:
  eng::Ref<DialogueBox> db;
  eng::Ref<eng::AudioSource> as_complete;
  // Idle hint: when the line was last said or the player last did something.
  double hintSince_ = 0;
  float hintRatio_ = 0;
};

}  // namespace kr
