#pragma once
// A small child at play, closed-loop: between steps of a tenth of a second it reads
// the scene (the running objective, its vehicle, the spot, the zone, the piles) and
// moves its fingers. `Clumsy` plays as a small child does, seeded: idle spells, holds
// on the wrong side, holds towards the goal far too long, bursts of taps on the
// vehicles, wild scribbles with the arm, two fingers at once. `Purposeful` plays as a
// child who knows the goal: it drives to the spot, drags the shovel to the pile and to
// the dump zone, holds the pouring truck over its zone, presses Zeli to pour. Both
// stop when the mission they saw running has gone.
#include <algorithm>
#include <optional>
#include <random>
#include <sstream>

#include "child/ChildPlay.h"
#include "engine/physics/Colliders.h"
#include "game/missions/dirt/DirtSprite.h"
#include "game/missions/dirt/DirtSprites.h"
#include "game/missions/MissionPosition.h"
#include "game/vehicles/Kopu_Dest.h"
#include "game/vehicles/Kopu_Fork.h"
#include "game/vehicles/Vehicle_Kopu.h"
#include "game/vehicles/Vehicle_Tiko.h"
#include "game/vehicles/Vehicle_Zeli.h"

namespace child {

constexpr double kStep = 0.1;  // the player looks and acts this often

class ClumsyPlayer : public ChildPlay {
 protected:
  using Vec2 = eng::Vec2;

  // --- what the player reads --------------------------------------------------
  kr::VehicleBase* Vehicle() {
    kr::MissionObject* o = Running();
    return o ? o->targetVehicle.get() : nullptr;
  }
  // The spot the running objective's vehicle has still to reach.
  kr::MissionPosition* Spot() {
    kr::MissionObject* o = Running();
    for (auto* p : e().FindObjectsOfType<kr::MissionPosition>())
      if (p->active && p->mission.get() == o) return p;
    return nullptr;
  }
  // The middle of the running objective's counting zone, in the world.
  std::optional<Vec2> Zone() {
    kr::MissionObject* o = Running();
    if (!o) return std::nullopt;
    auto* box = o->GetComponent<eng::BoxCollider2D>();
    if (!box) return std::nullopt;
    return o->transform().TransformPoint(box->offset());
  }
  std::optional<Vec2> NextPile() {
    auto* set = e().FindObjectOfType<kr::DirtSprites>();
    if (!set || set->curIndex >= int(set->dirts.size())) return std::nullopt;
    kr::DirtSprite* pile = set->dirts[std::size_t(set->curIndex)].get();
    if (!pile) return std::nullopt;
    return pile->transform().position() + Vec2{0, 0.35f};
  }
  std::optional<Vec2> DumpZone(kr::Vehicle_Kopu* kopu) {
    for (auto* d : e().FindObjectsOfType<kr::Kopu_Dest>())
      if (d->vehicle.get() == kopu) return d->transform().position();
    return std::nullopt;
  }
  Vec2 Screen() const { return {float(e_().screenWidth()), float(e_().screenHeight())}; }
  const eng::Engine& e_() const { return *engine; }
  // A point on the screen clamped inside it (a finger stays on the glass).
  Vec2 OnGlass(Vec2 p) const {
    const Vec2 s = Screen();
    return {std::clamp(p.x, 2.0f, s.x - 3), std::clamp(p.y, 2.0f, s.y - 3)};
  }
  // Where a hold drives that way: the middle height of that half.
  Vec2 HoldPoint(float dir) const {
    const Vec2 s = Screen();
    return {dir < 0 ? s.x * 0.2f : s.x * 0.8f, s.y * 0.6f};
  }
  // Towards the goal: the spot, else the zone, else where the vehicle stands.
  float GoalSide() {
    kr::VehicleBase* v = Vehicle();
    if (!v) return 1;
    const float x = v->transform().position().x;
    if (auto* spot = Spot()) return spot->transform().position().x < x ? -1.0f : 1.0f;
    if (auto z = Zone()) return z->x < x ? -1.0f : 1.0f;
    return 1;
  }

  // --- fingers ---------------------------------------------------------------------
  void Press(Vec2 p, int finger = 0) {
    p = OnGlass(p);
    if (down_[finger]) Move(p.x, p.y, finger);
    else Down(p.x, p.y, finger);
    down_[finger] = true;
    at_[finger] = p;
  }
  void Lift(int finger = 0) {
    if (!down_[finger]) return;
    Up(at_[finger].x, at_[finger].y, finger);
    down_[finger] = false;
  }
  void LiftAll() {
    for (int f = 0; f < 2; ++f) Lift(f);
  }
  void Step() {
    Run(kStep);
    if (RunningMission()) seen_ = true;
  }
  bool Finished() const { return seen_ && !RunningMission(); }
  // Forgets the mission it saw, so that the next one is played to its end in turn.
  void AwaitNextMission() { seen_ = false; }
  void StepFor(double seconds) {
    for (double until = Now() + seconds; Now() + 1e-6 < until && !Finished();) Step();
  }

  // --- the clumsy minute --------------------------------------------------------
  void Clumsy(std::mt19937& rng, double until) {
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    while (Now() < until && !Finished()) {
      const int what = std::uniform_int_distribution<int>(0, 6)(rng);
      log_ << Now() << ":" << what << " ";
      switch (what) {
        case 0:  // an idle spell, now and then a long one
          StepFor(uni(0, 1) < 0.15f ? 30.0 : uni(2, 8));
          break;
        case 1:  // a hold on the wrong side
          Press(HoldPoint(-GoalSide()));
          StepFor(uni(1, 4));
          LiftAll();
          break;
        case 2:  // a hold towards the goal for far too long
          Press(HoldPoint(GoalSide()));
          StepFor(uni(6, 14));
          LiftAll();
          break;
        case 3: {  // a burst of taps on the vehicles
          auto vehicles = e().FindObjectsOfType<kr::VehicleBase>();
          const int taps = std::uniform_int_distribution<int>(8, 15)(rng);
          for (int i = 0; i < taps && !vehicles.empty() && !Finished(); ++i) {
            kr::VehicleBase* v = vehicles[std::size_t(rng() % vehicles.size())];
            Press(ScreenOf(v->transform().position() + Vec2{uni(-0.8f, 0.8f), uni(-0.3f, 0.6f)}));
            Step();
            LiftAll();
            Step();
          }
          break;
        }
        case 4: {  // wild scribbles (with Kopu's arm, where it has one)
          const Vec2 s = Screen();
          const int moves = std::uniform_int_distribution<int>(50, 250)(rng);
          for (int i = 0; i < moves && !Finished(); ++i) {
            Press({uni(s.x * 0.5f, s.x), uni(s.y * 0.25f, s.y)});
            Run(0.08);
          }
          LiftAll();
          break;
        }
        case 5: {  // two fingers at once, one on each half
          Press(HoldPoint(-1), 0);
          Step();
          Press(HoldPoint(1), 1);
          StepFor(uni(1, 4));
          Lift(uni(0, 1) < 0.5f ? 0 : 1);
          StepFor(uni(0.5f, 2));
          LiftAll();
          break;
        }
        default:  // a few short holds this way and that
          for (int i = 0; i < 4 && !Finished(); ++i) {
            Press(HoldPoint(uni(0, 1) < 0.5f ? -1.0f : 1.0f));
            StepFor(uni(0.3f, 1.2f));
            LiftAll();
            StepFor(uni(0.2f, 0.8f));
          }
          break;
      }
      LiftAll();
      Step();
    }
  }

  // --- play towards the goal ---------------------------------------------------------
  void Purposeful(double until) {
    double zeliSince = -1;
    while (Now() < until && !Finished()) {
      kr::VehicleBase* v = Vehicle();
      if (!v) {  // between objectives
        LiftAll();
        Step();
        continue;
      }
      if (kr::MissionPosition* spot = Spot(); spot && !v->GetMissionAction()) {
        Press(HoldPoint(GoalSide()));
      } else if (auto* kopu = dynamic_cast<kr::Vehicle_Kopu*>(v); kopu && kopu->GetMissionAction()) {
        // An empty shovel goes to the next pile, a full one to the dump zone.
        std::optional<Vec2> target = kopu->preopen ? NextPile() : DumpZone(kopu);
        // Into the dump zone past its edge (it tips where the tip comes in).
        if (target && !kopu->preopen) *target = *target + Vec2{0.3f, -0.2f};
        if (target) {
          // The child watches the shovel's tip, not the finger: the finger goes where
          // the tip still has to go (the arm follows it smoothly).
          const Vec2 arm = kopu->tf_arm.get() ? kopu->tf_arm.get()->transform().position() : *target;
          auto* fork = kopu->gameObject()->GetComponentInChildren<kr::Kopu_Fork>();
          const Vec2 tip = fork ? fork->transform().position() : arm;
          Press(ScreenOf(arm + (*target - tip)));
        } else {
          LiftAll();
        }
      } else if (auto* zeli = dynamic_cast<kr::Vehicle_Zeli*>(v); zeli && zeli->GetMissionAction()) {
        // Press Zeli and keep the press a few seconds, then again.
        if (zeliSince < 0 || Now() - zeliSince > 4) {
          LiftAll();
          Step();
          Press(ScreenOf(zeli->transform().position() + Vec2{0, 0.3f}));
          zeliSince = Now();
        }
      } else if (auto* tiko = dynamic_cast<kr::Vehicle_Tiko*>(v)) {
        // Hold the chute over the zone: drive towards it, to and fro once there.
        const Vec2 chute = tiko->spawner.get() ? tiko->spawner.get()->transform().position() : tiko->transform().position();
        const auto zone = Zone();
        const float dx = zone ? zone->x - chute.x : 1.0f;
        Press(HoldPoint(dx < 0 ? -1.0f : 1.0f));
      } else {
        Press(HoldPoint(GoalSide()));
      }
      Step();
    }
    LiftAll();
  }

  std::ostringstream log_;  // what the clumsy player did, for a failure's message
  bool down_[2] = {false, false};
  Vec2 at_[2];
  bool seen_ = false;
};

}  // namespace child
