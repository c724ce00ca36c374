#pragma once
// Input of one frame: pointers with ids, keys, the back key (Escape, and the Android
// back key), fed by the window's events or by a script.
//
// Pointer 0 is the mouse, the first finger and a script's finger 0; the GetMouse*
// reads and mousePosition are pointer 0's. Further fingers take the lowest id that
// is free. Each pointer makes at most one press or release per frame, so a press
// and its release are seen in different frames even when both arrived together.
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/InputScript.h"

namespace eng {

class SceneTree;
class Object;

// One pointer as this frame sees it, in pixels, y-up from the lower-left corner.
struct Pointer {
  int id = 0;
  Vec2 position;
  bool held = false;  // pressed now
  bool down = false;  // went down in this frame
  bool up = false;    // went up in this frame
};

class Input {
 public:
  // --- what game code reads -------------------------------------------------------
  bool GetMouseButtonDown() const { return downThisFrame_; }
  bool GetMouseButton() const { return held_; }
  bool GetMouseButtonUp() const { return upThisFrame_; }
  Vec2 mousePosition() const { return pos_; }  // pixels, y-up from the lower-left corner
  // Every pointer pressed now or released in this frame, by id.
  const std::vector<Pointer>& pointers() const { return pointers_; }
  const Pointer* GetPointer(int id) const;
  // While a pointer's press, drag or release is being delivered (the UI's and the
  // world colliders' handlers), that pointer; otherwise pointer 0 as it stands.
  const Pointer& routedPointer() const;
  void SetRoutedPointer(const Pointer* p) { routed_ = p ? *p : Pointer{}; routing_ = p != nullptr; }
  bool GetKeyDown(const std::string& name) const { return keysDown_.count(name) > 0; }
  bool GetKey(const std::string& name) const { return keysHeld_.count(name) > 0; }
  bool backDown() const { return GetKeyDown("Escape"); }

  // --- feeding --------------------------------------------------------------------
  // Window events, in top-left pixels; `pointer` 0 is the mouse.
  void PushPointerDown(Vec2 topLeft, int pointer = 0);
  void PushPointerMove(Vec2 topLeft, int pointer = 0);
  void PushPointerUp(Vec2 topLeft, int pointer = 0);
  // A touch screen's fingers by the device's own ids, given pointer ids as they come
  // (the lowest free one). At most kMaxFingers at once are followed.
  static constexpr std::size_t kMaxFingers = 20;
  enum class Touch { Down, Move, Up };
  void PushTouch(Touch what, long long fingerId, Vec2 topLeft);
  void PushKeyDown(const std::string& name);
  void PushKeyUp(const std::string& name);
  void SetScript(InputScript script);
  // Resolves "tap NAME" to the centre of that object in a screenshot's top-left pixels.
  // A script's positions are a screenshot's pixels too; the frame moves them by the
  // screen's origin (SceneTree::screenOrigin) onto the screen.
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
    int pointer = 0;
  };
  Pointer& PointerState(int id);
  std::deque<Pending> pending_;  // drained from the front, so many events at one time cost linear time
  std::vector<Pointer> pointers_;
  std::vector<std::pair<long long, int>> fingers_;  // device finger -> pointer id
  Pointer routed_;
  bool routing_ = false;
  InputScript script_;
  std::size_t scriptNext_ = 0;
  std::vector<std::pair<double, ScriptEvent>> tapReleases_;
  bool downThisFrame_ = false, held_ = false, upThisFrame_ = false;
  Vec2 pos_;
  std::set<std::string> keysDown_, keysHeld_;
  std::string scriptError_;
};

}  // namespace eng
