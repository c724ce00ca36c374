#pragma once
// The gentle play timer a grown-up sets in the corner: off (the default), 10, 20 or 30
// minutes of play. The choice is kept in the settings file ("PlayTimer", minutes) and
// read from it once a run; a stored value that is not one of the choices reads as off. The count is game time
// played in this run, from the start or from the last choice or wake-up; it is never
// shown to the child. When it has run out, each scene rests at its next natural
// break (Panel_Rest).
#include <array>

namespace kr::PlayTimer {

inline constexpr std::array<int, 4> kChoices{0, 10, 20, 30};

int Minutes();
// Stores the choice (a value not among the choices stores off) and starts the count anew.
void SetMinutes(int minutes);
// Adds game time played.
void Tick(float seconds);
// A limit is set and the play since the count began has reached it.
bool Due();
// The count starts again from nothing (after a grown-up woke the game).
void Restart();
double playedSeconds();

}  // namespace kr::PlayTimer
