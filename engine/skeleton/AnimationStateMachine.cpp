/*
 * Runs one current state at a time, keeps its clock and calls the behaviours hung on it. Play and
 * the exit transitions in Update both go through SwitchTo, which alone changes current_.
 * callbackDepth_ is raised around behaviour calls, so a jump asked for there is only stored in
 * pending_, the latest request winning, and is taken once those calls have returned.
 */
#include "engine/skeleton/AnimationStateMachine.h"

#include "engine/core/SceneTree.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/skeleton/SkeletonAnimation.h"

namespace eng {
namespace {
// Behaviours that keep jumping from their enter calls would never let the frame end.
constexpr int kMaxChainedJumps = 16;
}  // namespace

AnimationStateMachine::State& AnimationStateMachine::AddState(std::string name, std::string animation, bool loop,
                                                              float speed) {
  auto s = std::make_unique<State>();
  s->name = std::move(name);
  s->animation = std::move(animation);
  s->loop = loop;
  s->speed = speed;
  const int existing = Find(s->name);
  if (existing >= 0) {
    // Reusing the slot keeps the indexes held in current_ and pending_ pointing at the same name.
    states_[std::size_t(existing)] = std::move(s);
    return *states_[std::size_t(existing)];
  }
  states_.push_back(std::move(s));
  return *states_.back();
}

int AnimationStateMachine::Find(std::string_view name) const {
  for (std::size_t i = 0; i < states_.size(); ++i)
    if (states_[i]->name == name) return int(i);
  return -1;
}

AnimationStateMachine::State* AnimationStateMachine::FindState(std::string_view name) {
  const int i = Find(name);
  return i >= 0 ? states_[std::size_t(i)].get() : nullptr;
}

// An animation of zero duration gives 0 here, which is why InfoFor checks the length before
// dividing.
float AnimationStateMachine::ResolveLength(const State& s) const {
  if (s.length > 0) return s.length;
  if (const auto* sa = GetComponent<SkeletonAnimation>())
    if (sa->skeletonData)
      if (const AnimationData* a = sa->skeletonData->FindAnimation(s.animation)) return a->duration;
  return 1.0f;
}

StateInfo AnimationStateMachine::InfoFor(int index) const {
  const State& s = *states_[std::size_t(index)];
  StateInfo info;
  // The name and animation are views into the State, so the info must not outlive it.
  info.name = s.name;
  info.animation = s.animation;
  info.loop = s.loop;
  info.speed = s.speed;
  if (index == current_) {
    // Uses the length fixed on entry; a change to the state's length counts from its next entry.
    // The time does not wrap: 5 s in a 2 s state gives 2.5.
    info.length = currentLength_;
    // A state with nothing to play is over as soon as it has begun.
    info.normalizedTime = currentLength_ > 0 ? stateTime_ / currentLength_ : (stateTime_ > 0 ? 1.0f : 0.0f);
  } else {
    info.length = ResolveLength(s);
  }
  return info;
}

StateInfo AnimationStateMachine::GetCurrentStateInfo() const { return current_ >= 0 ? InfoFor(current_) : StateInfo{}; }

bool AnimationStateMachine::Play(std::string_view stateName) {
  const int i = Find(stateName);
  if (i < 0) {
    Log::Error("Animation state '" + std::string(stateName) + "' not found on " +
               (gameObject() ? gameObject()->name() : std::string("?")));
    return false;
  }
  SwitchTo(i);
  return true;
}

void AnimationStateMachine::SwitchTo(int index) {
  if (callbackDepth_ > 0) {
    pending_ = index;
    return;
  }
  int next = index;
  for (int jumps = 0; next >= 0; ++jumps) {
    // Sixteen switches may run in a row; the next request is dropped and the machine stays in the
    // state it entered last.
    if (jumps == kMaxChainedJumps) {
      Log::Error("Animation states keep jumping from their enter calls; stopped at '" + states_[std::size_t(current_)]->name + "'");
      pending_ = -1;
      break;
    }
    pending_ = -1;
    ++callbackDepth_;
    if (current_ >= 0) {
      const StateInfo leaving = InfoFor(current_);
      for (auto& b : states_[std::size_t(current_)]->behaviours) b->OnStateExit(*this, leaving);
    }
    current_ = next;
    stateTime_ = 0;
    currentLength_ = ResolveLength(*states_[std::size_t(next)]);
    const StateInfo entering = InfoFor(current_);
    for (auto& b : states_[std::size_t(current_)]->behaviours) b->OnStateEnter(*this, entering);
    --callbackDepth_;
    // A jump asked for during exit or enter lands here, so the state being entered still gets its
    // enter call before it is left again.
    next = pending_;
  }
}

void AnimationStateMachine::Update() {
  if (states_.empty()) return;
  if (current_ < 0) {
    const int first = defaultState.empty() ? 0 : Find(defaultState);
    if (first < 0) {
      Log::Error("Animation state '" + defaultState + "' not found; starting in '" + states_.front()->name + "'");
      // Cleared so that the error is not repeated; the first state is used instead.
      defaultState.clear();
    }
    SwitchTo(first < 0 ? 0 : first);
    return;
  }
  const int here = current_;
  State& s = *states_[std::size_t(here)];
  stateTime_ += Time::deltaTime() * s.speed;
  ++callbackDepth_;
  const StateInfo info = InfoFor(here);
  for (auto& b : s.behaviours) b->OnStateUpdate(*this, info);
  --callbackDepth_;
  // A jump asked for by a behaviour goes before the state's own exit transition.
  if (pending_ >= 0) {
    SwitchTo(pending_);
    return;
  }
  // Looping states leave too. With a length of 2, speed 2 and exitTime 1, the exit is due after
  // one second of game time.
  if (s.exitTo.empty() || info.normalizedTime < s.exitTime) return;
  const int to = Find(s.exitTo);
  if (to < 0) {
    Log::Error("Animation state '" + s.name + "' exits to '" + s.exitTo + "', which does not exist");
    s.exitTo.clear();  // said once is enough
    return;
  }
  SwitchTo(to);
}

}  // namespace eng
