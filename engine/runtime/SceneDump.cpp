/*
 * Writes the scene as JSON for inspection: the time, the scene name and a flat list of objects,
 * parents before their children. Inactive objects are listed too, and a field that does not apply
 * is left out instead of being null.
 */
#include "engine/runtime/SceneDump.h"

#include <functional>

#include "engine/runtime/Engine.h"
#include "engine/render/WorldRenderer.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiSystem.h"

namespace eng {

namespace {
// The search starts at the object itself, so one carrying the group counts as under it.
bool UnderGroup(const Object* o) {
  for (; o; o = o->parent())
    if (o->GetComponent<CanvasGroup>()) return true;
  return false;
}
}  // namespace

nlohmann::json DumpScene(Engine& e) {
  using nlohmann::json;
  json objects = json::array();
  // Layout comes before the walk so that the positions read below are up to date.
  e.ui().Layout(e);
  const float h = float(e.screenHeight());
  std::function<void(Object*)> walk = [&](Object* o) {
    json j;
    j["path"] = o->Path();
    j["name"] = o->name();
    j["active"] = o->activeInHierarchy();
    const Vec2 p = o->transform().position();
    j["position"] = {p.x, p.y};
    j["rotation"] = o->transform().rotation();
    // The y is flipped: at height 720, a centre at 100 is written as 620.
    if (o->activeInHierarchy())
      if (auto c = e.ui().ScreenCentre(e, o)) j["screen"] = {c->x, h - c->y};
    if (UnderGroup(o)) {
      GroupState g = EffectiveGroup(o);
      j["alpha"] = g.alpha;
      j["touchable"] = g.touchable;
    }
    if (auto* t = o->GetComponent<Text>()) j["text"] = t->text;
    // An Image takes precedence: even without a sprite, it keeps a SpriteRenderer on the same
    // object from being reported.
    if (auto* img = o->GetComponent<Image>()) {
      if (img->sprite) j["sprite"] = img->sprite->name;
    } else if (auto* sr = o->GetComponent<SpriteRenderer>()) {
      if (sr->sprite) j["sprite"] = sr->sprite->name;
    }
    json comps = json::array();
    for (auto& c : o->components()) {
      comps.push_back(c->TypeName());
      // If several components report a state, the last one's stands.
      if (auto on = c->DumpOn()) j["on"] = *on;
    }
    j["components"] = comps;
    objects.push_back(std::move(j));
    for (auto& ch : o->children()) walk(ch.get());
  };
  for (auto& r : e.roots()) walk(r.get());
  return json{{"time", e.time()}, {"scene", e.sceneName()}, {"objects", objects}};
}

}  // namespace eng
