#include "game/vehicles/VehicleGreeting.h"

#include "engine/resources/Resources.h"
#include "engine/runtime/Engine.h"
#include "game/audio/AudioFX_Manager.h"
#include "game/vehicles/VehicleBase.h"

namespace kr {

void VehicleGreeting::OnMouseDown() {
  VehicleBase* v = GetComponent<VehicleBase>();
  if (!v || v->GetMoveAction() || v->GetMissionAction()) return;
  const double now = eng::Engine::Get().time();
  if (now - last < kPauseSeconds) return;
  last = now;
  v->PlayAnimation("positive");
  AudioFX_Manager* fx = AudioFX_Manager::Instance();
  if (!fx) return;
  // Honk, then a shout, then a honk again: each press a little different.
  const bool honk = count++ % 2 == 0;
  fx->PlayOneShot(eng::Resources::LoadAudioClip(honk ? kHonkClip : VoiceFXPath(voiceFolder, 1 + (count / 2) % 3)));
}

}  // namespace kr
