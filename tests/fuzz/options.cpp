// The desktop program's command line: any arguments (the input split at NUL bytes) are
// taken or refused without crashing. A refusal is one short line that starts with the
// option it refuses, one of the arguments given; what is taken keeps every number to
// its range, every output inside the run, and every named file named.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Options.h"
#include "engine/platform/Language.h"

namespace {

bool OneLine(const std::string& s) { return !s.empty() && s.size() <= 400 && s.find('\n') == std::string::npos; }

// The option a refusal starts with ("--seconds needs ...", "--lang: ...") is one of `args`.
bool NamesAGivenOption(const std::string& err, const std::vector<std::string>& args) {
  if (err.rfind("unknown argument '", 0) == 0) return true;
  if (err.rfind("--", 0) != 0) return false;
  const std::string flag = err.substr(0, err.find_first_of(" :;,"));
  for (const std::string& a : args)
    if (a == flag) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args{"kelvorigs"};
  std::string cur;
  for (std::size_t i = 0; i < size && args.size() < 64; ++i) {
    if (data[i] == 0) {
      args.push_back(cur);
      cur.clear();
    } else {
      cur += char(data[i]);
    }
  }
  if (!cur.empty() || size == 0) args.push_back(cur);
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());

  Options o;
  const std::string err = ParseArgs(int(argv.size()), argv.data(), o);
  if (err == "help") return 0;
  if (!err.empty()) {
    if (!OneLine(err) || !NamesAGivenOption(err, args)) std::abort();
    return 0;
  }
  if (o.seconds != -1 && (!std::isfinite(o.seconds) || o.seconds < 0)) std::abort();
  if (o.width < 64 || o.width > 8192 || o.height < 64 || o.height > 8192) std::abort();
  if (o.mission < -1 || o.mission > 9999 || o.site < -1 || o.site > 9999) std::abort();
  if ((!o.audioOut.empty() || o.everyFrame) && !o.headless) std::abort();
  if (!o.lang.empty() && eng::LanguageFromIsoCode(o.lang) == eng::LanguageCode::Unknown) std::abort();
  if (o.screenshots.size() + o.dumps.size() > args.size()) std::abort();
  for (const auto* list : {&o.screenshots, &o.dumps})
    for (const Timed& t : *list) {
      if (!std::isfinite(t.time) || t.time < 0 || t.path.empty()) std::abort();
      if (o.seconds >= 0 && t.time > o.seconds + kTimeSlack) std::abort();
    }
  // A value is never left empty nor taken from the next option.
  for (const std::string* v : {&o.input, &o.log, &o.dataDir, &o.cloud, &o.audioOut, &o.scene})
    if (!v->empty() && v->rfind("--", 0) == 0) std::abort();
  if (o.scene.empty()) std::abort();
  // The folders are only looked at (never made or written); a refusal is one line.
  const std::string folders = CheckFolders(o);
  if (!folders.empty() && (!OneLine(folders) || !NamesAGivenOption(folders, args))) std::abort();
  return 0;
}
