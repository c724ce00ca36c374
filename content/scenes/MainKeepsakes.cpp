// The lobby's keepsake control and the strip of saved pictures it opens.
#include "content/scenes/Scenes.h"
#include "content/ui/UiBuild.h"
#include "engine/ui/ScrollRect.h"
#include "game/building/Panel_Keepsakes.h"

namespace content {

using namespace ui;

kr::Panel_Keepsakes* BuildKeepsakes(eng::Object* canvas, eng::Object* lobbyPanel) {
  Object* root = Stretch(canvas, "Panel_Keepsakes");
  AddGroup(root, false);
  auto* panel = root->AddComponent<kr::Panel_Keepsakes>();
  AddImage(Stretch(root, "Shade"), "ui/white", eng::Color{0.1f, 0.1f, 0.2f, 0.7f});
  // The strip spans the whole width, so pictures slide in and out at the screen's edges.
  Object* strip = Stretch(root, "Strip");
  AddImage(strip, "ui/white", eng::Color{1, 1, 1, 0});  // takes the swipe
  auto* scroll = strip->AddComponent<eng::ScrollRect>();
  scroll->horizontal = true;
  scroll->vertical = false;
  Object* row = Box(strip, "Pictures", {0, 0.5f}, {0, 0}, {0, 360});
  scroll->content = row->GetComponent<eng::RectTransform>();
  scroll->viewport = strip->GetComponent<eng::RectTransform>();
  panel->strip = scroll;
  panel->content = scroll->content;

  eng::Ref<kr::Panel_Keepsakes> ref(panel);
  AddButton(Box(root, "Btn_CloseKeepsakes", {1, 1}, {-96, -96}, {150, 150}), "ui/btn_close", [ref] {
    if (ref) ref.get()->Close();
  });
  Object* control = Box(lobbyPanel, "Btn_Keepsakes", {1, 0}, {-110, 110}, {170, 170});
  AddButton(control, "ui/btn_keepsakes", [ref] {
    if (ref) ref.get()->Open();
  });
  control->SetActive(false);  // until there is a picture
  panel->obj_control = control;
  return panel;
}

}  // namespace content
