/*
 * Turns script text into a list of timed events, or into an error message and no list. Parse walks
 * the text once, line by line: it cuts off the comment, splits what is left into words, reads the
 * time from the first and lets the second choose how the rest is checked. The first bad line ends
 * the parse, so a caller gets the whole script or nothing. Lines and words are views into the
 * caller's text; only names are copied into the events.
 */
#include "engine/input/InputScript.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Parse.h"

namespace eng {
namespace {

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::size_t b = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    // Trailing blanks leave i equal to b at the end of the line, which must not add an empty word.
    if (i > b) out.push_back(line.substr(b, i - b));
  }
  return out;
}

// The text after the first two words, trimmed: a tap target or key name may hold spaces.
std::string_view Rest(std::string_view line, std::string_view verb) {
  // The offset comes from pointer subtraction, so verb must be a view into this same line. For "2
  // tap  Big Door " it is 5, and trimming the remainder gives "Big Door".
  std::string_view rest = line.substr(std::size_t(verb.data() + verb.size() - line.data()));
  auto b = rest.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  auto e = rest.find_last_not_of(" \t");
  return rest.substr(b, e - b + 1);
}

}  // namespace

std::optional<InputScript> InputScript::Parse(std::string_view text, std::string& error) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());

  InputScript s;
  int n = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = text.find_first_of("\r\n", i);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(i, end - i);
    i = end;
    // CRLF is stepped over as one ending; taken as two, it would add a blank line and throw off
    // the numbers in errors.
    if (i < text.size()) i += (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
    ++n;

    // The cut comes before any splitting, so a name cannot hold '#': "1 key a#b" gives the name
    // "a".
    if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    const std::vector<std::string_view> w = Words(line);
    if (w.empty()) continue;  // blank or comment
    auto fail = [&](const std::string& why) {
      error = "input script line " + std::to_string(n) + ": " + why + ": '" + Clip(line) + "'";
      return std::nullopt;
    };
    ScriptEvent ev;
    ev.line = n;
    std::optional<double> t = ParseFinite(w[0]);
    if (!t || *t < 0) return fail("bad time (a finite number of seconds, not negative)");
    ev.time = *t;
    if (w.size() < 2) return fail("missing event");
    const std::string_view verb = w[1];
    if (verb == "tap" || verb == "key") {
      std::string_view name = Rest(line, verb);
      if (name.empty()) return fail("missing name");
      ev.name = std::string(name);
      ev.kind = verb == "tap" ? ScriptEvent::Tap : ScriptEvent::Key;
    } else if (verb == "down" || verb == "move" || verb == "up") {
      if (w.size() < 4) return fail("expected X Y");
      std::optional<double> x = ParseFinite(w[2]), y = ParseFinite(w[3]);
      if (!x || !y || std::abs(*x) > 1e9 || std::abs(*y) > 1e9) return fail("expected X Y");
      // An optional "finger N" (N from 0 to 9) names the pointer; finger 0 without it.
      if (w.size() > 4) {
        // The size test comes first, so "1 down 5 5 finger" fails before w[5] is read.
        if (w.size() < 6 || w[4] != "finger" || w[5].size() != 1 || w[5][0] < '0' || w[5][0] > '9')
          return fail("expected 'finger N' (N from 0 to 9) after X Y");
        if (w.size() > 6) return fail("unexpected text after the finger");
        ev.finger = w[5][0] - '0';
      }
      ev.pos = {float(*x), float(*y)};
      ev.kind = verb == "down" ? ScriptEvent::Down : verb == "move" ? ScriptEvent::Move : ScriptEvent::Up;
    } else if (verb == "back") {
      if (w.size() > 2) return fail("unexpected text after back");
      ev.kind = ScriptEvent::Back;
    } else {
      return fail("unknown event '" + Clip(verb, 40) + "'");
    }
    s.events.push_back(std::move(ev));
  }
  std::stable_sort(s.events.begin(), s.events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.time < b.time; });
  return s;
}

}  // namespace eng
