#pragma once
// The base of every behaviour. Each virtual step says when the engine calls it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Method.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"

namespace eng {

class Object;
class Transform;
class Collider2D;

// The per-frame steps a component takes part in, one bit each.
enum StepBits : std::uint8_t { kFixedUpdateStep = 1, kUpdateStep = 2, kLateUpdateStep = 4, kAllSteps = 7 };

class Component : public Lifetime {
 public:
  Component() = default;
  virtual ~Component() = default;

  virtual const char* TypeName() const = 0;
  static const MethodTable& StaticMethods() { return MethodTable::Empty(); }
  virtual const MethodTable* Methods() const { return &MethodTable::Empty(); }

  // --- steps -------------------------------------------------------------------
  // Creation step: once, when the component exists and its object is first active
  // in the hierarchy. For a loaded scene or a clone: after the whole tree is built,
  // all of them before any first-activation step.
  virtual void Awake() {}
  // Each time the component becomes active and enabled (after Awake the first time).
  virtual void OnEnable() {}
  // Each time it stops being active and enabled; also before destruction.
  virtual void OnDisable() {}
  // First-activation step: once, before the component's first per-frame step.
  virtual void Start() {}
  // Per-frame step, while active and enabled.
  virtual void Update() {}
  // Fixed step, before each physics world step.
  virtual void FixedUpdate() {}
  // After all per-frame steps, tasks, deferred calls and tweens of the frame.
  virtual void LateUpdate() {}
  // The scene tree walks a component only in the steps of these three that its class
  // overrides (or a base of it below Component does): AddComponent registers them from
  // the class, see StepsOf. An override may call the base; it changes nothing.
  // Destruction step: once, at the end of the frame in which it was destroyed.
  virtual void OnDestroy() {}
  // The application is quitting (sent to every live component).
  virtual void OnApplicationQuit() {}
  // Pointer, press and trigger events are not steps of every component: a component
  // hears them by deriving from PointerHandler (engine/ui) or TriggerReceiver and
  // PressReceiver (engine/physics).
  // A switch state to show in scene dumps (toggles), if the component has one.
  virtual std::optional<bool> DumpOn() const { return std::nullopt; }

  // --- access ------------------------------------------------------------------
  Object* gameObject() const { return object_; }
  Transform& transform() const;
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const;
  template <class T> T* GetComponent() const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;

  // --- frame tasks ---------------------------------------------------------------
  TaskHandle StartCoroutine(Task task);
  void StopCoroutine(const TaskHandle& handle) { handle.Stop(); }
  void StopAllCoroutines();

  // --- deferred calls by name (resolved now: an unknown name logs an error, returns false)
  bool Invoke(std::string_view method, float delay);
  bool InvokeRepeating(std::string_view method, float delay, float rate);
  void CancelInvoke();
  void CancelInvoke(std::string_view method);
  bool IsInvoking(std::string_view method) const;

 private:
  friend class Object;
  friend class SceneTree;
  Object* object_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledState_ = false;  // last state reported through OnEnable/OnDisable
  bool destroyMarked_ = false;
  std::size_t allIndex_ = 0;  // slot in the engine's list of live components
  std::uint8_t steps_ = kAllSteps;  // StepBits the scene tree walks this component in
};

// The steps class T overrides: T's (or a base's) own Update names that class, while
// one it never overrides names Component.
template <class T>
constexpr std::uint8_t StepsOf() {
  using Plain = void (Component::*)();
  return std::uint8_t((std::is_same_v<decltype(&T::FixedUpdate), Plain> ? 0 : kFixedUpdateStep) |
                      (std::is_same_v<decltype(&T::Update), Plain> ? 0 : kUpdateStep) |
                      (std::is_same_v<decltype(&T::LateUpdate), Plain> ? 0 : kLateUpdateStep));
}

}  // namespace eng
