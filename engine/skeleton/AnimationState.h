#pragma once
// Which animations play on a skeleton: numbered tracks, each with at most one
// current entry. Tracks apply in number order over the rest pose, so a higher track
// wins for the bones and parts it keys. Entries switch at once (no cross-fade).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/skeleton/Skeleton.h"

namespace eng {

struct TrackEntry {
  int track = 0;
  std::string animationName;
  const AnimationData* animation = nullptr;  // null: the name was not in the data
  bool loop = false;
  float timeScale = 1;
  float trackTime = 0;  // seconds played, scaled, since the entry was set
  int completions = 0;  // loops finished (a one-shot: 0 or 1)
  // Called when the animation reaches its end: once for a one-shot, at the end of
  // every loop for a looping one. The entry may be replaced from inside the call.
  std::function<void(TrackEntry&)> Complete;

  float duration() const { return animation ? animation->duration : 0.0f; }
  // Where in the animation the pose is taken from.
  float animationTime() const;
  bool IsComplete() const { return completions > 0; }

 private:
  friend class AnimationState;
  SkeletonDataPtr keepAlive_;  // the animation lives in this data
};
using TrackEntryPtr = std::shared_ptr<TrackEntry>;

class AnimationState {
 public:
  explicit AnimationState(SkeletonDataPtr data);

  // Replaces the track's entry and starts it from the beginning. An unknown name logs
  // an error and leaves the track showing the rest pose; the entry returned is still
  // usable, so a caller that sets its time scale at once is safe.
  TrackEntryPtr SetAnimation(int track, std::string_view name, bool loop);
  TrackEntryPtr GetCurrent(int track) const;
  void ClearTrack(int track);
  void ClearTracks();

  // Advances every entry by dt seconds (times both scales) and reports completions.
  void Update(float dt);
  // Poses the skeleton: rest pose, then every track in order. Call
  // UpdateWorldTransform afterwards for the bone matrices.
  void Apply(Skeleton& skeleton) const;

  float timeScale = 1;
  // Called for completions on any track, after the entry's own callback.
  std::function<void(TrackEntry&)> Complete;

 private:
  SkeletonDataPtr data_;
  std::vector<TrackEntryPtr> tracks_;
};

}  // namespace eng
