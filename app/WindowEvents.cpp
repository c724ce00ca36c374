#include "app/WindowEvents.h"

#include <string>

#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Engine.h"

namespace {

std::string KeyName(SDL_Keycode k) {
  if (k == SDLK_AC_BACK) return "Escape";
  return SDL_GetKeyName(k);
}

// The renderer's output pixels (the whole window) onto the game's screen, which a
// window held upright shows as a band across its middle.
eng::Vec2 OnScreen(eng::Engine& e, eng::Vec2 output) { return output - e.screenOrigin(); }

eng::Vec2 OutputSize(eng::Engine& e) {
  const eng::Renderer* r = e.renderer();
  if (!r) return {float(e.screenWidth()), float(e.screenHeight())};
  return {float(r->outputWidth()), float(r->outputHeight())};
}

// Mouse positions come in window units; the output is the renderer's pixels, more of
// them where the display is dense (a page at a device pixel ratio of 2).
eng::Vec2 MousePoint(eng::Engine& e, int x, int y) {
  int ww = 0, wh = 0;
  SDL_Window* w = SDL_GetMouseFocus();
  if (w) SDL_GetWindowSize(w, &ww, &wh);
  if (ww <= 0 || wh <= 0) return OnScreen(e, {float(x), float(y)});
  const eng::Vec2 out = OutputSize(e);
  return OnScreen(e, {float(x) * out.x / float(ww), float(y) * out.y / float(wh)});
}

}  // namespace

bool HandleWindowEvent(eng::Engine& e, const SDL_Event& ev) {
  switch (ev.type) {
    case SDL_QUIT: return false;
    case SDL_WINDOWEVENT:
      if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) e.renderer()->OnWindowResized();
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (ev.button.button == SDL_BUTTON_LEFT && ev.button.which != SDL_TOUCH_MOUSEID)
        e.input().PushPointerDown(MousePoint(e, ev.button.x, ev.button.y));
      break;
    case SDL_MOUSEBUTTONUP:
      if (ev.button.button == SDL_BUTTON_LEFT && ev.button.which != SDL_TOUCH_MOUSEID)
        e.input().PushPointerUp(MousePoint(e, ev.button.x, ev.button.y));
      break;
    case SDL_MOUSEMOTION:
      if (ev.motion.which != SDL_TOUCH_MOUSEID) e.input().PushPointerMove(MousePoint(e, ev.motion.x, ev.motion.y));
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      using T = eng::Input::Touch;
      const T what = ev.type == SDL_FINGERDOWN ? T::Down : ev.type == SDL_FINGERUP ? T::Up : T::Move;
      const eng::Vec2 out = OutputSize(e);
      e.input().PushTouch(what, ev.tfinger.fingerId, OnScreen(e, {ev.tfinger.x * out.x, ev.tfinger.y * out.y}));
      break;
    }
    case SDL_KEYDOWN:
      if (!ev.key.repeat) e.input().PushKeyDown(KeyName(ev.key.keysym.sym));
      break;
    case SDL_KEYUP: e.input().PushKeyUp(KeyName(ev.key.keysym.sym)); break;
    default: break;
  }
  return true;
}
