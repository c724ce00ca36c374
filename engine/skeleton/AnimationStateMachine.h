#pragma once
// The animation state machine of an object: named states, each showing one
// animation with a loop flag and a speed, behaviours hung on states that hear when
// their state is entered, updated and left, a jump to a state by name, and
// transitions that leave a state once its clock reaches an exit time.
//
// The machine only keeps time and calls behaviours; what a state shows on screen is
// up to its behaviours (a skeleton behaviour sets the state's animation on a track).
//
//   auto* sm = obj.AddComponent<eng::AnimationStateMachine>();
//   sm->AddState("idle", "idle", true);
//   sm->AddState("positive", "positive", false).exitTo = "idle";
//   sm->Play("positive");  // plays once, then back to idle
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace eng {

class AnimationStateMachine;

// What a behaviour is told about its state.
struct StateInfo {
  std::string_view name;
  std::string_view animation;
  bool loop = true;
  float speed = 1;
  float length = 1;          // seconds of one pass at speed 1
  float normalizedTime = 0;  // passes played: 0 on enter, 1 at the end of the first
  bool IsName(std::string_view n) const { return name == n; }
};

// Hung on states; one instance per state it is added to.
class StateBehaviour {
 public:
  virtual ~StateBehaviour() = default;
  // The machine has just entered this behaviour's state (after the old state's exit).
  virtual void OnStateEnter(AnimationStateMachine&, const StateInfo&) {}
  // Each frame step of the machine while the state stays current, after its clock moved.
  virtual void OnStateUpdate(AnimationStateMachine&, const StateInfo&) {}
  // The machine is leaving this behaviour's state (before the new state's enter).
  virtual void OnStateExit(AnimationStateMachine&, const StateInfo&) {}
};

class AnimationStateMachine : public Component {
  KR_COMPONENT(AnimationStateMachine, Component)
 public:
  struct State {
    std::string name;
    std::string animation;  // what the state shows; also gives its length (below)
    bool loop = true;
    float speed = 1;
    // Seconds of one pass at speed 1. Zero: the duration of `animation` in the
    // skeleton on the same object, or 1 s when there is none.
    float length = 0;
    // When set, the machine moves to this state once normalizedTime reaches exitTime.
    std::string exitTo;
    float exitTime = 1;
    std::vector<std::unique_ptr<StateBehaviour>> behaviours;

    template <class B, class... Args>
    B* AddBehaviour(Args&&... args) {
      auto b = std::make_unique<B>(std::forward<Args>(args)...);
      B* raw = b.get();
      behaviours.push_back(std::move(b));
      return raw;
    }
  };

  // Entered on the machine's first frame step unless a jump came first; empty: the
  // first state added.
  std::string defaultState;

  // A state of that name is replaced. The reference stays valid while the machine lives.
  State& AddState(std::string name, std::string animation, bool loop = true, float speed = 1);
  State* FindState(std::string_view name);

  // Jumps at once: the current state's exit, then the named state's enter, its clock
  // at 0 (also when it is the current state). An unknown name logs an error and
  // changes nothing. A jump asked for from inside a behaviour runs after that call.
  bool Play(std::string_view stateName);

  const State* current() const { return current_ >= 0 ? states_[std::size_t(current_)].get() : nullptr; }
  std::string_view currentStateName() const { return current() ? std::string_view(current()->name) : std::string_view(); }
  StateInfo GetCurrentStateInfo() const;
  float stateTime() const { return stateTime_; }  // scaled seconds in the current state

  // Per-frame step: enters the default state on the first one; afterwards moves the
  // current state's clock by game time times its speed, updates its behaviours and
  // takes its exit transition when due.
  void Update() override;

 private:
  int Find(std::string_view name) const;
  float ResolveLength(const State& s) const;
  StateInfo InfoFor(int index) const;
  void SwitchTo(int index);

  std::vector<std::unique_ptr<State>> states_;
  int current_ = -1;
  float stateTime_ = 0;
  float currentLength_ = 1;
  int callbackDepth_ = 0;
  int pending_ = -1;
};

}  // namespace eng
