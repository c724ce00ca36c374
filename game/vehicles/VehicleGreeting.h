#pragma once
// A vehicle that has nothing to do answers a press on it: it bounces happily and, in
// turn, honks or calls out one of its shouts. A vehicle at work ignores the press
// (the press is the child's driving or pouring then).
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/physics/PhysicsReceivers.h"

namespace kr {

class VehicleGreeting : public eng::Component, public eng::PressReceiver {
  KR_COMPONENT(VehicleGreeting, eng::Component)
 public:
  static constexpr float kPauseSeconds = 0.8f;  // presses closer together than this are one
  static constexpr const char* kHonkClip = "AudioFiles/fx/honk";
  std::string voiceFolder;  // the vehicle's shouts, "Kopu", "Rumo", ...

  void OnMouseDown() override;
  int greetings() const { return count; }

 private:
  int count = 0;
  double last = -1e9;
};

}  // namespace kr
