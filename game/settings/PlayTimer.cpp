#include "game/settings/PlayTimer.h"

#include <algorithm>

#include "engine/runtime/Engine.h"
#include "engine/savefile/SaveFile.h"
#include "game/settings/SaveConstData.h"

namespace kr::PlayTimer {

namespace {
eng::SaveFile File() { return eng::SaveFile(eng::Engine::Get().dataDir(), SaveConstData::FilePath); }

bool IsChoice(int minutes) { return std::find(kChoices.begin(), kChoices.end(), minutes) != kChoices.end(); }

// This run's count, and the choice as read once from the file (the timer asks for it
// every frame); a reset of the process's statics starts both again.
struct State {
  double played = 0;
  int minutes = -1;  // not read yet
};
State& S() {
  static State* s = [] {
    auto* p = new State();
    eng::RegisterStaticReset([p] { *p = State(); });
    return p;
  }();
  return *s;
}
}  // namespace

int Minutes() {
  State& s = S();
  if (s.minutes < 0) {
    eng::SaveFile f = File();
    const char* k = SaveConstData::Key_PlayTimer;
    const int m = f.FileExists() && f.KeyExists(k) ? f.GetInt(k, 0) : 0;
    s.minutes = IsChoice(m) ? m : 0;
  }
  return s.minutes;
}

void SetMinutes(int minutes) {
  if (!IsChoice(minutes)) minutes = 0;
  File().SetInt(SaveConstData::Key_PlayTimer, minutes);
  S().minutes = minutes;
  Restart();
}

void Tick(float seconds) {
  if (seconds > 0) S().played += seconds;
}

bool Due() {
  const int m = Minutes();
  return m > 0 && S().played >= 60.0 * m;
}

void Restart() { S().played = 0; }

double playedSeconds() { return S().played; }

}  // namespace kr::PlayTimer
