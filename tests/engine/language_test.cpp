/*
 * Pins the numbers and names of LanguageCode, the mapping from locale codes and names onto it, and
 * how the device's language is chosen. DeviceLanguage is expected to take an override first, then
 * the first preferred locale that LanguageFromIsoCode would recognise, and English when there is
 * none. The override and the SDL hint that feeds the locale list are process-wide, so the fixture
 * clears both after each test.
 */
#include "engine/platform/Language.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

using eng::LanguageCode;

namespace {

TEST(Language, StoredValuesAndFolderNamesNeverMove) {
  // Saved settings files and the voice folders depend on these.
  EXPECT_EQ(int(LanguageCode::English), 10);
  EXPECT_EQ(int(LanguageCode::Indonesian), 20);
  EXPECT_EQ(int(LanguageCode::Korean), 23);
  EXPECT_EQ(int(LanguageCode::Hungarian), 18);
  EXPECT_EQ(int(LanguageCode::Icelandic), 19);
  EXPECT_STREQ(eng::LanguageName(LanguageCode::Korean), "Korean");
  EXPECT_STREQ(eng::LanguageName(LanguageCode::English), "English");
  EXPECT_STREQ(eng::LanguageName(LanguageCode::Indonesian), "Indonesian");
  EXPECT_STREQ(eng::LanguageName(LanguageCode::ChineseTraditional), "ChineseTraditional");
  EXPECT_STREQ(eng::LanguageName(LanguageCode::Unknown), "Unknown");
  // A stored integer is taken back unchecked; the name must still be safe to use.
  EXPECT_STREQ(eng::LanguageName(LanguageCode(-1)), "Unknown");
  EXPECT_STREQ(eng::LanguageName(LanguageCode(999)), "Unknown");
  // Every member's name maps back to it.
  for (int i = 0; i < int(LanguageCode::Unknown); ++i) {
    // The loop needs the members to run from 0 without gaps and Unknown to come after them. A
    // member without a name of its own would fail, since "Unknown" or a shared name cannot map
    // back to it.
    EXPECT_EQ(eng::LanguageFromIsoCode(eng::LanguageName(LanguageCode(i))), LanguageCode(i))
        << eng::LanguageName(LanguageCode(i));
  }
}

TEST(Language, LocaleCodesMapOntoTheEnum) {
  // Case, the choice of '_' or '-', and anything from '.' or '@' on make no difference. The region
  // matters only for Chinese here. A code must match whole, so "kor" is not taken as the start of
  // "korean", and a region without a language is Unknown.
  const struct {
    const char* code;
    LanguageCode expected;
  } cases[] = {
      {"ko", LanguageCode::Korean},
      {"ko_KR", LanguageCode::Korean},
      {"ko-KR", LanguageCode::Korean},
      {"KO_kr", LanguageCode::Korean},
      {"ko_KR.UTF-8", LanguageCode::Korean},
      {"en", LanguageCode::English},
      {"en_US", LanguageCode::English},
      {"en-GB", LanguageCode::English},
      {"id", LanguageCode::Indonesian},
      {"id_ID", LanguageCode::Indonesian},
      {"in", LanguageCode::Indonesian},  // what older Android reports
      {"in_ID", LanguageCode::Indonesian},
      {"ja", LanguageCode::Japanese},
      {"ja_JP", LanguageCode::Japanese},
      {"de_DE@euro", LanguageCode::German},
      {"pt_BR", LanguageCode::Portuguese},
      {"nb_NO", LanguageCode::Norwegian},
      {"iw", LanguageCode::Hebrew},
      {"sr_RS", LanguageCode::SerboCroatian},
      {"zh", LanguageCode::Chinese},
      {"zh_TW", LanguageCode::ChineseTraditional},
      {"zh_HK", LanguageCode::ChineseTraditional},
      {"zh-Hant", LanguageCode::ChineseTraditional},
      {"zh_CN", LanguageCode::ChineseSimplified},
      {"zh-Hans-HK", LanguageCode::ChineseSimplified},  // the script wins over the region
      {"zh-Hant-CN", LanguageCode::ChineseTraditional},
      {"korean", LanguageCode::Korean},  // --lang Korean
      {"", LanguageCode::Unknown},
      {"C", LanguageCode::Unknown},
      {"POSIX", LanguageCode::Unknown},
      {"xx_YY", LanguageCode::Unknown},
      {"kor", LanguageCode::Unknown},
      {"_KR", LanguageCode::Unknown},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(eng::LanguageFromIsoCode(c.code), c.expected) << '"' << c.code << '"';
  }
}

class DeviceLanguageTest : public ::testing::Test {
 protected:
  // Without this a forced language would leak into whichever test runs next in the same process.
  void TearDown() override {
    eng::SetDeviceLanguageOverride(std::nullopt);
    SDL_ResetHint(SDL_HINT_PREFERRED_LOCALES);
  }
  static void PreferLocales(const char* list) {
    // SDL reads this comma-separated list in place of the system's own locales. Override priority
    // makes it win even when the environment sets the same hint.
    SDL_SetHintWithPriority(SDL_HINT_PREFERRED_LOCALES, list, SDL_HINT_OVERRIDE);
  }
};

TEST_F(DeviceLanguageTest, FirstKnownPreferredLocaleWins) {
  PreferLocales("xx_YY,ja_JP,ko_KR");
  EXPECT_EQ(eng::DeviceLanguage(), LanguageCode::Japanese);
  PreferLocales("in_ID");
  EXPECT_EQ(eng::DeviceLanguage(), LanguageCode::Indonesian);
  PreferLocales("xx,yy_ZZ");
  // With no known locale the answer is English, not Unknown, so callers get a usable language.
  EXPECT_EQ(eng::DeviceLanguage(), LanguageCode::English);
}

TEST_F(DeviceLanguageTest, OverrideBeatsTheSystemUntilCleared) {
  PreferLocales("ja_JP");
  eng::SetDeviceLanguageOverride(LanguageCode::Korean);
  EXPECT_EQ(eng::DeviceLanguage(), LanguageCode::Korean);
  eng::SetDeviceLanguageOverride(std::nullopt);
  // The locale hint was left in place under the override, so Japanese coming back shows that
  // clearing returns to the list and not to the fallback.
  EXPECT_EQ(eng::DeviceLanguage(), LanguageCode::Japanese);
}

}  // namespace
