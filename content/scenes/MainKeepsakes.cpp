// The lobby's keepsake control, the strip of saved pictures it opens, and the album
// that a tap on a picture opens over the strip.
#include "content/scenes/Scenes.h"
#include "content/ui/UiBuild.h"
#include "engine/ui/ScrollRect.h"
#include "game/building/Panel_Album.h"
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

  // The album: the picture as big as the screen allows, a close control for the
  // child, and the grown-ups' two controls low at the sides.
  Object* albumObj = Stretch(canvas, "Panel_Album");
  AddGroup(albumObj, false);
  auto* album = albumObj->AddComponent<kr::Panel_Album>();
  AddImage(albumObj, "ui/white", eng::Color{0.08f, 0.08f, 0.15f, 0.96f});  // takes the swipe
  eng::Image* picture = AddImage(Box(albumObj, "Picture", {0.5f, 0.5f}, {0, 10}, {1040, 585}), "");
  picture->preserveAspect = true;
  picture->raycastTarget = false;
  album->img_picture = picture;
  album->strip = panel;
  eng::Ref<kr::Panel_Album> albumRef(album);
  AddButton(Box(albumObj, "Btn_CloseAlbum", {1, 1}, {-96, -96}, {150, 150}), "ui/btn_close", [albumRef] {
    if (albumRef) albumRef.get()->Close();
  });
  AddButton(Box(albumObj, "Btn_DeleteKeepsake", {0, 0}, {80, 80}, {110, 110}), "ui/btn_delete", [albumRef] {
    if (albumRef) albumRef.get()->OnClick_Delete();
  });
  AddButton(Box(albumObj, "Btn_SaveKeepsake", {1, 0}, {-80, 80}, {110, 110}), "ui/btn_save", [albumRef] {
    if (albumRef) albumRef.get()->OnClick_SaveCopy();
  });
  Object* notice = Box(albumObj, "Notice", {0.5f, 0}, {0, 36}, {900, 56});
  album->txt_notice = AddText(notice, "", 32, eng::Color::Hex(0xfff4d6));
  notice->SetActive(false);
  scroll->onTap = [ref, albumRef](eng::Vec2 at) {
    if (!ref || !albumRef) return;
    if (const int i = ref.get()->PictureAtScreen(at); i >= 0) albumRef.get()->OpenAt(i);
  };
  return panel;
}

}  // namespace content
