#pragma once
// Input of one frame: the primary pointer (mouse or first touch), keys, the back key
// (Escape, and the Android back key), fed by the window's events or by a script.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

class SceneTree;
class Object;

// One line of an input script: "T tap NAME", "T down X Y", "T move X Y", "T up X Y",
// "T back", "T key NAME"; T in seconds of game time, X Y in screen pixels from the
// top-left corner (as in a screenshot).
struct ScriptEvent {
  enum Kind { Tap, Down, Move, Up, Back, Key } kind;
  double time = 0;
  Vec2 pos;          // top-left pixels
  std::string name;  // tap target or key name
  int line = 0;
};

struct InputScript {
  std::vector<ScriptEvent> events;
  // Parses a whole script; on a bad line returns nullopt with `error` naming the line.
  static std::optional<InputScript> Parse(const std::string& text, std::string& error);
};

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

  // The frame loop calls this at the start of each frame, before any step.
  void BeginFrame(SceneTree& e);
  // A script line that could not be carried out (e.g. no such object): the run ends with status 2.
  const std::string& scriptError() const { return scriptError_; }

 private:
  struct Pending {
    enum Kind { Down, Move, Up, KeyDown, KeyUp } kind;
    Vec2 pos;
    std::string key;
  };
  void ToYUp(Vec2 topLeft, SceneTree& e);
  std::vector<Pending> pending_;
  InputScript script_;
  std::size_t scriptNext_ = 0;
  std::vector<std::pair<double, ScriptEvent>> tapReleases_;
  bool downThisFrame_ = false, held_ = false, upThisFrame_ = false;
  Vec2 pos_;
  std::set<std::string> keysDown_, keysHeld_;
  std::string scriptError_;
};

}  // namespace eng
