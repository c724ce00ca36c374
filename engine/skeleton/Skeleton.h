#pragma once
// One posed instance of skeleton data: each bone's current local pose and its
// matrix in skeleton space (the space of the object that shows the skeleton), and
// each part's current picture and visibility.
#include <string_view>
#include <vector>

#include "engine/skeleton/SkeletonData.h"

namespace eng {

struct Bone {
  int index = 0;
  int parent = -1;
  Vec2 position{0, 0};
  float rotation = 0;
  Vec2 scale{1, 1};
  Affine model;  // bone space -> skeleton space, valid after UpdateWorldTransform

  Vec2 modelPosition() const { return {model.tx, model.ty}; }
  float modelRotation() const;  // degrees
};

struct Part {
  int index = 0;
  SpritePtr sprite;
  bool visible = true;
};

class Skeleton {
 public:
  // Null data gives an empty skeleton, which poses and draws nothing.
  explicit Skeleton(SkeletonDataPtr data);

  const SkeletonData& data() const { return *data_; }
  const SkeletonDataPtr& dataPtr() const { return data_; }

  // Every bone and part back to the rest pose of the data.
  void SetToSetupPose();
  // Recomputes the bone matrices from the local poses, parents first.
  void UpdateWorldTransform();

  std::vector<Bone>& bones() { return bones_; }
  const std::vector<Bone>& bones() const { return bones_; }
  std::vector<Part>& parts() { return parts_; }
  const std::vector<Part>& parts() const { return parts_; }
  // Part indices in the order they are drawn.
  const std::vector<int>& drawOrder() const { return drawOrder_; }

  Bone* FindBone(std::string_view name);
  const Bone* FindBone(std::string_view name) const;
  Part* FindPart(std::string_view name);

 private:
  SkeletonDataPtr data_;
  std::vector<Bone> bones_;
  std::vector<Part> parts_;
  std::vector<int> drawOrder_;
};

}  // namespace eng
