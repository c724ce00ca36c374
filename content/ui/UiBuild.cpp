/*
 * Creates interface objects and puts components on them, handing back a pointer so the caller can
 * go on adjusting. Box and Stretch make the object with its RectTransform. The Add functions then
 * take that object, and AddButton reuses AddImage for its picture.
 */
#include "content/ui/UiBuild.h"

#include "game/ui/ButtonFX.h"

namespace content::ui {

Object* Box(Object* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size, Vec2 pivot) {
  Object* o = eng::Engine::Get().CreateObject(name, parent);
  o->AddComponent<eng::RectTransform>()->SetAnchoredBox(anchor, pos, size, pivot);
  return o;
}

Object* Stretch(Object* parent, const std::string& name, Vec2 marginMin, Vec2 marginMax) {
  Object* o = eng::Engine::Get().CreateObject(name, parent);
  o->AddComponent<eng::RectTransform>()->SetStretch({0, 0}, {1, 1}, marginMin, marginMax);
  return o;
}

eng::Image* AddImage(Object* o, const std::string& spritePath, eng::Color c) {
  auto* img = o->AddComponent<eng::Image>();
  // With an empty path the sprite stays unset and just the colour is applied.
  if (!spritePath.empty()) img->sprite = eng::Resources::LoadSprite(spritePath);
  img->color = c;
  return img;
}

eng::Text* AddText(Object* o, const std::string& text, int size, eng::Color c, eng::TextAlign align) {
  auto* t = o->AddComponent<eng::Text>();
  t->text = text;
  t->fontSize = size;
  t->color = c;
  t->alignment = align;
  return t;
}

eng::CanvasGroup* AddGroup(Object* o, bool shown) {
  auto* g = o->AddComponent<eng::CanvasGroup>();
  if (shown) g->Show();
  else g->Hide();
  return g;
}

eng::Button* AddButton(Object* o, const std::string& spritePath, std::function<void()> onClick) {
  AddImage(o, spritePath)->preserveAspect = true;
  auto* b = o->AddComponent<eng::Button>();
  // An empty function is left out, since calling an empty std::function throws
  // std::bad_function_call.
  if (onClick) b->AddListener(std::move(onClick));
  o->AddComponent<kr::ButtonFX>()->audioclip = eng::Resources::LoadAudioClip("AudioFiles/fx/click");
  return b;
}

}  // namespace content::ui
