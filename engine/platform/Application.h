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
// https and the stores' own schemes (market://, itms-apps://), with no spaces or
// control characters: the only links the game ever opens.
bool IsSafeURL(const std::string& url);
// Opens a safe link; anything else is refused with an error line. Headless it opens
// nothing and logs "open URL <address>".
bool OpenURL(const std::string& url);
void Quit();
std::string PersistentDataPath();

}  // namespace eng::Application
