// The lobby's popup: its board, title and close control; the pages hang below it.
#include "content/scenes/Scenes.h"
#include "content/ui/UiBuild.h"
#include "game/ui/Panel_PopupInfo.h"

namespace content {

kr::Panel_PopupInfo* BuildPopup(eng::Object* canvas) {
  using namespace ui;
  using eng::Color;
  Object* popObj = Stretch(canvas, "Panel_PopupInfo");
  AddGroup(popObj, false);
  auto* popup = popObj->AddComponent<kr::Panel_PopupInfo>();
  AddImage(Stretch(popObj, "Shade"), "ui/white", Color{0.1f, 0.1f, 0.2f, 0.35f});
  AddImage(Box(popObj, "Board", {0.5f, 0.5f}, {0, 0}, {900, 600}), "ui/panel_popup", Color::Hex(0xfff4d6));
  popup->txt_Title = AddText(Box(popObj, "Title", {0.5f, 0.5f}, {0, 230}, {700, 90}), "", 52);
  eng::Ref<kr::Panel_PopupInfo> popRef(popup);
  Object* close = Box(popObj, "Btn_Close", {0.5f, 0.5f}, {410, 260}, {128, 128});
  AddButton(close, "ui/btn_close", [popRef] {
    if (popRef) popRef->Close();
  });
  return popup;
}

}  // namespace content
