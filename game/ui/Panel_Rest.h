#pragma once
// The calm screen of the play timer. While the game is awake it counts the play;
// once the grown-up's limit is reached, at the scene's next natural break, the
// friends say goodnight (their line and its voice), yawn and doze on a night screen
// that takes every touch. The back key does not leave it; only the grown-ups' gate
// does, and the count then starts again.
#include <functional>
#include <string>
#include <vector>

#include "game/ui/Panel.h"

namespace kr {

class Panel_Rest : public Panel {
  KR_COMPONENT(Panel_Rest, Panel)
 public:
  static constexpr const char* kLine = "Rest_Goodnight";
  static constexpr float kYawnSeconds = 1.6f;   // each friend's stretch
  static constexpr float kYawnStagger = 0.5f;   // one friend after another
  static constexpr float kBreathSeconds = 3.0f; // then a slow doze

  // Scene wiring.
  std::vector<eng::Ref<eng::Object>> obj_friends;
  // True where the scene may rest now (between missions, not while a grown-up or a
  // question is on screen); absent: always.
  std::function<bool()> atBreak;
  std::function<void()> onRest;  // the scene's part: music down, vehicles parked
  std::function<void()> onWake;  // where the game goes after the gate

  void Awake() override;
  // Counts the play while awake; dozes the friends while resting.
  void Update() override;
  void Rest();
  // The padlock on the night screen: the gate, then awake.
  void OnClick_Wake();
  void Wake();
  bool resting() const { return resting_; }

 private:
  void Doze();
  bool resting_ = false;
  float restedFor_ = 0;
};

}  // namespace kr
