/*
 * Runs one objective from its start to the hand-over. Mission_Start sets up the camera, the
 * vehicle's area limits and the rescue watcher, and raises isplay, which gates Update and the
 * contact counting. Counted contacts raise completeRatio until CompleteObjective ends play;
 * delayed calls then let the parent mission start the next objective and, if completeDestroy is
 * set, remove this one. While it runs, Update points the camera at the current goal and repeats
 * the spoken line after a spell without input or progress.
 */
#include "game/missions/MissionObject.h"

#include <string_view>

#include "engine/runtime/Engine.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/metaball/MetaballSpawner.h"
#include "engine/physics/Collider2D.h"
#include "engine/resources/Resources.h"
#include "game/missions/Mission.h"
#include "game/missions/MissionPosition.h"
#include "game/missions/markers/ZoneMarker.h"
#include "game/vehicles/Kopu_Dest.h"
#include "game/settings/SettingInfo.h"
#include "game/vehicles/VehicleBase.h"
#include "game/vehicles/VehicleRescue.h"

namespace kr {

KR_METHODS(MissionObject, KR_BIND(MissionObject, CallMissionCheck), KR_BIND(MissionObject, DestroyObject))

DialogueBox* MissionObject::dialogueBox() {
  // The scene is searched only while db is empty. The result can still be null when the scene has
  // no box, which SayLine checks.
  if (!db) db = eng::Engine::Get().FindObjectOfType<DialogueBox>();
  return db.get();
}

eng::AudioSource* MissionObject::as_Complete() {
  eng::AudioSource* src = as_complete.get();
  if (!src) {
    src = gameObject()->AddComponent<eng::AudioSource>();
    src->playOnAwake = false;
    src->loop = false;
    src->clip = eng::Resources::LoadAudioClip(kCompleteClip);
    as_complete = src;
  }
  // Re-read each time, so a sound started while effects are off is silent.
  src->setVolume(SettingInfo::Instance()->Load_AudioFXState() ? 1.0f : 0.0f);
  return src;
}

void MissionObject::Mission_Start(Mission* parent) {
  for (const auto& o : objs_child)
    if (eng::Object* c = o.get()) c->SetActive(true);
  completeRatio = 0;
  isplay = true;
  parentMission = parent;
  if (eng::CameraFollow* follow = parent ? parent->camFollow.get() : nullptr) {
    VehicleBase* v = targetVehicle.get();
    // Without a vehicle the target is cleared, so the camera does not keep following the previous
    // objective's vehicle.
    follow->SetTarget(v ? v->gameObject() : nullptr);
  }
  hintSince_ = eng::Time::time();
  hintRatio_ = completeRatio;
  if (VehicleBase* v = targetVehicle.get()) {
    v->areaLeft = areaLeft;
    v->areaRight = areaRight;
    if (auto* rescue = v->GetComponent<VehicleRescue>()) {
      // The watcher sits on the vehicle and may outlast this objective, so its callbacks hold a
      // Ref: once the objective is gone they report a ratio of 0 and say nothing.
      const eng::Ref<MissionObject> self(this);
      rescue->Watch(
          v->transform().position(), [self] {
            const MissionObject* m = self.get();
            return m ? m->completeRatio : 0.0f;
          },
          [self] {
            if (MissionObject* m = self.get(); m && m->isplay) m->SayLine();
          });
    }
  }
}

void MissionObject::SayLine() {
  // The idle clock restarts even when there is no line, so Update waits a full interval before
  // trying again instead of calling on every frame.
  hintSince_ = eng::Time::time();
  const std::string key = LineKey();
  if (key.empty()) return;
  if (DialogueBox* box = dialogueBox()) box->Open(LineCharacter(), key);
}

void MissionObject::CompleteObjective(bool soundWithoutParent) {
  isplay = false;
  // Must be set before the hand-over: MissionCheck starts the first objective not yet complete and
  // would otherwise start this one again.
  complete = true;
  if (VehicleBase* v = targetVehicle.get()) {
    v->PlayAnimation("positive");
    v->SetMissionAction(false);
    // The limits belonged to this objective; values this wide leave the vehicle practically
    // unbounded until another objective sets its own.
    v->areaLeft = -1e9f;
    v->areaRight = 1e9f;
    if (auto* rescue = v->GetComponent<VehicleRescue>()) rescue->Unwatch();
  }
  const bool handOver = bool(parentMission);
  if (handOver || soundWithoutParent) as_Complete()->Play();
  if (handOver) Invoke("CallMissionCheck", kHandOverDelay);
}

void MissionObject::CallMissionCheck() {
  // The next objective starts before anything of this one goes away.
  if (Mission* m = parentMission.get()) m->MissionCheck();
  if (!completeDestroy) return;
  for (const auto& o : objs_child)
    if (eng::Object* c = o.get()) c->SetActive(false);
  // The children vanish at once, while the vehicle and this object stay until the delay has
  // passed.
  Invoke("DestroyObject", kDestroyDelay);
}

void MissionObject::DestroyObject() {
  // The vehicle goes with the objective, so one that sets completeDestroy must not share its
  // vehicle with a later objective.
  if (VehicleBase* v = targetVehicle.get()) eng::Destroy(v->gameObject());
  eng::Destroy(gameObject());
}

eng::MetaballParticle* MissionObject::RunningParticleContact(eng::Collider2D* other) const {
  if (!isplay || !other) return nullptr;
  return other->gameObject()->GetComponent<eng::MetaballParticle>();
}

void MissionObject::CountNamedContact(eng::Collider2D* other, const char* checkname, float add) {
  if (!isplay || !other) return;
  eng::Object* o = other->gameObject();
  // A substring match, so a clone whose name adds a suffix to checkname still counts.
  if (std::string_view(o->name()).find(checkname) == std::string_view::npos) return;
  // The sum is a rounded float: a hundred additions of 0.01f end just below 1, which is why one
  // more contact is needed to finish.
  completeRatio += add;
  if (auto* p = o->GetComponent<eng::MetaballParticle>()) p->SetLifetime(1.0f);
  if (completeRatio >= 1.0f) CompleteObjective();
}

// An active MissionPosition wins wherever it stands in the list. Otherwise the first zone is
// preferred to the first dump, so a list of dump then zone gives the zone.
eng::Object* MissionObject::Goal() const {
  eng::Object* zone = nullptr;
  eng::Object* dump = nullptr;
  for (const auto& r : objs_child) {
    eng::Object* o = r.get();
    if (!o || !o->activeInHierarchy()) continue;
    if (auto* spot = o->GetComponent<MissionPosition>(); spot && spot->active) return o;
    if (!zone && o->GetComponent<ZoneMarker>()) zone = o;
    if (!dump && o->GetComponent<Kopu_Dest>()) dump = o;
  }
  return zone ? zone : dump;
}

void MissionObject::Update() {
  if (!isplay) return;
  // The camera frames the vehicle with where it has to go (the spot first, then the
  // zone it fills or the one it tips into).
  if (Mission* m = parentMission.get())
    if (eng::CameraFollow* follow = m->camFollow.get()) {
      eng::Object* goal = Goal();
      if (follow->focus.get() != goal) follow->focus = goal;
    }
  const double now = eng::Time::time();
  const eng::Input& in = eng::Engine::Get().input();
  // Comparing the ratio catches progress made without touch, such as dirt still falling into the
  // zone, and that also postpones the hint.
  if (in.GetMouseButton() || in.GetMouseButtonDown() || in.GetMouseButtonUp() || completeRatio != hintRatio_) {
    hintSince_ = now;
    hintRatio_ = completeRatio;
    return;
  }
  if (now - hintSince_ >= kIdleHintSeconds) SayLine();
}

}  // namespace kr
