// The game executable: a window by default, or a headless run that tests and people
// can drive from the command line (see README).
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "content/Content.h"
#include "engine/runtime/Engine.h"
#include "engine/core/Log.h"
#include "engine/runtime/SceneDump.h"
#include "engine/input/Input.h"
#include "engine/platform/Language.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GameManager.h"

namespace {

struct Timed {
  double time;
  std::string path;
  bool done = false;
};

struct Options {
  bool headless = false;
  double seconds = -1;
  std::string input, log, dataDir, lang, cloud, audioOut, scene = "Splash";
  std::vector<Timed> screenshots, dumps;
  std::uint64_t seed = 1;
  int width = 1280, height = 720;
  int mission = -1;  // --mission N: straight into mission N
  int site = -1;     // --site N: the site of blueprint N, complete
};

const char* kUsage =
    "usage: kelvorigs [--headless] [--seconds N] [--input FILE] [--screenshot T:PATH]...\n"
    "                 [--dump T:PATH]... [--log FILE] [--seed N] [--size WxH] [--data-dir DIR]\n"
    "                 [--lang CODE] [--cloud DIR|URL] [--audio-out FILE.wav] [--scene NAME]\n"
    "                 [--mission N] [--site N]\n";

bool ParseTimed(const std::string& v, Timed& out) {
  auto colon = v.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == v.size()) return false;
  try {
    std::size_t used = 0;
    out.time = std::stod(v.substr(0, colon), &used);
    if (used != colon || out.time < 0) return false;
  } catch (...) {
    return false;
  }
  out.path = v.substr(colon + 1);
  return true;
}

// Returns an error text, or empty on success.
std::string ParseArgs(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--help" || a == "-h") {
      return "help";
    } else if (a == "--seconds") {
      if (!value(v)) return "--seconds needs a number";
      try {
        std::size_t used = 0;
        o.seconds = std::stod(v, &used);
        if (used != v.size() || o.seconds < 0) return "--seconds needs a non-negative number, got '" + v + "'";
      } catch (...) {
        return "--seconds needs a number, got '" + v + "'";
      }
    } else if (a == "--input") {
      if (!value(o.input)) return "--input needs a file";
    } else if (a == "--screenshot" || a == "--dump") {
      Timed t;
      if (!value(v) || !ParseTimed(v, t)) return a + " needs T:PATH (T in seconds)";
      (a == "--dump" ? o.dumps : o.screenshots).push_back(t);
    } else if (a == "--log") {
      if (!value(o.log)) return "--log needs a file";
    } else if (a == "--seed") {
      if (!value(v)) return "--seed needs a number";
      try {
        std::size_t used = 0;
        o.seed = std::stoull(v, &used);
        if (used != v.size()) return "--seed needs a whole number, got '" + v + "'";
      } catch (...) {
        return "--seed needs a whole number, got '" + v + "'";
      }
    } else if (a == "--size") {
      if (!value(v)) return "--size needs WxH";
      int w = 0, h = 0;
      char x = 0, extra = 0;
      if (std::sscanf(v.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || x != 'x' || w < 64 || h < 64 || w > 8192 ||
          h > 8192)
        return "--size needs WxH between 64 and 8192, got '" + v + "'";
      o.width = w;
      o.height = h;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return "--data-dir needs a folder";
    } else if (a == "--lang") {
      if (!value(o.lang)) return "--lang needs a language code";
      if (eng::LanguageFromIsoCode(o.lang) == eng::LanguageCode::Unknown)
        return "--lang: unknown language code '" + o.lang + "'";
    } else if (a == "--cloud") {
      if (!value(o.cloud)) return "--cloud needs a folder or URL";
    } else if (a == "--audio-out") {
      if (!value(o.audioOut)) return "--audio-out needs a .wav file";
    } else if (a == "--scene") {
      if (!value(o.scene)) return "--scene needs a scene name";
    } else if (a == "--mission") {
      if (!value(v) || v.size() != 1 || v[0] < '0' || v[0] > '5') return "--mission needs a mission number 0 to 5";
      o.mission = v[0] - '0';
      o.scene = "Main";
    } else if (a == "--site") {
      char extra = 0;
      if (!value(v) || std::sscanf(v.c_str(), "%d%c", &o.site, &extra) != 1 || o.site < 0)
        return "--site needs a blueprint number, got '" + v + "'";
      o.scene = "Main";
    } else {
      return "unknown argument '" + a + "'";
    }
  }
  if (!o.audioOut.empty() && !o.headless) return "--audio-out works with --headless only";
  return {};
}

void TakeDue(eng::Engine& e, std::vector<Timed>& list, bool shots) {
  for (auto& t : list) {
    if (t.done || e.time() + 1e-6 < t.time) continue;
    t.done = true;
    if (shots) {
      if (!e.config().renderEveryFrame) e.RenderNow();
      if (eng::Renderer* r = e.renderer()) r->SaveScreenshot(t.path);
    } else {
      std::ofstream out(t.path);
      out << eng::DumpScene(e).dump(1) << "\n";
      if (!out) eng::Log::Error("Could not write dump " + t.path);
    }
  }
}

std::string KeyName(SDL_Keycode k) {
  if (k == SDLK_AC_BACK) return "Escape";
  return SDL_GetKeyName(k);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  std::string err = ParseArgs(argc, argv, o);
  if (err == "help") {
    std::cout << kUsage;
    return 0;
  }
  if (!err.empty()) {
    std::cerr << "kelvorigs: " << err << "\n" << kUsage;
    return 2;
  }
  eng::InputScript script;
  if (!o.input.empty()) {
    std::ifstream in(o.input);
    if (!in) {
      std::cerr << "kelvorigs: cannot read input script '" << o.input << "'\n";
      return 2;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string perr;
    auto parsed = eng::InputScript::Parse(ss.str(), perr);
    if (!parsed) {
      std::cerr << "kelvorigs: " << perr << "\n";
      return 2;
    }
    script = std::move(*parsed);
  }
  if (!o.log.empty() && !eng::Log::SetFile(o.log)) {
    std::cerr << "kelvorigs: cannot write log file '" << o.log << "'\n";
    return 2;
  }

  if (!o.headless) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      std::cerr << "kelvorigs: no display found (" << SDL_GetError() << ").\n"
                << "Run without a window, for example:\n"
                << "  kelvorigs --headless --seconds 10 --screenshot 5:shot.png\n";
      return 1;
    }
  } else {
    SDL_Init(0);
  }
  IMG_Init(IMG_INIT_PNG);
  TTF_Init();

  content::RegisterAll();
  if (!o.lang.empty()) eng::SetDeviceLanguageOverride(eng::LanguageFromIsoCode(o.lang));

  int status = 0;
  {
    eng::EngineConfig cfg;
    cfg.headless = o.headless;
    cfg.createRenderer = true;
    cfg.width = o.width;
    cfg.height = o.height;
    cfg.seed = o.seed;
    cfg.dataDir = o.dataDir;
    cfg.audioOut = o.audioOut;
    cfg.recordAudio = false;  // nobody reads the log of calls here; it would grow all run
    cfg.openalAudio = !o.headless;
    cfg.cloud = o.cloud;
    cfg.renderEveryFrame = !o.headless;
    eng::Engine e(cfg);
    if (!e.renderer() && !o.headless) {
      std::cerr << "kelvorigs: could not open a window\n";
      return 1;
    }
    e.input().SetScript(std::move(script));
    if (o.mission >= 0) kr::GameManager::RequestLaunchMission(o.mission);
    e.input().resolveTap = [&e](const std::string& name) -> std::optional<eng::Vec2> {
      eng::Object* obj = e.Find(name);
      if (!obj) return std::nullopt;
      auto c = e.ui().ScreenCentre(e, obj);
      if (!c) return std::nullopt;
      return eng::Vec2{c->x, float(e.screenHeight()) - c->y};
    };
    e.afterRender = [&] {
      TakeDue(e, o.screenshots, true);
      TakeDue(e, o.dumps, false);
    };
    if (!e.LoadSceneNow(o.scene)) {
      std::cerr << "kelvorigs: no scene named '" << o.scene << "'\n";
      return 2;
    }
    if (o.site >= 0 && !kr::GameManager::Instance()->OpenFinishedSite(o.site)) {
      std::cerr << "kelvorigs: --site: no blueprint " << o.site << "\n";
      return 2;
    }
    if (o.headless) {
      while (!e.quitRequested() && (o.seconds < 0 || e.time() + 1e-6 < o.seconds)) e.Frame();
    } else {
      bool running = true;
      while (running && !e.quitRequested() && (o.seconds < 0 || e.time() + 1e-6 < o.seconds)) {
        const Uint64 start = SDL_GetTicks64();
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
          switch (ev.type) {
            case SDL_QUIT: running = false; break;
            case SDL_WINDOWEVENT:
              if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) e.renderer()->OnWindowResized();
              break;
            case SDL_MOUSEBUTTONDOWN:
              if (ev.button.button == SDL_BUTTON_LEFT && ev.button.which != SDL_TOUCH_MOUSEID)
                e.input().PushPointerDown({float(ev.button.x), float(ev.button.y)});
              break;
            case SDL_MOUSEBUTTONUP:
              if (ev.button.button == SDL_BUTTON_LEFT && ev.button.which != SDL_TOUCH_MOUSEID)
                e.input().PushPointerUp({float(ev.button.x), float(ev.button.y)});
              break;
            case SDL_MOUSEMOTION:
              if (ev.motion.which != SDL_TOUCH_MOUSEID) e.input().PushPointerMove({float(ev.motion.x), float(ev.motion.y)});
              break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
              using T = eng::Input::Touch;
              const T what = ev.type == SDL_FINGERDOWN ? T::Down : ev.type == SDL_FINGERUP ? T::Up : T::Move;
              e.input().PushTouch(what, ev.tfinger.fingerId, {ev.tfinger.x * e.screenWidth(), ev.tfinger.y * e.screenHeight()});
              break;
            }
            case SDL_KEYDOWN:
              if (!ev.key.repeat) e.input().PushKeyDown(KeyName(ev.key.keysym.sym));
              break;
            case SDL_KEYUP: e.input().PushKeyUp(KeyName(ev.key.keysym.sym)); break;
            default: break;
          }
        }
        e.Frame();
        const Uint64 frameMs = 1000 / Uint64(std::max(1, e.targetFrameRate()));
        const Uint64 used = SDL_GetTicks64() - start;
        if (used < frameMs) SDL_Delay(Uint32(frameMs - used));
      }
    }
    if (!e.input().scriptError().empty()) status = 2;
  }
  TTF_Quit();
  IMG_Quit();
  SDL_Quit();
  return status;
}
