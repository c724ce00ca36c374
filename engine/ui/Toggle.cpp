/*
 * Keeps a switch's value, its look and its group in step. Clicks and both public setters end in
 * Set, which asks the group for permission, stores the value, redraws, turns the other members off
 * and only then calls its own handlers. The link between toggle and group is held on both sides,
 * and the group counts a member only while that toggle still points back to it.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/Ui.h"

namespace eng {

namespace {
// A switched-off group component no longer binds its members.
ToggleGroup* InEffect(ToggleGroup* g) { return g && g->enabled() ? g : nullptr; }
}  // namespace

void Toggle::SetGroup(ToggleGroup* g) {
  if (ToggleGroup* old = group_.get(); old == g) {
    return;
  } else if (old) {
    old->Remove(this);
  }
  // Must be set before TurnOthersOff runs and before members are listed, since both compare the
  // toggle's group with this one.
  group_ = g;
  if (!g) return;
  g->Add(this);
  if (isOn_ && InEffect(g)) g->TurnOthersOff(this, false);
}

bool Toggle::IsInteractable() const { return interactable && EffectiveGroup(gameObject()).interactable; }

void Toggle::OnPointerClick(const PointerEvent&) {
  if (IsInteractable()) SetIsOn(!isOn_);
}

void Toggle::Set(bool on, bool notify) {
  if (on == isOn_) return;
  ToggleGroup* g = InEffect(group_.get());
  if (!on && g && !g->allowSwitchOff && !g->AnyOtherOn(this)) return;
  // The value is stored before the others are turned off: each of them passes through Set(false),
  // which would refuse if it found no other member on. This toggle, already on, lets them through.
  isOn_ = on;
  ApplyLook();
  if (on && g) g->TurnOthersOff(this, notify);
  if (!notify) return;
  auto handlers = onValueChanged_;  // a handler may add or remove handlers
  for (auto& h : handlers) h(on);
}

void Toggle::ApplyLook() {
  if (Graphic* g = graphic.get()) g->SetEnabled(isOn_);
  if (Graphic* g = offGraphic.get()) g->SetEnabled(!isOn_);
  if (Image* img = targetImage.get()) {
    const SpritePtr& s = isOn_ ? spriteOn : spriteOff;
    if (s) img->sprite = s;
  }
}

// --- ToggleGroup -----------------------------------------------------------------------

void ToggleGroup::Add(Toggle* t) {
  if (std::find(members_.begin(), members_.end(), t) == members_.end()) members_.emplace_back(t);
}

void ToggleGroup::Remove(Toggle* t) {
  // Entries whose toggle no longer exists are dropped in the same sweep.
  std::erase_if(members_, [t](const Ref<Toggle>& m) { return !m || m.get() == t; });
}

std::vector<Toggle*> ToggleGroup::toggles() const {
  std::vector<Toggle*> r;
  for (auto& m : members_)
    if (Toggle* t = m.get(); t && t->group() == this) r.push_back(t);
  return r;
}

bool ToggleGroup::AnyTogglesOn() const { return ActiveToggle() != nullptr; }

Toggle* ToggleGroup::ActiveToggle() const {
  for (Toggle* t : toggles())
    if (t->isOn()) return t;
  return nullptr;
}

bool ToggleGroup::AnyOtherOn(const Toggle* t) const {
  for (Toggle* m : toggles())
    if (m != t && m->isOn()) return true;
  return false;
}

void ToggleGroup::TurnOthersOff(const Toggle* on, bool notify) {
  // A copy, and a fresh look at each member: a false handler may change the group.
  for (auto& m : std::vector<Ref<Toggle>>(members_)) {
    Toggle* t = m.get();
    // Checked at the moment each member is reached, so one that an earlier handler switched off or
    // moved to another group is passed over.
    if (!t || t == on || !t->isOn() || t->group() != this) continue;
    t->Set(false, notify);
  }
}

}  // namespace eng
