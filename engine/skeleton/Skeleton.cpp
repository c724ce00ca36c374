/*
 * Holds the live pose of one skeleton over shared data. The constructor sizes bones and parts to
 * match the data, so one index serves both sides. SetToSetupPose restores the local values, and
 * UpdateWorldTransform then turns them into model matrices, which stay stale until it is called.
 */
#include "engine/skeleton/Skeleton.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

// Stands in for null data, so the other methods can use data_ without a check.
const SkeletonDataPtr& EmptyData() {
  static const SkeletonDataPtr empty = std::make_shared<SkeletonData>();
  return empty;
}

}  // namespace

// Includes the rotation of the parents and lies between -180 and 180, so a root bone turned by 350
// reads as -10.
float Bone::modelRotation() const { return std::atan2(model.b, model.a) * kRad2Deg; }

Skeleton::Skeleton(SkeletonDataPtr data) : data_(data ? std::move(data) : EmptyData()) {
  bones_.resize(data_->bones().size());
  parts_.resize(data_->parts().size());
  drawOrder_.resize(parts_.size());
  for (std::size_t i = 0; i < drawOrder_.size(); ++i) drawOrder_[i] = int(i);
  // Sorts indexes, not parts; equal orders keep the data's sequence, so orders 2, 0, 2 give 1, 0,
  // 2.
  std::stable_sort(drawOrder_.begin(), drawOrder_.end(), [this](int a, int b) {
    return data_->parts()[std::size_t(a)].drawOrder < data_->parts()[std::size_t(b)].drawOrder;
  });
  SetToSetupPose();
  UpdateWorldTransform();
}

void Skeleton::SetToSetupPose() {
  const auto& bd = data_->bones();
  for (std::size_t i = 0; i < bones_.size(); ++i) {
    Bone& b = bones_[i];
    b.index = int(i);
    b.parent = bd[i].parent;
    b.position = bd[i].position;
    b.rotation = bd[i].rotation;
    b.scale = bd[i].scale;
  }
  const auto& pd = data_->parts();
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    parts_[i].index = int(i);
    parts_[i].sprite = pd[i].sprite;
    parts_[i].visible = pd[i].visible;
  }
}

void Skeleton::UpdateWorldTransform() {
  // The data guarantees parents come before their children.
  for (Bone& b : bones_) {
    const Affine local = Affine::TRS(b.position, b.rotation, b.scale);
    b.model = b.parent >= 0 ? bones_[std::size_t(b.parent)].model * local : local;
  }
}

Bone* Skeleton::FindBone(std::string_view name) {
  const int i = data_->FindBone(name);
  return i >= 0 ? &bones_[std::size_t(i)] : nullptr;
}

const Bone* Skeleton::FindBone(std::string_view name) const {
  const int i = data_->FindBone(name);
  return i >= 0 ? &bones_[std::size_t(i)] : nullptr;
}

Part* Skeleton::FindPart(std::string_view name) {
  const int i = data_->FindPart(name);
  return i >= 0 ? &parts_[std::size_t(i)] : nullptr;
}

}  // namespace eng
