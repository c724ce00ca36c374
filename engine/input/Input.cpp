#include "engine/input/Input.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Parse.h"

namespace eng {

void Input::PushPointerDown(Vec2 p) { pending_.push_back({Pending::Down, p, {}}); }
void Input::PushPointerMove(Vec2 p) { pending_.push_back({Pending::Move, p, {}}); }
void Input::PushPointerUp(Vec2 p) { pending_.push_back({Pending::Up, p, {}}); }
void Input::PushKeyDown(const std::string& k) { pending_.push_back({Pending::KeyDown, {}, k}); }
void Input::PushKeyUp(const std::string& k) { pending_.push_back({Pending::KeyUp, {}, k}); }

void Input::SetScript(InputScript script) {
  script_ = std::move(script);
  scriptNext_ = 0;
}

void Input::ToYUp(Vec2 topLeft, Engine& e) { pos_ = {topLeft.x, float(e.screenHeight()) - topLeft.y}; }

void Input::BeginFrame(Engine& e) {
  downThisFrame_ = upThisFrame_ = false;
  keysDown_.clear();
  const double now = e.time() + 1e-6;

  // Script events due now become pending window-like events.
  auto kept = std::remove_if(tapReleases_.begin(), tapReleases_.end(), [&](const auto& release) {
    if (release.first > now) return false;
    pending_.push_back({Pending::Up, release.second.pos, {}});
    return true;
  });
  tapReleases_.erase(kept, tapReleases_.end());
  while (scriptNext_ < script_.events.size() && script_.events[scriptNext_].time <= now) {
    const ScriptEvent& ev = script_.events[scriptNext_++];
    switch (ev.kind) {
      case ScriptEvent::Tap: {
        std::optional<Vec2> at = resolveTap ? resolveTap(ev.name) : std::nullopt;
        if (!at) {
          scriptError_ =
              "input script line " + std::to_string(ev.line) + ": no active object named '" + Clip(ev.name) + "'";
          Log::Error(scriptError_);
          e.Quit();
          return;
        }
        pending_.push_back({Pending::Down, *at, {}});
        ScriptEvent up = ev;
        up.pos = *at;
        tapReleases_.push_back({e.time() + e.deltaTime() * 0.5, up});  // released in the next frame
        break;
      }
      case ScriptEvent::Down: pending_.push_back({Pending::Down, ev.pos, {}}); break;
      case ScriptEvent::Move: pending_.push_back({Pending::Move, ev.pos, {}}); break;
      case ScriptEvent::Up: pending_.push_back({Pending::Up, ev.pos, {}}); break;
      case ScriptEvent::Back:
        pending_.push_back({Pending::KeyDown, {}, "Escape"});
        pending_.push_back({Pending::KeyUp, {}, "Escape"});
        break;
      case ScriptEvent::Key:
        pending_.push_back({Pending::KeyDown, {}, ev.name});
        pending_.push_back({Pending::KeyUp, {}, ev.name});
        break;
    }
  }

  // One pointer transition per frame, so a press and its release are seen in
  // different frames even when both arrived together.
  std::size_t i = 0;
  for (; i < pending_.size(); ++i) {
    Pending& p = pending_[i];
    if (p.kind == Pending::Down) {
      if (downThisFrame_ || upThisFrame_) break;
      ToYUp(p.pos, e);
      if (!held_) {
        held_ = true;
        downThisFrame_ = true;
      }
    } else if (p.kind == Pending::Up) {
      if (downThisFrame_ || upThisFrame_) break;
      ToYUp(p.pos, e);
      if (held_) {
        held_ = false;
        upThisFrame_ = true;
      }
    } else if (p.kind == Pending::Move) {
      if (downThisFrame_ || upThisFrame_) break;
      ToYUp(p.pos, e);
    } else if (p.kind == Pending::KeyDown) {
      if (keysHeld_.count(p.key)) continue;
      keysDown_.insert(p.key);
      keysHeld_.insert(p.key);
    } else {
      if (keysDown_.count(p.key)) break;  // seen down this frame: release next frame
      keysHeld_.erase(p.key);
    }
  }
  pending_.erase(pending_.begin(), pending_.begin() + long(i));
}

}  // namespace eng
