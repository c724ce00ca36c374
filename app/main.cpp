// The game executable: a window by default, or a headless run that tests and people
// can drive from the command line (see README).
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string_view>
#include <string>
#include <vector>

#include "app/WindowEvents.h"
#include "content/Content.h"
#include "content/missions/MissionCatalogue.h"
#include "engine/audio/AudioBackend.h"
#include "engine/cloud/CloudConfig.h"
#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/core/Parse.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/SceneDump.h"
#include "engine/input/Input.h"
#include "engine/platform/Language.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiSystem.h"
#include "game/flow/GameManager.h"

namespace {

// A script of 1 GiB is far beyond any real one; bigger input is refused, not swapped in.
constexpr std::size_t kMaxScriptBytes = std::size_t(1) << 30;

struct Timed {
  double time;
  std::string path;
  bool done = false;
};

struct Options {
  bool headless = false;
  // Headless: every frame drawn, with the physics step on its thread beside the
  // drawing, as in a window (the tests play what a child runs).
  bool everyFrame = false;
  double seconds = -1;
  std::string input, log, dataDir, lang, cloud, audioOut, scene = "Splash";
  std::vector<Timed> screenshots, dumps;
  std::uint64_t seed = 1;
  int width = 1280, height = 720;
  int mission = -1;  // --mission N: straight into mission N
  int site = -1;     // --site N: the site of blueprint N, complete
};

const char* kUsage =
    "usage: kelvorigs [--headless [--every-frame]] [--seconds N] [--input FILE] [--screenshot T:PATH]...\n"
    "                 [--dump T:PATH]... [--log FILE] [--seed N] [--size WxH] [--data-dir DIR]\n"
    "                 [--lang CODE] [--cloud DIR|URL] [--audio-out FILE.wav] [--scene NAME]\n"
    "                 [--mission N] [--site N]\n";

bool ParseTimed(const std::string& v, Timed& out) {
  auto colon = v.find(':');
  if (colon == std::string::npos || colon + 1 == v.size()) return false;
  std::optional<double> t = eng::ParseFinite(std::string_view(v).substr(0, colon));
  if (!t || *t < 0) return false;
  out.time = *t;
  out.path = v.substr(colon + 1);
  return true;
}

// "1280x720": two whole numbers and an x, nothing else.
bool ParseSize(std::string_view v, int& w, int& h) {
  auto x = v.find('x');
  if (x == std::string_view::npos) return false;
  std::optional<std::uint64_t> pw = eng::ParseUnsigned(v.substr(0, x)), ph = eng::ParseUnsigned(v.substr(x + 1));
  if (!pw || !ph || *pw < 64 || *ph < 64 || *pw > 8192 || *ph > 8192) return false;
  w = int(*pw);
  h = int(*ph);
  return true;
}

std::string Quoted(std::string_view v) { return "'" + eng::Clip(v) + "'"; }

std::string Seconds(double t) {
  std::ostringstream s;
  s << t;
  return s.str();
}

// Outputs and the run's end compare times with this much slack: game time is a sum of
// frame steps and lands a hair beside round numbers.
constexpr double kTimeSlack = 1e-6;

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
    } else if (a == "--every-frame") {
      o.everyFrame = true;
    } else if (a == "--help" || a == "-h") {
      return "help";
    } else if (a == "--seconds") {
      if (!value(v)) return "--seconds needs a number";
      std::optional<double> s = eng::ParseFinite(v);
      if (!s) return "--seconds needs a number, got " + Quoted(v);
      if (*s < 0) return "--seconds needs a non-negative number, got " + Quoted(v);
      o.seconds = *s;
    } else if (a == "--input") {
      if (!value(o.input)) return "--input needs a file";
    } else if (a == "--screenshot" || a == "--dump") {
      Timed t;
      if (!value(v) || !ParseTimed(v, t)) return a + " needs T:PATH (T in seconds, a finite number, not negative)";
      (a == "--dump" ? o.dumps : o.screenshots).push_back(t);
    } else if (a == "--log") {
      if (!value(o.log)) return "--log needs a file";
    } else if (a == "--seed") {
      if (!value(v)) return "--seed needs a number";
      std::optional<std::uint64_t> seed = eng::ParseUnsigned(v);
      if (!seed) return "--seed needs a whole number, got " + Quoted(v);
      o.seed = *seed;
    } else if (a == "--size") {
      if (!value(v)) return "--size needs WxH";
      if (!ParseSize(v, o.width, o.height)) return "--size needs WxH between 64 and 8192, got " + Quoted(v);
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return "--data-dir needs a folder";
    } else if (a == "--lang") {
      if (!value(o.lang)) return "--lang needs a language code";
      if (eng::LanguageFromIsoCode(o.lang) == eng::LanguageCode::Unknown)
        return "--lang: unknown language code " + Quoted(o.lang);
    } else if (a == "--cloud") {
      if (!value(o.cloud)) return "--cloud needs a folder or URL";
    } else if (a == "--audio-out") {
      if (!value(o.audioOut)) return "--audio-out needs a .wav file";
    } else if (a == "--scene") {
      if (!value(o.scene)) return "--scene needs a scene name";
    } else if (a == "--mission") {
      // Checked against the mission catalogue once the assets are known.
      if (!value(v)) return "--mission needs a mission number";
      const std::optional<std::uint64_t> n = eng::ParseUnsigned(v);
      if (!n || *n > 9999) return "--mission needs a mission number, got " + Quoted(v);
      o.mission = int(*n);
      o.scene = "Main";
    } else if (a == "--site") {
      if (!value(v)) return "--site needs a blueprint number";
      const std::optional<std::uint64_t> n = eng::ParseUnsigned(v);
      if (!n || *n > 9999) return "--site needs a blueprint number, got " + Quoted(v);
      o.site = int(*n);
      o.scene = "Main";
    } else {
      return "unknown argument " + Quoted(a);
    }
  }
  if (!o.audioOut.empty() && !o.headless) return "--audio-out works with --headless only";
  if (o.everyFrame && !o.headless) return "--every-frame works with --headless only (a window draws every frame)";
  // An output after the end of the run could never be written.
  for (const auto* list : {&o.screenshots, &o.dumps})
    for (const Timed& t : *list)
      if (o.seconds >= 0 && t.time > o.seconds + kTimeSlack)
        return std::string(list == &o.dumps ? "--dump" : "--screenshot") + " at " + Seconds(t.time) +
               " s is after the end of the run (--seconds " + Seconds(o.seconds) + ")";
  return {};
}

// Writes the screenshots or dumps that are due; false when one could not be written
// (already logged).
bool TakeDue(eng::Engine& e, std::vector<Timed>& list, bool shots) {
  bool ok = true;
  for (auto& t : list) {
    if (t.done || e.time() + kTimeSlack < t.time) continue;
    t.done = true;
    if (shots) {
      if (!e.config().renderEveryFrame) e.RenderNow();
      eng::Renderer* r = e.renderer();
      ok = r && r->SaveScreenshot(t.path) && ok;
    } else {
      std::ofstream out(t.path);
      out << eng::DumpScene(e).dump(1) << "\n";
      out.close();
      if (!out) {
        eng::Log::Error("Could not write dump " + t.path);
        ok = false;
      }
    }
  }
  return ok;
}

// Screenshots and dumps still owed when the run ends: one line each, false if any.
bool ReportMissing(const std::vector<Timed>& list, const char* what, double end) {
  bool ok = true;
  for (const Timed& t : list) {
    if (t.done) continue;
    std::cerr << "kelvorigs: " << what << " at " << Seconds(t.time) << " s was not written: the run ended at "
              << Seconds(end) << " s\n";
    ok = false;
  }
  return ok;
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
    std::string text, why;
    const eng::FileReadStatus r = eng::ReadRegularFile(o.input, kMaxScriptBytes, text, why);
    if (r != eng::FileReadStatus::Ok) {
      std::cerr << "kelvorigs: cannot read input script " << Quoted(o.input) << " ("
                << (r == eng::FileReadStatus::Missing ? "no such file" : why) << ")\n";
      return 2;
    }
    std::string perr;
    auto parsed = eng::InputScript::Parse(text, perr);
    if (!parsed) {
      std::cerr << "kelvorigs: " << perr << "\n";
      return 2;
    }
    script = std::move(*parsed);
  }
  if (!o.log.empty() && !eng::Log::SetFile(o.log)) {
    std::cerr << "kelvorigs: cannot write log file " << Quoted(o.log) << "\n";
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
    eng::cloud::SetBackendAddress(o.cloud);
    // Headless draws only what is asked for, unless --every-frame (or
    // KELVORIGS_DRAW_EVERY_FRAME, for make test-tsan) asks to draw every frame beside
    // the physics step, as in a window.
    cfg.renderEveryFrame = !o.headless || o.everyFrame || std::getenv("KELVORIGS_DRAW_EVERY_FRAME");
    eng::Engine e(cfg);
    if (!e.renderer() && !o.headless) {
      std::cerr << "kelvorigs: could not open a window\n";
      return 1;
    }
    e.input().SetScript(std::move(script));
    e.input().resolveTap = [&e](const std::string& name) { return e.ui().TapPoint(e, name); };
    bool outputsOk = true;
    e.afterRender = [&] {
      outputsOk = TakeDue(e, o.screenshots, true) && outputsOk;
      outputsOk = TakeDue(e, o.dumps, false) && outputsOk;
    };
    if (!e.LoadSceneNow(o.scene)) {
      std::cerr << "kelvorigs: no scene named " << Quoted(o.scene) << "\n";
      return 2;
    }
    if (const int missions = int(content::MissionCatalogue().size()); o.mission >= missions) {
      std::cerr << "kelvorigs: --mission needs a mission number 0 to " << missions - 1 << ", got " << o.mission << "\n";
      return 2;
    }
    if (o.mission >= 0) kr::GameManager::Instance()->launchMission = o.mission;
    if (o.site >= 0 && !kr::GameManager::Instance()->OpenFinishedSite(o.site)) {
      std::cerr << "kelvorigs: --site: no blueprint " << o.site << "\n";
      return 2;
    }
    if (o.headless) {
      while (!e.quitRequested() && (o.seconds < 0 || e.time() + kTimeSlack < o.seconds)) e.Frame();
    } else {
      bool running = true;
      while (running && !e.quitRequested() && (o.seconds < 0 || e.time() + kTimeSlack < o.seconds)) {
        const Uint64 start = SDL_GetTicks64();
        SDL_Event ev;
        while (SDL_PollEvent(&ev))
          if (!HandleWindowEvent(e, ev)) running = false;
        e.Frame();
        const Uint64 frameMs = 1000 / Uint64(std::max(1, e.targetFrameRate()));
        const Uint64 used = SDL_GetTicks64() - start;
        if (used < frameMs) SDL_Delay(Uint32(frameMs - used));
      }
    }
    // Outputs due exactly at the end: the last frame's render ran just before its time step.
    outputsOk = TakeDue(e, o.screenshots, true) && outputsOk;
    outputsOk = TakeDue(e, o.dumps, false) && outputsOk;
    outputsOk = ReportMissing(o.screenshots, "screenshot", e.time()) && outputsOk;
    outputsOk = ReportMissing(o.dumps, "dump", e.time()) && outputsOk;
    // The WAV file is finished (and its last errors known) when its back end shuts down.
    auto* rec = dynamic_cast<eng::MixingAudioBackend*>(&e.audio());
    if (rec && !o.audioOut.empty()) rec->Shutdown();
    if (rec && rec->outputFailed()) {
      std::cerr << "kelvorigs: could not write the sound to " << Quoted(o.audioOut) << "\n";
      outputsOk = false;
    }
    if (!outputsOk) status = 1;
    if (!e.input().scriptError().empty()) status = 2;
  }
  if (!o.log.empty() && !eng::Log::SetFile({})) {
    std::cerr << "kelvorigs: the log file " << Quoted(o.log) << " is incomplete\n";
    if (status == 0) status = 1;
  }
  TTF_Quit();
  IMG_Quit();
  SDL_Quit();
  return status;
}
