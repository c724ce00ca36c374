#pragma once
// Tweening: a value animated from its current value (read when the tween starts,
// after its delay) to a target over a duration, with the default ease-out quadratic.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Current.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace eng {

class Object;

// A component that draws with an opacity a fade can change (UI graphics are fadable).
class Fadable : public Component {
 public:
  virtual float opacity() const = 0;
  virtual void setOpacity(float a) = 0;
};

enum class Ease { Linear, OutQuad, InQuad, InOutQuad, OutBack };
float Evaluate(Ease e, float t);
constexpr Ease kDefaultEase = Ease::OutQuad;

struct TweenData {
  std::shared_ptr<LifeToken> target;  // the tween dies with it
  std::function<void()> capture;      // reads the start value
  std::function<void(float)> apply;   // eased progress 0..1
  float duration = 0, delay = 0, elapsed = 0;
  Ease ease = kDefaultEase;
  bool started = false, killed = false, done = false;
  std::vector<std::function<void()>> onComplete;
};

class Tween {
 public:
  Tween() = default;
  explicit Tween(std::shared_ptr<TweenData> d) : d_(std::move(d)) {}
  Tween& SetDelay(float s) { if (d_) d_->delay = s; return *this; }
  Tween& SetEase(Ease e) { if (d_) d_->ease = e; return *this; }
  Tween& OnComplete(std::function<void()> fn) { if (d_) d_->onComplete.push_back(std::move(fn)); return *this; }
  void Kill() { if (d_) d_->killed = true; }
  bool IsActive() const { return d_ && !d_->killed && !d_->done; }
  explicit operator bool() const { return bool(d_); }

 private:
  std::shared_ptr<TweenData> d_;
};

class TweenManager : public CurrentInstance<TweenManager> {
 public:
  Tween Add(std::shared_ptr<TweenData> d);
  void Update(float dt);
  void Clear() { tweens_.clear(); }
  std::size_t Count() const { return tweens_.size(); }

 private:
  std::vector<std::shared_ptr<TweenData>> tweens_;
};

namespace tween {
Tween Scale(Object* o, float to, float duration);
Tween Scale(Object* o, Vec2 to, float duration);
Tween LocalMove(Object* o, Vec2 to, float duration);
Tween LocalMoveX(Object* o, float to, float duration);
Tween LocalMoveY(Object* o, float to, float duration);
// The opacity of an image's (or any graphic's) colour.
Tween Fade(Fadable* g, float to, float duration);
Tween Float(std::shared_ptr<LifeToken> target, std::function<float()> get, std::function<void(float)> set, float to,
            float duration);
}  // namespace tween

// A tween set up in the scene that can be restarted from its beginning, delay
// included (the mission items' pop-ins).
class TweenAnimation : public Component {
  KR_COMPONENT(TweenAnimation, Component)
 public:
  enum class Kind { Scale, LocalMove, Fade };
  Kind kind = Kind::Scale;
  Vec2 from{0, 0}, to{1, 1};  // Scale: x, y; LocalMove: position; Fade: x is opacity
  float duration = 0.4f;
  float delay = 0.0f;
  Ease ease = Ease::OutBack;
  bool autoPlay = false;

  void Start() override;
  // Jumps to `from` and plays again from the beginning, start delay included.
  void DORestart();
  bool IsPlaying() const { return current_.IsActive(); }

 private:
  void ApplyFrom();
  Tween current_;
};

}  // namespace eng
