#include "engine/runtime/Engine.h"

#include <climits>

#include "engine/audio/AudioBackend.h"
#include "engine/core/BackgroundWork.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Folders.h"
#include "engine/platform/HelperThreads.h"
#include "engine/render/Renderer.h"
#include "engine/render/WorldRenderer.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UiSystem.h"

namespace eng {

Engine::Engine(EngineConfig cfg) : SceneTree(cfg), cfg_(std::move(cfg)) {
  ReleaseSdlStateOnHelperExit();
  input_ = std::make_unique<Input>();
  tweens_ = std::make_unique<TweenManager>();
  ui_ = std::make_unique<UiSystem>();
  world_ = std::make_unique<WorldRenderer>();
  physics_ = std::make_unique<PhysicsWorld>();
  // Presses no UI element took go to the world's colliders, the one drawn highest first.
  ui_->worldPress = {
      [this](Vec2 w, int pointer) { return physics_->PointerDown(w, pointer); },
      [this](Vec2 w, int pointer) { physics_->PointerHeld(w, pointer); },
      [this](Vec2 w, int pointer) { physics_->PointerUp(w, pointer); },
  };
  physics_->drawOrder = [](const Object& o) {
    const WorldDrawable* d = o.GetComponentInParent<WorldDrawable>();
    return d ? d->sortingOrder : INT_MIN;
  };
  if (cfg_.createRenderer) {
    renderer_ = std::make_unique<Renderer>();
    if (!renderer_->Init(cfg_.headless, cfg_.width, cfg_.height, "KelvoRigs")) {
      Log::Error("Could not create a renderer; running without one");
      renderer_.reset();
    }
  }
  if (!cfg_.headless && cfg_.openalAudio) audio_ = MakeOpenALBackend();
  // A window without a sound device plays into nothing; only a headless run that asks
  // for it keeps the log of calls.
  if (!audio_ && cfg_.headless && cfg_.recordAudio) audio_ = std::make_unique<RecordingAudioBackend>(cfg_.audioOut);
  if (!audio_) audio_ = std::make_unique<MixingAudioBackend>(cfg_.headless ? cfg_.audioOut : std::string());
}

std::filesystem::path Engine::DefaultAssetsDir() const { return AssetsFolder(); }
std::filesystem::path Engine::DefaultDataDir() const { return DataFolder(); }

Engine::~Engine() {
  // Work left to the background threads (a keepsake being written, a picture being
  // decoded) ends before the scene and the platform it may post to.
  background::Finish();
  // The scene goes while every subsystem it registered with still exists.
  ClearScene();
  ClearAll();
  if (audio_) audio_->Shutdown();
  audio_.reset();
  renderer_.reset();
}

int Engine::screenWidth() const { return renderer_ ? renderer_->width() : cfg_.width; }
int Engine::screenHeight() const { return renderer_ ? renderer_->height() : cfg_.height; }
Vec2 Engine::screenOrigin() const { return renderer_ ? renderer_->screenOrigin() : Vec2{}; }

// --- scene -------------------------------------------------------------------------------
bool Engine::LoadScene(std::string_view name) {
  if (!Registry::FindScene(name)) {
    Log::Error("Scene '" + std::string(name) + "' couldn't be loaded: it is not in the build");
    return false;
  }
  pendingScene_ = std::string(name);
  return true;
}

void Engine::ClearScene() {
  ClearObjects();
  tweens_->Clear();
  ui_->Clear();
  physics_->Clear();
}

bool Engine::LoadSceneNow(std::string_view name) {
  const SceneBuilder* b = Registry::FindScene(name);
  if (!b) {
    Log::Error("Scene '" + std::string(name) + "' couldn't be loaded: it is not in the build");
    return false;
  }
  SceneBuilder build = *b;  // the table may grow while building
  ClearScene();
  SetSceneName(std::string(name));
  BeginBuild();
  build(*this);
  EndBuild();
  AwakenRoots();
  return true;
}

// --- frame ----------------------------------------------------------------------------------
void Engine::Frame() {
  const std::uint64_t madeBefore = objectsMade();
  RunPosted();
  audio_->Update(time());

  input_->BeginFrame(*this);
  RunStarts();
  ui_->RoutePointer(*this, *input_);

  // The frame is drawn while the first fixed step's Box2D step runs on the physics
  // thread: it shows the world as the previous frame left it, with this frame's input
  // and FixedUpdates (what the step starts from). A frame with no step due draws there.
  bool drawn = !cfg_.renderEveryFrame;
  const std::function<void()> draw = [&] {
    drawn = true;
    Render();
  };
  AdvanceFixedClock();
  if (!drawn && fixedDue()) physics_->GetReady();
  while (TakeFixedStep()) {
    RunFixedUpdates();
    physics_->Step(fixedDeltaTime(), drawn ? nullptr : draw);
  }
  if (!drawn) draw();

  RunStarts();  // components woken by input handlers or fixed steps
  RunUpdates();
  RunTasks();
  RunInvokes();
  tweens_->Update(deltaTime());
  RunLateUpdates();

  FlushDestroyed();
  bool made = objectsMade() != madeBefore;
  if (!pendingScene_.empty()) {
    std::string next = std::move(pendingScene_);
    pendingScene_.clear();
    LoadSceneNow(next);
    made = true;
  }
  // What this frame made (a new scene, a mission built, a toy) is drawn at once as
  // well: its first picture, with every label and picture drawn for the first time,
  // lands in this frame, not on top of its first-activation steps in the next.
  if (made && cfg_.renderEveryFrame) Render();
  if (afterRender) afterRender();
  EndFrame();
}

void Engine::Render() {
  if (!renderer_) return;
  renderer_->BeginFrame(Color::Hex(0x9fd8f5));
  world_->Draw(*this, *renderer_);
  ui_->Draw(*this, *renderer_);
  renderer_->EndFrame();
}

void Engine::RunFrames(int n) {
  for (int i = 0; i < n && !quitRequested(); ++i) Frame();
}

void Engine::RunSeconds(double seconds) { RunUntil(time() + seconds); }

void Engine::RunUntil(double t) {
  while (time() + kTimeEpsilon < t && !quitRequested()) Frame();
}

}  // namespace eng
