/*
 * Animates values from a starting reading to a target. The helpers in the tween namespace pack a
 * getter and a setter into shared data and register it with the current manager, whose Update
 * handles delay, first reading, eased steps and completion callbacks. Handle and manager share
 * that data, so a delay, ease or kill set on the handle reaches the running tween.
 */
#include "engine/tween/Tween.h"

#include <algorithm>

#include "engine/core/Object.h"

namespace eng {

float Evaluate(Ease e, float t) {
  t = Clamp01(t);
  switch (e) {
    case Ease::Linear: return t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InQuad: return t * t;
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    // Overshoots before settling: t = 0.5 gives about 1.088, so the returned factor can pass 1.
    case Ease::OutBack: {
      const float c1 = 1.70158f, c3 = c1 + 1;
      const float u = t - 1;
      return 1 + c3 * u * u * u + c1 * u * u;
    }
  }
  return t;
}

Tween TweenManager::Add(std::shared_ptr<TweenData> d) {
  tweens_.push_back(d);
  return Tween(std::move(d));
}

void TweenManager::Update(float dt) {
  const std::size_t n = tweens_.size();  // tweens made by completions start next frame
  for (std::size_t i = 0; i < n; ++i) {
    // A copy of the pointer, because a completion callback may add a tween and make the vector
    // reallocate.
    auto d = tweens_[i];
    // A tween whose target is gone ends here, before its closures touch any raw pointer they
    // captured; its completion callbacks don't run.
    if (d->killed || d->done || !d->target || !d->target->alive) {
      d->killed = true;
      continue;
    }
    d->elapsed += dt;
    if (d->elapsed + 1e-6f < d->delay) continue;
    if (!d->started) {
      d->started = true;
      if (d->capture) d->capture();
    }
    // With delay 0.2, duration 0.4 and elapsed 0.3, t is 0.25, which OutQuad eases to 0.4375. A
    // zero duration finishes in one step.
    const float t = d->duration <= 0 ? 1.0f : Clamp01((d->elapsed - d->delay) / d->duration);
    d->apply(Evaluate(d->ease, t));
    if (t >= 1.0f) {
      d->done = true;
      // Runs from a copy, so a callback that registers another one on this tween can't upset the
      // loop.
      auto cbs = d->onComplete;
      for (auto& cb : cbs) cb();
    }
  }
  tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(),
                               [](const std::shared_ptr<TweenData>& d) { return d->killed || d->done; }),
                tweens_.end());
}

namespace tween {

namespace {
// Without a tween manager (no engine) the tween never runs.
Tween Added(std::shared_ptr<TweenData> d) {
  TweenManager* m = TweenManager::Current();
  return m ? m->Add(std::move(d)) : Tween(std::move(d));
}
}  // namespace

Tween Float(std::shared_ptr<LifeToken> target, std::function<float()> get, std::function<void(float)> set, float to,
            float duration) {
  auto d = std::make_shared<TweenData>();
  // Both closures share this start value: capture fills it once the delay is over, apply reads it
  // on each step.
  auto from = std::make_shared<float>(0.0f);
  d->target = std::move(target);
  d->duration = duration;
  d->capture = [from, get] { *from = get(); };
  d->apply = [from, set, to](float k) { set(Lerp(*from, to, k)); };
  return Added(std::move(d));
}

namespace {
Tween Vec(Object* o, std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to, float duration) {
  auto d = std::make_shared<TweenData>();
  auto from = std::make_shared<Vec2>();
  d->target = o->lifeToken();
  d->duration = duration;
  d->capture = [from, get] { *from = get(); };
  d->apply = [from, set, to](float k) { set(Lerp(*from, to, k)); };
  return Added(std::move(d));
}
}  // namespace

Tween Scale(Object* o, Vec2 to, float duration) {
  Transform* t = &o->transform();
  return Vec(o, [t] { return t->localScale(); }, [t](Vec2 v) { t->setLocalScale(v); }, to, duration);
}
Tween Scale(Object* o, float to, float duration) { return Scale(o, Vec2{to, to}, duration); }

Tween LocalMove(Object* o, Vec2 to, float duration) {
  Transform* t = &o->transform();
  return Vec(o, [t] { return t->localPosition(); }, [t](Vec2 v) { t->setLocalPosition(v); }, to, duration);
}

// Rereads y on each write, so an x tween and a y tween can run together on one object.
Tween LocalMoveX(Object* o, float to, float duration) {
  Transform* t = &o->transform();
  return Float(o->lifeToken(), [t] { return t->localPosition().x; },
               [t](float x) { t->setLocalPosition({x, t->localPosition().y}); }, to, duration);
}

Tween LocalMoveY(Object* o, float to, float duration) {
  Transform* t = &o->transform();
  return Float(o->lifeToken(), [t] { return t->localPosition().y; },
               [t](float y) { t->setLocalPosition({t->localPosition().x, y}); }, to, duration);
}

Tween Fade(Fadable* g, float to, float duration) {
  return Float(g->lifeToken(), [g] { return g->opacity(); }, [g](float a) { g->setOpacity(a); }, to, duration);
}

}  // namespace tween

void TweenAnimation::Start() {
  if (autoPlay) DORestart();
}

void TweenAnimation::ApplyFrom() {
  Object* o = gameObject();
  switch (kind) {
    case Kind::Scale: o->transform().setLocalScale(from); break;
    case Kind::LocalMove: o->transform().setLocalPosition(from); break;
    case Kind::Fade:
      if (Fadable* g = o->GetComponent<Fadable>()) g->setOpacity(from.x);
      break;
  }
}

void TweenAnimation::DORestart() {
  current_.Kill();
  // Shows the start state during the delay, and is the value the new tween later captures as its
  // beginning.
  ApplyFrom();
  Object* o = gameObject();
  switch (kind) {
    case Kind::Scale: current_ = tween::Scale(o, to, duration); break;
    case Kind::LocalMove: current_ = tween::LocalMove(o, to, duration); break;
    case Kind::Fade:
      if (Fadable* g = o->GetComponent<Fadable>()) current_ = tween::Fade(g, to.x, duration);
      break;
  }
  current_.SetDelay(delay).SetEase(ease);
}

}  // namespace eng
