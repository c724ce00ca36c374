/*
 * Counts play time while awake and, once the timer is due and the scene allows a break, switches
 * to a resting state in which Update only animates the friends. Waking goes through the parent
 * gate, whose right answer calls Wake and restarts the timer. The resting flag makes a second Rest
 * or Wake do nothing.
 */
#include "game/ui/Panel_Rest.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/runtime/Engine.h"
#include "game/audio/AudioFX_Manager.h"
#include "game/localization/LocalizationManager.h"
#include "game/settings/PlayTimer.h"
#include "game/ui/Panel_ParentGate.h"

namespace kr {

void Panel_Rest::Awake() {
  // The back key must not close the night screen.
  AddOpenPanels = false;
}

void Panel_Rest::Update() {
  if (resting_) {
    restedFor_ += eng::Time::deltaTime();
    Doze();
    return;
  }
  PlayTimer::Tick(eng::Time::deltaTime());
  if (PlayTimer::Due() && (!atBreak || atBreak())) Rest();
}

void Panel_Rest::Rest() {
  if (resting_) return;
  resting_ = true;
  restedFor_ = 0;
  if (onRest) onRest();
  eng::Log::Info(std::string("Dialogue ") + kLine);
  if (AudioFX_Manager* fx = AudioFX_Manager::Instance()) {
    LocalizationManager* loc = LocalizationManager::Instance();
    fx->PlayVoice("AudioFiles/voices/" + loc->VoiceFolder() + "/" + kLine);
  }
  Panel::Open();
  Doze();
}

void Panel_Rest::OnClick_Wake() {
  auto* gate = eng::Engine::Get().FindObjectOfType<Panel_ParentGate>(true);
  if (!gate) return;
  // The callback holds a Ref and checks it, because the panel may be gone by the time the question
  // is answered.
  gate->Ask([r = eng::Ref<Panel_Rest>(this)] {
    if (auto* self = r.get()) self->Wake();
  });
}

void Panel_Rest::Wake() {
  if (!resting_) return;
  resting_ = false;
  PlayTimer::Restart();
  // Doze may have left the friends in the middle of a breath, so their scale is put back here.
  for (auto& f : obj_friends)
    if (eng::Object* o = f.get()) o->transform().setLocalScale(1.0f);
  Panel::Close();
  if (onWake) onWake();
}

void Panel_Rest::Doze() {
  // A big stretch each, one after another, then a slow breath that never ends.
  constexpr float kPi = 3.14159265f;
  for (std::size_t i = 0; i < obj_friends.size(); ++i) {
    eng::Object* o = obj_friends[i].get();
    if (!o) continue;
    // Negative until the friend's turn, which keeps the scale at 1: friend 2 starts to stretch 1.0
    // s into the rest.
    const float t = restedFor_ - kYawnStagger * float(i);
    float s = 1;
    if (t > 0 && t < kYawnSeconds) s = 1 + 0.16f * std::sin(kPi * t / kYawnSeconds);
    else if (t >= kYawnSeconds) s = 1 - 0.03f * std::sin(2 * kPi * (t - kYawnSeconds) / kBreathSeconds);
    // The width gives way by half of the height's change: at the top of the yawn the height is
    // 1.16 and the width 0.92. Both curves pass through 1 at 1.6 s, so yawn and breath join
    // without a jump.
    o->transform().setLocalScale({1 - (s - 1) * 0.5f, s});
  }
}

}  // namespace kr
