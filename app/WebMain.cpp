// The game as a web page: the same engine and game as the desktop program, one frame
// per animation frame of the browser. The page (tools/web/index.html) mounts the
// browser's storage at /data before main runs and passes the page address's options
// as arguments:
//   --seed N       the random seed (default: from the clock)
//   --scene NAME   start in another scene (default Splash)
//   --mission N    start straight in mission N
//   --site N       start at the finished building site of blueprint N
//   --lang CODE    the device language (default: the browser's)
//   --cloud DIR    the cloud folder, whose config.json the page wrote from the
//                  publisher's cloud/config.json beside it (default: the data folder's)
//   --input FILE   an input script of the desktop program's form, played in game time
//                  (the page's benchmark; page.js writes it from window.krInputScript)
//   --stepped      frames run only when kr_frames asks (the browser tests, which then
//                  see what a headless run of the same input sees)
// The functions named kr_* are what the page's script and the tests call.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/WindowEvents.h"
#include "content/Content.h"
#include "content/missions/MissionCatalogue.h"
#include "content/templates/DirtHopper.h"
#include "engine/cloud/CloudConfig.h"
#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/core/Parse.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Language.h"
#include "engine/platform/PictureExport.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/SceneDump.h"
#include "engine/ui/UiSystem.h"
#include "game/flow/GameManager.h"

namespace {

struct Page {
  std::unique_ptr<eng::Engine> engine;
  bool stepped = false;
  bool drawn = false;  // the first frame has been drawn
  // Main-thread milliseconds of each frame since the last kr_frame_times_reset.
  std::vector<float> frameMs;
  std::string text;  // what the last kr_* call that returns text returned
};

Page& P() {
  static Page page;
  return page;
}

void OneFrame() {
  eng::Engine& e = *P().engine;
  const double start = emscripten_get_now();
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) HandleWindowEvent(e, ev);
  e.Frame();
  if (!P().drawn) {
    P().drawn = true;
    EM_ASM({ Module.krFirstFrame = performance.now(); });
  }
  if (P().frameMs.size() < (std::size_t(1) << 20)) P().frameMs.push_back(float(emscripten_get_now() - start));
}

// A grown-up's copy of a picture is a download: the bytes go to a scratch file, which
// the page reads at once and offers under the game's name.
eng::PictureExport::Result OfferDownload(const std::vector<std::uint8_t>& png, const std::string& name) {
  eng::PictureExport::Result r;
  const std::filesystem::path scratch = std::filesystem::path("/tmp") / std::filesystem::path(name).filename();
  {
    std::ofstream out(scratch, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    if (!out.flush()) {
      r.why = "could not stage the picture for its download";
      return r;
    }
  }
  const std::string offered = "KelvoRigs_" + scratch.filename().string();
  r.ok = eng::Application::OfferCopy(scratch.string(), offered);
  std::error_code ec;
  std::filesystem::remove(scratch, ec);
  if (r.ok) r.where = offered;
  else r.why = "the page could not offer the download";
  return r;
}

void Tick() {
  if (!P().engine || P().stepped) return;
  OneFrame();
}

}  // namespace

extern "C" {

// Runs n frames now, input first in each (stepped pages); returns the game time.
EMSCRIPTEN_KEEPALIVE double kr_frames(int n) {
  for (int i = 0; i < n && P().engine; ++i) OneFrame();
  return P().engine ? P().engine->time() : 0;
}

EMSCRIPTEN_KEEPALIVE double kr_time() { return P().engine ? P().engine->time() : 0; }

EMSCRIPTEN_KEEPALIVE void kr_set_stepped(int stepped) { P().stepped = stepped != 0; }

// The screen point of the active object of that name, as "x y" in the game's screen
// pixels from the top-left corner (where a tap of an input script lands); empty when
// there is none.
EMSCRIPTEN_KEEPALIVE const char* kr_tap_point(const char* name) {
  P().text.clear();
  if (!P().engine) return P().text.c_str();
  if (auto at = P().engine->ui().TapPoint(*P().engine, name)) P().text = std::to_string(at->x) + " " + std::to_string(at->y);
  return P().text.c_str();
}

// The scene as JSON (the desktop program's --dump).
EMSCRIPTEN_KEEPALIVE const char* kr_dump() {
  P().text = P().engine ? eng::DumpScene(*P().engine).dump() : "{}";
  return P().text.c_str();
}

// The frame drawn again and written as a PNG file; 1 when written.
EMSCRIPTEN_KEEPALIVE int kr_screenshot(const char* path) {
  eng::Engine* e = P().engine.get();
  if (!e || !e->renderer()) return 0;
  e->RenderNow();
  return e->renderer()->SaveScreenshot(path) ? 1 : 0;
}

// The benchmark's pour of dirt (content/templates/DirtHopper.h), its frames run now;
// the grains alive after it.
EMSCRIPTEN_KEEPALIVE int kr_bench_pour(int grains) { return P().engine ? content::PourDirt(*P().engine, grains) : 0; }

EMSCRIPTEN_KEEPALIVE void kr_frame_times_reset() { P().frameMs.clear(); }
EMSCRIPTEN_KEEPALIVE int kr_frame_count() { return int(P().frameMs.size()); }
// The p-th percentile (0 to 100) of the frame times since the reset, in milliseconds.
EMSCRIPTEN_KEEPALIVE double kr_frame_percentile(double p) {
  std::vector<float> v = P().frameMs;
  if (v.empty()) return 0;
  const std::size_t k = std::min(v.size() - 1, std::size_t(std::clamp(p, 0.0, 100.0) / 100.0 * double(v.size())));
  std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(k), v.end());
  return v[k];
}

}  // extern "C"

int main(int argc, char** argv) {
  std::uint64_t seed = std::uint64_t(emscripten_get_now());
  std::string scene = "Splash";
  int mission = -1, site = -1;
  std::string lang, input;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (a == "--stepped") {
      P().stepped = true;
    } else if (a == "--seed" && v) {
      if (auto s = eng::ParseUnsigned(v)) seed = *s;
      ++i;
    } else if (a == "--scene" && v) {
      scene = v;
      ++i;
    } else if (a == "--mission" && v) {
      if (auto m = eng::ParseUnsigned(v); m && *m < content::MissionCatalogue().size()) {
        mission = int(*m);
        scene = "Main";
      }
      ++i;
    } else if (a == "--site" && v) {
      if (auto b = eng::ParseUnsigned(v); b && *b < 100) {
        site = int(*b);
        scene = "Main";
      }
      ++i;
    } else if (a == "--input" && v) {
      input = v;
      ++i;
    } else if (a == "--lang" && v) {
      lang = v;
      ++i;
    } else if (a == "--cloud" && v) {
      eng::cloud::SetBackendAddress(v);
      ++i;
    } else {
      eng::Log::Error("page: unknown option " + a);
    }
  }

  SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
  // Touches are the game's own fingers; no second, made-up mouse beside them.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    eng::Log::Error(std::string("page: no canvas (") + SDL_GetError() + ")");
    return 1;
  }
  IMG_Init(IMG_INIT_PNG);
  TTF_Init();
  content::RegisterAll();
  if (!lang.empty() && eng::LanguageFromIsoCode(lang) != eng::LanguageCode::Unknown)
    eng::SetDeviceLanguageOverride(eng::LanguageFromIsoCode(lang));

  int width = EM_ASM_INT({ return Module.krCanvasWidth(); });
  int height = EM_ASM_INT({ return Module.krCanvasHeight(); });
  eng::EngineConfig cfg;
  cfg.headless = false;
  cfg.createRenderer = true;
  cfg.width = std::max(64, width);
  cfg.height = std::max(64, height);
  cfg.seed = seed;
  cfg.dataDir = "/data";
  cfg.recordAudio = false;
  cfg.openalAudio = true;
  cfg.renderEveryFrame = true;
  P().engine = std::make_unique<eng::Engine>(cfg);
  eng::Engine& e = *P().engine;
  eng::PictureExport::SetSaver(OfferDownload);
  if (!e.renderer()) {
    eng::Log::Error("page: could not draw on the canvas");
    return 1;
  }
  if (!e.LoadSceneNow(scene)) {
    eng::Log::Error("page: no scene named " + scene);
    e.LoadSceneNow("Splash");
  }
  if (!input.empty()) {
    std::string text, why, err;
    std::optional<eng::InputScript> script;
    if (eng::ReadRegularFile(input, std::size_t(1) << 24, text, why) == eng::FileReadStatus::Ok)
      script = eng::InputScript::Parse(text, err);
    if (script) e.input().SetScript(std::move(*script));
    else eng::Log::Error("page: input script " + input + ": " + (err.empty() ? why : err));
    e.input().resolveTap = [&e](const std::string& name) { return e.ui().TapPoint(e, name); };
  }
  if (mission >= 0) kr::GameManager::Instance()->launchMission = mission;
  if (site >= 0 && !kr::GameManager::Instance()->OpenFinishedSite(site)) eng::Log::Error("page: no blueprint " + std::to_string(site));
  EM_ASM({ Module.krStarted(); });
  emscripten_set_main_loop(Tick, 0, 1);
  return 0;
}
