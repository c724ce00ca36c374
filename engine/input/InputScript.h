#pragma once
// Input scripts: scripted pointer and key events for headless runs and tests.
//
// One event a line: "T tap NAME", "T down X Y", "T move X Y", "T up X Y", "T back",
// "T key NAME"; T in seconds of game time, X Y in screen pixels from the top-left corner
// (as in a screenshot); down, move and up take an optional "finger N" after X Y (finger
// 0 without it). "#" starts a comment. Lines end with LF, CRLF or CR; a UTF-8
// byte-order mark at the start is dropped. Every number is finite.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

struct ScriptEvent {
  enum Kind { Tap, Down, Move, Up, Back, Key } kind;
  double time = 0;
  Vec2 pos;          // top-left pixels
  std::string name;  // tap target or key name
  int line = 0;
  int finger = 0;    // the pointer of down, move and up
};

struct InputScript {
  std::vector<ScriptEvent> events;  // sorted by time; equal times keep the file's order
  // Parses a whole script; on a bad line returns nullopt with `error` naming the line
  // (the line's text cut short).
  static std::optional<InputScript> Parse(std::string_view text, std::string& error);
};

}  // namespace eng
