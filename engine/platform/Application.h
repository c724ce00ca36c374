#pragma once
// What the game asks of the device: frame rate, screen sleep, opening a link,
// quitting, its identifier and its persistent data folder.
#include <string>

namespace eng::Application {

constexpr const char* kIdentifier = "com.kelvorigs.game";
constexpr int kNeverSleep = -1;

void SetTargetFrameRate(int fps);
int TargetFrameRate();
void SetSleepTimeout(int timeout);  // kNeverSleep keeps the screen on
int SleepTimeout();
// Opens http(s) and store links only; anything else is refused and logged.
bool OpenURL(const std::string& url);
void Quit();
std::string PersistentDataPath();

}  // namespace eng::Application
