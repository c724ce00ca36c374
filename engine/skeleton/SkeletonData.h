#pragma once
// What a skeleton is made of, shared by every instance that shows it: bones in a
// rest pose, pictures ("parts") hung on bones, and keyframed animations. Built in
// code or read from a skeleton file (SkeletonJson.h); read-only once in use.
//
// Conventions: positions in world units, angles in degrees counter-clockwise, y-up.
// Animation keys are offsets from the rest pose: rotation and translation are added,
// scale multiplies. Between two keys a value moves linearly; before the first key it
// holds the first key's value, after the last it holds the last.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace eng {

struct BoneData {
  std::string name;
  int parent = -1;  // index of an earlier bone; -1 for a root
  Vec2 position{0, 0};
  float rotation = 0;
  Vec2 scale{1, 1};
};

// A picture hung on a bone.
struct PartData {
  std::string name;
  int bone = 0;
  SpritePtr sprite;    // null draws nothing
  Vec2 offset{0, 0};   // where the picture's pivot sits in bone space
  float rotation = 0;  // turns the picture about its pivot
  Vec2 size{0, 0};     // zero: the sprite's own size
  Vec2 pivot{0.5f, 0.5f};  // within the picture, 0..1 from its lower-left (the sprite's own is not used)
  int drawOrder = 0;   // lower draws first; ties keep the order parts were added
  Color color = Color::White();
  bool visible = true;
};

template <class V>
struct Keyframe {
  float time;
  V value;
};

struct BoneTimeline {
  int bone = 0;
  std::vector<Keyframe<float>> rotate;
  std::vector<Keyframe<Vec2>> translate;
  std::vector<Keyframe<Vec2>> scale;
};

// Visibility and picture swaps step, they do not blend.
struct PartKey {
  float time = 0;
  std::optional<bool> visible;
  std::optional<SpritePtr> sprite;
};

struct PartTimeline {
  int part = 0;
  std::vector<PartKey> keys;
};

struct AnimationData {
  std::string name;
  float duration = 0;  // grows to the latest key as keys are added
  std::vector<BoneTimeline> bones;
  std::vector<PartTimeline> parts;

  // Keys may be added in any order; each lands in time order.
  AnimationData& Rotate(int bone, float time, float degrees);
  AnimationData& Translate(int bone, float time, Vec2 offset);
  AnimationData& Scale(int bone, float time, Vec2 factor);
  AnimationData& Show(int part, float time, bool visible);
  AnimationData& Swap(int part, float time, SpritePtr sprite);

  BoneTimeline& BoneKeys(int bone);
  PartTimeline& PartKeys(int part);
};

class SkeletonData {
 public:
  std::string name;

  // Returns the new bone's index, or -1 (logged) for a duplicate name or a parent
  // that is not an earlier bone; parents first keeps the pose one pass.
  int AddBone(BoneData bone);
  // Returns the new part's index, or -1 (logged) for a duplicate name or a bad bone.
  int AddPart(PartData part);
  // A new, empty animation; an existing one of that name is replaced.
  AnimationData& AddAnimation(std::string animationName);

  int FindBone(std::string_view boneName) const;
  int FindPart(std::string_view partName) const;
  const AnimationData* FindAnimation(std::string_view animationName) const;

  const std::vector<BoneData>& bones() const { return bones_; }
  const std::vector<PartData>& parts() const { return parts_; }
  // Stable addresses: track entries point at these.
  const std::vector<std::unique_ptr<AnimationData>>& animations() const { return animations_; }

 private:
  std::vector<BoneData> bones_;
  std::vector<PartData> parts_;
  std::vector<std::unique_ptr<AnimationData>> animations_;
};

using SkeletonDataPtr = std::shared_ptr<const SkeletonData>;

}  // namespace eng
