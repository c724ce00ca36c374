#pragma once
// Input of one frame: the primary pointer (mouse or first touch), keys, the back key
// (Escape, and the Android back key), fed by the window's events or by a script.
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/InputScript.h"

namespace eng {

class Engine;
class Object;

class Input {
 public:
  // --- what game code reads -------------------------------------------------------
  bool GetMouseButtonDown() const { return downThisFrame_; }
  bool GetMouseButton() const { return held_; }
  bool GetMouseButtonUp() const { return upThisFrame_; }
  Vec2 mousePosition() const { return pos_; }  // pixels, y-up from the lower-left corner
  bool GetKeyDown(const std::string& name) const { return keysDown_.count(name) > 0; }
  bool GetKey(const std::string& name) const { return keysHeld_.count(name) > 0; }
  bool backDown() const { return GetKeyDown("Escape"); }

  // --- feeding --------------------------------------------------------------------
  // Window events, in top-left pixels.
  void PushPointerDown(Vec2 topLeft);
  void PushPointerMove(Vec2 topLeft);
  void PushPointerUp(Vec2 topLeft);
  void PushKeyDown(const std::string& name);
  void PushKeyUp(const std::string& name);
  void SetScript(InputScript script);
  // Resolves "tap NAME" to the centre of that object in top-left pixels.
  std::function<std::optional<Vec2>(const std::string& name)> resolveTap;

  // The frame loop calls this first in each frame.
  void BeginFrame(Engine& e);
  // A script line that could not be carried out (e.g. no such object): the run ends with status 2.
  const std::string& scriptError() const { return scriptError_; }

 private:
  struct Pending {
    enum Kind { Down, Move, Up, KeyDown, KeyUp } kind;
    Vec2 pos;
    std::string key;
  };
  void ToYUp(Vec2 topLeft, Engine& e);
  std::deque<Pending> pending_;  // drained from the front, so many events at one time cost linear time
  InputScript script_;
  std::size_t scriptNext_ = 0;
  std::vector<std::pair<double, ScriptEvent>> tapReleases_;
  bool downThisFrame_ = false, held_ = false, upThisFrame_ = false;
  Vec2 pos_;
  std::set<std::string> keysDown_, keysHeld_;
  std::string scriptError_;
};

}  // namespace eng
