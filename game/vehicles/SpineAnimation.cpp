/*
 * Translates a state change into a skeletal animation, matched by name.
 */
#include "game/vehicles/SpineAnimation.h"

#include "engine/core/Object.h"
#include "engine/skeleton/SkeletonAnimation.h"

namespace kr {

void SpineAnimation::OnStateEnter(eng::AnimationStateMachine& machine, const eng::StateInfo& state) {
  eng::SkeletonAnimation* sa = machine.GetComponent<eng::SkeletonAnimation>();
  if (!sa) return;
  eng::TrackEntryPtr entry = sa->animationState().SetAnimation(0, name, state.loop);
  // The speed belongs to this track entry, so it does not carry over to the next animation.
  if (entry) entry->timeScale = state.speed;
}

}  // namespace kr
