/*
 * Stores bones, parts and animations and keeps them consistent as they are added. Bones and parts
 * are referred to by index, so AddBone and AddPart refuse entries whose bone does not exist yet:
 * bones go in first, then parts, then the keys that animate them. The key methods find or create
 * the timeline for an index, insert in time order and stretch the duration, returning the
 * animation so calls can be chained.
 */
#include "engine/skeleton/SkeletonData.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace eng {
namespace {

// Inserts after keys of equal time, so ties keep the order they were added: a new key at 0.5 among
// 0, 0.5, 1 lands between 0.5 and 1.
template <class K>
void InsertByTime(std::vector<K>& keys, K key) {
  auto at = std::upper_bound(keys.begin(), keys.end(), key.time,
                             [](float t, const K& k) { return t < k.time; });
  keys.insert(at, std::move(key));
}

}  // namespace

// Finds the bone's timeline or appends an empty one. The reference holds only until another
// timeline is appended, since the vector may move its elements.
BoneTimeline& AnimationData::BoneKeys(int bone) {
  for (auto& t : bones)
    if (t.bone == bone) return t;
  bones.push_back(BoneTimeline{bone, {}, {}, {}});
  return bones.back();
}

PartTimeline& AnimationData::PartKeys(int part) {
  for (auto& t : parts)
    if (t.part == part) return t;
  parts.push_back(PartTimeline{part, {}});
  return parts.back();
}

AnimationData& AnimationData::Rotate(int bone, float time, float degrees) {
  InsertByTime(BoneKeys(bone).rotate, Keyframe<float>{time, degrees});
  duration = std::max(duration, time);
  return *this;
}

AnimationData& AnimationData::Translate(int bone, float time, Vec2 offset) {
  InsertByTime(BoneKeys(bone).translate, Keyframe<Vec2>{time, offset});
  duration = std::max(duration, time);
  return *this;
}

AnimationData& AnimationData::Scale(int bone, float time, Vec2 factor) {
  InsertByTime(BoneKeys(bone).scale, Keyframe<Vec2>{time, factor});
  duration = std::max(duration, time);
  return *this;
}

// Leaves the key's sprite unset, so the key carries a visibility change and no picture change.
AnimationData& AnimationData::Show(int part, float time, bool visible) {
  PartKey k;
  k.time = time;
  k.visible = visible;
  InsertByTime(PartKeys(part).keys, std::move(k));
  duration = std::max(duration, time);
  return *this;
}

AnimationData& AnimationData::Swap(int part, float time, SpritePtr sprite) {
  PartKey k;
  k.time = time;
  // Even a null sprite fills the optional, which keeps a swap to no picture distinct from a key
  // without a swap.
  k.sprite = std::move(sprite);
  InsertByTime(PartKeys(part).keys, std::move(k));
  duration = std::max(duration, time);
  return *this;
}

int SkeletonData::AddBone(BoneData bone) {
  if (FindBone(bone.name) >= 0) {
    Log::Error("Skeleton " + name + ": bone '" + bone.name + "' appears twice");
    return -1;
  }
  // The new bone's own index would be bones_.size(), so with three bones present a parent of 0 to
  // 2 passes, -1 makes a root, and 3 is refused.
  if (bone.parent < -1 || bone.parent >= int(bones_.size())) {
    Log::Error("Skeleton " + name + ": bone '" + bone.name + "' needs a parent added before it");
    return -1;
  }
  bones_.push_back(std::move(bone));
  return int(bones_.size()) - 1;
}

int SkeletonData::AddPart(PartData part) {
  if (FindPart(part.name) >= 0) {
    Log::Error("Skeleton " + name + ": part '" + part.name + "' appears twice");
    return -1;
  }
  if (part.bone < 0 || part.bone >= int(bones_.size())) {
    Log::Error("Skeleton " + name + ": part '" + part.name + "' hangs on no bone");
    return -1;
  }
  parts_.push_back(std::move(part));
  return int(parts_.size()) - 1;
}

AnimationData& SkeletonData::AddAnimation(std::string animationName) {
  auto fresh = std::make_unique<AnimationData>();
  fresh->name = std::move(animationName);
  for (auto& a : animations_)
    if (a->name == fresh->name) {
      // The replacement takes over the same slot, but the old animation is destroyed here, so
      // pointers to it from FindAnimation must not be kept across this call.
      a = std::move(fresh);
      return *a;
    }
  animations_.push_back(std::move(fresh));
  return *animations_.back();
}

int SkeletonData::FindBone(std::string_view boneName) const {
  for (std::size_t i = 0; i < bones_.size(); ++i)
    if (bones_[i].name == boneName) return int(i);
  return -1;
}

int SkeletonData::FindPart(std::string_view partName) const {
  for (std::size_t i = 0; i < parts_.size(); ++i)
    if (parts_[i].name == partName) return int(i);
  return -1;
}

// The pointer survives later additions because each animation is allocated on its own; null means
// no animation has that name.
const AnimationData* SkeletonData::FindAnimation(std::string_view animationName) const {
  for (auto& a : animations_)
    if (a->name == animationName) return a.get();
  return nullptr;
}

}  // namespace eng
