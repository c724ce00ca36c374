/*
 * Solves a two-bone reach every LateUpdate from the boom's pin and the arm end. The bend found at
 * the root places the elbow, and the stick is then turned and scaled to span whatever remains.
 */
#include "game/vehicles/Kopu_ArmRig.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"

namespace kr {

void Kopu_ArmRig::Pose() {
  auto* boomObj = boom.get();
  auto* stickObj = stick.get();
  auto* endObj = armEnd.get();
  if (!boomObj || !stickObj || !endObj) return;
  const float l1 = boomLength * artScale, l2 = stickLength * artScale;
  if (l1 <= 0 || l2 <= 0) return;
  const eng::Vec2 root = boomObj->transform().localPosition();
  const eng::Vec2 wrist = endObj->transform().localPosition();
  const eng::Vec2 to = wrist - root;
  const float d = to.Length();
  const float base = std::atan2(to.y, to.x);

  float stretch = 1.0f;
  float bend = 0.0f;
  if (d >= l1 + l2) {
    stretch = d / (l1 + l2);
  } else if (d > 1e-4f) {
    // Closer than the difference of the lengths no triangle exists, so d is raised to just above
    // it; the stick's own scale makes up the rest.
    const float dd = std::max(d, std::fabs(l1 - l2) + 1e-4f);
    // Law of cosines for the angle at the root: lengths 2.8 and 2.3 at distance 4 give 18.55 /
    // 22.4, about 0.83, so a bend of about 34 degrees.
    const float c = (l1 * l1 + dd * dd - l2 * l2) / (2 * l1 * dd);
    bend = std::acos(std::clamp(c, -1.0f, 1.0f));
  }
  // Elbow up: turn the boom counter-clockwise off the root-to-wrist line. A mirrored
  // vehicle mirrors this space as a whole, so the elbow stays up there too.
  const float boomAngle = base + bend;
  const eng::Vec2 elbow = root + eng::Vec2{std::cos(boomAngle), std::sin(boomAngle)} * (l1 * stretch);
  const eng::Vec2 rest = wrist - elbow;

  boomObj->transform().setLocalRotation(boomAngle * eng::kRad2Deg);
  boomObj->transform().setLocalScale({artScale * stretch, artScale});
  stickObj->transform().setLocalPosition(elbow);
  stickObj->transform().setLocalRotation(std::atan2(rest.y, rest.x) * eng::kRad2Deg);
  stickObj->transform().setLocalScale({rest.Length() / stickLength, artScale});
}

}  // namespace kr
