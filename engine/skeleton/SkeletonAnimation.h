#pragma once
// A skeleton shown in the world: poses its skeleton from its animation state every
// frame (game time) and draws the parts in draw order, in the object's space.
//
//   auto* sa = obj.AddComponent<eng::SkeletonAnimation>();
//   sa->skeletonData = eng::LoadSkeletonData("Vehicles/Kopu_skeleton");
//   sa->animationState().SetAnimation(0, "idle", true)->timeScale = 1.5f;
#include <string>
#include <string_view>

#include "engine/render/WorldRenderer.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"

namespace eng {

class SkeletonAnimation : public WorldDrawable {
  KR_COMPONENT(SkeletonAnimation, WorldDrawable)
 public:
  SkeletonAnimation();
  ~SkeletonAnimation() override;

  SkeletonDataPtr skeletonData;   // null: an empty skeleton
  std::string animationName;      // set on track 0 at every initialise; empty: none
  bool loop = true;               // for animationName
  float timeScale = 1;            // the whole skeleton's clock
  Color color = Color::White();   // tints every part

  // Builds the skeleton and a fresh animation state from skeletonData. Without
  // overwrite it does nothing when already built from the same data; with overwrite
  // it always rebuilds, dropping every track and returning to the rest pose.
  void Initialize(bool overwrite);
  bool valid() const { return skeleton_ != nullptr; }

  // Both build on first use, so a component set up after it was added works too.
  AnimationState& animationState();
  Skeleton& skeleton();

  // Poses the skeleton from the animation state now (the frame does this itself).
  void ApplyPose();
  // A bone's position and rotation in world space; the object's position when absent.
  Vec2 BoneWorldPosition(std::string_view bone);
  float BoneWorldRotation(std::string_view bone);

  // Creation step: builds the skeleton if data is already set.
  void Awake() override;
  // Per-frame step: advances the animation state by the frame's game time.
  void Update() override;
  void Draw(Renderer& r, const Camera& cam) override;

 private:
  void EnsureBuilt();
  std::unique_ptr<Skeleton> skeleton_;
  std::unique_ptr<AnimationState> state_;
  SkeletonDataPtr builtFrom_;
};

}  // namespace eng
