#pragma once
// Keeps the scene's camera on a target, smoothly, and inside a world rectangle so
// nothing outside the level shows, whatever the screen's aspect.
//
// While the follower is active it owns the camera's view: each late step it picks
// the zoom (its own view size, or the camera's, zoomed in further where the bounds
// are smaller than the view) and moves the camera toward the target, clamped so the
// whole view stays inside the bounds. When the follower goes away (its mission ends)
// the camera gets back the position and view it had before.
//
// With a `focus` (where the target has to go) that the usual view would leave out,
// the view frames both: it centres between them and zooms out as far as
// kMaxZoomOut to show both with kFocusMargin to spare; a focus too far for that
// stays off the view (FocusInView says so) and the camera keeps to the target.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace eng {

class Camera;

class CameraFollow : public Component {
  KR_COMPONENT(CameraFollow, Component)
 public:
  // The object followed (its transform's world position); absent: the camera stays.
  Ref<Object> target;
  // A second object framed with the target where the zoom allows (absent: none).
  Ref<Object> focus;
  static constexpr float kMaxZoomOut = 1.6f;
  static constexpr float kFocusMargin = 2.5f;  // world units beyond each of the two
  static constexpr float kFocusShown = 0.8f;   // this far inside the usual view counts as shown
  Vec2 offset{0, 1.5f};
  // World rectangle the view stays inside (min corner, max corner).
  Vec2 boundsMin{-20, -8};
  Vec2 boundsMax{20, 12};
  // Seconds to close most of the gap to the target (about 95 %).
  float smoothTime = 0.35f;
  // The view wanted while following: half its height and the least half width (as
  // Camera's orthographicSize and minHalfWidth). 0 keeps the camera's own value.
  float orthographicSize = 0;
  float minHalfWidth = 0;
  // The camera moved; absent: the scene's main camera.
  Ref<Camera> camera;

  void SetTarget(Object* o) { target = o; }
  // Puts the camera on the target at once (a level's first frame does this itself).
  void Snap();
  void LateUpdate() override;
  void OnDisable() override;

  // The half extents of the view as the follower last set it.
  Vec2 viewHalfSize() const { return half_; }
  // Whether the focus lies inside the view the camera has now (false without one).
  bool FocusInView() const;

 private:
  Camera* Cam();
  // Takes the camera over (remembering how it was) and sets this frame's zoom.
  void ApplyView(Camera& cam);
  // The camera centre nearest `p` that keeps the view inside the bounds.
  Vec2 Clamp(Vec2 p) const;
  Vec2 Goal() const;
  // Whether the zoom this frame could take in both the target and the focus.
  bool framing_ = false;

  bool owning_ = false;
  Ref<Camera> owned_;
  Vec2 savedPos_;
  float savedOrtho_ = 0, savedMinHalfWidth_ = 0;
  Vec2 half_;
};

}  // namespace eng
