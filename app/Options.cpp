#include "app/Options.h"

#include <optional>
#include <sstream>

#include "engine/core/Parse.h"
#include "engine/platform/Language.h"

const char* const kUsage =
    "usage: kelvorigs [--headless [--every-frame]] [--seconds N] [--input FILE] [--screenshot T:PATH]...\n"
    "                 [--dump T:PATH]... [--log FILE] [--seed N] [--size WxH] [--data-dir DIR]\n"
    "                 [--lang CODE] [--cloud DIR|URL] [--audio-out FILE.wav] [--scene NAME]\n"
    "                 [--mission N] [--site N]\n";

namespace {

bool ParseTimed(const std::string& v, Timed& out) {
  auto colon = v.find(':');
  if (colon == std::string::npos || colon + 1 == v.size()) return false;
  std::optional<double> t = eng::ParseFinite(std::string_view(v).substr(0, colon));
  if (!t || *t < 0) return false;
  out.time = *t;
  out.path = v.substr(colon + 1);
  return true;
}

// "1280x720": two whole numbers and an x, nothing else.
bool ParseSize(std::string_view v, int& w, int& h) {
  auto x = v.find('x');
  if (x == std::string_view::npos) return false;
  std::optional<std::uint64_t> pw = eng::ParseUnsigned(v.substr(0, x)), ph = eng::ParseUnsigned(v.substr(x + 1));
  if (!pw || !ph || *pw < 64 || *ph < 64 || *pw > 8192 || *ph > 8192) return false;
  w = int(*pw);
  h = int(*ph);
  return true;
}

}  // namespace

std::string Quoted(std::string_view v) { return "'" + eng::Clip(v) + "'"; }

std::string Seconds(double t) {
  std::ostringstream s;
  s << t;
  return s.str();
}

std::string ParseArgs(int argc, const char* const* argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--every-frame") {
      o.everyFrame = true;
    } else if (a == "--help" || a == "-h") {
      return "help";
    } else if (a == "--seconds") {
      if (!value(v)) return "--seconds needs a number";
      std::optional<double> s = eng::ParseFinite(v);
      if (!s) return "--seconds needs a number, got " + Quoted(v);
      if (*s < 0) return "--seconds needs a non-negative number, got " + Quoted(v);
      o.seconds = *s;
    } else if (a == "--input") {
      if (!value(o.input)) return "--input needs a file";
    } else if (a == "--screenshot" || a == "--dump") {
      Timed t;
      if (!value(v) || !ParseTimed(v, t)) return a + " needs T:PATH (T in seconds, a finite number, not negative)";
      (a == "--dump" ? o.dumps : o.screenshots).push_back(t);
    } else if (a == "--log") {
      if (!value(o.log)) return "--log needs a file";
    } else if (a == "--seed") {
      if (!value(v)) return "--seed needs a number";
      std::optional<std::uint64_t> seed = eng::ParseUnsigned(v);
      if (!seed) return "--seed needs a whole number, got " + Quoted(v);
      o.seed = *seed;
    } else if (a == "--size") {
      if (!value(v)) return "--size needs WxH";
      if (!ParseSize(v, o.width, o.height)) return "--size needs WxH between 64 and 8192, got " + Quoted(v);
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return "--data-dir needs a folder";
    } else if (a == "--lang") {
      if (!value(o.lang)) return "--lang needs a language code";
      if (eng::LanguageFromIsoCode(o.lang) == eng::LanguageCode::Unknown)
        return "--lang: unknown language code " + Quoted(o.lang);
    } else if (a == "--cloud") {
      if (!value(o.cloud)) return "--cloud needs a folder or URL";
    } else if (a == "--audio-out") {
      if (!value(o.audioOut)) return "--audio-out needs a .wav file";
    } else if (a == "--scene") {
      if (!value(o.scene)) return "--scene needs a scene name";
    } else if (a == "--mission") {
      // Checked against the mission catalogue once the assets are known.
      if (!value(v)) return "--mission needs a mission number";
      const std::optional<std::uint64_t> n = eng::ParseUnsigned(v);
      if (!n || *n > 9999) return "--mission needs a mission number, got " + Quoted(v);
      o.mission = int(*n);
      o.scene = "Main";
    } else if (a == "--site") {
      if (!value(v)) return "--site needs a blueprint number";
      const std::optional<std::uint64_t> n = eng::ParseUnsigned(v);
      if (!n || *n > 9999) return "--site needs a blueprint number, got " + Quoted(v);
      o.site = int(*n);
      o.scene = "Main";
    } else {
      return "unknown argument " + Quoted(a);
    }
  }
  if (!o.audioOut.empty() && !o.headless) return "--audio-out works with --headless only";
  if (o.everyFrame && !o.headless) return "--every-frame works with --headless only (a window draws every frame)";
  // An output after the end of the run could never be written.
  for (const auto* list : {&o.screenshots, &o.dumps})
    for (const Timed& t : *list)
      if (o.seconds >= 0 && t.time > o.seconds + kTimeSlack)
        return std::string(list == &o.dumps ? "--dump" : "--screenshot") + " at " + Seconds(t.time) +
               " s is after the end of the run (--seconds " + Seconds(o.seconds) + ")";
  return {};
}

