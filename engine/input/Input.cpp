#include "engine/input/Input.h"

#include <sstream>

#include "engine/core/SceneTree.h"
#include "engine/core/Log.h"

namespace eng {

std::optional<InputScript> InputScript::Parse(const std::string& text, std::string& error) {
  InputScript s;
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream ls(line);
    std::string tstr, verb;
    if (!(ls >> tstr)) continue;  // blank or comment
    auto fail = [&](const std::string& why) {
      error = "input script line " + std::to_string(n) + ": " + why + ": '" + line + "'";
      return std::nullopt;
    };
    ScriptEvent ev;
    ev.line = n;
    try {
      std::size_t used = 0;
      ev.time = std::stod(tstr, &used);
      if (used != tstr.size() || ev.time < 0) return fail("bad time");
    } catch (...) {
      return fail("bad time");
    }
    if (!(ls >> verb)) return fail("missing event");
    if (verb == "tap" || verb == "key") {
      std::string rest;
      std::getline(ls, rest);
      auto b = rest.find_first_not_of(" \t");
      auto e = rest.find_last_not_of(" \t");
      if (b == std::string::npos) return fail("missing name");
      ev.name = rest.substr(b, e - b + 1);
      ev.kind = verb == "tap" ? ScriptEvent::Tap : ScriptEvent::Key;
    } else if (verb == "down" || verb == "move" || verb == "up") {
      float x, y;
      if (!(ls >> x >> y)) return fail("expected X Y");
      std::string extra;
      if (ls >> extra) return fail("unexpected text after X Y");
      ev.pos = {x, y};
      ev.kind = verb == "down" ? ScriptEvent::Down : verb == "move" ? ScriptEvent::Move : ScriptEvent::Up;
    } else if (verb == "back") {
      std::string extra;
      if (ls >> extra) return fail("unexpected text after back");
      ev.kind = ScriptEvent::Back;
    } else {
      return fail("unknown event '" + verb + "'");
    }
    s.events.push_back(ev);
  }
  std::stable_sort(s.events.begin(), s.events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.time < b.time; });
  return s;
}

void Input::PushPointerDown(Vec2 p) { pending_.push_back({Pending::Down, p, {}}); }
void Input::PushPointerMove(Vec2 p) { pending_.push_back({Pending::Move, p, {}}); }
void Input::PushPointerUp(Vec2 p) { pending_.push_back({Pending::Up, p, {}}); }
void Input::PushKeyDown(const std::string& k) { pending_.push_back({Pending::KeyDown, {}, k}); }
void Input::PushKeyUp(const std::string& k) { pending_.push_back({Pending::KeyUp, {}, k}); }

void Input::SetScript(InputScript script) {
  script_ = std::move(script);
  scriptNext_ = 0;
}

void Input::ToYUp(Vec2 topLeft, SceneTree& e) { pos_ = {topLeft.x, float(e.screenHeight()) - topLeft.y}; }

void Input::BeginFrame(SceneTree& e) {
  downThisFrame_ = upThisFrame_ = false;
  keysDown_.clear();
  const double now = e.time() + SceneTree::kTimeEpsilon;

  // Script events due now become pending window-like events.
  for (auto it = tapReleases_.begin(); it != tapReleases_.end();) {
    if (it->first <= now) {
      pending_.push_back({Pending::Up, it->second.pos, {}});
      it = tapReleases_.erase(it);
    } else {
      ++it;
    }
  }
  while (scriptNext_ < script_.events.size() && script_.events[scriptNext_].time <= now) {
    const ScriptEvent& ev = script_.events[scriptNext_++];
    switch (ev.kind) {
      case ScriptEvent::Tap: {
        std::optional<Vec2> at = resolveTap ? resolveTap(ev.name) : std::nullopt;
        if (!at) {
          scriptError_ = "input script line " + std::to_string(ev.line) + ": no active object named '" + ev.name + "'";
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
