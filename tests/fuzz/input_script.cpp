// The input-script parser: any text parses or is refused without crashing; a parsed
// script holds only finite, non-negative times in order and finite positions; an error
// names a line and stays short however long the line was.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/input/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto script = eng::InputScript::Parse(text, error);
  if (!script) {
    if (error.rfind("input script line ", 0) != 0 || error.size() > 400) std::abort();
    return 0;
  }
  double last = 0;
  for (const eng::ScriptEvent& ev : script->events) {
    if (!std::isfinite(ev.time) || ev.time < last) std::abort();
    if (!std::isfinite(ev.pos.x) || !std::isfinite(ev.pos.y)) std::abort();
    if ((ev.kind == eng::ScriptEvent::Tap || ev.kind == eng::ScriptEvent::Key) && ev.name.empty()) std::abort();
    if (ev.line < 1) std::abort();
    last = ev.time;
  }
  return 0;
}
