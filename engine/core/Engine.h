#pragma once
// The engine: the current scene, the frame loop and its schedulers.
//
// One frame, in order: main-thread queue, input (and UI pointer routing),
// first-activation steps due, fixed steps (each followed by the physics world step
// and its trigger dispatch), per-frame steps, frame tasks, deferred calls, tweens,
// late steps, audio, destruction of what was marked, a pending scene load, render.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Template.h"

namespace eng {

class Renderer;
class Input;
class UiSystem;
class TweenManager;
class AudioBackend;
class WorldRenderer;

// Physics plugs in here (the world step and its trigger dispatch).
class PhysicsHook {
 public:
  virtual ~PhysicsHook() = default;
  virtual void Step(float dt) = 0;
  // A press in world space that no UI element took: returns true when a collider took
  // it. Each pointer id holds its own press.
  virtual bool PointerDown(Vec2 /*world*/, int /*pointer*/ = 0) { return false; }
  virtual void PointerHeld(Vec2 /*world*/, int /*pointer*/ = 0) {}
  virtual void PointerUp(Vec2 /*world*/, int /*pointer*/ = 0) {}
  virtual void Clear() {}
};

struct EngineConfig {
  bool headless = true;
  bool createRenderer = false;  // tests usually need none
  int width = 1280, height = 720;
  std::uint64_t seed = 1;
  std::filesystem::path assetsDir;  // empty: the built assets folder
  std::filesystem::path dataDir;    // empty: the per-user folder SDL names
  std::string audioOut;             // headless: mix to this WAV
  bool openalAudio = false;         // window runs: real sound
  std::string cloud;                // cloud back end: a folder (empty: default)
  int targetFrameRate = 60;
  // Headless runs draw only the frames somebody looks at (RenderNow), which keeps a
  // scripted run fast; a window draws every frame.
  bool renderEveryFrame = true;
};

class Engine {
 public:
  explicit Engine(EngineConfig cfg = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Get();
  static Engine* TryGet();
  const EngineConfig& config() const { return cfg_; }

  // --- scene -------------------------------------------------------------------
  const std::string& sceneName() const { return sceneName_; }
  // Loads at the end of the current frame, replacing the current scene.
  bool LoadScene(std::string_view name);
  // Loads now (start-up, tests).
  bool LoadSceneNow(std::string_view name);
  const std::vector<std::unique_ptr<Object>>& roots() const { return roots_; }

  Object* CreateObject(std::string name, Object* parent = nullptr);
  Object* Instantiate(const Template& t, Object* parent = nullptr);
  // Builds a tree with the creation steps held back until the builder returns.
  Object* Build(std::string name, const std::function<void(Object&)>& build, Object* parent = nullptr);
  void Destroy(Object* o);
  void Destroy(Component* c);

  // The first active object with this name (depth first over the scene).
  Object* Find(std::string_view name) const;
  // Every object with this name, active or not.
  void FindAllByName(std::string_view name, std::vector<Object*>& out, bool includeInactive) const;
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> r;
    for (auto& o : roots_) o->GetComponentsInChildren<T>(r, includeInactive);
    return r;
  }
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (auto& o : roots_)
      if (T* t = o->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }

  // --- time ----------------------------------------------------------------------
  double time() const { return time_; }
  float deltaTime() const { return dt_; }
  float fixedDeltaTime() const { return fixedDt_; }
  std::uint64_t frameCount() const { return frameCount_; }
  void SetFrameRate(int fps);
  int targetFrameRate() const { return targetFrameRate_; }

  // --- frame loop ----------------------------------------------------------------
  void Frame();
  void RunFrames(int n);
  // Runs frames until `seconds` of game time have passed.
  void RunSeconds(double seconds);
  // Runs until the game clock reaches `t`.
  void RunUntil(double t);
  bool quitRequested() const { return quitRequested_; }
  void Quit();  // notifies every component, then the loop ends

  // Work from other threads (cloud continuations) lands here, run at frame start.
  void PostToMain(std::function<void()> fn);

  // --- subsystems ------------------------------------------------------------------
  Renderer* renderer() const { return renderer_.get(); }
  Input& input() const { return *input_; }
  UiSystem& ui() const { return *ui_; }
  TweenManager& tweens() const { return *tweens_; }
  AudioBackend& audio() const { return *audio_; }
  WorldRenderer& world() const { return *world_; }
  void SetPhysics(PhysicsHook* p) { physics_ = p; }
  PhysicsHook* physics() const { return physics_; }
  int screenWidth() const;
  int screenHeight() const;
  std::filesystem::path assetsDir() const;
  std::filesystem::path dataDir() const;

  // --- scheduling (used by Component) --------------------------------------------
  TaskHandle StartTask(Component* owner, Task task);
  void StopTasks(Component* owner);
  bool ScheduleInvoke(Component* owner, std::string_view method, float delay, float rate);
  void CancelInvokes(Component* owner, std::string_view method = {});
  bool IsInvoking(const Component* owner, std::string_view method) const;

  // Hooks for the component base (activation and registration).
  void OnComponentAttached(Component* c);
  void OnActiveChanged(Object* o, bool nowActive);
  void OnEnabledChanged(Component* c);

  // Called once per frame after render, for the executable (screenshots, dumps).
  std::function<void()> afterRender;
  // Draws the current frame into the renderer (also when frames are not drawn by default).
  void RenderNow() { Render(); }

 private:
  friend class Object;
  struct TaskEntry;
  struct InvokeEntry;
  void RunTasks();
  void RunInvokes();
  void RunStarts();
  void FlushDestroyed();
  void DestroyNow(Object* o);
  void DestroyComponentNow(Component* c);
  void Awaken(Object* o);
  void UpdateEnabledState(Component* c);
  void Render();
  void ClearScene();

  EngineConfig cfg_;
  std::string sceneName_;
  std::string pendingScene_;
  std::vector<std::unique_ptr<Object>> roots_;
  std::vector<Component*> all_;          // every live component, creation order
  std::vector<Ref<Component>> startQueue_;
  std::vector<Ref<Object>> destroyQueue_;
  std::vector<Ref<Component>> destroyComponents_;
  int buildDepth_ = 0;

  std::vector<std::unique_ptr<TaskEntry>> tasks_;
  std::vector<std::unique_ptr<TaskEntry>> newTasks_;
  bool inTaskWalk_ = false;
  std::vector<std::unique_ptr<InvokeEntry>> invokes_;

  double time_ = 0;
  float dt_ = 1.0f / 60.0f;
  float fixedDt_ = 1.0f / 60.0f;
  double fixedAcc_ = 0;
  int targetFrameRate_ = 60;
  std::uint64_t frameCount_ = 0;
  bool quitRequested_ = false;

  std::mutex postMutex_;
  std::vector<std::function<void()>> posted_;

  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<UiSystem> ui_;
  std::unique_ptr<TweenManager> tweens_;
  std::unique_ptr<AudioBackend> audio_;
  std::unique_ptr<WorldRenderer> world_;
  PhysicsHook* physics_ = nullptr;
};

// Process-wide statics (singleton caches, the open-panel list) register a reset
// here so tests can start from a fresh process state.
void RegisterStaticReset(std::function<void()> reset);
void ResetProcessStatics();

// Short forms used throughout the game code.
inline void Destroy(Object* o) { Engine::Get().Destroy(o); }
inline void Destroy(Component* c) { Engine::Get().Destroy(c); }
inline Object* Instantiate(const Template& t, Object* parent = nullptr) { return Engine::Get().Instantiate(t, parent); }

namespace Time {
inline float deltaTime() { return Engine::Get().deltaTime(); }
inline double time() { return Engine::Get().time(); }
inline float fixedDeltaTime() { return Engine::Get().fixedDeltaTime(); }
}  // namespace Time

}  // namespace eng
