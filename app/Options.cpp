#include "app/Options.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <sstream>

#include "engine/core/FileRead.h"
#include "engine/core/Parse.h"
#include "engine/platform/Language.h"

const char* const kUsage =
    "usage: kelvorigs [--headless [--every-frame]] [--seconds N] [--input FILE] [--screenshot T:PATH]...\n"
    "                 [--dump T:PATH]... [--log FILE] [--seed N] [--size WxH] [--data-dir DIR]\n"
    "                 [--lang CODE] [--cloud DIR|URL] [--audio-out FILE.wav] [--scene NAME]\n"
    "                 [--mission N] [--site N]\n";

namespace {

// Why "T:PATH" is not a time and a path, or empty when it is one.
std::string ParseTimed(const std::string& v, Timed& out) {
  const auto colon = v.find(':');
  if (colon == std::string::npos) return "no ':' between the time and the path";
  if (colon + 1 == v.size()) return "no path after the ':'";
  const std::string_view time = std::string_view(v).substr(0, colon);
  const std::optional<double> t = eng::ParseFinite(time);
  if (!t) return "the time " + Quoted(time) + " is not a finite decimal number of seconds";
  if (*t < 0) return "the time is negative";
  out.time = *t;
  out.path = v.substr(colon + 1);
  return {};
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

// A flag with a value: what the value must be (for messages), and where it goes: a
// text kept as given, or `take`, which returns an error text for a value it refuses.
struct ValueFlag {
  const char* flag;
  const char* needs;
  std::string Options::*text = nullptr;
  std::string (*take)(const std::string& flag, const std::string& v, Options& o) = nullptr;
};

std::string Got(const std::string& flag, const char* needs, const std::string& v, const std::string& why = {}) {
  return flag + " needs " + needs + ", got " + Quoted(v) + (why.empty() ? "" : " (" + why + ")");
}

// "T:PATH" for --screenshot and --dump.
std::string TakeTimed(const std::string& flag, const std::string& v, Options& o) {
  Timed t;
  if (std::string why = ParseTimed(v, t); !why.empty()) return Got(flag, "T:PATH", v, why);
  (flag == "--dump" ? o.dumps : o.screenshots).push_back(t);
  return {};
}

// A whole number within [0, 9999] for --mission and --site, which start in the main
// scene; checked against what the game holds once its lists are known.
std::string TakeIndex(const std::string& flag, const std::string& v, Options& o) {
  const bool mission = flag == "--mission";
  const std::optional<std::uint64_t> n = eng::ParseUnsigned(v);
  if (!n || *n > 9999) return Got(flag, mission ? "a mission number" : "a blueprint number", v, "digits only");
  (mission ? o.mission : o.site) = int(*n);
  o.scene = "Main";
  return {};
}

const ValueFlag kValueFlags[] = {
    {"--seconds", "a number", nullptr,
     [](const std::string& f, const std::string& v, Options& o) -> std::string {
       const std::optional<double> s = eng::ParseFinite(v);
       if (!s) return Got(f, "a number", v, "not a finite decimal number");
       if (*s < 0) return Got(f, "a non-negative number", v);
       o.seconds = *s;
       return {};
     }},
    {"--input", "a file", &Options::input},
    {"--screenshot", "T:PATH", nullptr, TakeTimed},
    {"--dump", "T:PATH", nullptr, TakeTimed},
    {"--log", "a file", &Options::log},
    {"--seed", "a whole number", nullptr,
     [](const std::string& f, const std::string& v, Options& o) -> std::string {
       const std::optional<std::uint64_t> seed = eng::ParseUnsigned(v);
       if (!seed) return Got(f, "a whole number", v, "digits only, at most 18446744073709551615");
       o.seed = *seed;
       return {};
     }},
    {"--size", "WxH", nullptr,
     [](const std::string& f, const std::string& v, Options& o) {
       return ParseSize(v, o.width, o.height) ? std::string() : Got(f, "WxH between 64 and 8192", v);
     }},
    {"--data-dir", "a folder", &Options::dataDir},
    {"--lang", "a language code", nullptr,
     [](const std::string& f, const std::string& v, Options& o) -> std::string {
       if (eng::LanguageFromIsoCode(v) == eng::LanguageCode::Unknown)
         return f + ": unknown language code " + Quoted(v) + " (a code such as ko, en, id or ja)";
       o.lang = v;
       return {};
     }},
    {"--cloud", "a folder or URL", &Options::cloud},
    {"--audio-out", "a .wav file", &Options::audioOut},
    {"--scene", "a scene name", &Options::scene},
    {"--mission", "a mission number", nullptr, TakeIndex},
    {"--site", "a blueprint number", nullptr, TakeIndex},
};

namespace fs = std::filesystem;

// What is at `p` when it is not a folder: "a regular file", "a link to nothing", ...;
// empty for a folder (or a link to one), "missing" for nothing there.
std::string NotAFolder(const fs::path& p) {
  std::error_code ec;
  const fs::file_status link = fs::symlink_status(p, ec);
  if (link.type() == fs::file_type::not_found) return "missing";
  if (ec) return ec.message();
  const fs::file_status st = fs::status(p, ec);
  if (st.type() == fs::file_type::directory) return {};
  if (st.type() == fs::file_type::not_found) return "a link to nothing";
  return ec ? ec.message() : eng::KindOf(st.type());
}

}  // namespace

std::string CheckFolders(const Options& o) {
  if (!o.dataDir.empty()) {
    const fs::path dir = o.dataDir;
    if (std::string what = NotAFolder(dir); what != "missing") {
      if (!what.empty()) return "--data-dir " + Quoted(o.dataDir) + ": not a folder (" + what + ")";
    } else {
      // Made at the first save: the nearest existing folder on the path must be one.
      for (fs::path up = dir.parent_path(); !up.empty() && up != up.parent_path(); up = up.parent_path()) {
        const std::string above = NotAFolder(up);
        if (above == "missing") continue;
        if (!above.empty())
          return "--data-dir " + Quoted(o.dataDir) + ": cannot be made, " + Quoted(up.string()) + " is not a folder (" +
                 above + ")";
        break;
      }
    }
  }
  if (!o.cloud.empty() && o.cloud.rfind("https://", 0) != 0 && o.cloud.rfind("http://", 0) != 0) {
    const std::string what = NotAFolder(o.cloud);
    if (what == "missing") return "--cloud " + Quoted(o.cloud) + ": no such folder (nor an http:// or https:// address)";
    if (!what.empty()) return "--cloud " + Quoted(o.cloud) + ": not a folder (" + what + ")";
  }
  return {};
}

std::string Quoted(std::string_view v) {
  // At most 80 bytes shown, a UTF-8 character never split, control bytes as \xNN, so
  // a message stays one short line whatever was typed.
  constexpr std::size_t kMax = 80;
  std::string q;
  std::size_t i = 0;
  while (i < v.size()) {
    const auto b = static_cast<unsigned char>(v[i]);
    std::size_t n = 1;
    if (b >= 0xC0)
      while (i + n < v.size() && n < 4 && (static_cast<unsigned char>(v[i + n]) & 0xC0) == 0x80) ++n;
    std::string piece(v.substr(i, n));
    if (b < 0x20 || b == 0x7f) {
      static constexpr char kHex[] = "0123456789abcdef";
      piece = {'\\', 'x', kHex[b >> 4], kHex[b & 15]};
    }
    if (q.size() + piece.size() > kMax) break;
    q += piece;
    i += n;
  }
  return "'" + q + (i < v.size() ? "...'" : "'");
}

std::string Seconds(double t) {
  std::ostringstream s;
  s << t;
  return s.str();
}

std::string ParseArgs(int argc, const char* const* argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--headless") {
      o.headless = true;
      continue;
    }
    if (a == "--every-frame") {
      o.everyFrame = true;
      continue;
    }
    if (a == "--help" || a == "-h") return "help";
    const ValueFlag* f = nullptr;
    for (const ValueFlag& vf : kValueFlags)
      if (a == vf.flag) f = &vf;
    if (!f) return "unknown argument " + Quoted(a) + " (--help lists the options)";
    // A value is the next argument; another option there means the value was left out
    // (a file whose name starts with "--" is given as "./--name").
    if (i + 1 >= argc) return a + " needs " + f->needs + "; nothing followed it";
    const std::string v = argv[++i];
    if (v.rfind("--", 0) == 0) return a + " needs " + f->needs + "; the option " + Quoted(v) + " followed it";
    if (v.empty()) return a + " needs " + f->needs + ", got an empty text";
    if (f->text) o.*(f->text) = v;
    else if (std::string err = f->take(a, v, o); !err.empty()) return err;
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
