#include "game/vehicles/Kopu_ArmRig.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"

namespace kr {

Kopu_ArmRig::Reach Kopu_ArmRig::Solve(eng::Vec2 wrist) const {
  const float l1 = boomLength * artScale, l2 = stickLength * artScale;
  const eng::Object* boomObj = boom.get();
  const eng::Vec2 root = boomObj ? boomObj->transform().localPosition() : eng::Vec2{};
  const eng::Vec2 to = wrist - root;
  const float d = to.Length();
  const float base = std::atan2(to.y, to.x);
  Reach r{base, 1.0f};
  if (l1 <= 0 || l2 <= 0) return r;
  if (d >= l1 + l2) {
    r.stretch = d / (l1 + l2);
  } else if (d > 1e-4f) {
    const float dd = std::max(d, std::fabs(l1 - l2) + 1e-4f);
    const float c = (l1 * l1 + dd * dd - l2 * l2) / (2 * l1 * dd);
    // Elbow up: turn the boom counter-clockwise off the root-to-wrist line. A mirrored
    // vehicle mirrors this space as a whole, so the elbow stays up there too.
    r.boomAngle = base + std::acos(std::clamp(c, -1.0f, 1.0f));
  }
  return r;
}

float Kopu_ArmRig::BoomAngleFor(eng::Vec2 wrist) const { return Solve(wrist).boomAngle * eng::kRad2Deg; }

eng::Vec2 Kopu_ArmRig::OffTheCab(eng::Vec2 wrist, float maxX) const {
  if (BoomAngleFor(wrist) <= maxBoomAngle || wrist.x >= maxX) return wrist;
  // Further out the boom leans back less (the root-to-wrist line flattens and the
  // elbow opens), so halving finds the nearest clear point.
  float lo = wrist.x, hi = maxX;
  if (BoomAngleFor({hi, wrist.y}) > maxBoomAngle) return {hi, wrist.y};
  for (int i = 0; i < 16; ++i) {
    const float mid = 0.5f * (lo + hi);
    (BoomAngleFor({mid, wrist.y}) > maxBoomAngle ? lo : hi) = mid;
  }
  return {hi, wrist.y};
}

void Kopu_ArmRig::Pose() {
  auto* boomObj = boom.get();
  auto* stickObj = stick.get();
  auto* endObj = armEnd.get();
  if (!boomObj || !stickObj || !endObj) return;
  const float l1 = boomLength * artScale, l2 = stickLength * artScale;
  if (l1 <= 0 || l2 <= 0) return;
  const eng::Vec2 root = boomObj->transform().localPosition();
  const eng::Vec2 wrist = endObj->transform().localPosition();
  const Reach r = Solve(wrist);
  const eng::Vec2 elbow = root + eng::Vec2{std::cos(r.boomAngle), std::sin(r.boomAngle)} * (l1 * r.stretch);
  const eng::Vec2 rest = wrist - elbow;

  boomObj->transform().setLocalRotation(r.boomAngle * eng::kRad2Deg);
  boomObj->transform().setLocalScale({artScale * r.stretch, artScale});
  stickObj->transform().setLocalPosition(elbow);
  stickObj->transform().setLocalRotation(std::atan2(rest.y, rest.x) * eng::kRad2Deg);
  stickObj->transform().setLocalScale({rest.Length() / stickLength, artScale});
}

}  // namespace kr
