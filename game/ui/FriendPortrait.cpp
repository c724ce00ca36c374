/*
 * A tap sets the wiggle clock to zero, and Update runs it until the portrait rests.
 */
#include "game/ui/FriendPortrait.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Object.h"
#include "engine/runtime/Engine.h"

namespace kr {

std::string FriendPortrait::HelloKey(DialogueBox::Character c) {
  char key[32];
  std::snprintf(key, sizeof key, "Friend_Hello_%03d", int(c) + 1);
  return key;
}

void FriendPortrait::OnClick() {
  if (auto* db = eng::Engine::Get().FindObjectOfType<DialogueBox>()) db->Open(character, HelloKey(character));
  // Runs even when no dialogue box is found; a tap during a wiggle starts it over.
  wiggle = 0;
}

void FriendPortrait::Update() {
  if (wiggle < 0) return;
  wiggle += eng::Time::deltaTime();
  if (wiggle >= kWiggleSeconds) {
    wiggle = -1;
    transform().setLocalScale(1.0f);
    return;
  }
  constexpr float kPi = 3.14159265f;
  const float k = 1 - wiggle / kWiggleSeconds;
  // Three full swings fading from 0.14 to nothing, width growing as height shrinks.
  const float s = 0.14f * k * std::sin(wiggle * 6 * kPi / kWiggleSeconds);
  transform().setLocalScale({1 + s, 1 - s});
}

}  // namespace kr
