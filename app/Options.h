#pragma once
// The desktop program's command line (see README, "Running it"): what each flag asks
// for, and the parser that turns the arguments into it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A screenshot or dump asked for at a time of the run.
struct Timed {
  double time;
  std::string path;
  bool done = false;
};

struct Options {
  bool headless = false;
  // Headless: every frame drawn, with the physics step on its thread beside the
  // drawing, as in a window (the tests play what a child runs).
  bool everyFrame = false;
  double seconds = -1;
  std::string input, log, dataDir, lang, cloud, audioOut, scene = "Splash";
  std::vector<Timed> screenshots, dumps;
  std::uint64_t seed = 1;
  int width = 1280, height = 720;
  int mission = -1;  // --mission N: straight into mission N
  int site = -1;     // --site N: the site of blueprint N, complete
};

extern const char* const kUsage;

// Outputs and the run's end compare times with this much slack: game time is a sum of
// frame steps and lands a hair beside round numbers.
constexpr double kTimeSlack = 1e-6;

// `v` in quotes for a message: cut short when long, control bytes as \xNN.
std::string Quoted(std::string_view v);
// A time in seconds as a message shows it ("2.5").
std::string Seconds(double t);

// Reads argv[1..argc-1] into `o`. Returns an error text, "help" for --help, or empty
// on success.
std::string ParseArgs(int argc, const char* const* argv, Options& o);

// Why --data-dir or --cloud cannot be used as given, or empty. The data folder may be
// missing (it is made at the first save) as long as the nearest existing folder on its
// path is a folder; a cloud folder must be there; an http:// or https:// address is
// checked by the cloud layer when it asks.
std::string CheckFolders(const Options& o);
