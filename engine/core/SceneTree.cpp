/*
 * Runs the life of a scene: building objects, waking, enabling and starting their components,
 * stepping them each frame, and running their tasks, deferred calls and calls posted from other
 * threads. Each component has a slot in all_, with its idle bits at the same index in idle_, and
 * busy_ lists the slots each step has to visit. Destroy only marks and queues; FlushDestroyed does
 * the removal and then renumbers the slots. UpdateEnabledState decides when OnEnable and OnDisable
 * run, from the component's own flag, its object's state and whether it has been woken.
 */
#include "engine/core/SceneTree.h"

#include <algorithm>
#include <cassert>
#include <map>

#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace eng {

namespace {
// Set by the constructor and cleared by the destructor; Get asserts on it, while TryGet may return
// null.
SceneTree* g_current = nullptr;

// A static inside a function is built on first use, so other source files can register during
// their own static initialisation, whatever the order.
std::vector<std::function<void()>>& StaticResets() {
  static std::vector<std::function<void()>> v;
  return v;
}
}  // namespace

void RegisterStaticReset(std::function<void()> reset) { StaticResets().push_back(std::move(reset)); }
void ResetProcessStatics() {
  for (auto& r : StaticResets()) r();
}

// --- registry ------------------------------------------------------------------------
namespace Registry {
namespace {
// std::less<> allows lookup by string_view without building a string.
std::map<std::string, SceneBuilder, std::less<>>& Scenes() {
  static std::map<std::string, SceneBuilder, std::less<>> m;
  return m;
}
std::map<std::string, Template, std::less<>>& Templates() {
  static std::map<std::string, Template, std::less<>> m;
  return m;
}
}  // namespace
// Adding a name again replaces the earlier builder. Map nodes do not move, so a pointer from
// FindScene stays good when other scenes are added.
void AddScene(std::string name, SceneBuilder build) { Scenes()[std::move(name)] = std::move(build); }
const SceneBuilder* FindScene(std::string_view name) {
  auto it = Scenes().find(name);
  return it == Scenes().end() ? nullptr : &it->second;
}
void AddTemplate(Template t) {
  std::string n = t.name;
  Templates()[n] = std::move(t);
}
const Template* FindTemplate(std::string_view name) {
  auto it = Templates().find(name);
  return it == Templates().end() ? nullptr : &it->second;
}
}  // namespace Registry

// --- scheduler entries ---------------------------------------------------------------
struct SceneTree::TaskEntry {
  Component* owner;
  std::shared_ptr<LifeToken> token;
  std::coroutine_handle<Task::promise_type> h;
  std::shared_ptr<TaskState> state;
  bool running = false;
  ~TaskEntry() {
    if (h) h.destroy();
  }
};

// `due` is in scene time. A call is cancelled by its flag and freed later by RunInvokes, so
// cancelling from inside a running call is fine.
struct SceneTree::InvokeEntry {
  Component* owner;
  std::shared_ptr<LifeToken> token;
  const MethodEntry* method;
  double due;
  float rate;  // < 0: once
  bool cancelled = false;
};

// --- life ------------------------------------------------------------------------------
SceneTree::SceneTree(SceneConfig cfg) : cfg_(std::move(cfg)) {
  assert(!g_current && "one engine at a time");
  g_current = this;
  Random::InitState(cfg_.seed);
  SetFrameRate(cfg_.targetFrameRate);
}

SceneTree::~SceneTree() {
  // Comes before g_current is cleared, because the hooks run during teardown may call Get.
  ClearAll();
  g_current = nullptr;
}

void SceneTree::ClearAll() {
  // Objects go first: destroying a component still goes through the task and call lists to stop
  // its entries.
  ClearObjects();
  tasks_.clear();
  newTasks_.clear();
  invokes_.clear();
  invokesByOwner_.clear();
}

SceneTree& SceneTree::Get() {
  assert(g_current && "no engine");
  return *g_current;
}
SceneTree* SceneTree::TryGet() { return g_current; }

// 50 gives a dt_ of 0.02; zero or less falls back to 60. The fixed step is as long as a frame.
void SceneTree::SetFrameRate(int fps) {
  targetFrameRate_ = fps > 0 ? fps : 60;
  dt_ = 1.0f / float(targetFrameRate_);
  fixedDt_ = dt_;
}

std::filesystem::path SceneTree::assetsDir() const {
  return cfg_.assetsDir.empty() ? DefaultAssetsDir() : cfg_.assetsDir;
}

std::filesystem::path SceneTree::dataDir() const { return cfg_.dataDir.empty() ? DefaultDataDir() : cfg_.dataDir; }

// --- scene -------------------------------------------------------------------------------
void SceneTree::ClearObjects() {
  while (!roots_.empty()) DestroyNow(roots_.back().get());
  // No object is left by now, so anything the hooks queued during the teardown has no target.
  destroyQueue_.clear();
  destroyComponents_.clear();
  startQueue_.clear();
}

void SceneTree::AwakenRoots() {
  // The size is read again each round, so roots made by an Awake are visited too.
  for (std::size_t i = 0; i < roots_.size(); ++i) Awaken(roots_[i].get());
}

Object* SceneTree::CreateObject(std::string name, Object* parent) {
  ++objectsMade_;
  auto o = std::make_unique<Object>(std::move(name));
  Object* raw = o.get();
  raw->parent_ = parent;
  // Set before any component is added, or Attach would not register it with the scene.
  raw->inScene_ = true;
  if (parent) {
    parent->children_.push_back(std::move(o));
  } else {
    roots_.push_back(std::move(o));
  }
  // New objects start active under an active parent; no components yet, so nothing to notify.
  raw->activeInHierarchy_ = raw->activeSelf_ && (!parent || parent->activeInHierarchy_);
  return raw;
}

// While buildDepth_ is above zero no hook runs, so Awake finds the whole subtree in place. A
// nested Build leaves the waking to the outermost one, which starts from its own root.
Object* SceneTree::Build(std::string name, const std::function<void(Object&)>& build, Object* parent) {
  ++buildDepth_;
  Object* root = CreateObject(std::move(name), parent);
  if (build) build(*root);
  --buildDepth_;
  if (buildDepth_ == 0) Awaken(root);
  return root;
}

Object* SceneTree::Instantiate(const Template& t, Object* parent) {
  if (!t.build) {
    Log::Error("Cannot clone an empty template");
    return nullptr;
  }
  return Build(t.name, t.build, parent);
}

// Wakes an object's components before its children. Each component gets Awake and then OnEnable
// before the next one is looked at. The index loops allow a hook to add components or children.
void SceneTree::Awaken(Object* o) {
  if (!o->activeInHierarchy_) return;  // woken when first activated
  for (std::size_t i = 0; i < o->components_.size(); ++i) {
    Component* c = o->components_[i].get();
    if (!c->awoken_) {
      // Set before the call, so that a hook leading back here cannot run Awake twice.
      c->awoken_ = true;
      c->Awake();
    }
    UpdateEnabledState(c);
  }
  for (std::size_t i = 0; i < o->children_.size(); ++i) Awaken(o->children_[i].get());
}

void SceneTree::OnComponentAttached(Component* c) {
  // The slot is fully registered before Awake runs, because Awake may attach another component,
  // which takes the next index.
  c->allIndex_ = all_.size();
  // Walked only in the steps its class registered (StepsOf).
  for (std::uint8_t k = 0; k < 3; ++k)
    if (c->steps_ & (1u << k)) busy_[k].push_back(std::uint32_t(all_.size()));
  all_.push_back(c);
  idle_.push_back(std::uint8_t(~c->steps_ & kAllSteps));
  // Left asleep here; Awaken at the end of the build, or OnActiveChanged on first activation,
  // wakes it.
  if (buildDepth_ > 0 || !c->object_->activeInHierarchy_) return;
  c->awoken_ = true;
  c->Awake();
  UpdateEnabledState(c);
}

// Handles this object's own components only; RefreshActive goes on to the children. During a build
// the closing Awaken does this work.
void SceneTree::OnActiveChanged(Object* o, bool nowActive) {
  if (buildDepth_ > 0) return;
  for (std::size_t i = 0; i < o->components_.size(); ++i) {
    Component* c = o->components_[i].get();
    if (nowActive && !c->awoken_) {
      c->awoken_ = true;
      c->Awake();
    }
    UpdateEnabledState(c);
  }
}

void SceneTree::OnEnabledChanged(Component* c) {
  if (buildDepth_ > 0 || !c->awoken_) return;
  UpdateEnabledState(c);
}

void SceneTree::UpdateEnabledState(Component* c) {
  // enabledState_ is what the component was last told, so comparing with it makes OnEnable and
  // OnDisable alternate. It is stored before the hook runs, so a nested call sees the new state.
  const bool should = c->enabled_ && c->awoken_ && c->object_->activeInHierarchy_ && !c->destroyMarked_;
  if (should == c->enabledState_) return;
  c->enabledState_ = should;
  if (should) {
    c->OnEnable();
    // A component switched off and on before its Start is queued twice; RunStarts skips the second
    // through started_.
    if (!c->started_) startQueue_.push_back(c);
  } else {
    c->OnDisable();
    // Disabling ends tasks for good, but deferred calls stay scheduled and still run.
    StopTasks(c);
  }
}

// Marks the whole subtree at once but queues only its top, since DestroyNow takes the children
// along. A later Destroy on a marked child does nothing.
void SceneTree::Destroy(Object* o) {
  if (!o || o->destroyMarked_) return;
  std::function<void(Object*)> mark = [&](Object* x) {
    x->destroyMarked_ = true;
    for (auto& ch : x->children_) mark(ch.get());
  };
  mark(o);
  destroyQueue_.push_back(o);
}

void SceneTree::Destroy(Component* c) {
  if (!c || c->destroyMarked_) return;
  // From here GetComponent passes it over, though OnDisable and OnDestroy wait for the flush.
  c->destroyMarked_ = true;
  destroyComponents_.push_back(c);
}

// OnDisable comes before OnDestroy, and a component that never woke gets neither. The token dies
// after both, so Refs to it still work inside them.
void SceneTree::DestroyComponentNow(Component* c) {
  if (c->enabledState_) {
    c->enabledState_ = false;
    c->OnDisable();
  }
  StopTasks(c);
  CancelInvokes(c);
  if (c->awoken_) c->OnDestroy();
  c->KillToken();
  // Blanked, not erased: erasing would shift the indices that idle_, busy_ and a walk in progress
  // rely on.
  if (c->allIndex_ < all_.size() && all_[c->allIndex_] == c) all_[c->allIndex_] = nullptr;
}

void SceneTree::DestroyNow(Object* o) {
  o->destroyMarked_ = true;
  // Children go first, as their parent may still be needed in their destruction step.
  while (!o->children_.empty()) DestroyNow(o->children_.back().get());
  for (auto& c : o->components_) DestroyComponentNow(c.get());
  // Dies after the components' OnDestroy, so those hooks can still reach the object through a Ref.
  o->KillToken();
  auto& list = o->parent_ ? o->parent_->children_ : roots_;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == o) {
      list.erase(it);  // deletes o and its components
      return;
    }
}

void SceneTree::FlushDestroyed() {
  bool any = false;
  // Repeats until both queues are empty, as destruction hooks may queue more. Each queue is moved
  // out first, so those additions do not disturb the loop over it.
  while (!destroyQueue_.empty() || !destroyComponents_.empty()) {
    any = true;
    auto objs = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& r : objs)
      if (Object* o = r.get()) DestroyNow(o);
    auto comps = std::move(destroyComponents_);
    destroyComponents_.clear();
    // A component that went with its object in the loop above reads null here and is skipped.
    for (auto& r : comps)
      if (Component* c = r.get()) {
        Object* o = c->object_;
        DestroyComponentNow(c);
        auto& v = o->components_;
        v.erase(std::remove_if(v.begin(), v.end(), [c](auto& p) { return p.get() == c; }), v.end());
      }
  }
  if (!any) return;
  // Packs the slots in order: [A, null, C] becomes [A, C], and C's allIndex_ goes from 2 to 1.
  std::size_t w = 0;
  for (std::size_t i = 0; i < all_.size(); ++i)
    if (all_[i]) {
      all_[i]->allIndex_ = w;
      idle_[w] = idle_[i];
      all_[w++] = all_[i];
    }
  all_.resize(w);
  idle_.resize(w);
  // The busy lists hold old slot numbers now; RunStep rebuilds each one at its next walk.
  busyStale_ = kFixedUpdateIdle | kUpdateIdle | kLateUpdateIdle;
}

// Depth first in root order, first match wins. An inactive object hides everything below it.
Object* SceneTree::Find(std::string_view name) const {
  std::function<Object*(Object*)> walk = [&](Object* o) -> Object* {
    if (!o->activeInHierarchy_) return nullptr;
    if (o->name_ == name) return o;
    for (auto& ch : o->children_)
      if (Object* f = walk(ch.get())) return f;
    return nullptr;
  };
  for (auto& r : roots_)
    if (Object* f = walk(r.get())) return f;
  return nullptr;
}

// Adds to `out` without clearing it.
void SceneTree::FindAllByName(std::string_view name, std::vector<Object*>& out, bool includeInactive) const {
  std::function<void(Object*)> walk = [&](Object* o) {
    if (!includeInactive && !o->activeInHierarchy_) return;
    if (o->name_ == name) out.push_back(o);
    for (auto& ch : o->children_) walk(ch.get());
  };
  for (auto& r : roots_) walk(r.get());
}

// --- tasks -------------------------------------------------------------------------------
TaskHandle SceneTree::StartTask(Component* owner, Task task) {
  if (!owner || !owner->enabledState_) {
    Log::Error(std::string("Coroutine couldn't be started because ") + (owner ? owner->TypeName() : "its owner") +
               " is not active");
    return {};
  }
  auto entry = std::make_unique<TaskEntry>();
  entry->owner = owner;
  entry->token = owner->lifeToken();
  // The frame now belongs to the entry, so every return below frees it unless the entry is stored.
  entry->h = task.Release();
  if (!entry->h) return {};
  entry->state = entry->h.promise().state;
  TaskHandle handle(entry->state);
  entry->running = true;
  entry->h.resume();  // the first segment runs at once
  entry->running = false;
  if (entry->h.done() || entry->state->stopped) {
    entry->state->done = true;
    return handle;  // the entry (and the frame) dies here
  }
  (inTaskWalk_ ? newTasks_ : tasks_).push_back(std::move(entry));
  return handle;
}

// Only marks, because the task to stop may be the one now running, whose frame must not be
// destroyed under it. Slots already emptied by RunTasks are null.
void SceneTree::StopTasks(Component* owner) {
  for (auto* list : {&tasks_, &newTasks_})
    for (auto& e : *list)
      if (e && e->owner == owner) e->state->stopped = true;
}

void SceneTree::RunTasks() {
  // While this is set StartTask puts new tasks in newTasks_, so tasks_ does not grow under the
  // walk and they first resume in the next one.
  inTaskWalk_ = true;
  for (std::size_t i = 0; i < tasks_.size(); ++i) {
    TaskEntry* e = tasks_[i].get();
    if (!e) continue;
    // The token is tested before the owner is read, which keeps a destroyed owner from being
    // touched.
    bool drop = e->state->stopped || !e->token->alive || !e->owner->enabledState_;
    if (!drop) {
      bool wake = e->state->wait == TaskState::Wait::Frame ||
                  (e->state->wait == TaskState::Wait::Time && time_ + kTimeEpsilon >= e->state->wakeTime);
      if (wake) {
        // Cleared first, so the wait found after resuming is one the task has set anew.
        e->state->wait = TaskState::Wait::None;
        e->running = true;
        e->h.resume();
        e->running = false;
        drop = e->h.done() || e->state->stopped;
      }
    }
    if (drop) {
      e->state->done = true;
      tasks_[i].reset();
    }
  }
  inTaskWalk_ = false;
  tasks_.erase(std::remove(tasks_.begin(), tasks_.end(), nullptr), tasks_.end());
  for (auto& n : newTasks_) tasks_.push_back(std::move(n));
  newTasks_.clear();
}

// --- deferred calls --------------------------------------------------------------------
bool SceneTree::ScheduleInvoke(Component* owner, std::string_view method, float delay, float rate) {
  const MethodEntry* m = owner ? owner->Methods()->Find(method) : nullptr;
  if (!m) {
    Log::Error(std::string("Trying to Invoke method: ") + (owner ? owner->TypeName() : "?") + "." +
               std::string(method) + " couldn't be called.");
    return false;
  }
  auto e = std::make_unique<InvokeEntry>();
  e->owner = owner;
  e->token = owner->lifeToken();
  e->method = m;
  // A negative delay counts as 0, and even 0 waits for RunInvokes. A delay of 0.5 at time 2 is due
  // at 2.5.
  e->due = time_ + std::max(0.0f, delay);
  e->rate = rate;
  invokesByOwner_.emplace(owner, e.get());
  invokes_.push_back(std::move(e));
  return true;
}

// The index entry goes before the call is freed, as it holds a raw pointer to it. The owner may be
// dead by now and serves only as a key. The emptied slot is packed away by RunInvokes.
void SceneTree::RetireInvoke(std::unique_ptr<InvokeEntry>& e) {
  auto [from, to] = invokesByOwner_.equal_range(e->owner);
  for (auto it = from; it != to; ++it)
    if (it->second == e.get()) {
      invokesByOwner_.erase(it);
      break;
    }
  e.reset();
}

void SceneTree::CancelInvokes(Component* owner, std::string_view method) {
  auto [from, to] = invokesByOwner_.equal_range(owner);
  // An empty name cancels every call of this owner.
  for (auto it = from; it != to; ++it)
    if (method.empty() || it->second->method->name == method) it->second->cancelled = true;
}

bool SceneTree::IsInvoking(const Component* owner, std::string_view method) const {
  auto [from, to] = invokesByOwner_.equal_range(owner);
  for (auto it = from; it != to; ++it) {
    const InvokeEntry* e = it->second;
    if (!e->cancelled && e->token->alive && (method.empty() || e->method->name == method)) return true;
  }
  return false;
}

void SceneTree::RunInvokes() {
  const std::size_t n = invokes_.size();  // calls scheduled during the walk wait for the next frame
  for (std::size_t i = 0; i < n; ++i) {
    InvokeEntry* e = invokes_[i].get();
    if (!e) continue;
    if (e->cancelled || !e->token->alive) {
      RetireInvoke(invokes_[i]);
      continue;
    }
    if (time_ + kTimeEpsilon < e->due) continue;
    if (e->rate >= 0) {
      // Counted from the due time, not from now, so repeats do not drift: due 1.0 at rate 0.25
      // gives 1.25. A rate below dt_ is raised to dt_.
      e->due += std::max(double(e->rate), double(dt_));
    } else {
      // Marked before the call, so within it IsInvoking no longer counts this entry, and the
      // method can schedule itself again.
      e->cancelled = true;
    }
    e->method->call(e->owner, {});
    if (invokes_[i] && invokes_[i]->cancelled) RetireInvoke(invokes_[i]);
  }
  invokes_.erase(std::remove(invokes_.begin(), invokes_.end(), nullptr), invokes_.end());
}

// --- frame ----------------------------------------------------------------------------------
void SceneTree::PostToMain(std::shared_ptr<const LifeToken> owner, std::function<void()> fn) {
  std::lock_guard lock(postMutex_);
  posted_.push_back({std::move(owner), std::move(fn)});
}

void SceneTree::RunPosted() {
  // The list is swapped out under the lock and run after its release, so posting threads do not
  // wait for the calls, and what they post meanwhile runs next time.
  std::vector<PostedCall> posted;
  {
    std::lock_guard lock(postMutex_);
    posted.swap(posted_);
  }
  // A call whose owner died before this frame is dropped.
  for (auto& call : posted)
    if (call.owner && call.owner->alive && call.fn) call.fn();
}

void SceneTree::RunStarts() {
  // Components enabled by a Start go into the fresh queue and wait for the next run.
  auto queue = std::move(startQueue_);
  startQueue_.clear();
  for (auto& r : queue) {
    Component* c = r.get();
    // One that is disabled now is dropped, and queued again when it is next enabled.
    if (!c || c->started_ || !c->enabledState_) continue;
    c->started_ = true;
    c->Start();
  }
}

void SceneTree::Quit() {
  if (quitRequested_) return;
  // Set before the hooks, so a Quit from inside one returns at once.
  quitRequested_ = true;
  Log::Info("Application quit");
  for (std::size_t i = 0; i < all_.size(); ++i)
    if (all_[i]) all_[i]->OnApplicationQuit();
}

bool SceneTree::fixedDue() const { return fixedAcc_ + kTimeEpsilon >= fixedDt_; }

bool SceneTree::TakeFixedStep() {
  if (!fixedDue()) return false;
  fixedAcc_ -= fixedDt_;
  return true;
}

// FlushDestroyed must not run inside a step, since it renumbers the slots this walk is reading.
void SceneTree::RunStep(void (Component::*step)(), bool afterStart, std::uint8_t idleBit) {
  // Thousands of dirt grains leave most steps empty: only the slots still busy in this
  // step are walked.
  std::vector<std::uint32_t>& busy = busy_[idleBit == kFixedUpdateIdle ? 0 : idleBit == kUpdateIdle ? 1 : 2];
  if (busyStale_ & idleBit) {
    busy.clear();
    for (std::size_t i = 0; i < all_.size(); ++i)
      if (all_[i] && !(idle_[i] & idleBit)) busy.push_back(std::uint32_t(i));
    busyStale_ &= std::uint8_t(~idleBit);
  }
  // The walk drops the slots emptied as it passes them. A component made
  // during the walk joins the list behind it and waits for the next walk, as it always has.
  const std::size_t n = busy.size();
  std::size_t kept = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const std::uint32_t i = busy[k];
    Component* c = all_[i];
    if (!c || (idle_[i] & idleBit)) continue;
    // Kept slots move forward in place: [2, 5, 9] with 5 idle becomes [2, 9]. A disabled component
    // keeps its slot and is only passed over.
    busy[kept++] = i;
    if (c->enabledState_ && (!afterStart || c->started_)) (c->*step)();
  }
  // Removes just the gap between the kept slots and n, leaving those added during the walk.
  busy.erase(busy.begin() + std::ptrdiff_t(kept), busy.begin() + std::ptrdiff_t(n));
}

void SceneTree::EndFrame() {
  ++frameCount_;
  // Scene time moves by the fixed dt_, not by the clock, so it is the same for everything within a
  // frame.
  time_ += double(dt_);
}

}  // namespace eng
