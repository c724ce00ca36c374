#pragma once
#include <string>

#include "engine/runtime/Engine.h"

namespace content {
void BuildSplash(eng::Engine& e);
void BuildMain(eng::Engine& e);
// The four vehicles free to drive, dig and pour (also the benchmark's scene).
void BuildPlayground(eng::Engine& e);
// The playground reached from the lobby: home control, back key and fade.
void BuildFreePlay(eng::Engine& e);
}  // namespace content

namespace eng {
class Object;
class Camera;
}
namespace kr {
class Panel_Rest;
class PInner_Language;
class Panel_PopupInfo;
class BuildManager;
class Panel_Keepsakes;
}
namespace content {
// The lobby's popup (settings and language pages), built under the main canvas.
kr::Panel_PopupInfo* BuildPopup(eng::Object* canvas);
// A row per language of the text table on `page`, one above another around `centre`
// (its own object's centre is the origin): three rows `step` apart, more rows share
// the same height.
void AddLanguageRows(kr::PInner_Language* page, eng::Vec2 centre, eng::Vec2 rowSize, float step, int fontSize);
// The version checker, the grown-ups' corner with the promotion panels and the lobby
// control that opens it through the gate.
void BuildGrownupsCorner(eng::Object* canvas, eng::Object* lobbyPanel);
// The grown-ups' gate, above every panel and the message box.
void BuildParentGate(eng::Object* canvas);
// The play timer's night screen, hidden; the scene wires when and how it rests.
kr::Panel_Rest* BuildRestScreen(eng::Object* canvas);

// The blueprints: one building picture each.
constexpr int kBlueprints = 4;
inline std::string BuildingPath(int i) { return "buildings/Build_" + std::to_string(i); }
// The building site, hidden, its buses and toys seen through `cam`; the finish
// control is the caller's.
kr::BuildManager* BuildSite(eng::Engine& e, eng::Camera* cam);
// The keepsake strip under the canvas, and its control in the lobby's panel.
kr::Panel_Keepsakes* BuildKeepsakes(eng::Object* canvas, eng::Object* lobbyPanel);
}  // namespace content
