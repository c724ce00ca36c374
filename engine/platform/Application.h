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
// Hands a copy of one of the game's files (a keepsake) to the grown-up: on the web page
// the browser saves it as a download named `name`. The desktop keeps its files in the
// data folder already and offers nothing: false, as where the copy cannot be made.
bool OfferCopy(const std::string& path, const std::string& name);
std::string PersistentDataPath();

}  // namespace eng::Application
