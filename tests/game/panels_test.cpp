// Panels on the real main scene: the open-panel list and the back key, the popup's two
// pages, the switches behind them, and the press feel of every button.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "content/Content.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Language.h"
#include "engine/savefile/SaveFile.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiSystem.h"
#include "game/audio/AudioFX_Manager.h"
#include "game/audio/BGM_Manager.h"
#include "game/flow/GameManager.h"
#include "game/flow/Lists.h"
#include "game/localization/CSVDatas_Localization.h"
#include "game/localization/LocalizationManager.h"
#include "game/settings/SaveConstData.h"
#include "game/settings/SettingInfo.h"
#include "game/ui/ButtonFX.h"
#include "game/ui/MessageBox.h"
#include "game/ui/Panel.h"
#include "game/ui/Panel_PopupInfo.h"
#include "support/EngineFixture.h"

namespace {

using eng::LanguageCode;
using kr::Panel;

// Loads the real main scene for each test, works the popup and the other panels by direct calls or
// by queued key and pointer input, then runs frames and checks what came of it: canvas groups,
// texts, the static open-panel list, the settings file, audio events and log lines. The device
// language is forced to English first, so a test with nothing stored starts from a known language.
// gm and popup point into the loaded scene, so a test that loads it again must go through
// LoadMain, which fetches both anew.
class PanelsTest : public test::EngineTest {
 protected:
  kr::GameManager* gm = nullptr;
  kr::Panel_PopupInfo* popup = nullptr;

  // The order matters: the language override is in place before the engine starts, and the content
  // is registered before LoadMain loads a scene by name.
  void SetUp() override {
    eng::SetDeviceLanguageOverride(LanguageCode::English);
    test::EngineTest::SetUp();
    content::RegisterAll();
    LoadMain();
  }
  // The override goes last, once the engine is down. It lives outside the fixture, so leaving it
  // set would carry English into whatever test runs next in the process.
  void TearDown() override {
    test::EngineTest::TearDown();
    eng::SetDeviceLanguageOverride(std::nullopt);
  }
  // Also called in the middle of a test to stand for a fresh start of the scene. The frame runs
  // before the lookups. A failed ASSERT here returns from this helper only, not from the test that
  // called it.
  void LoadMain() {
    ASSERT_TRUE(e().LoadSceneNow("Main"));
    e().Frame();
    gm = kr::GameManager::Instance();
    popup = e().FindObjectOfType<kr::Panel_PopupInfo>();
    ASSERT_NE(popup, nullptr);
  }

  // Paths are relative to the popup, such as "Page_Setting/Toggle_Music". It throws on a missing
  // object because an ASSERT cannot be used in a function that returns a value, and the helpers
  // below use the result without checking it.
  eng::Object* Obj(const std::string& path) {
    eng::Object* o = test::Need(e(), "Panel_PopupInfo").Find(path);
    if (!o) throw test::MissingObject("no object at Panel_PopupInfo/" + path);
    return o;
  }
  float Alpha(eng::Object* o) { return test::Need<eng::CanvasGroup>(*o).alpha; }
  float Alpha(const char* root) { return Alpha(&test::Need(e(), root)); }
  // Stricter than "not Hidden": the page's own alpha must be exactly 1, and touch is read from the
  // effective group, not from the page's own flag. A page at alpha 0.5 is neither shown nor
  // hidden, so a half-finished switch fails both checks.
  bool Shows(const char* page) {
    eng::Object* o = Obj(page);
    eng::GroupState g = eng::EffectiveGroup(o);
    return Alpha(o) == 1 && g.touchable;
  }
  bool Hidden(const char* page) {
    eng::Object* o = Obj(page);
    return Alpha(o) == 0 && !o->GetComponent<eng::CanvasGroup>()->blocksRaycasts;
  }
  eng::Toggle* Switch(const std::string& name) { return &test::Need<eng::Toggle>(*Obj("Page_Setting/" + name)); }
  eng::Toggle* Choice(const std::string& name) { return &test::Need<eng::Toggle>(*Obj("Page_Language/" + name)); }
  std::string TitleText() { return test::Need<eng::Text>(*Obj("Title")).text; }
  eng::Color TitleShadow() { return test::Need<eng::Shadow>(*Obj("Title")).effectColor; }
  eng::Color BoardColour() { return test::Need<eng::Image>(*Obj("Board")).color; }

  // A new SaveFile on every call, built from the data folder and not taken from SettingInfo, so
  // the tests check the file and not the value the game holds.
  eng::SaveFile Settings() { return eng::SaveFile(e().dataDir(), kr::SaveConstData::FilePath); }
  kr::MessageBox* Box() { return e().FindObjectOfType<kr::MessageBox>(); }
  // Press and release are queued together, so one call is one whole key press. The tests count on
  // that when they expect a single panel to close per call.
  void Back() {
    e().input().PushKeyDown("Escape");
    e().input().PushKeyUp("Escape");
    e().RunFrames(2);
  }
  // Screen pixels from the top-left corner, as a finger lands.
  eng::Vec2 FingerOn(eng::Object* o) {
    // The screen centre is measured from the bottom and the pointer from the top, so y is flipped:
    // on a screen 720 high, a centre at y 100 becomes a finger at y 620. With no centre the test
    // is marked failed but goes on with the point (0, 0).
    auto c = e().ui().ScreenCentre(e(), o);
    EXPECT_TRUE(c.has_value());
    return c ? eng::Vec2{c->x, float(e().screenHeight()) - c->y} : eng::Vec2{};
  }
  // Unlike calling SetIsOn on a switch, this goes through the pointer input at the object's place
  // on the screen.
  void Tap(eng::Object* o) {
    const eng::Vec2 p = FingerOn(o);
    e().input().PushPointerDown(p);
    e().input().PushPointerUp(p);
    e().RunFrames(2);
  }
  // Matches whole lines, "[info] " included, and counts from the last Log::Clear.
  int LogCount(const std::string& line) {
    const auto& lines = eng::Log::Lines();
    return int(std::count(lines.begin(), lines.end(), line));
  }
  static bool Same(eng::Color a, eng::Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
};

// --- the open-panel list and the back key ------------------------------------------------

TEST_F(PanelsTest, OpeningAnOpenPanelAgainRegistersItOnce) {
  struct Case {
    const char* name;
    Panel* panel;
    void (*open)(Panel*);
  };
  // The popup is opened through one of its pages, the others through the plain Open. The cast in
  // the first row holds because that row's panel is the popup itself.
  const Case cases[] = {
      {"popup", popup, [](Panel* p) { static_cast<kr::Panel_PopupInfo*>(p)->Open_Setting(); }},
      {"blueprints", gm->panel_BluePrint.get(), [](Panel* p) { p->Open(); }},
      {"missions", gm->panel_Mission.get(), [](Panel* p) { p->Open(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.panel, nullptr);
    c.open(c.panel);
    c.open(c.panel);
    EXPECT_EQ(c.panel->canvasGroup()->alpha, 1);
    // Comparing the whole list catches a double entry, which would read as two equal pointers, as
    // well as a panel left over from an earlier row.
    EXPECT_EQ(Panel::openPanels(), std::vector<Panel*>{c.panel});
    c.panel->Close();
    // The second Close must be harmless: the panel stays hidden and the list stays empty.
    c.panel->Close();
    EXPECT_EQ(c.panel->canvasGroup()->alpha, 0);
    EXPECT_FALSE(c.panel->canvasGroup()->blocksRaycasts);
    EXPECT_TRUE(Panel::openPanels().empty());
  }
}

TEST_F(PanelsTest, TheBackKeyClosesThePanelsInReverseOrderOfOpening) {
  gm->panel_BluePrint.get()->Open();
  // The popup is opened between the two lists, so its place in the order is tested from both
  // sides.
  popup->Open_Language();
  gm->panel_Mission.get()->Open();
  ASSERT_EQ(Panel::openPanels().size(), 3u);

  Back();
  EXPECT_EQ(Alpha("Panel_MisstionList"), 0);
  // The panel underneath must still be at full alpha, which proves that one press closed one panel
  // and not the whole stack.
  EXPECT_EQ(Alpha("Panel_PopupInfo"), 1);
  Back();
  EXPECT_EQ(Alpha("Panel_PopupInfo"), 0);
  EXPECT_EQ(Alpha("Panel_BlueprintList"), 1);
  Back();
  EXPECT_EQ(Alpha("Panel_BlueprintList"), 0);
  EXPECT_TRUE(Panel::openPanels().empty());
  EXPECT_FALSE(Box()->isOpen()) << "each press closed a panel and asked nothing";
}

TEST_F(PanelsTest, APanelKeptOffTheListOpensAndClosesButTheBackKeyPassesIt) {
  // Set before the popup opens. The popup is opened last, yet the first back press below goes to
  // the blueprint list, because the popup never entered the open-panel list.
  popup->AddOpenPanels = false;
  gm->panel_BluePrint.get()->Open();
  popup->Open_Setting();
  EXPECT_EQ(Alpha("Panel_PopupInfo"), 1);
  EXPECT_EQ(Panel::openPanels(), std::vector<Panel*>{gm->panel_BluePrint.get()});

  Back();
  EXPECT_EQ(Alpha("Panel_BlueprintList"), 0);
  EXPECT_EQ(Alpha("Panel_PopupInfo"), 1);
  Back();  // nothing left to close: the lobby's quit question
  EXPECT_EQ(Alpha("Panel_PopupInfo"), 1);
  EXPECT_TRUE(Box()->isOpen());

  // Being off the list bars only the back key; a direct Close still hides the popup.
  popup->Close();
  EXPECT_EQ(Alpha("Panel_PopupInfo"), 0);
}

// A destroyed panel leaves the list, whether or not its object ever woke (one that never
// did gets no destruction step); the back key then passes on to the next rule.
TEST_F(PanelsTest, ADestroyedPanelLeavesTheListEvenIfItNeverWoke) {
  for (bool everActive : {false, true}) {
    SCOPED_TRACE(everActive ? "woken" : "never active");
    // The builder switches the root off before it adds the components, so the panel does not wake
    // during the build. The "never active" round leaves it that way.
    eng::Object* o = e().Build("Panel_Extra", [](eng::Object& root) {
      root.SetActive(false);
      root.AddComponent<eng::CanvasGroup>()->Hide();
      root.AddComponent<Panel>();
    });
    if (everActive) o->SetActive(true);
    Panel* extra = o->GetComponent<Panel>();
    gm->panel_BluePrint.get()->Open();
    extra->Open();
    // Open registers the panel even while its object is inactive. Without this check the later one
    // could pass simply because the panel had never been listed.
    ASSERT_EQ(Panel::openPanels(), (std::vector<Panel*>{gm->panel_BluePrint.get(), extra}));
    eng::Destroy(o);
    // The list is checked after a full frame, so the entry has to be gone by then, not within the
    // Destroy call itself. A pointer left behind would make the next back press reach a dead
    // panel.
    e().Frame();
    EXPECT_EQ(Panel::openPanels(), std::vector<Panel*>{gm->panel_BluePrint.get()});
    Back();  // closes the blueprint list, the one live panel left
    EXPECT_EQ(Alpha("Panel_BlueprintList"), 0);
    EXPECT_FALSE(Box()->isOpen());
    Back();  // nothing left to close: the lobby's quit question
    ASSERT_TRUE(Box()->isOpen());
    // Answering no closes the question, so the second round starts with the box shut and its own
    // check for a closed box means something.
    Box()->OnClick_No();
  }
}

// --- the popup's pages -----------------------------------------------------------------------

TEST_F(PanelsTest, SwitchingPagesWhileOpenRedressesThePopupAndKeepsItsPlace) {
  // Index 0 dresses the settings page and index 1 the language page. The two colours must differ,
  // or the checks below would pass even if the popup kept its first look.
  ASSERT_EQ(popup->col_titles.size(), 2u);
  ASSERT_EQ(popup->col_panels.size(), 2u);
  ASSERT_FALSE(Same(popup->col_titles[0], popup->col_titles[1]));
  ASSERT_FALSE(Same(popup->col_panels[0], popup->col_panels[1]));
  EXPECT_TRUE(Hidden("Page_Setting"));
  EXPECT_TRUE(Hidden("Page_Language"));

  popup->Open_Setting();
  EXPECT_EQ(TitleText(), "Settings");
  EXPECT_TRUE(Same(TitleShadow(), popup->col_titles[0]));
  EXPECT_TRUE(Same(BoardColour(), popup->col_panels[0]));
  EXPECT_TRUE(Shows("Page_Setting"));
  EXPECT_TRUE(Hidden("Page_Language"));

  popup->Open_Language();
  EXPECT_EQ(TitleText(), "Language");
  EXPECT_TRUE(Same(TitleShadow(), popup->col_titles[1]));
  EXPECT_TRUE(Same(BoardColour(), popup->col_panels[1]));
  EXPECT_TRUE(Hidden("Page_Setting"));
  EXPECT_TRUE(Shows("Page_Language"));
  // Changing the page of an open popup neither adds a second entry nor drops the first.
  EXPECT_EQ(Panel::openPanels(), std::vector<Panel*>{popup});
}

TEST_F(PanelsTest, ShowingThePagesWritesNoSettingAndShowsTheCurrentValues) {
  // Showing a page sets its switches from code. If that counted as a choice, the file would appear
  // or the language's name would be logged, so the pages are shown in turn, across a close as
  // well, before both are checked.
  popup->Open_Setting();
  popup->Open_Language();
  popup->Open_Setting();
  popup->Close();
  popup->Open_Language();
  e().RunFrames(3);

  EXPECT_FALSE(Settings().FileExists());
  EXPECT_TRUE(Switch("Toggle_Music")->isOn());
  EXPECT_TRUE(Switch("Toggle_Sound")->isOn());
  EXPECT_TRUE(Choice("Toggle_English")->isOn());
  EXPECT_FALSE(Choice("Toggle_Korean")->isOn());
  EXPECT_FALSE(Choice("Toggle_Indonesian")->isOn());
  EXPECT_EQ(kr::LocalizationManager::Instance()->CurLanguage(), LanguageCode::English);
  EXPECT_EQ(LogCount("[info] English"), 0);
}

TEST_F(PanelsTest, TheSettingsPageShowsTheStoredSwitches) {
  struct Case {
    bool music, sound;
  };
  // From the default of both on, the music value flips in every row (off, on, off, on), so a page
  // that kept its old picture would fail at once. The values are saved while the popup is closed,
  // so opening it has to pick them up.
  for (Case c : {Case{false, true}, Case{true, false}, Case{false, false}, Case{true, true}}) {
    SCOPED_TRACE(testing::Message() << "music " << c.music << " sound " << c.sound);
    kr::SettingInfo::Instance()->Save_BGMState(c.music);
    kr::SettingInfo::Instance()->Save_AudioFXState(c.sound);
    popup->Open_Setting();
    EXPECT_EQ(Switch("Toggle_Music")->isOn(), c.music);
    EXPECT_EQ(Switch("Toggle_Sound")->isOn(), c.sound);
    // The picture says it too: a crossed-out note while the music is off.
    eng::Toggle* music = Switch("Toggle_Music");
    EXPECT_EQ(music->targetImage.get()->sprite, c.music ? music->spriteOn : music->spriteOff);
    popup->Close();
  }
}

TEST_F(PanelsTest, TheSwitchesStoreTheChoiceAndTurnTheSoundAtOnce) {
  kr::BGM_Manager* bgm = kr::BGM_Manager::Instance();
  // Without music playing at the start, the check that the switch silences it would prove nothing.
  ASSERT_TRUE(bgm->Audio()->isPlaying()) << "the lobby's music";
  popup->Open_Setting();

  Switch("Toggle_Music")->SetIsOn(false);
  EXPECT_FALSE(bgm->IsOn());
  EXPECT_FALSE(bgm->Audio()->isPlaying());
  // The fallback is the opposite of the expected value, here and in the reads below: if the key
  // had not been written, GetBool would return true and the test would fail.
  EXPECT_FALSE(Settings().GetBool(kr::SaveConstData::Key_BGMState, true));

  Switch("Toggle_Music")->SetIsOn(true);
  EXPECT_TRUE(bgm->Audio()->isPlaying());
  EXPECT_TRUE(Settings().GetBool(kr::SaveConstData::Key_BGMState, false));

  Switch("Toggle_Sound")->SetIsOn(false);
  EXPECT_FALSE(kr::AudioFX_Manager::Instance()->IsOn());
  EXPECT_FALSE(Settings().GetBool(kr::SaveConstData::Key_AudioFXState, true));
  // Cleared after the switch is thrown, so only what the tap on the close button causes is looked
  // at.
  audio().ClearEvents();
  Tap(Obj("Btn_Close"));
  for (const eng::AudioEvent& ev : audio().Events()) EXPECT_NE(ev.kind, eng::AudioEvent::Play) << ev.clip;
}

TEST_F(PanelsTest, TheStoredSwitchesReachTheNewSceneBeforeItsMusicStarts) {
  struct Case {
    bool music, sound;
  };
  for (Case c : {Case{false, true}, Case{true, false}}) {
    SCOPED_TRACE(testing::Message() << "music " << c.music << " sound " << c.sound);
    kr::SettingInfo::Instance()->Save_BGMState(c.music);
    kr::SettingInfo::Instance()->Save_AudioFXState(c.sound);
    // Cleared before the load, so a start of the music during loading is counted. Music that began
    // and was then silenced would leave one Play event where the first row expects none.
    audio().ClearEvents();
    LoadMain();
    e().RunFrames(3);
    EXPECT_EQ(kr::BGM_Manager::Instance()->IsOn(), c.music);
    EXPECT_EQ(kr::AudioFX_Manager::Instance()->IsOn(), c.sound);
    EXPECT_EQ(kr::BGM_Manager::Instance()->Audio()->isPlaying(), c.music);
    int plays = 0;
    for (const eng::AudioEvent& ev : audio().Events()) plays += ev.kind == eng::AudioEvent::Play;
    EXPECT_EQ(plays, c.music ? 1 : 0) << "the music, once, and only when it is on";
  }
}

TEST_F(PanelsTest, ALanguageChoiceLogsItsNameRelabelsAndStores) {
  struct Case {
    const char* toggle;
    LanguageCode language;
    const char* log;
    const char* title;  // the popup's own title, relabelled
    const char* music;  // a label on the page that is hidden
  };
  // The game starts in English, so with English as the last row every tap is a real change, and
  // the loop ends on the language that is tapped again below.
  const Case cases[] = {
      {"Toggle_Korean", LanguageCode::Korean, "[info] Korean", "언어", "배경 음악"},
      {"Toggle_Indonesian", LanguageCode::Indonesian, "[info] Indonesian", "Bahasa", "Musik"},
      {"Toggle_English", LanguageCode::English, "[info] English", "Language", "Music"},
  };
  popup->Open_Language();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toggle);
    eng::Log::Clear();
    Tap(Obj(std::string("Page_Language/") + c.toggle));
    EXPECT_TRUE(Choice(c.toggle)->isOn());
    // The switch that went off says nothing: one line, the chosen language's.
    for (const char* line : {"[info] Korean", "[info] English", "[info] Indonesian"})
      EXPECT_EQ(LogCount(line), line == std::string(c.log) ? 1 : 0) << line;
    EXPECT_EQ(kr::LocalizationManager::Instance()->CurLanguage(), c.language);
    EXPECT_EQ(kr::SettingInfo::Instance()->Load_LanguageState(), c.language);
    EXPECT_EQ(TitleText(), c.title);
    EXPECT_EQ(test::Need<eng::Text>(*Obj("Page_Setting/Toggle_Music/Label")).text, c.music);
    for (const char* other : {"Toggle_Korean", "Toggle_English", "Toggle_Indonesian"})
      if (std::string(other) != c.toggle) EXPECT_FALSE(Choice(other)->isOn()) << other;
  }
  // The last row has just logged English once; without clearing, the count below would be 1 even
  // if the second tap did nothing.
  eng::Log::Clear();
  Tap(Obj("Page_Language/Toggle_English"));  // already chosen: the group keeps it on
  EXPECT_TRUE(Choice("Toggle_English")->isOn());
  EXPECT_EQ(LogCount("[info] English"), 0);
}

// A language is a column of the text table: a table whose header adds Japanese gives
// the language page a fourth switch, which chooses, relabels and stores Japanese.
TEST_F(PanelsTest, ALanguageTheTableAddsGetsASwitchOfItsOwn) {
  // The table is replaced before the scene is loaded again, and LoadMain then fetches the new
  // popup. Each language's own name is the same in all columns, so its switch reads alike whatever
  // language is current.
  ASSERT_TRUE(kr::CSVDatas_Localization::Load(
      "key,Korean,English,Indonesian,Japanese\n"
      "UIText_Title_Language,언어,Language,Bahasa,げんご\n"
      "UIText_Language_Korean,한국어,한국어,한국어,한국어\n"
      "UIText_Language_English,English,English,English,English\n"
      "UIText_Language_Indonesian,Bahasa Indonesia,Bahasa Indonesia,Bahasa Indonesia,Bahasa Indonesia\n"
      "UIText_Language_Japanese,日本語,日本語,日本語,日本語\n"));
  LoadMain();
  popup->Open_Language();
  const char* toggles[] = {"Toggle_Korean", "Toggle_English", "Toggle_Indonesian", "Toggle_Japanese"};
  auto box = [&](const char* toggle) {
    return test::Need<eng::RectTransform>(*Obj(std::string("Page_Language/") + toggle)).ScreenRect();
  };
  // Screen y grows upwards, so a row's top edge (y + h) must lie below the bottom edge (y) of the
  // row before it. A row at y 200 and 80 high tops out at 280 and passes under one at 300; rows
  // that merely touch fail.
  for (std::size_t i = 1; i < 4; ++i)  // four rows, top to bottom, in the table's order, apart
    EXPECT_LT(box(toggles[i]).y + box(toggles[i]).h, box(toggles[i - 1]).y) << toggles[i];
  eng::Log::Clear();
  Tap(Obj("Page_Language/Toggle_Japanese"));
  EXPECT_TRUE(Choice("Toggle_Japanese")->isOn());
  EXPECT_FALSE(Choice("Toggle_English")->isOn());
  EXPECT_EQ(LogCount("[info] Japanese"), 1);
  EXPECT_EQ(kr::LocalizationManager::Instance()->CurLanguage(), LanguageCode::Japanese);
  EXPECT_EQ(kr::SettingInfo::Instance()->Load_LanguageState(), LanguageCode::Japanese);
  EXPECT_EQ(TitleText(), "げんご");
  EXPECT_EQ(test::Need<eng::Text>(*Obj("Page_Language/Toggle_Japanese/Label")).text, "日本語");
  EXPECT_EQ(kr::LocalizationManager::Instance()->GetCurLanguageName(), "日本語");
  // Opened again, the page shows the added language as the current one.
  popup->Open_Setting();
  popup->Open_Language();
  EXPECT_TRUE(Choice("Toggle_Japanese")->isOn());
}

TEST_F(PanelsTest, AHiddenLanguagePageNoLongerListens) {
  popup->Open_Language();
  popup->Open_Setting();
  // Set directly, since the page is hidden by now. The switch itself does change, but nothing may
  // follow from it: no new language, no log line, no file.
  Choice("Toggle_Indonesian")->SetIsOn(true);
  EXPECT_EQ(kr::LocalizationManager::Instance()->CurLanguage(), LanguageCode::English);
  EXPECT_FALSE(eng::Log::Contains("[info] Indonesian"));
  EXPECT_FALSE(Settings().FileExists());

  // Shown again, it puts the current language back on before it listens.
  popup->Open_Language();
  EXPECT_TRUE(Choice("Toggle_English")->isOn());
  EXPECT_FALSE(Choice("Toggle_Indonesian")->isOn());
  EXPECT_FALSE(Settings().FileExists());
}

// --- the press feel ---------------------------------------------------------------------------

TEST_F(PanelsTest, EveryButtonOfTheSceneHasThePressFeelWithAClick) {
  std::vector<eng::Button*> buttons = e().FindObjectsOfType<eng::Button>(true);
  // An empty result would let the loop pass without checking a single button.
  ASSERT_FALSE(buttons.empty());
  for (eng::Button* b : buttons) {
    auto* fx = b->GetComponent<kr::ButtonFX>();
    ASSERT_NE(fx, nullptr) << b->gameObject()->Path();
    EXPECT_TRUE(fx->tween);
    ASSERT_TRUE(fx->audioclip) << b->gameObject()->Path();
    EXPECT_EQ(fx->audioclip->name, "AudioFiles/fx/click");
  }
}

TEST_F(PanelsTest, APressShrinksTheButtonAndTheReleaseAnywhereGrowsItBackAndClicks) {
  for (bool tween : {true, false}) {
    SCOPED_TRACE(tween ? "tween" : "sound only");
    eng::Object* btn = e().Find("Btn_Play");
    btn->GetComponent<kr::ButtonFX>()->tween = tween;
    auto scale = [&] { return btn->transform().localScale().x; };
    // Counts from the last ClearEvents and filters by clip, so other sounds do not disturb it. The
    // total is cumulative: still 1 at the end of a round means that growing back brought no second
    // click.
    auto clicks = [&] {
      int n = 0;
      for (const eng::AudioEvent& ev : audio().Events())
        n += ev.kind == eng::AudioEvent::Play && ev.clip == "AudioFiles/fx/click";
      return n;
    };
    audio().ClearEvents();

    e().input().PushPointerDown(FingerOn(btn));
    // Caught partway: after 0.125 s the scale must lie strictly between the pressed scale and 1,
    // so a jump straight to the end fails. After 0.325 s in all it must have arrived. With the
    // tween off it stays at 1 throughout.
    e().RunSeconds(0.125);
    if (tween) {
      EXPECT_LT(scale(), 1.0f);
      EXPECT_GT(scale(), kr::ButtonFX::kPressedScale);
    }
    e().RunSeconds(0.2);
    EXPECT_FLOAT_EQ(scale(), tween ? kr::ButtonFX::kPressedScale : 1.0f);
    EXPECT_EQ(clicks(), 0) << "the click comes with the release";

    // Let go off the button: the feel and the click, but not the button's action.
    e().input().PushPointerMove({5, 5});
    e().input().PushPointerUp({5, 5});
    e().RunFrames(1);
    EXPECT_EQ(clicks(), 1);
    e().RunSeconds(0.125);
    if (tween) EXPECT_LT(scale(), 1.0f);
    e().RunSeconds(0.2);
    EXPECT_FLOAT_EQ(scale(), 1.0f);
    EXPECT_EQ(clicks(), 1);
  }
  // Time for a game to have started and the lobby to have faded, had either release counted as a
  // press of the play button.
  e().RunSeconds(1.2);
  EXPECT_EQ(Alpha("MainPanel"), 1) << "released off the play control: no game started";
}

}  // namespace
