#pragma once
// Makes toggles exclusive: at most one member is on.
//
// When a member turns on, the others that are on are turned off first, in the order
// they joined the group, each firing its own value-changed false; then the member that
// turned on fires true. So a handler of the true event already sees the group settled,
// and there is exactly one true event per change.
//
// With allowSwitchOff false, a member that is the only one on cannot be switched off
// (a click or SetIsOn(false) leaves it on and fires nothing). The group does not turn
// a member on by itself: a group nobody has switched on yet has none on.
// Members count whether or not their objects are active; a disabled group binds nothing.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace eng {

class Toggle;

class ToggleGroup : public Component {
  KR_COMPONENT(ToggleGroup, Component)
 public:
  bool allowSwitchOff = false;

  bool AnyTogglesOn() const;
  Toggle* ActiveToggle() const;  // the first member that is on, if any
  std::vector<Toggle*> toggles() const;  // members in the order they joined

 private:
  friend class Toggle;
  void Add(Toggle* t);
  void Remove(Toggle* t);
  bool AnyOtherOn(const Toggle* t) const;
  void TurnOthersOff(const Toggle* on, bool notify);
  std::vector<Ref<Toggle>> members_;
};

}  // namespace eng
