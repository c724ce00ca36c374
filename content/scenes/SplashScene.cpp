// The first scene: a title card for three seconds.
#include "content/scenes/Scenes.h"
#include "content/ui/UiBuild.h"
#include "engine/render/Camera.h"
#include "game/flow/SplashScreen.h"

namespace content {

// Sets up a camera and a canvas with a stretched picture and the title added after it, then
// creates a separate object for kr::SplashScreen, which is handed no pointer to any of them.
void BuildSplash(eng::Engine& e) {
  using namespace ui;
  eng::Object* cam = e.CreateObject("Main Camera");
  cam->AddComponent<eng::Camera>();

  eng::Object* canvas = e.CreateObject("Canvas");
  canvas->AddComponent<eng::RectTransform>();
  canvas->AddComponent<eng::Canvas>();
  Object* bg = Stretch(canvas, "Background");
  auto* img = AddImage(bg, "lobby/splash");
  // The backdrop is only for show, so it takes no part in pointer hit tests.
  img->raycastTarget = false;
  Object* title = Box(canvas, "Title", {0.5f, 1}, {0, -150}, {900, 160});
  auto* t = AddText(title, "KelvoRigs", 120, eng::Color::Hex(0xff7a1a));
  (void)t;
  // The shadow sits on the text's own object; alpha 0.9 leaves it slightly see-through.
  title->AddComponent<eng::Shadow>()->effectColor = eng::Color::Hex(0x3a2a1a, 0.9f);

  e.CreateObject("SplashScreen")->AddComponent<kr::SplashScreen>();
}

}  // namespace content
