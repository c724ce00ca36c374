// The executable as tests and people drive it: arguments, scripts, screenshots, dumps.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sndfile.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/TempRoot.h"

namespace {
namespace fs = std::filesystem;

// Deletes what an earlier run left under this name and makes the folder again, so a test starts
// with an empty one. Two tests sharing a name would wipe each other's files.
fs::path Temp(const std::string& name) {
  fs::path p = test::TempRoot("cli") / name;
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

// `status` is the exit code, or -1 when the shell did not exit normally; `err` is all that the run
// wrote to stderr.
struct RunResult {
  int status;
  std::string err;
};

// `timeoutSeconds` ends a run that hangs (status 124 then); `env` goes before the binary.
RunResult Kelvorigs(const std::string& args, const fs::path& dir, int timeoutSeconds = 300,
                    const std::string& env = {}) {
  const std::string errFile = (dir / "stderr.txt").string();
  // The pieces are joined as they are and read by a shell. So `env` must end in a space, and an
  // argument with a space in it needs its own quotes, as the size case '1280x 720' has. Each run
  // in the same `dir` overwrites the previous stderr.txt.
  const std::string cmd = env + "timeout " + std::to_string(timeoutSeconds) + " " + std::string(KR_BINARY) + " " +
                          args + " 2>" + errFile + " >/dev/null";
  int raw = std::system(cmd.c_str());
  std::ifstream in(errFile);
  std::stringstream ss;
  ss << in.rdbuf();
  // `std::system` returns a wait status, not an exit code; the code has to be taken out of it
  // before a test can compare it with 0, 1 or 2.
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ss.str()};
}

// Returns the first object of that name in dump order, or the end of `dump["objects"]`. The
// iterator points into `dump`, so the dump has to outlive it, and the end check must use the same
// dump.
nlohmann::json::const_iterator FindObject(const nlohmann::json& dump, const std::string& name) {
  const auto& objs = dump["objects"];
  for (auto it = objs.begin(); it != objs.end(); ++it)
    if ((*it)["name"] == name) return it;
  return objs.end();
}

// A screenshot's pixels as RGB; empty when the file cannot be read.
struct Shot {
  int w = 0, h = 0;
  std::vector<std::array<int, 3>> px;
  // Rows lie one after another: in a 1280 wide shot (640, 20) is entry 20 * 1280 + 640 = 26240.
  // There is no range check, so callers assert the size first.
  std::array<int, 3> at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

// Converts whatever format the file has to RGBA32, whose bytes lie in memory as red, green, blue,
// alpha on every platform. A failed load or conversion returns the empty Shot, with a width of 0.
Shot ReadShot(const fs::path& file) {
  Shot s;
  SDL_Surface* shot = IMG_Load(file.c_str());
  if (!shot) return s;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(shot);
  if (!rgba) return s;
  s.w = rgba->w;
  s.h = rgba->h;
  s.px.reserve(static_cast<size_t>(s.w) * s.h);
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) {
      // Rows are stepped by `pitch`, which may be larger than w * 4 when a surface pads its rows.
      const auto* p = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
      s.px.push_back({p[0], p[1], p[2]});
    }
  SDL_FreeSurface(rgba);
  return s;
}

TEST(CliTest, BadArgumentsAndScriptsAreClearErrorsWithStatus2) {
  fs::path d = Temp("bad");
  std::ofstream(d / "bad.txt") << "1 tap Btn_Play\n2 wiggle\n";
  std::ofstream(d / "ghost.txt") << "3.5 tap Nobody_Here\n";
  std::ofstream(d / "nan.txt") << "nan back\n1 back\n";
  struct Case {
    std::string args;
    std::string message;
  } cases[] = {
      {"--headless --seconds abc", "--seconds needs a number"},
      {"--headless --size 12", "--size needs WxH"},
      {"--frobnicate", "unknown argument '--frobnicate'"},
      {"--headless --screenshot nocolon", "--screenshot needs T:PATH"},
      {"--headless --lang xx-QQ", "unknown language code"},
      {"--headless --input " + (d / "bad.txt").string(), "input script line 2: unknown event 'wiggle'"},
      {"--headless --seconds 5 --input " + (d / "ghost.txt").string(), "input script line 1: no active object named 'Nobody_Here'"},
      {"--headless --scene Nowhere", "no scene named 'Nowhere'"},
      {"--headless --mission 6", "--mission needs a mission number 0 to 5, got 6"},
      {"--headless --mission", "--mission needs a mission number"},
      {"--headless --mission x", "--mission needs a mission number, got 'x'"},
      {"--every-frame --seconds 1", "--every-frame works with --headless only"},
      // Numbers are finite and strict; before, each of these ran (NaN as time 0 or no limit).
      {"--headless --seconds nan", "--seconds needs a number, got 'nan'"},
      {"--headless --seconds inf", "--seconds needs a number, got 'inf'"},
      {"--headless --seconds 1e999", "--seconds needs a number"},
      {"--headless --screenshot nan:x.png", "--screenshot needs T:PATH"},
      {"--headless --dump -inf:x.json", "--dump needs T:PATH"},
      {"--headless --size 4294967360x720", "--size needs WxH between 64 and 8192, got '4294967360x720'"},
      {"--headless --size '1280x 720'", "--size needs WxH between 64 and 8192, got '1280x 720'"},
      {"--headless --size ' 1280x720'", "--size needs WxH"},
      {"--headless --seed -1", "--seed needs a whole number, got '-1'"},
      {"--headless --input " + d.string(), "cannot read input script '" + d.string() + "' (a folder, not a file)"},
      {"--headless --input " + (d / "absent.txt").string(), "(no such file)"},
      {"--headless --input " + (d / "nan.txt").string(), "input script line 1: bad time"},
      // An output that the run could never reach is refused before it starts.
      {"--headless --seconds 2 --screenshot 2.5:x.png", "--screenshot at 2.5 s is after the end of the run (--seconds 2)"},
      {"--headless --seconds 2 --dump 3:x.json", "--dump at 3 s is after the end of the run"},
  };
  for (auto& c : cases) {
    RunResult r = Kelvorigs(c.args + " --data-dir " + (d / "data").string(), d);
    EXPECT_EQ(r.status, 2) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
  }
  // A huge argument or script name is echoed cut short.
  std::ofstream(d / "huge.txt") << "0 tap " << std::string(10'000'000, 'n') << "\n";
  const std::pair<std::string, std::string> huge[] = {
      {"--lang " + std::string(100'000, 'q'), "unknown language code 'qqqq"},
      {"--headless --seconds 1 --input " + (d / "huge.txt").string(), "no active object named 'nnnn"},
  };
  for (const auto& [args, message] : huge) {
    RunResult r = Kelvorigs(args + " --data-dir " + (d / "data").string(), d);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err.substr(0, 200);
    EXPECT_LT(r.err.size(), 1000u);
  }
}

// Every refusal of the command line: one line that names the option and why, status
// 2, and nothing written: no data folder, no log, no sound, no picture.
TEST(CliTest, EveryRefusalNamesTheOptionAndWhyAndWritesNothing) {
  const fs::path d = Temp("refusals");
  const std::string file = (d / "file").string(), link = (d / "dangling").string();
  std::ofstream(file) << "x";
  fs::create_symlink(d / "nowhere", link);
  ASSERT_EQ(::mkfifo((d / "fifo").c_str(), 0600), 0);
  const std::string data = (d / "data").string(), out = (d / "out").string();
  const std::string outputs = " --log " + out + ".log --audio-out " + out + ".wav --screenshot 0:" + out + ".png";
  struct Case {
    std::string args;
    std::string line;  // the whole first line after "kelvorigs: ", or its start
  } cases[] = {
      // A bad number.
      {"--seconds 1O", "--seconds needs a number, got '1O' (not a finite decimal number)"},
      {"--seconds -3", "--seconds needs a non-negative number, got '-3'"},
      {"--seed 0x10", "--seed needs a whole number, got '0x10' (digits only, at most 18446744073709551615)"},
      {"--size 640x48", "--size needs WxH between 64 and 8192, got '640x48'"},
      {"--mission -1", "--mission needs a mission number, got '-1' (digits only)"},
      {"--site 2.0", "--site needs a blueprint number, got '2.0' (digits only)"},
      {"--screenshot 1e999:x.png", "--screenshot needs T:PATH, got '1e999:x.png' (the time '1e999' is not a finite"},
      {"--dump -1:x.json", "--dump needs T:PATH, got '-1:x.json' (the time is negative)"},
      {"--dump 2:", "--dump needs T:PATH, got '2:' (no path after the ':')"},
      {"--screenshot x.png", "--screenshot needs T:PATH, got 'x.png' (no ':' between the time and the path)"},
      // An unknown flag, or a stray word.
      {"--fullscreen", "unknown argument '--fullscreen' (--help lists the options)"},
      {"play", "unknown argument 'play' (--help lists the options)"},
      // A missing value: at the end, another option in its place, an empty text.
      {"--seconds", "--seconds needs a number; nothing followed it"},
      {"--log --seconds 1", "--log needs a file; the option '--seconds' followed it"},
      {"--data-dir ''", "--data-dir needs a folder, got an empty text"},
      {"--input ''", "--input needs a file, got an empty text"},
      // Beyond what the game holds.
      {"--mission 6", "--mission needs a mission number 0 to 5, got 6"},
      {"--mission 9999", "--mission needs a mission number 0 to 5, got 9999"},
      {"--site 4", "--site needs a blueprint number 0 to 3, got 4"},
      {"--scene Lobby", "--scene: no scene named 'Lobby'"},
      {"--lang tlh", "--lang: unknown language code 'tlh' (a code such as ko, en, id or ja)"},
      // A path that is not what it must be.
      {"--data-dir " + file, "--data-dir '" + file + "': not a folder (a regular file)"},
      {"--data-dir " + file + "/sub", "--data-dir '" + file + "/sub': cannot be made, '" + file + "' is not a folder"},
      {"--data-dir " + link, "--data-dir '" + link + "': not a folder (a link to nothing)"},
      {"--data-dir " + (d / "fifo").string(), "--data-dir '" + (d / "fifo").string() + "': not a folder (a FIFO)"},
      {"--data-dir /dev/null", "--data-dir '/dev/null': not a folder (a device)"},
      {"--cloud " + file, "--cloud '" + file + "': not a folder (a regular file)"},
      {"--cloud " + (d / "absent").string(), "--cloud '" + (d / "absent").string() + "': no such folder"},
      {"--input " + d.string(), "--input: cannot read input script '" + d.string() + "' (a folder, not a file)"},
      {"--input " + (d / "fifo").string(), "--input: cannot read input script '" + (d / "fifo").string() + "' (a FIFO, not a regular file)"},
      // Flags that do not go together.
      {"--every-frame", "--every-frame works with --headless only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const bool window = c.args == "--every-frame";
    const RunResult r =
        Kelvorigs(std::string(window ? "" : "--headless ") + "--data-dir " + data + " --seconds 2" +
                      (window ? "" : outputs) + " " + c.args,
                  d, 60);
    EXPECT_EQ(r.status, 2) << r.err;
    const std::string first = r.err.substr(0, r.err.find('\n'));
    EXPECT_EQ(first.rfind("kelvorigs: " + c.line, 0), 0u) << r.err;
    // Only the usage may follow the line.
    const std::string rest = r.err.substr(std::min(r.err.size(), first.size() + 1));
    EXPECT_TRUE(rest.empty() || rest.rfind("usage: ", 0) == 0) << r.err;
    for (const char* ext : {"", ".log", ".wav", ".png"}) EXPECT_FALSE(fs::exists((ext[0] ? out : data) + ext)) << ext;
  }
  // A log that cannot be opened says why; nothing else is written.
  const RunResult r = Kelvorigs("--headless --seconds 1 --data-dir " + data + " --log " + (d / "no" / "x.log").string(), d);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--log: cannot write log file '" + (d / "no" / "x.log").string() + "' (No such file or directory)"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(data));
}

// Both outputs are due at exactly 1 s in a run of 1 s. This is the edge of the rule tested above,
// where 2.5 s in a run of 2 s is refused: equal to the end is still in time.
TEST(CliTest, OutputsDueAtTheLastMomentAreWritten) {
  fs::path d = Temp("end");
  RunResult r = Kelvorigs("--headless --seconds 1 --data-dir " + (d / "data").string() + " --screenshot 1:" +
                              (d / "end.png").string() + " --dump 1:" + (d / "end.json").string(),
                          d);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(nlohmann::json::parse(std::ifstream(d / "end.json"))["scene"], "Splash");
  // The splash: sky at the top, brown ground at the bottom.
  Shot shot = ReadShot(d / "end.png");
  // An unreadable picture has width 0 and stops the test here, before `at` would index an empty
  // vector.
  ASSERT_EQ(shot.w, 1280) << IMG_GetError();
  ASSERT_EQ(shot.h, 720);
  auto sky = shot.at(640, 20), ground = shot.at(640, 700);
  // Index 2 is blue and 0 is red. Comparing the two channels with a margin leaves room for changes
  // of shade in the artwork.
  EXPECT_GT(sky[2], sky[0] + 60) << "sky is blue";
  EXPECT_GT(ground[0], ground[2] + 40) << "ground is brown";
}

// Asked for and not written: an error line and a failed run, not a silent success.
TEST(CliTest, AnOutputThatCannotBeWrittenFailsTheRun) {
  fs::path d = Temp("unwritable");
  // A folder stands where a file is expected, so reading it fails. Only the `--log` case passes
  // this cloud folder, because it needs a line to write before the full device can refuse it.
  fs::create_directories(d / "cloud" / "config.json");  // makes the run log an error line
  // On Linux /dev/full opens normally and then fails each write with "no space left", so these
  // cases reach the write itself. The folder.wav case fails earlier, since its parent folders do
  // not exist.
  struct Case {
    std::string args;
    std::string message;
  } cases[] = {
      {"--screenshot 0.2:/dev/full", "Could not save screenshot /dev/full"},
      {"--dump 0.2:/dev/full", "Could not write dump /dev/full"},
      {"--audio-out /dev/full", "could not write the sound to '/dev/full'"},
      {"--audio-out " + (d / "no" / "such" / "folder.wav").string(), "could not write the sound"},
      {"--log /dev/full --cloud " + (d / "cloud").string(), "the log file '/dev/full' is incomplete"},
  };
  for (const Case& c : cases) {
    RunResult r = Kelvorigs("--headless --seconds 4 --data-dir " + (d / "data").string() + " " + c.args, d);
    // Status 1 is a run that started and failed; refused arguments give 2.
    EXPECT_EQ(r.status, 1) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
  }
}

// Files from outside that are not files: one error line, defaults, and the game starts.
TEST(CliTest, AFolderOrFifoInPlaceOfAnOutsideFileNeitherAbortsNorHangs) {
  fs::path d = Temp("outside");
  fs::create_directories(d / "folder" / "config.json");
  fs::create_directories(d / "fifo");
  ASSERT_EQ(::mkfifo((d / "fifo" / "config.json").c_str(), 0600), 0);
  fs::create_directories(d / "data");
  ASSERT_EQ(::mkfifo((d / "data" / "setting").c_str(), 0600), 0);
  for (const char* cloud : {"folder", "fifo"}) {
    RunResult r = Kelvorigs("--headless --seconds 4 --data-dir " + (d / "data").string() + " --cloud " +
                                (d / cloud).string() + " --scene Splash",
                            d, /*timeoutSeconds=*/30);
    EXPECT_EQ(r.status, 0) << cloud << "\n" << r.err;
    EXPECT_NE(r.err.find("Cloud configuration " + (d / cloud / "config.json").string() + " cannot be read"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("SaveFile: cannot read \"" + (d / "data" / "setting").string() + "\" (a FIFO, not a regular file)"),
              std::string::npos)
        << r.err;
  }
}

TEST(CliTest, WithoutHomeTheDataFolderIsPrivateToTheUser) {
  fs::path d = Temp("nohome");
  // Takes away both variables that could name a home and points the temporary folder into the
  // test's own. The run below passes no `--data-dir`, so the program has to choose a folder
  // itself.
  const std::string env = "env -u HOME -u XDG_DATA_HOME TMPDIR=" + d.string() + " ";
  // The user id in the name keeps two users of one temporary folder apart: user 1000 gets
  // kelvorigs-1000.
  const fs::path mine = d / ("kelvorigs-" + std::to_string(::getuid()));
  RunResult r = Kelvorigs("--headless --seconds 0.1", d, 60, env);
  ASSERT_EQ(r.status, 0) << r.err;
  struct stat st {};
  // `lstat` does not follow links, so a symbolic link of this name would fail the directory check
  // below, even if it led to a folder.
  ASSERT_EQ(::lstat(mine.c_str(), &st), 0) << "no private folder";
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // The mask drops the file type bits and keeps the permissions: 0700 lets the owner in and nobody
  // else.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_FALSE(fs::exists(d / "kelvorigs")) << "the shared name of before";
}

TEST(CliTest, TheWholeRoadRunsHeadlessAndEndsWithTheQuitQuestion) {
  fs::path d = Temp("road");
  const std::string script = std::string(KR_SOURCE_DIR) + "/tests/app/scripts/whole_road.txt";
  // The fixed seed keeps the random choices the same, which matters because the script and both
  // dump times rely on the road reaching each screen on time. The dump at 35.5 s looks at the
  // building site and the one at 126.5 s at the lobby.
  RunResult r = Kelvorigs("--headless --seconds 140 --seed 3 --data-dir " + (d / "data").string() + " --input " + script +
                        " --log " + (d / "log.txt").string() + " --dump 35.5:" + (d / "site.json").string() +
                        " --dump 126.5:" + (d / "lobby.json").string() + " --screenshot 126.5:" + (d / "lobby.png").string(),
                    d);
  ASSERT_EQ(r.status, 0) << r.err;
  std::ifstream log(d / "log.txt");
  std::stringstream ls;
  ls << log.rdbuf();
  EXPECT_NE(ls.str().find("[info] Application quit"), std::string::npos) << ls.str();
  // One error line anywhere in the log fails the test, even when the run itself ended with status
  // 0.
  EXPECT_EQ(ls.str().find("[error]"), std::string::npos) << ls.str();
  // Three missions, each with its line, each followed by the site; the last one
  // completes the building.
  std::size_t at = 0;
  for (const char* said : {"Dialogue Mission_1_1", "Dialogue Mission_End_", "Dialogue Mission_5_1", "Dialogue Mission_5_2",
                           "Dialogue Mission_End_", "Dialogue Mission_3_1", "Dialogue Build_Complete_", "Dialogue Build_End_"}) {
    // Each search starts where the last one matched, so the lines must come in this order.
    // `Mission_End_` can be listed twice because other lines stand between; two equal entries in a
    // row would both match the same place.
    at = ls.str().find(said, at);
    ASSERT_NE(at, std::string::npos) << said << "\n" << ls.str();
  }

  nlohmann::json site = nlohmann::json::parse(std::ifstream(d / "site.json"));
  EXPECT_EQ(site["scene"], "Main");
  auto build = FindObject(site, "Build");
  ASSERT_NE(build, site["objects"].end());
  EXPECT_TRUE((*build)["active"]);

  nlohmann::json lobby = nlohmann::json::parse(std::ifstream(d / "lobby.json"));
  auto play = FindObject(lobby, "Btn_Play");
  ASSERT_NE(play, lobby["objects"].end());
  EXPECT_EQ((*play)["alpha"], 1.0);
  EXPECT_TRUE((*play)["touchable"]);
  // The screen place is a pair, x and y.
  EXPECT_EQ((*play)["screen"].size(), 2u);
  auto home = FindObject(lobby, "Btn_Home");
  EXPECT_EQ((*home)["alpha"], 0.0);
  // A rough check that a picture was written and not just an empty or broken-off file.
  EXPECT_TRUE(fs::file_size(d / "lobby.png") > 1000);
}

// What a player hears, as --audio-out writes it: the whole road, the playground's four
// idling engines and a burst of taps on them never touch full scale, and none of
// them is silent.
TEST(CliTest, TheMixNeverReachesFullScale) {
  struct Case {
    const char* label;
    std::string args;
    double seconds;  // at least this much was written
  };
  const std::string scripts = std::string(KR_SOURCE_DIR) + "/tests/app/scripts/";
  // The last number is a lower limit. The two playground runs may fall 0.1 s short of the time
  // asked for, the road 11 s short of its 140.
  const Case cases[] = {
      {"road", "--seconds 140 --seed 3 --input " + scripts + "whole_road.txt", 129.0},
      {"playground", "--seconds 12 --scene Playground", 11.9},
      {"taps", "--seconds 3 --scene Playground --input " + scripts + "playground_taps.txt", 2.9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The label makes a separate folder for each case, so no run starts with the save of another.
    fs::path d = Temp(std::string("mix_") + c.label);
    const fs::path wav = d / "mix.wav";
    RunResult r = Kelvorigs("--headless " + c.args + " --data-dir " + (d / "data").string() + " --audio-out " +
                                wav.string(),
                            d);
    ASSERT_EQ(r.status, 0) << r.err;
    SF_INFO info{};
    SNDFILE* f = sf_open(wav.string().c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    // Samples of the channels are interleaved, so the buffer holds frames times channels: one
    // second of stereo at 48000 Hz needs 96000. The read below counts in frames, not in samples.
    std::vector<short> pcm(std::size_t(info.frames) * info.channels);
    sf_readf_short(f, pcm.data(), info.frames);
    sf_close(f);
    EXPECT_GE(double(info.frames) / info.samplerate, c.seconds);
    std::size_t full = 0;
    double energy = 0;
    for (short s : pcm) {
      // A short reaches down to -32768, so -32767 counts as full scale too and both directions
      // have the same limit.
      full += s >= 32767 || s <= -32767;
      energy += double(s) * s;
    }
    EXPECT_EQ(full, 0u);
    // The root mean square of all samples: silence gives 0, and a steady level of 300 is still too
    // quiet. The `max` keeps an empty file from dividing by zero; it then gives 0 and fails.
    EXPECT_GT(std::sqrt(energy / double(std::max<std::size_t>(1, pcm.size()))), 300.0);  // about -40 dBFS
  }
}

TEST(CliTest, HomeAndBackLeadToTheLobbyFromEveryScreen) {
  fs::path d = Temp("home");
  const std::string script = std::string(KR_SOURCE_DIR) + "/tests/app/scripts/home_and_back.txt";
  std::string dumps;
  for (const char* t : {"5.9", "7.5", "10.9", "12.0", "17.2", "19.0"}) dumps += std::string(" --dump ") + t + ":" + (d / (std::string(t) + ".json")).string();
  RunResult r = Kelvorigs("--headless --seconds 19.1 --data-dir " + (d / "data").string() + " --input " + script + dumps, d);
  ASSERT_EQ(r.status, 0) << r.err;
  auto alpha = [&](const char* t, const char* name) {
    nlohmann::json j = nlohmann::json::parse(std::ifstream(d / (std::string(t) + ".json")));
    auto it = FindObject(j, name);
    return it == j["objects"].end() ? -1.0 : (*it).value("alpha", -1.0);
  };
  // Back from the blueprint list asks nothing and the lobby comes (before, it left an
  // empty sky with only the home control).
  EXPECT_EQ(alpha("5.9", "MessageBox"), 0.0);
  // The exit question is up on the mission list and on the building site.
  EXPECT_EQ(alpha("10.9", "MessageBox"), 1.0);
  EXPECT_EQ(alpha("17.2", "BuildUI"), 0.0);
  EXPECT_EQ(alpha("17.2", "MessageBox"), 1.0);
  for (const char* t : {"7.5", "12.0", "19.0"}) {
    EXPECT_EQ(alpha(t, "MainPanel"), 1.0) << t;
    EXPECT_EQ(alpha(t, "GoToMain"), 0.0) << t;
    EXPECT_EQ(alpha(t, "Panel_BlueprintList"), 0.0) << t;
    EXPECT_EQ(alpha(t, "Panel_MisstionList"), 0.0) << t;
  }
}

TEST(CliTest, SiteStartsAtAFinishedBuildingWhereTwoFingersThrowTwoToys) {
  fs::path d = Temp("site");
  const std::string script = std::string(KR_SOURCE_DIR) + "/tests/app/scripts/site_toys.txt";
  std::string dumps;
  for (const char* t : {"5.5", "7.0", "8.5"}) dumps += std::string(" --dump ") + t + ":" + (d / (std::string(t) + ".json")).string();
  RunResult r = Kelvorigs("--headless --site 2 --seconds 8.6 --data-dir " + (d / "data").string() + " --input " + script + dumps, d);
  ASSERT_EQ(r.status, 0) << r.err;
  auto dump = [&](const char* t) { return nlohmann::json::parse(std::ifstream(d / (std::string(t) + ".json"))); };
  // The toys' screen places, under the loading places or under DragItemsRoot.
  auto toys = [](const nlohmann::json& j, const std::string& under) {
    std::vector<std::pair<double, double>> at;
    for (const auto& o : j["objects"])
      if (o["name"] == "DragItem" && o["path"].get<std::string>().find(under) != std::string::npos)
        at.push_back({o["screen"][0], o["screen"][1]});
    return at;
  };
  nlohmann::json waiting = dump("5.5");
  EXPECT_EQ((*FindObject(waiting, "BuildUI"))["alpha"], 1.0);
  EXPECT_EQ((*FindObject(waiting, "MainPanel"))["alpha"], 0.0);
  EXPECT_EQ(toys(waiting, "LoadingPlace").size(), 2u);
  const auto thrown = toys(dump("7.0"), "DragItemsRoot");
  ASSERT_EQ(thrown.size(), 2u);  // both fingers took theirs
  for (auto [x, y] : thrown) {
    EXPECT_GT(x, 500);  // thrown to the right of both buses
    EXPECT_LE(x, 1280);
    EXPECT_GE(y, 0);
    EXPECT_LE(y, 720);
  }
  EXPECT_EQ((*FindObject(dump("8.5"), "BuildUI"))["alpha"], 0.0);  // finish pressed at 7.5

  for (const char* bad : {"9", "x", "-1", "4294967296", "' 1'", "1e0"}) {
    RunResult b = Kelvorigs(std::string("--headless --seconds 1 --site ") + bad + " --data-dir " + (d / "data").string(), d);
    EXPECT_EQ(b.status, 2) << bad;
    EXPECT_NE(b.err.find("--site"), std::string::npos) << b.err;
  }
}

}  // namespace

// Two games on one data folder, each finishing a building at the same moment, round
// after round: every picture whole, each number taken once, the newest twelve kept and
// no temporary file left. Before the numbers were taken under the folder's lock, 20
// such pairs left 20 pictures instead of 40, 8 of them torn.
TEST(CliTest, TwoGamesWritingKeepsakesAtOnceKeepEveryPictureWhole) {
  const fs::path d = Temp("two_games");
  const fs::path data = d / "data", pictures = data / "keepsakes";
  const std::string script = std::string(KR_SOURCE_DIR) + "/tests/app/scripts/site_toys.txt";
  auto game = [&](int n) {
    return std::string(KR_BINARY) + " --headless --site " + std::to_string(n % 4) + " --seconds 8 --input " + script +
           " --data-dir " + data.string() + " --log " + (d / ("log" + std::to_string(n) + ".txt")).string() +
           " >/dev/null 2>&1";
  };
  for (int round = 1; round <= 15; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string both = "(" + game(2 * round) + "; echo $? >" + (d / "a").string() + ") & (" + game(2 * round + 1) +
                             "; echo $? >" + (d / "b").string() + ") & wait";
    ASSERT_EQ(std::system(both.c_str()), 0);
    for (const char* status : {"a", "b"}) {
      std::ifstream in(d / status);
      int rc = -1;
      in >> rc;
      EXPECT_EQ(rc, 0) << status;
    }
    std::vector<int> numbers;
    for (const auto& entry : fs::directory_iterator(pictures)) {
      const std::string name = entry.path().filename().string();
      int n = 0;
      char tail[8] = {};
      ASSERT_EQ(std::sscanf(name.c_str(), "keepsake_%6d%4s", &n, tail), 2) << name;
      ASSERT_STREQ(tail, ".png") << name << " is not a picture (a temporary file left?)";
      ASSERT_EQ(name.size(), std::string("keepsake_000000.png").size()) << name;
      numbers.push_back(n);
      const Shot shot = ReadShot(entry.path());
      EXPECT_EQ(shot.w, 960) << name << ": " << IMG_GetError();
      EXPECT_EQ(shot.h, 540) << name;
    }
    std::sort(numbers.begin(), numbers.end());
    // Two more each round, each number once, the newest twelve kept.
    std::vector<int> expected;
    for (int n = std::max(1, 2 * round - 11); n <= 2 * round; ++n) expected.push_back(n);
    ASSERT_EQ(numbers, expected);
  }
  for (int n = 2; n <= 31; ++n) {
    std::ifstream log(d / ("log" + std::to_string(n) + ".txt"));
    const std::string text((std::istreambuf_iterator<char>(log)), {});
    EXPECT_EQ(text.find("[error]"), std::string::npos) << n << "\n" << text;
  }
}

// A keepsake folder the game may not write in: the finish says what could not be made
// and why, the game goes on and exits as usual. Run as another user when the tests run
// as root (who may write anywhere).
TEST(CliTest, AKeepsakeFolderTheGameMayNotWriteInSaysWhy) {
  const fs::path d = Temp("read_only");
  const fs::path data = d / "data", pictures = data / "keepsakes";
  fs::create_directories(pictures);
  std::string as;
  if (::geteuid() == 0) {
    if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "no setpriv to run as another user";
    as = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    const fs::perms open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec;
    for (const fs::path& p : {d.parent_path(), d, data, pictures}) fs::permissions(p, open);
    if (Kelvorigs("--help", d, 60, as).status != 0) GTEST_SKIP() << "the other user cannot run the game here";
  } else {
    fs::permissions(pictures, fs::perms::owner_read | fs::perms::owner_exec);
  }
  const std::string script = std::string(KR_SOURCE_DIR) + "/tests/app/scripts/site_toys.txt";
  const RunResult r = Kelvorigs("--headless --site 2 --seconds 9 --input " + script + " --data-dir " + data.string(), d,
                                60, as);
  fs::permissions(pictures, fs::perms::owner_all);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("[error] Could not save the keepsake picture: cannot create a temporary file in " +
                       pictures.string() + ": Permission denied\n"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(fs::is_empty(pictures));
}

TEST(CliTest, TheDumpGivesEachObjectsWorldRotation) {
  fs::path d = Temp("rotation");
  RunResult r = Kelvorigs("--headless --scene Playground --seconds 1.2 --data-dir " + (d / "data").string() +
                              " --dump 1:" + (d / "play.json").string(),
                          d);
  ASSERT_EQ(r.status, 0) << r.err;
  nlohmann::json dump = nlohmann::json::parse(std::ifstream(d / "play.json"));
  auto kopu = FindObject(dump, "Kopu");
  auto shovel = FindObject(dump, "Shovel");
  ASSERT_NE(kopu, dump["objects"].end());
  ASSERT_NE(shovel, dump["objects"].end());
  // Checked first because `get<float>` throws on a value that is not a number.
  ASSERT_TRUE((*kopu)["rotation"].is_number());
  // The angle has to be signed around 0: a slight tilt written as 359 instead of -1 would fail.
  EXPECT_LT(std::fabs((*kopu)["rotation"].get<float>()), 5.0f) << "standing on its wheels";
  // The shovel hangs open at -25 degrees on the arm, whose own turn is 0: world is the sum.
  EXPECT_NEAR((*shovel)["rotation"].get<float>(), (*kopu)["rotation"].get<float>() - 25.0f, 0.5f);
}

// No cloud of the sky picture meets the playground's top edge at 16:9: cut there, a
// cloud shows only its flat underside, a thin white bar along the edge.
TEST(CliTest, ThePlaygroundsTopEdgeIsPlainSky) {
  fs::path d = Temp("sky");
  RunResult r = Kelvorigs("--headless --scene Playground --seconds 1 --data-dir " + (d / "data").string() +
                              " --screenshot 1:" + (d / "play.png").string(),
                          d);
  ASSERT_EQ(r.status, 0) << r.err;
  Shot shot = ReadShot(d / "play.png");
  ASSERT_EQ(shot.w, 1280) << IMG_GetError();
  int white = 0;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 1000; ++x) {  // the sun's glow starts further right
      auto p = shot.at(x, y);
      // Sky has clearly more blue than red. A white pixel (255, 255, 255) is counted, since 255 is
      // not above 255 + 60, and one such pixel among the 4000 looked at fails the test.
      if (p[2] <= p[0] + 60) ++white;
    }
  EXPECT_EQ(white, 0) << "pixels along the top edge that are not sky blue";
}
