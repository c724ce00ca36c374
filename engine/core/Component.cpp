/*
 * Hands a component's tasks, named calls and enabled changes to the scene tree, passing the
 * component itself as their owner. The promise functions of Task record in its state what a
 * coroutine waits for, or that it has ended. They only suspend or mark it; nothing here resumes
 * one.
 */
#include "engine/core/Component.h"

#include "engine/core/SceneTree.h"
#include "engine/core/Log.h"

namespace eng {

void MethodEntry::ReportBadArg(const std::string& name) {
  Log::Error("Named call " + name + " got an argument of the wrong type");
}

Transform& Component::transform() const { return object_->transform(); }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // Before the component has an object, only the flag changes.
  if (object_) SceneTree::Get().OnEnabledChanged(this);
}

// Answers from the last reported state, which can differ from enabled_, for instance under an
// inactive object.
bool Component::isActiveAndEnabled() const { return enabledState_; }

TaskHandle Component::StartCoroutine(Task task) { return SceneTree::Get().StartTask(this, std::move(task)); }
void Component::StopAllCoroutines() { SceneTree::Get().StopTasks(this); }

bool Component::Invoke(std::string_view method, float delay) {
  return SceneTree::Get().ScheduleInvoke(this, method, delay, -1.0f);
}
bool Component::InvokeRepeating(std::string_view method, float delay, float rate) {
  return SceneTree::Get().ScheduleInvoke(this, method, delay, rate);
}
void Component::CancelInvoke() { SceneTree::Get().CancelInvokes(this); }
void Component::CancelInvoke(std::string_view method) { SceneTree::Get().CancelInvokes(this, method); }
bool Component::IsInvoking(std::string_view method) const { return SceneTree::Get().IsInvoking(this, method); }

void Task::promise_type::unhandled_exception() {
  state->done = true;
  try {
    // Rethrows the exception in flight to learn its type; both handlers keep it from leaving the
    // coroutine.
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("A frame task failed: ") + e.what());
  } catch (...) {
    Log::Error("A frame task failed");
  }
}

std::suspend_always Task::promise_type::await_transform(NextFrame) {
  state->wait = TaskState::Wait::Frame;
  return {};
}

std::suspend_always Task::promise_type::await_transform(Seconds s) {
  state->wait = TaskState::Wait::Time;
  // An absolute time: waiting 2 seconds at 12.5 gives 14.5.
  state->wakeTime = SceneTree::Get().time() + double(s.seconds);
  return {};
}

}  // namespace eng
