#pragma once
#include "engine/runtime/Engine.h"

namespace content {
void BuildSplash(eng::Engine& e);
void BuildMain(eng::Engine& e);
// The four vehicles free to drive, dig and pour (also the benchmark's scene).
void BuildPlayground(eng::Engine& e);
}  // namespace content

namespace eng {
class Object;
}
namespace kr {
class Panel_PopupInfo;
}
namespace content {
// The lobby's popup (settings and language pages), built under the main canvas.
kr::Panel_PopupInfo* BuildPopup(eng::Object* canvas);
// The version checker, the grown-ups' corner with the promotion panels and the lobby
// control that opens it through the gate.
void BuildGrownupsCorner(eng::Object* canvas, eng::Object* lobbyPanel);
// The grown-ups' gate, above every panel and the message box.
void BuildParentGate(eng::Object* canvas);
}  // namespace content
