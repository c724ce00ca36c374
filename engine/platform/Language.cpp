/*
 * Turns locale tags into LanguageCode values and picks the one the device should use.
 * DeviceLanguage returns the override if there is one, else feeds SDL's preferred locales one by
 * one to LanguageFromIsoCode until one is known. That function lower-cases the tag, strips its
 * suffix, sends "zh" to Chinese and looks other languages up in kIso, with the names in kNames as
 * a last resort. The override is the only mutable state.
 */
#include "engine/platform/Language.h"

#include <SDL.h>

#include <atomic>
#include <string>

namespace eng {
namespace {

using L = LanguageCode;

// Indexed by the enum's integer value, so the order must match LanguageCode exactly.
constexpr const char* kNames[] = {
    "Afrikaans",  "Arabic",     "Basque",        "Belarusian", "Bulgarian",
    "Catalan",    "Chinese",    "Czech",         "Danish",     "Dutch",
    "English",    "Estonian",   "Faroese",       "Finnish",    "French",
    "German",     "Greek",      "Hebrew",        "Hungarian",  "Icelandic",
    "Indonesian", "Italian",    "Japanese",      "Korean",     "Latvian",
    "Lithuanian", "Norwegian",  "Polish",        "Portuguese", "Romanian",
    "Russian",    "SerboCroatian", "Slovak",     "Slovenian",  "Spanish",
    "Swedish",    "Thai",       "Turkish",       "Ukrainian",  "Vietnamese",
    "ChineseSimplified", "ChineseTraditional", "Unknown",
};
// This checks the count only: two swapped names would still compile and give wrong results.
static_assert(std::size(kNames) == std::size_t(L::Unknown) + 1, "a name for every member");

struct IsoEntry {
  std::string_view iso;
  LanguageCode code;
};
// ISO 639-1, plus the retired codes older Android and Java still report.
constexpr IsoEntry kIso[] = {
    {"af", L::Afrikaans}, {"ar", L::Arabic},     {"eu", L::Basque},     {"be", L::Belarusian},
    {"bg", L::Bulgarian}, {"ca", L::Catalan},    {"cs", L::Czech},      {"da", L::Danish},
    {"nl", L::Dutch},     {"en", L::English},    {"et", L::Estonian},   {"fo", L::Faroese},
    {"fi", L::Finnish},   {"fr", L::French},     {"de", L::German},     {"el", L::Greek},
    {"he", L::Hebrew},    {"iw", L::Hebrew},     {"hu", L::Hungarian},  {"is", L::Icelandic},
    {"id", L::Indonesian}, {"in", L::Indonesian}, {"it", L::Italian},   {"ja", L::Japanese},
    {"ko", L::Korean},    {"lv", L::Latvian},    {"lt", L::Lithuanian}, {"no", L::Norwegian},
    {"nb", L::Norwegian}, {"nn", L::Norwegian},  {"pl", L::Polish},     {"pt", L::Portuguese},
    {"ro", L::Romanian},  {"mo", L::Romanian},   {"ru", L::Russian},    {"sh", L::SerboCroatian},
    {"sr", L::SerboCroatian}, {"hr", L::SerboCroatian}, {"bs", L::SerboCroatian},
    {"sk", L::Slovak},    {"sl", L::Slovenian},  {"es", L::Spanish},    {"sv", L::Swedish},
    {"th", L::Thai},      {"tr", L::Turkish},    {"uk", L::Ukrainian},  {"vi", L::Vietnamese},
};

// Changes ASCII letters only, whatever the C locale, and leaves UTF-8 bytes as they are.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

// Expects lower-case input. The first four-letter subtag is taken as the script and the first of
// two or three letters as the region, in either order; others are ignored. "hans-hk" gives script
// "hans" and region "hk", and is simplified because the script is tested first.
LanguageCode Chinese(std::string_view rest) {
  // rest: the subtags after "zh", e.g. "hant_tw", "cn", "hans-hk"; the script wins.
  std::string_view script, region;
  while (!rest.empty()) {
    std::size_t end = rest.find_first_of("_-");
    std::string_view tag = rest.substr(0, end);
    if (tag.size() == 4 && script.empty()) script = tag;
    else if ((tag.size() == 2 || tag.size() == 3) && region.empty()) region = tag;
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  }
  if (script == "hant") return L::ChineseTraditional;
  if (script == "hans") return L::ChineseSimplified;
  if (region == "tw" || region == "hk" || region == "mo") return L::ChineseTraditional;
  if (region == "cn" || region == "sg") return L::ChineseSimplified;
  return L::Chinese;
}

// -1 means no override; it cannot clash with a language, as the enum starts at 0.
std::atomic<int32_t> g_override{-1};

}  // namespace

const char* LanguageName(LanguageCode code) {
  auto i = static_cast<int32_t>(code);
  if (i < 0 || i > static_cast<int32_t>(L::Unknown)) return "Unknown";
  return kNames[i];
}

LanguageCode LanguageFromIsoCode(std::string_view code) {
  std::string s = Lower(code);
  // Drop a POSIX codeset or modifier: "ko_kr.utf-8", "de_de@euro".
  if (auto cut = s.find_first_of(".@"); cut != std::string::npos) s.resize(cut);

  // These views point into s, so s must not change from here on.
  std::string_view view = s;
  std::size_t sep = view.find_first_of("_-");
  std::string_view lang = view.substr(0, sep);
  std::string_view rest = sep == std::string_view::npos ? std::string_view{}
                                                        : view.substr(sep + 1);
  if (lang == "zh") return Chinese(rest);
  for (const IsoEntry& e : kIso)
    if (e.iso == lang) return e.code;

  // Compares the whole string, not just the part before the separator. Stopping short of Unknown
  // changes nothing, since "unknown" falls through to the same result.
  for (int32_t i = 0; i < static_cast<int32_t>(L::Unknown); ++i)
    if (Lower(kNames[i]) == s) return static_cast<LanguageCode>(i);
  return L::Unknown;
}

void SetDeviceLanguageOverride(std::optional<LanguageCode> code) {
  g_override = code ? static_cast<int32_t>(*code) : -1;
}

LanguageCode DeviceLanguage() {
  if (int32_t o = g_override; o >= 0) return static_cast<LanguageCode>(o);

  // Works without SDL_Init; on desktop Linux it reads LANGUAGE / LANG and friends.
  LanguageCode found = L::English;
  // SDL ends the list with an entry whose language is null, and one SDL_free releases it all. A
  // null list leaves English.
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    for (SDL_Locale* l = locales; l->language; ++l) {
      std::string tag = l->language;
      // The country matters for Chinese: "zh" with "TW" becomes "zh_TW" and maps to traditional,
      // while "zh" alone stays plain Chinese.
      if (l->country && *l->country) tag.append("_").append(l->country);
      LanguageCode c = LanguageFromIsoCode(tag);
      if (c != L::Unknown) {
        found = c;
        break;
      }
    }
    SDL_free(locales);
  }
  return found;
}

}  // namespace eng
