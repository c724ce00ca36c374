#pragma once
// An on/off switch: a click flips it, and value-changed handlers hear each change.
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/PointerHandler.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture.h"

namespace eng {

class Graphic;
class Image;
class ToggleGroup;

class Toggle : public Component, public PointerHandler {
  KR_COMPONENT(Toggle, Component)
 public:
  bool interactable = true;
  // Shown while on (a check mark); the optional offGraphic is shown while off.
  Ref<Graphic> graphic;
  Ref<Graphic> offGraphic;
  // Or one picture that changes: targetImage shows spriteOn or spriteOff (an unset
  // sprite leaves the picture as it is).
  Ref<Image> targetImage;
  SpritePtr spriteOn, spriteOff;

  bool isOn() const { return isOn_; }
  // Fires the value-changed handlers when the value changes. In a group, turning on
  // turns the other members off first (see ToggleGroup), and switching off the only
  // member that is on is refused unless the group allows it.
  void SetIsOn(bool on) { Set(on, true); }
  // The same change, group included, with no handler called anywhere.
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }

  // Value-changed handlers attached at run time, called in the order they were added.
  void AddListener(std::function<void(bool)> fn) { onValueChanged_.push_back(std::move(fn)); }
  void RemoveAllListeners() { onValueChanged_.clear(); }

  ToggleGroup* group() const { return group_.get(); }
  // Joins `g` (null: leaves the group). Joining while on turns the other members off,
  // silently: joining is set-up, not a change the player made.
  void SetGroup(ToggleGroup* g);

  // Its own switch and the effective UI group's.
  bool IsInteractable() const;

  void OnPointerClick(const PointerEvent&) override;
  std::optional<bool> DumpOn() const override { return isOn_; }

  void OnEnable() override { ApplyLook(); }
  void Start() override { ApplyLook(); }  // graphics wired after the creation step
  void OnDestroy() override { SetGroup(nullptr); }

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void ApplyLook();
  bool isOn_ = false;
  Ref<ToggleGroup> group_;
  std::vector<std::function<void(bool)>> onValueChanged_;
};

}  // namespace eng
