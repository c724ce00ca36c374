#include "engine/input/Input.h"

#include <algorithm>
#include <iterator>

#include "engine/core/SceneTree.h"
#include "engine/core/Log.h"
#include "engine/core/Parse.h"

namespace eng {

void Input::PushPointerDown(Vec2 p, int pointer) { pending_.push_back({Pending::Down, p, {}, pointer}); }
void Input::PushPointerMove(Vec2 p, int pointer) { pending_.push_back({Pending::Move, p, {}, pointer}); }
void Input::PushPointerUp(Vec2 p, int pointer) { pending_.push_back({Pending::Up, p, {}, pointer}); }

void Input::PushTouch(Touch what, long long fingerId, Vec2 p) {
  auto known = std::find_if(fingers_.begin(), fingers_.end(), [&](auto& f) { return f.first == fingerId; });
  if (what == Touch::Down) {
    // More fingers than hands can hold is not a child playing: the rest are not followed.
    if (known != fingers_.end() || fingers_.size() >= kMaxFingers) return;
    int id = 0;
    while (std::any_of(fingers_.begin(), fingers_.end(), [&](auto& f) { return f.second == id; })) ++id;
    fingers_.push_back({fingerId, id});
    PushPointerDown(p, id);
    return;
  }
  if (known == fingers_.end()) return;
  const int id = known->second;
  if (what == Touch::Move) {
    PushPointerMove(p, id);
  } else {
    fingers_.erase(known);
    PushPointerUp(p, id);
  }
}

const Pointer* Input::GetPointer(int id) const {
  for (const Pointer& p : pointers_)
    if (p.id == id) return &p;
  return nullptr;
}

const Pointer& Input::routedPointer() const {
  if (routing_) return routed_;
  // Static so that the returned reference outlives the call; the next unrouted call on this thread
  // overwrites it.
  static thread_local Pointer primary;
  primary = {0, pos_, held_, downThisFrame_, upThisFrame_};
  return primary;
}

// Finds the entry by binary search and inserts a missing one in place, which keeps pointers_
// sorted by id. An insertion can move other entries, so use the reference only until the next
// call.
Pointer& Input::PointerState(int id) {
  auto it = std::lower_bound(pointers_.begin(), pointers_.end(), id, [](const Pointer& p, int i) { return p.id < i; });
  if (it == pointers_.end() || it->id != id) {
    Pointer fresh;
    fresh.id = id;
    if (id == 0) fresh.position = pos_;
    it = pointers_.insert(it, fresh);
  }
  return *it;
}
void Input::PushKeyDown(const std::string& k) { pending_.push_back({Pending::KeyDown, {}, k}); }
void Input::PushKeyUp(const std::string& k) { pending_.push_back({Pending::KeyUp, {}, k}); }

void Input::SetScript(InputScript script) {
  script_ = std::move(script);
  scriptNext_ = 0;
}

void Input::BeginFrame(SceneTree& e) {
  downThisFrame_ = upThisFrame_ = false;
  keysDown_.clear();
  std::erase_if(pointers_, [](const Pointer& p) { return !p.held; });  // released last frame
  for (Pointer& p : pointers_) p.down = p.up = false;
  const double now = e.time() + SceneTree::kTimeEpsilon;

  // Script events due now become pending window-like events.
  auto kept = std::remove_if(tapReleases_.begin(), tapReleases_.end(), [&](const auto& release) {
    if (release.first > now) return false;
    pending_.push_back({Pending::Up, release.second.pos, {}});
    return true;
  });
  tapReleases_.erase(kept, tapReleases_.end());
  // A script's positions are a screenshot's pixels; the screen may start lower down.
  const Vec2 origin = e.screenOrigin();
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
        pending_.push_back({Pending::Down, *at - origin, {}});
        ScriptEvent up = ev;
        up.pos = *at - origin;
        tapReleases_.push_back({e.time() + e.deltaTime() * 0.5, up});  // released in the next frame
        break;
      }
      case ScriptEvent::Down: pending_.push_back({Pending::Down, ev.pos - origin, {}, ev.finger}); break;
      case ScriptEvent::Move: pending_.push_back({Pending::Move, ev.pos - origin, {}, ev.finger}); break;
      case ScriptEvent::Up: pending_.push_back({Pending::Up, ev.pos - origin, {}, ev.finger}); break;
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

  // Each pointer (and each key) takes its events in order, one press or release a
  // frame; an event that must wait holds back the later ones of its own pointer or
  // key, and those alone.
  const float height = float(e.screenHeight());
  // The walk stops once a few events wait, so a script of many events at one time
  // costs linear time, not a walk over all of them in every frame; a finger whose
  // event lies behind that point waits one frame more.
  constexpr std::size_t kMaxWaiting = 4;
  std::vector<Pending> waiting;
  std::set<int> heldBack;
  std::set<std::string> keysHeldBack;
  std::size_t walked = 0;
  for (; walked < pending_.size() && waiting.size() < kMaxWaiting; ++walked) {
    Pending& p = pending_[walked];
    const bool pointerEvent = p.kind == Pending::Down || p.kind == Pending::Move || p.kind == Pending::Up;
    if (pointerEvent ? heldBack.count(p.pointer) > 0 : keysHeldBack.count(p.key) > 0) {
      waiting.push_back(std::move(p));
      continue;
    }
    if (pointerEvent) {
      Pointer& ptr = PointerState(p.pointer);
      if (ptr.down || ptr.up) {
        heldBack.insert(p.pointer);
        waiting.push_back(std::move(p));
        continue;
      }
      ptr.position = {p.pos.x, height - p.pos.y};
      if (p.kind == Pending::Down && !ptr.held) ptr.held = ptr.down = true;
      if (p.kind == Pending::Up && ptr.held) {
        ptr.held = false;
        ptr.up = true;
      }
      if (p.pointer == 0) {
        pos_ = ptr.position;
        held_ = ptr.held;
        downThisFrame_ = ptr.down;
        upThisFrame_ = ptr.up;
      }
    } else if (p.kind == Pending::KeyDown) {
      if (keysHeld_.count(p.key)) continue;
      keysDown_.insert(p.key);
      keysHeld_.insert(p.key);
    } else {
      if (keysDown_.count(p.key)) {  // seen down this frame: release next frame
        keysHeldBack.insert(p.key);
        waiting.push_back(std::move(p));
        continue;
      }
      keysHeld_.erase(p.key);
    }
  }
  pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(walked));
  pending_.insert(pending_.begin(), std::make_move_iterator(waiting.begin()), std::make_move_iterator(waiting.end()));
  // A pointer that was never pressed leaves no state behind.
  std::erase_if(pointers_, [](const Pointer& p) { return !p.held && !p.up; });
}

}  // namespace eng
