// The play timer's night screen: a deep blue sky with the moon and a few stars, the
// four friends dozing in a row with their goodnight line, and the grown-ups' padlock.
#include <string>

#include "content/scenes/Scenes.h"
#include "content/ui/UiBuild.h"
#include "game/localization/Localization_UIText.h"
#include "game/ui/Panel_Rest.h"

namespace content {

using namespace ui;
using eng::Color;

kr::Panel_Rest* BuildRestScreen(Object* canvas) {
  Object* root = Stretch(canvas, "Panel_Rest");
  AddGroup(root, false);
  auto* rest = root->AddComponent<kr::Panel_Rest>();
  AddImage(Stretch(root, "Night"), "ui/white", Color::Hex(0x1d2b5a));  // takes every touch
  AddImage(Box(root, "Moon", {1, 1}, {-150, -110}, {150, 150}), "icons/moon")->raycastTarget = false;
  const Vec2 stars[] = {{-420, -90}, {-250, -180}, {80, -110}, {300, -150}, {-600, -230}, {520, -80}};
  for (std::size_t i = 0; i < std::size(stars); ++i) {
    eng::Image* s = AddImage(Box(root, "Star_" + std::to_string(i), {0.5f, 1}, stars[i], {44, 44}), "icons/star",
                             Color{1, 1, 1, 0.8f});
    s->raycastTarget = false;
  }
  Object* line = Box(root, "Line", {0.5f, 0.5f}, {0, 90}, {900, 120});
  eng::Text* t = AddText(line, "", 54, Color::Hex(0xfff4d6));
  line->AddComponent<kr::Localization_UIText>()->key = kr::Panel_Rest::kLine;
  t->minSize = 24;
  // The friends stand on their bottom edge, so a yawn stretches them upwards.
  const char* const friends[] = {"Kopu", "Zeli", "Tiko", "Rumo"};
  for (int i = 0; i < 4; ++i) {
    Object* p = Box(root, std::string("Sleepy_") + friends[i], {0.5f, 0.5f}, {-390.0f + 260.0f * float(i), -270},
                    {220, 220}, {0.5f, 0});
    eng::Image* img = AddImage(p, std::string("portraits/") + friends[i], Color::Hex(0xc8d0f0));
    img->preserveAspect = true;
    img->raycastTarget = false;
    rest->obj_friends.push_back(p);
  }
  AddText(Box(root, "Zzz", {0.5f, 0.5f}, {470, -20}, {200, 100}), "z z z", 56, Color::Hex(0xb9c6ff));
  eng::Ref<kr::Panel_Rest> ref(rest);
  AddButton(Box(root, "Btn_Wake", {0, 1}, {96, -96}, {130, 130}), "ui/btn_grownups", [ref] {
    if (auto* r = ref.get()) r->OnClick_Wake();
  });
  return rest;
}

}  // namespace content
