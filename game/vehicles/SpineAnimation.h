#pragma once
// Hung on states of a vehicle's animation state machine: entering the state puts the
// named skeletal animation on track 0, looping as the state loops, at the state's speed.
// The machine decides which state is current; each state names what shows it.
#include <string>

#include "engine/skeleton/AnimationStateMachine.h"

namespace kr {

class SpineAnimation : public eng::StateBehaviour {
 public:
  SpineAnimation() = default;
  explicit SpineAnimation(std::string animationName) : name(std::move(animationName)) {}

  std::string name;

  void OnStateEnter(eng::AnimationStateMachine& machine, const eng::StateInfo& state) override;
};

}  // namespace kr
