/*
 * Plays keyframed animations on numbered tracks and writes the resulting pose into a skeleton.
 * SetAnimation puts a fresh entry on a track, Update moves the clock of each entry and fires the
 * completion callbacks, and Apply resets the skeleton and samples each entry at its own time. The
 * two steps meet only in trackTime, so Apply can be repeated without moving time.
 */
#include "engine/skeleton/AnimationState.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace eng {
namespace {

// Needs at least one key, in time order. Times outside the keys hold the first or last value, so
// the search below always has a key on both sides. Keys at 0 and 2 with t = 0.5 blend with f =
// 0.25.
template <class V>
V Sample(const std::vector<Keyframe<V>>& keys, float t) {
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  auto next = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const Keyframe<V>& k) { return x < k.time; });
  auto prev = next - 1;
  const float span = next->time - prev->time;
  const float f = span > 0 ? (t - prev->time) / span : 1.0f;
  return Lerp(prev->value, next->value, f);
}

void ApplyEntry(const TrackEntry& e, Skeleton& sk) {
  const AnimationData* a = e.animation;
  if (!a) return;
  const float t = e.animationTime();
  const auto& rest = sk.data().bones();
  auto& bones = sk.bones();
  for (const BoneTimeline& tl : a->bones) {
    if (tl.bone < 0 || tl.bone >= int(bones.size())) continue;
    Bone& b = bones[std::size_t(tl.bone)];
    const BoneData& r = rest[std::size_t(tl.bone)];
    // Built from the rest value, not from what the bone holds now, so a later track replaces an
    // earlier one instead of adding to it.
    if (!tl.rotate.empty()) b.rotation = r.rotation + Sample(tl.rotate, t);
    if (!tl.translate.empty()) b.position = r.position + Sample(tl.translate, t);
    if (!tl.scale.empty()) b.scale = Vec2::Scale(r.scale, Sample(tl.scale, t));
  }
  auto& parts = sk.parts();
  for (const PartTimeline& tl : a->parts) {
    if (tl.part < 0 || tl.part >= int(parts.size())) continue;
    Part& p = parts[std::size_t(tl.part)];
    for (const PartKey& k : tl.keys) {
      // Part keys switch without blending: the last one at or before t wins, and a key that sets
      // only one of the two fields leaves the other as it was.
      if (k.time > t) break;
      if (k.visible) p.visible = *k.visible;
      if (k.sprite) p.sprite = *k.sprite;
    }
  }
}

}  // namespace

float TrackEntry::animationTime() const {
  const float d = duration();
  if (d <= 0) return 0;
  // With a duration of 1.5 and trackTime 4, a loop shows 1.0 and a one-shot holds 1.5.
  if (loop) return std::fmod(trackTime, d);
  return std::min(trackTime, d);
}

AnimationState::AnimationState(SkeletonDataPtr data) : data_(std::move(data)) {}

TrackEntryPtr AnimationState::SetAnimation(int track, std::string_view name, bool loop) {
  auto e = std::make_shared<TrackEntry>();
  e->track = track;
  e->animationName = std::string(name);
  e->loop = loop;
  e->keepAlive_ = data_;
  e->animation = data_ ? data_->FindAnimation(name) : nullptr;
  if (!e->animation)
    Log::Error("Skeleton " + (data_ ? data_->name : std::string()) + ": no animation '" + std::string(name) + "'");
  if (track < 0) {
    Log::Error("Animation track " + std::to_string(track) + " does not exist");
    return e;  // detached: harmless to configure, never played
  }
  if (std::size_t(track) >= tracks_.size()) tracks_.resize(std::size_t(track) + 1);
  tracks_[std::size_t(track)] = e;
  return e;
}

TrackEntryPtr AnimationState::GetCurrent(int track) const {
  if (track < 0 || std::size_t(track) >= tracks_.size()) return nullptr;
  return tracks_[std::size_t(track)];
}

void AnimationState::ClearTrack(int track) {
  if (track >= 0 && std::size_t(track) < tracks_.size()) tracks_[std::size_t(track)].reset();
}

void AnimationState::ClearTracks() { tracks_.clear(); }

void AnimationState::Update(float dt) {
  // Callbacks may replace or clear entries; walk by index over held copies.
  for (std::size_t i = 0; i < tracks_.size(); ++i) {
    // The held copy keeps the entry alive when its own callback replaces it.
    TrackEntryPtr e = tracks_[i];
    if (!e) continue;
    e->trackTime = std::max(0.0f, e->trackTime + dt * e->timeScale * timeScale);
    if (!e->animation) continue;
    const float d = e->duration();
    int reached = 0;
    if (e->loop)
      reached = d > 0 ? int(std::floor(e->trackTime / d)) : 0;  // an empty loop never ends
    else
      reached = e->trackTime >= d ? 1 : 0;
    if (reached <= e->completions) continue;
    // Stored before the callbacks, so they already see IsComplete() as true.
    e->completions = reached;
    if (e->Complete) e->Complete(*e);
    if (Complete) Complete(*e);
  }
}

void AnimationState::Apply(Skeleton& skeleton) const {
  skeleton.SetToSetupPose();
  for (const TrackEntryPtr& e : tracks_)
    if (e) ApplyEntry(*e, skeleton);
}

}  // namespace eng
