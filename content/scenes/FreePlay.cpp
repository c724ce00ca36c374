// Free play: the playground with the home control over it, the play timer's night
// screen, the grown-ups' gate and the white of the fade it came in through.
#include "content/scenes/Scenes.h"
#include "content/ui/UiBuild.h"
#include "game/flow/FreePlay.h"
#include "game/ui/Panel_Rest.h"

namespace content {

using namespace ui;

void BuildFreePlay(eng::Engine& e) {
  BuildPlayground(e);
  eng::Object* canvas = e.CreateObject("Canvas");
  canvas->AddComponent<eng::RectTransform>();
  canvas->AddComponent<eng::Canvas>();
  auto* free = e.CreateObject("FreePlay")->AddComponent<kr::FreePlay>();
  eng::Ref<kr::FreePlay> ref(free);
  AddButton(Box(canvas, "Btn_Home", {0, 1}, {96, -96}, {150, 150}), "ui/btn_home", [ref] {
    if (auto* f = ref.get()) f->OnClick_GoToHome();
  });
  kr::Panel_Rest* rest = BuildRestScreen(canvas);
  rest->atBreak = [ref] { return ref && !ref.get()->leaving(); };
  rest->onRest = [ref] {
    if (auto* f = ref.get()) f->Park();
  };
  rest->onWake = [ref] {
    if (auto* f = ref.get()) f->OnClick_GoToHome();
  };
  free->panel_rest = rest;
  BuildParentGate(canvas);
  // Full white at first, as the lobby's fade left the screen; see-through, it lets
  // touches through.
  eng::Image* white = AddImage(Stretch(canvas, "ScreenTransition"), "ui/white", eng::Color{1, 1, 1, 1});
  white->raycastWhenTransparent = false;
  free->img_white = white;
}

}  // namespace content
