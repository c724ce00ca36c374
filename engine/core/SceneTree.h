#pragma once
// The scene tree: the objects of the current scene, their steps, the frame tasks,
// the deferred calls, the main-thread queue and the game clock.
//
// It knows no subsystem. The runtime (engine/runtime/Engine.h) derives from it, owns
// the subsystems and runs the frame, calling the step walks below in its order.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Template.h"

namespace eng {

// What the scene tree and the services below the subsystems read of the run's settings.
struct SceneConfig {
  bool headless = true;
  int width = 1280, height = 720;   // the screen when there is no renderer
  std::uint64_t seed = 1;
  std::filesystem::path assetsDir;  // empty: the platform's (DefaultAssetsDir)
  std::filesystem::path dataDir;    // empty: the platform's per-user folder (DefaultDataDir)
  int targetFrameRate = 60;
};

class SceneTree {
 public:
  virtual ~SceneTree();
  SceneTree(const SceneTree&) = delete;
  SceneTree& operator=(const SceneTree&) = delete;

  // The scene tree of the running engine.
  static SceneTree& Get();
  static SceneTree* TryGet();
  const SceneConfig& sceneConfig() const { return cfg_; }

  // --- scene -------------------------------------------------------------------
  const std::string& sceneName() const { return sceneName_; }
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
  // Game times closer than this are the same moment (the clock sums float steps).
  static constexpr double kTimeEpsilon = 1e-6;
  double time() const { return time_; }
  float deltaTime() const { return dt_; }
  float fixedDeltaTime() const { return fixedDt_; }
  std::uint64_t frameCount() const { return frameCount_; }
  void SetFrameRate(int fps);
  int targetFrameRate() const { return targetFrameRate_; }

  bool quitRequested() const { return quitRequested_; }
  void Quit();  // notifies every component, then the loop ends

  // Work from other threads (cloud continuations) lands here, run at frame start on
  // the main thread, and only while its owner lives: a call whose owner died is
  // dropped. Take the owner's token on the main thread (lifeToken()) when the work
  // starts; a worker holds only that token.
  void PostToMain(std::shared_ptr<const LifeToken> owner, std::function<void()> fn);

  // --- where the scene is shown and what it reads and writes ----------------------
  virtual int screenWidth() const { return cfg_.width; }
  virtual int screenHeight() const { return cfg_.height; }
  // Where the screen's top-left corner lies in the picture the player sees (a
  // screenshot's pixels): not at (0, 0) where a window held upright shows the
  // landscape screen as a band across its middle.
  virtual Vec2 screenOrigin() const { return {}; }
  std::filesystem::path assetsDir() const;
  std::filesystem::path dataDir() const;
  // The folders when the config names none: the layer above knows the platform's.
  virtual std::filesystem::path DefaultAssetsDir() const = 0;
  virtual std::filesystem::path DefaultDataDir() const = 0;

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

 protected:
  explicit SceneTree(SceneConfig cfg);

  // --- the step walks the runtime's frame is made of ------------------------------
  // The calls other threads posted since the last frame.
  void RunPosted();
  // First-activation steps of components enabled since the last walk.
  void RunStarts();
  // How many objects have been made so far.
  std::uint64_t objectsMade() const { return objectsMade_; }
  // The fixed-step clock moves on by the frame's time; then each TakeFixedStep says
  // whether a fixed step is due and counts it as taken.
  void AdvanceFixedClock() { fixedAcc_ += dt_; }
  bool TakeFixedStep();
  // Whether a fixed step is due now (TakeFixedStep would take one).
  bool fixedDue() const;
  void RunFixedUpdates() { RunStep(&Component::FixedUpdate, false, kFixedUpdateIdle); }
  void RunUpdates() { RunStep(&Component::Update, true, kUpdateIdle); }
  void RunTasks();
  void RunInvokes();
  void RunLateUpdates() { RunStep(&Component::LateUpdate, true, kLateUpdateIdle); }
  // Destruction steps of what was marked, then frees it.
  void FlushDestroyed();
  // The frame is over: the frame count and the game clock move on.
  void EndFrame();

  // Destroys every object now (a scene change).
  void ClearObjects();
  // Destroys every object, frame task and deferred call now (shutdown).
  void ClearAll();
  // Scene building: creation steps wait until the outermost build ends.
  void BeginBuild() { ++buildDepth_; }
  void EndBuild() { --buildDepth_; }
  // Creation steps of the scene just built, all of them before any first-activation step.
  void AwakenRoots();
  void SetSceneName(std::string name) { sceneName_ = std::move(name); }

 private:
  friend class Object;
  friend class Component;
  struct TaskEntry;
  struct InvokeEntry;
  // One step of every enabled component (of those started, when asked), but for
  // those known to do nothing in it.
  void RunStep(void (Component::*step)(), bool afterStart, std::uint8_t idleBit);
  // The steps a component's class leaves to the base (StepBits): the walks pass it by.
  static constexpr std::uint8_t kFixedUpdateIdle = kFixedUpdateStep, kUpdateIdle = kUpdateStep,
                                kLateUpdateIdle = kLateUpdateStep;
  void DestroyNow(Object* o);
  void DestroyComponentNow(Component* c);
  void Awaken(Object* o);
  void UpdateEnabledState(Component* c);

  SceneConfig cfg_;
  std::string sceneName_;
  std::vector<std::unique_ptr<Object>> roots_;
  std::vector<Component*> all_;          // every live component, creation order
  std::vector<std::uint8_t> idle_;       // per slot of all_, the steps its component leaves empty
  // Per step kind (FixedUpdate, Update, LateUpdate), the slots not idle in it, in slot
  // order: a step walks these and never the thousands of idle grains. New slots are
  // added at once, a walk drops the ones gone idle, and closing the gaps of destroyed
  // components makes the lists again.
  std::vector<std::uint32_t> busy_[3];
  std::uint8_t busyStale_ = 0;           // idle bits whose list is to be made again
  std::vector<Ref<Component>> startQueue_;
  std::vector<Ref<Object>> destroyQueue_;
  std::vector<Ref<Component>> destroyComponents_;
  int buildDepth_ = 0;

  std::vector<std::unique_ptr<TaskEntry>> tasks_;
  std::vector<std::unique_ptr<TaskEntry>> newTasks_;
  bool inTaskWalk_ = false;
  std::vector<std::unique_ptr<InvokeEntry>> invokes_;
  // The same calls by owner, so cancelling a component's calls (at every destroy) costs
  // its own calls, not a walk over every call of the scene.
  std::unordered_multimap<const Component*, InvokeEntry*> invokesByOwner_;
  void RetireInvoke(std::unique_ptr<InvokeEntry>& e);

  double time_ = 0;
  float dt_ = 1.0f / 60.0f;
  float fixedDt_ = 1.0f / 60.0f;
  double fixedAcc_ = 0;
  int targetFrameRate_ = 60;
  std::uint64_t frameCount_ = 0;
  std::uint64_t objectsMade_ = 0;
  bool quitRequested_ = false;

  std::mutex postMutex_;
  struct PostedCall {
    std::shared_ptr<const LifeToken> owner;
    std::function<void()> fn;
  };
  std::vector<PostedCall> posted_;
};

// Process-wide statics (singleton caches, the open-panel list) register a reset
// here so tests can start from a fresh process state.
void RegisterStaticReset(std::function<void()> reset);
void ResetProcessStatics();

// Short forms used throughout the game code.
inline void Destroy(Object* o) { SceneTree::Get().Destroy(o); }
inline void Destroy(Component* c) { SceneTree::Get().Destroy(c); }
inline Object* Instantiate(const Template& t, Object* parent = nullptr) { return SceneTree::Get().Instantiate(t, parent); }

namespace Time {
inline float deltaTime() { return SceneTree::Get().deltaTime(); }
inline double time() { return SceneTree::Get().time(); }
inline float fixedDeltaTime() { return SceneTree::Get().fixedDeltaTime(); }
}  // namespace Time

}  // namespace eng
