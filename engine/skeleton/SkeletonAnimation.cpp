/*
 * Builds a posed skeleton and its animation state together from skeletonData, and draws the result
 * as textured quads. Each Update advances the state, then ApplyPose writes it into the bones and
 * parts and recomputes the bone matrices. Draw poses once more and chains object, bone and part
 * transforms for each part. The calls that need the pair go through EnsureBuilt, which also
 * notices when skeletonData has been exchanged.
 */
#include "engine/skeleton/SkeletonAnimation.h"

#include <cmath>

#include "engine/core/SceneTree.h"
#include "engine/core/Object.h"
#include "engine/render/Renderer.h"

namespace eng {

SkeletonAnimation::SkeletonAnimation() = default;
SkeletonAnimation::~SkeletonAnimation() = default;

void SkeletonAnimation::Initialize(bool overwrite) {
  if (!overwrite && skeleton_ && builtFrom_ == skeletonData) return;
  // Must be recorded before ApplyPose below: that calls EnsureBuilt, which would see a mismatch
  // and call Initialize again without end.
  builtFrom_ = skeletonData;
  skeleton_ = std::make_unique<Skeleton>(skeletonData);
  // A rebuild destroys the old skeleton and state, so references obtained earlier from skeleton()
  // or animationState() dangle.
  state_ = std::make_unique<AnimationState>(skeleton_->dataPtr());
  if (!animationName.empty()) state_->SetAnimation(0, animationName, loop);
  ApplyPose();
}

void SkeletonAnimation::EnsureBuilt() {
  // Data swapped after the build counts as a new skeleton.
  if (!skeleton_ || builtFrom_ != skeletonData) Initialize(false);
}

AnimationState& SkeletonAnimation::animationState() {
  EnsureBuilt();
  return *state_;
}

Skeleton& SkeletonAnimation::skeleton() {
  EnsureBuilt();
  return *skeleton_;
}

void SkeletonAnimation::ApplyPose() {
  EnsureBuilt();
  state_->Apply(*skeleton_);
  skeleton_->UpdateWorldTransform();
}

Vec2 SkeletonAnimation::BoneWorldPosition(std::string_view bone) {
  // Reads the matrix left by the last pose; track changes made since then show only after
  // ApplyPose.
  const Bone* b = skeleton().FindBone(bone);
  return transform().TransformPoint(b ? b->modelPosition() : Vec2{0, 0});
}

float SkeletonAnimation::BoneWorldRotation(std::string_view bone) {
  const Bone* b = skeleton().FindBone(bone);
  const Affine m = b ? transform().localToWorld() * b->model : transform().localToWorld();
  // The angle of the transformed x axis, within -180 to 180: an axis of (0, 1) gives 90, a
  // mirrored one of (-1, 0) gives 180.
  return std::atan2(m.b, m.a) * kRad2Deg;
}

void SkeletonAnimation::Awake() {
  if (skeletonData) Initialize(false);
}

void SkeletonAnimation::Update() {
  EnsureBuilt();
  state_->Update(Time::deltaTime() * timeScale);
  ApplyPose();
}

void SkeletonAnimation::Draw(Renderer& r, const Camera& cam) {
  if (color.a <= 0) return;
  // Tracks set since the last frame step show at once.
  ApplyPose();
  const Affine toWorld = transform().localToWorld();
  const auto& partData = skeleton_->data().parts();
  for (int i : skeleton_->drawOrder()) {
    const Part& p = skeleton_->parts()[std::size_t(i)];
    const PartData& pd = partData[std::size_t(i)];
    if (!p.visible || !p.sprite || !p.sprite->texture) continue;
    const Sprite& s = *p.sprite;
    // Both sides must be set for the part's size to count; 2 by 0 falls back to the sprite's size
    // for both.
    const Vec2 size = (pd.size.x > 0 && pd.size.y > 0) ? pd.size : s.size();
    // Applied right to left: a unit square is sized, turned and offset in bone space, then taken
    // to skeleton space, then to the world.
    const Affine m = toWorld * skeleton_->bones()[std::size_t(pd.bone)].model * Affine::TRS(pd.offset, pd.rotation, size);
    // Puts the pivot at the origin so rotation turns about it; a pivot of 0.5, 0.5 gives corners
    // from -0.5 to 0.5.
    const Vec2 lo = -pd.pivot, hi = Vec2{1, 1} - pd.pivot;
    const Vec2 corners[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
    Vec2 q[4];
    for (int k = 0; k < 4; ++k) q[k] = cam.WorldToScreenPoint(m.Apply(corners[k]));
    const Texture& tex = *s.texture;
    const float u0 = s.rect.x / tex.width(), u1 = (s.rect.x + s.rect.w) / tex.width();
    // The rect counts up from the bottom while v runs down: y 0 and height 32 in a 128 high
    // texture give vBottom 1 and vTop 0.75.
    const float vTop = 1.0f - (s.rect.y + s.rect.h) / tex.height(), vBottom = 1.0f - s.rect.y / tex.height();
    const Vec2 uv[4] = {{u0, vBottom}, {u1, vBottom}, {u1, vTop}, {u0, vTop}};
    const Color tint{color.r * pd.color.r, color.g * pd.color.g, color.b * pd.color.b, color.a * pd.color.a};
    r.DrawQuad(s.texture.get(), q, uv, tint);
  }
}

}  // namespace eng
