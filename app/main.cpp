// The game executable: a window by default, or a headless run that tests and people
// can drive from the command line (see README).
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <optional>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string_view>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/WindowEvents.h"
#include "content/Content.h"
#include "content/missions/MissionCatalogue.h"
#include "content/scenes/Scenes.h"
#include "engine/audio/AudioBackend.h"
#include "engine/cloud/CloudConfig.h"
#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/SceneDump.h"
#include "engine/input/Input.h"
#include "engine/platform/Folders.h"
#include "engine/platform/Language.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiSystem.h"
#include "game/flow/GameManager.h"

namespace {

// A script of 1 GiB is far beyond any real one; bigger input is refused, not swapped in.
constexpr std::size_t kMaxScriptBytes = std::size_t(1) << 30;

// Writes the screenshots or dumps that are due; false when one could not be written
// (already logged).
bool TakeDue(eng::Engine& e, std::vector<Timed>& list, bool shots) {
  bool ok = true;
  for (auto& t : list) {
    // Due means the time is reached within the slack: at game time 4.9999999 an output for 5 is
    // taken now, not a frame later.
    if (t.done || e.time() + kTimeSlack < t.time) continue;
    t.done = true;
    if (shots) {
      // When frames are not drawn as they run, the picture has to be drawn here, just before it is
      // saved.
      if (!e.config().renderEveryFrame) e.RenderNow();
      eng::Renderer* r = e.renderer();
      // `ok` stands last so that the save still runs after an earlier one in the list has failed.
      ok = r && r->SaveScreenshot(t.path) && ok;
    } else {
      std::ofstream out(t.path);
      out << eng::DumpScene(e).dump(1) << "\n";
      // Closing flushes the buffer, so the test below covers a failed open, a failed write and a
      // failed flush in one go.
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
  // Everything the command line names is checked before anything is written.
  content::RegisterAll();
  err = CheckFolders(o);
  if (err.empty() && !eng::Registry::FindScene(o.scene)) err = "--scene: no scene named " + Quoted(o.scene);
  if (err.empty() && o.site >= content::kBlueprints)
    err = "--site needs a blueprint number 0 to " + std::to_string(content::kBlueprints - 1) + ", got " +
          std::to_string(o.site);
  if (err.empty() && o.mission >= 0) {
    // The mission list from the assets the engine reads (it names no folder of its own).
    std::string why;
    const std::size_t missions = content::MissionCatalogueIn(eng::AssetsFolder(), why).size();
    if (missions == 0) err = "--mission: the mission list cannot be read (" + why + ")";
    else if (std::size_t(o.mission) >= missions)
      err = "--mission needs a mission number 0 to " + std::to_string(missions - 1) + ", got " + std::to_string(o.mission);
  }
  eng::InputScript script;
  if (err.empty() && !o.input.empty()) {
    std::string text, why;
    const eng::FileReadStatus r = eng::ReadRegularFile(o.input, kMaxScriptBytes, text, why);
    std::string perr;
    std::optional<eng::InputScript> parsed;
    if (r != eng::FileReadStatus::Ok)
      err = "--input: cannot read input script " + Quoted(o.input) + " (" +
            (r == eng::FileReadStatus::Missing ? "no such file" : why) + ")";
    else if (parsed = eng::InputScript::Parse(text, perr); !parsed)
      err = "--input " + Quoted(o.input) + ": " + perr;
    else
      script = std::move(*parsed);
  }
  if (!err.empty()) {
    std::cerr << "kelvorigs: " << err << "\n";
    return 2;
  }
  if (!o.log.empty() && !eng::Log::SetFile(o.log)) {
    std::cerr << "kelvorigs: --log: cannot write log file " << Quoted(o.log) << " (" << std::strerror(errno) << ")\n";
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
      std::cerr << "kelvorigs: --scene: " << Quoted(o.scene) << " could not be built\n";
      return 2;
    }
    if (o.mission >= 0) kr::GameManager::Instance()->launchMission = o.mission;
    if (o.site >= 0 && !kr::GameManager::Instance()->OpenFinishedSite(o.site)) {
      std::cerr << "kelvorigs: --site: the building site of blueprint " << o.site << " could not be opened\n";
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
