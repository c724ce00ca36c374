#pragma once
// The device's system language. The integer values are stored in the settings file and
// the member names are the voice folder names, so neither may ever change.
#include <cstdint>
#include <optional>
#include <string_view>

namespace eng {

enum class LanguageCode : int32_t {
  Afrikaans = 0,
  Arabic = 1,
  Basque = 2,
  Belarusian = 3,
  Bulgarian = 4,
  Catalan = 5,
  Chinese = 6,
  Czech = 7,
  Danish = 8,
  Dutch = 9,
  English = 10,
  Estonian = 11,
  Faroese = 12,
  Finnish = 13,
  French = 14,
  German = 15,
  Greek = 16,
  Hebrew = 17,
  Hungarian = 18,
  Icelandic = 19,
  Indonesian = 20,
  Italian = 21,
  Japanese = 22,
  Korean = 23,
  Latvian = 24,
  Lithuanian = 25,
  Norwegian = 26,
  Polish = 27,
  Portuguese = 28,
  Romanian = 29,
  Russian = 30,
  SerboCroatian = 31,
  Slovak = 32,
  Slovenian = 33,
  Spanish = 34,
  Swedish = 35,
  Thai = 36,
  Turkish = 37,
  Ukrainian = 38,
  Vietnamese = 39,
  ChineseSimplified = 40,
  ChineseTraditional = 41,
  Unknown = 42,
};

// The member name ("Korean"); "Unknown" for Unknown and for any value outside the enum
// (a stored integer is taken back unchecked). Never null.
const char* LanguageName(LanguageCode code);

// Maps a locale code onto the enum, case-insensitively: "ko", "ko_KR", "ko-KR",
// "ko_KR.UTF-8", old codes ("in" Indonesian, "iw" Hebrew), Chinese by script or region
// ("zh_TW", "zh-Hant" traditional; "zh_CN", "zh-Hans" simplified; bare "zh" Chinese).
// A member name ("Korean") is accepted too, for the command line. Else Unknown.
LanguageCode LanguageFromIsoCode(std::string_view code);

// The override when one is set (the --lang flag, tests); otherwise the first of the
// user's preferred locales that maps to a known language; otherwise English.
LanguageCode DeviceLanguage();
void SetDeviceLanguageOverride(std::optional<LanguageCode> code);

}  // namespace eng
