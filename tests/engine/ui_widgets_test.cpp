// Toggles and their exclusive groups, scroll views, layout groups and size fitters.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiSystem.h"
#include "support/EngineFixture.h"

namespace {

using eng::Rect;
using eng::Vec2;

// Base of the fixtures here: each test starts with an empty canvas on the default screen. The
// expected numbers rely on that canvas being 1280 x 720 units with one unit per pixel, so its
// centre is {640, 360}.
class UiWidgets : public test::EngineTest {
 protected:
  eng::Object* canvas = nullptr;
  void SetUp() override {
    test::EngineTest::SetUp();
    MakeCanvas();
  }
  void MakeCanvas() {
    canvas = e().CreateObject("Canvas");
    canvas->AddComponent<eng::RectTransform>();
    canvas->AddComponent<eng::Canvas>();
  }
  // The same empty canvas on another screen.
  void Restart(int w, int h) {
    eng::EngineConfig cfg;
    cfg.width = w;
    cfg.height = h;
    // The old engine is destroyed before the new one is built, so the two are not alive together.
    // Pointers to objects made earlier must not be used after this; canvas is set again by
    // MakeCanvas, and a scroll test has to call Build again.
    engine.reset();
    engine = std::make_unique<eng::Engine>(cfg);
    MakeCanvas();
  }
  // pos is an offset in canvas units from the anchor, x right and y up. With the default anchor in
  // the parent's centre, a box at {-200, 0} on the canvas is centred at pixel x 640 - 200 = 440.
  eng::Object* Box(eng::Object* parent, const std::string& name, Vec2 pos, Vec2 size, Vec2 anchor = {0.5f, 0.5f}) {
    eng::Object* o = e().CreateObject(name, parent);
    o->AddComponent<eng::RectTransform>()->SetAnchoredBox(anchor, pos, size);
    return o;
  }
  // The rectangle the UI system's own pass gives the object now.
  Rect Laid(eng::Object* o) {
    // Layout runs here without a frame, so a rectangle can be read straight after a change. The
    // rect has y up, with its top edge at y + h.
    e().ui().Layout(e());
    return o->GetComponent<eng::RectTransform>()->rect;
  }
  // Top-left screen pixels, as a finger lands.
  void Tap(Vec2 topLeft) {
    // Both events are queued before a frame runs, so a press and release that come this close
    // together must still count as a tap.
    e().input().PushPointerDown(topLeft);
    e().input().PushPointerUp(topLeft);
    e().RunFrames(3);
  }
};

// --- toggles ---------------------------------------------------------------------------

class UiToggleTest : public UiWidgets {
 protected:
  // One log shared by all toggles of a test, as "name:on" or "name:off", so the order of events
  // between different toggles can be checked too.
  std::vector<std::string> events;
  // A switch as the settings page has one: a background that takes the touch, a check mark.
  eng::Toggle* MakeToggle(const std::string& name, Vec2 pos = {0, 0}) {
    eng::Object* o = Box(canvas, name, pos, {120, 120});
    o->AddComponent<eng::Image>();
    auto* t = o->AddComponent<eng::Toggle>();
    eng::Object* mark = Box(o, name + "_mark", {0, 0}, {80, 80});
    t->graphic = mark->AddComponent<eng::Image>();
    // name is captured by copy, since the reference may be to a temporary that is gone once
    // MakeToggle returns.
    t->AddListener([this, name](bool v) { events.push_back(name + (v ? ":on" : ":off")); });
    return t;
  }
  using Events = std::vector<std::string>;
};

TEST_F(UiToggleTest, ValueChangeFiresOnceAndQuietChangesFireNone) {
  eng::Toggle* t = MakeToggle("music");
  t->SetIsOn(true);
  t->SetIsOn(true);  // no change, no event
  EXPECT_EQ(events, Events{"music:on"});

  // The quiet change really stores the value: SetIsOn(false) below finds nothing to change and
  // adds no event, while the later SetIsOn(true) is a change again and adds the second "music:on".
  t->SetIsOnWithoutNotify(false);
  EXPECT_FALSE(t->isOn());
  t->SetIsOn(false);
  EXPECT_EQ(events, Events{"music:on"});

  t->SetIsOn(true);
  EXPECT_EQ(events, (Events{"music:on", "music:on"}));
}

TEST_F(UiToggleTest, RemoveAllListenersRemovesEveryRunTimeHandler) {
  eng::Toggle* t = MakeToggle("fx");
  int second = 0;
  t->AddListener([&](bool) { ++second; });
  // This drops both the logging handler that MakeToggle added and the counter added above.
  t->RemoveAllListeners();
  t->SetIsOn(true);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(second, 0);

  // Re-linked as a page does when it opens again: only the new handler hears.
  t->AddListener([&](bool) { ++second; });
  // The toggle was left on above, so false is a real change and second goes from 0 to 1. The log
  // stays empty because its handler was not added again.
  t->SetIsOn(false);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(second, 1);
}

TEST_F(UiToggleTest, ItsPicturesFollowTheValue) {
  eng::Toggle* t = MakeToggle("fx");
  eng::Object* off = Box(t->gameObject(), "cross", {0, 0}, {80, 80});
  t->offGraphic = off->AddComponent<eng::Image>();
  auto* face = t->gameObject()->GetComponent<eng::Image>();
  t->targetImage = face;
  // The sprites are empty, but shared_ptr compares by address, so two separate objects are enough
  // to tell which one the face shows.
  t->spriteOn = std::make_shared<eng::Sprite>();
  t->spriteOff = std::make_shared<eng::Sprite>();
  e().RunFrames(1);  // wired after creation: the first frame shows the value
  EXPECT_FALSE(t->graphic.get()->enabled());
  EXPECT_TRUE(t->offGraphic.get()->enabled());
  EXPECT_EQ(face->sprite, t->spriteOff);

  // Both setters must update the pictures within the call, as no frame is run in this loop. Each
  // pass ends with the toggle off, so the next one starts with a real change.
  for (bool quiet : {false, true}) {
    if (quiet) t->SetIsOnWithoutNotify(true); else t->SetIsOn(true);
    EXPECT_TRUE(t->graphic.get()->enabled()) << quiet;
    EXPECT_FALSE(t->offGraphic.get()->enabled()) << quiet;
    EXPECT_EQ(face->sprite, t->spriteOn) << quiet;
    t->SetIsOnWithoutNotify(false);
    EXPECT_FALSE(t->graphic.get()->enabled()) << quiet;
    EXPECT_EQ(face->sprite, t->spriteOff) << quiet;
  }
}

class UiToggleGroupTest : public UiToggleTest {
 protected:
  eng::ToggleGroup* group = nullptr;
  eng::Toggle *korean = nullptr, *english = nullptr, *indonesian = nullptr;
  // The language page: three switches, one group, English current.
  void SetUp() override {
    UiToggleTest::SetUp();
    group = canvas->AddComponent<eng::ToggleGroup>();
    korean = MakeToggle("ko", {-200, 0});
    english = MakeToggle("en", {0, 0});
    indonesian = MakeToggle("id", {200, 0});
    // All three are still off when they join. English is then switched on quietly, so a test
    // starts with an empty log.
    for (eng::Toggle* t : {korean, english, indonesian}) t->SetGroup(group);
    english->SetIsOnWithoutNotify(true);
    e().RunFrames(1);
  }
  // The order is Korean, English, Indonesian; {true, false, false} means Korean is on.
  std::vector<bool> States() const { return {korean->isOn(), english->isOn(), indonesian->isOn()}; }
};

TEST_F(UiToggleGroupTest, TurningOneOnTurnsTheOthersOffBeforeItsOwnEvent) {
  korean->SetIsOn(true);
  EXPECT_EQ(States(), (std::vector<bool>{true, false, false}));
  // The one that was on hears false first; exactly one true per change, and last.
  EXPECT_EQ(events, (Events{"en:off", "ko:on"}));

  // A handler of the true event sees the group already settled.
  std::vector<bool> seen;
  // This handler is added after the logging one. It copies the states during the event itself, so
  // a group that settled only after its handlers ran would fail the check.
  indonesian->AddListener([&](bool v) {
    if (v) seen = States();
  });
  events.clear();
  indonesian->SetIsOn(true);
  EXPECT_EQ(seen, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(events, (Events{"ko:off", "id:on"}));
  EXPECT_EQ(group->ActiveToggle(), indonesian);
}

TEST_F(UiToggleGroupTest, SwitchingOffTheOnlyOneOnFollowsAllowSwitchOff) {
  // With allow false the request is refused: the toggle stays on and no event fires. With allow
  // true it goes off with one event, and the group is left with none on.
  struct Case {
    bool allow;
    bool staysOn;
  } cases[] = {{false, true}, {true, false}};
  for (const Case& c : cases) {
    group->allowSwitchOff = c.allow;
    // Puts English on whatever the previous case left, so the cases do not depend on their order.
    english->SetIsOnWithoutNotify(true);
    events.clear();
    english->SetIsOn(false);
    EXPECT_EQ(english->isOn(), c.staysOn) << c.allow;
    EXPECT_EQ(events.size(), c.staysOn ? 0u : 1u) << c.allow;
    EXPECT_EQ(group->AnyTogglesOn(), c.staysOn) << c.allow;
  }
}

TEST_F(UiToggleGroupTest, QuietChangesAndJoiningKeepTheGroupExclusive) {
  // English goes off as a result, and it too must do so without an event.
  korean->SetIsOnWithoutNotify(true);
  EXPECT_EQ(States(), (std::vector<bool>{true, false, false}));
  EXPECT_TRUE(events.empty());

  // A fourth switch that joins while on takes over, silently.
  eng::Toggle* japanese = MakeToggle("ja", {0, 200});
  // Not yet a member, so Korean stays on for now; it is SetGroup that makes Korean give way.
  japanese->SetIsOnWithoutNotify(true);
  japanese->SetGroup(group);
  EXPECT_EQ(States(), (std::vector<bool>{false, false, false}));
  EXPECT_TRUE(events.empty());

  // Leaving the group frees it.
  japanese->SetGroup(nullptr);
  // Were Japanese still a member, this would switch it off. Now both are on at once.
  english->SetIsOn(true);
  EXPECT_TRUE(japanese->isOn());
}

TEST_F(UiToggleGroupTest, ADestroyedMemberLeavesTheGroup) {
  // english dangles once the object is gone, so States(), which reads all three pointers, must not
  // be called after this.
  eng::Destroy(english->gameObject());
  e().RunFrames(1);
  EXPECT_EQ(group->toggles().size(), 2u);
  // The destroyed member was the one that was on. No other is switched on in its place, even
  // though the group does not allow switching off.
  EXPECT_FALSE(group->AnyTogglesOn());
  korean->SetIsOn(true);
  indonesian->SetIsOn(true);
  EXPECT_FALSE(korean->isOn());
  // The destruction itself logs nothing: there is no "en:off" at the front.
  EXPECT_EQ(events, (Events{"ko:on", "ko:off", "id:on"}));
}

TEST_F(UiToggleGroupTest, ATapGoesThroughThePointerPath) {
  // English (centre of the screen) is on and may not be switched off.
  Tap({640, 360});
  EXPECT_TRUE(english->isOn());
  EXPECT_TRUE(events.empty());

  Tap({440, 360});  // Korean, 200 units left
  EXPECT_EQ(States(), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(events, (Events{"en:off", "ko:on"}));

  // Without a group a tap flips both ways.
  korean->SetGroup(nullptr);
  events.clear();
  // Korean was left on by the tap before and leaving the group did not change that, so this tap
  // switches it off, which the group would have refused.
  Tap({440, 360});
  EXPECT_FALSE(korean->isOn());
  EXPECT_EQ(events, Events{"ko:off"});
}

TEST_F(UiToggleTest, ANonInteractableToggleOrUiGroupTakesNoTap) {
  // None is the control case: the same tap at the same place must work, which shows that the other
  // two fail because of the block and not because the tap missed.
  enum Block { OwnSwitch, UiGroup, None };
  for (Block b : {OwnSwitch, UiGroup, None}) {
    eng::Object* page = Box(canvas, "page", {0, 0}, {400, 400});
    eng::Toggle* t = MakeToggle("fx");
    t->gameObject()->SetParent(page, false);
    // Still touchable (it blocks what is below), only not interactable.
    if (b == UiGroup) page->AddComponent<eng::CanvasGroup>()->interactable = false;
    if (b == OwnSwitch) t->interactable = false;
    events.clear();
    Tap({640, 360});
    EXPECT_EQ(t->isOn(), b == None) << b;
    EXPECT_EQ(events.size(), b == None ? 1u : 0u) << b;
    // The page must be gone before the next pass, which puts a new page and toggle at the same
    // point.
    eng::Destroy(page);
    e().RunFrames(1);
  }
}

// --- scroll view -------------------------------------------------------------------------

class UiScrollRectTest : public UiWidgets {
 protected:
  eng::ScrollRect* scroll = nullptr;
  eng::Object* content = nullptr;
  // A 400x300 viewport in the middle of the screen; content anchored to its top.
  void Build(float contentHeight) {
    eng::Object* view = Box(canvas, "view", {0, 0}, {400, 300});
    view->AddComponent<eng::Image>();
    scroll = view->AddComponent<eng::ScrollRect>();
    content = e().CreateObject("content", view);
    auto* rt = content->AddComponent<eng::RectTransform>();
    rt->pivot = {0.5f, 1};
    // Both anchors lie on the viewport's top edge, so the content takes the viewport's width and
    // its height comes from offsetMin.y alone. With the pivot at the top, a later change of height
    // moves the bottom edge.
    rt->SetStretch({0, 1}, {1, 1});
    rt->offsetMin.y = -contentHeight;
    content->AddComponent<eng::Image>();
    scroll->content = rt;
  }
  eng::RectTransform* contentRt() { return content->GetComponent<eng::RectTransform>(); }
  // How far the content's top has gone above the viewport's top.
  float Scrolled() {
    // With y up, the difference of the two top edges is 0 at the start of the list and equals the
    // hidden height at its end.
    Rect v = Laid(scroll->gameObject()), c = Laid(content);
    return (c.y + c.h) - (v.y + v.h);
  }
};

TEST_F(UiScrollRectTest, NormalisedPositionMovesTheContentAndClamps) {
  Build(1000);  // 700 units hidden
  // Position 1 is the top and 0 the bottom, so scrolled = (1 - position) * 700: 0.25 gives 525.
  // Values outside the range are clamped, 1.7 to 1 and -3 to 0.
  struct Case {
    float set, reads, scrolled;
  } cases[] = {{0, 0, 700}, {1, 1, 0}, {0.25f, 0.25f, 525}, {1.7f, 1, 0}, {-3, 0, 700}};
  for (const Case& c : cases) {
    scroll->SetVerticalNormalizedPosition(c.set);
    e().RunFrames(1);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), c.reads, 1e-4) << c.set;
    EXPECT_NEAR(Scrolled(), c.scrolled, 0.01) << c.set;
  }
}

TEST_F(UiScrollRectTest, ContentThatFitsDoesNotScroll) {
  Build(200);
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);
  // Neither this nor the drag of 160 pixels upwards below may move content that is shorter than
  // its viewport.
  scroll->SetVerticalNormalizedPosition(0);
  e().input().PushPointerDown({640, 360});
  e().RunFrames(1);
  e().input().PushPointerMove({640, 200});
  e().RunFrames(1);
  e().input().PushPointerUp({640, 200});
  e().RunFrames(1);
  EXPECT_FLOAT_EQ(Scrolled(), 0);
}

TEST_F(UiScrollRectTest, DraggingFollowsTheFingerAtAnyScreenSizeAndStopsAtTheEnds) {
  for (int w : {1280, 1920}) {
    Restart(w, w * 9 / 16);
    Build(1000);
    const float px = w / 1280.0f;  // screen pixels per canvas unit
    // Half of the 16:9 height is w * 9 / 32: 360 for a width of 1280, 540 for 1920.
    const Vec2 centre{w * 0.5f, w * 9 / 32.0f};
    e().input().PushPointerDown(centre);
    e().RunFrames(1);
    // Pointer pixels count down from the top, so moving up subtracts. At 1920 wide px is 1.5, and
    // 100 units are 150 pixels.
    e().input().PushPointerMove({centre.x, centre.y - 100 * px});  // finger 100 units up
    e().RunFrames(1);
    EXPECT_TRUE(scroll->dragging());
    EXPECT_NEAR(Scrolled(), 100, 0.05) << w;
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1 - 100 / 700.0f, 1e-4) << w;

    // Far past the end in one move: the content must stop at 700 in that same frame, with no
    // overshoot. The move after it does the same at the top.
    e().input().PushPointerMove({centre.x, centre.y - 5000 * px});
    e().RunFrames(1);
    EXPECT_NEAR(Scrolled(), 700, 0.05) << w;
    e().input().PushPointerMove({centre.x, centre.y + 5000 * px});
    e().RunFrames(1);
    EXPECT_NEAR(Scrolled(), 0, 0.05) << w;
    e().input().PushPointerUp(centre);
    e().RunFrames(1);
    EXPECT_FALSE(scroll->dragging());
  }
}

// A press on a button, or on a list that fits its own view, inside a view that slides:
// a tap is the button's, a drag past the tap slop slides the view with the finger from
// where it came down and clicks nothing. In a view that fits, the press stays where it
// landed.
TEST_F(UiScrollRectTest, ADragFromAButtonOrAFittingListInsideAViewSlidesTheView) {
  struct Case {
    const char* on;
    float contentHeight;
    float dragUp;  // screen pixels; 0: a tap
    float scrolled;
    int clicks;
  } cases[] = {
      {"button", 1000, 0, 0, 1},         {"button", 1000, 100, 100, 0}, {"button", 1000, 8, 0, 1},
      {"button", 200, 100, 0, 0},        {"inner list", 1000, 100, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.on) + " " + std::to_string(c.dragUp) + " in " + std::to_string(c.contentHeight));
    Restart(1280, 720);
    Build(c.contentHeight);
    // The button at the top of the content, a fitting list under it.
    eng::Object* b = Box(content, "button", {0, -50}, {400, 100}, {0.5f, 1});
    b->AddComponent<eng::Image>();
    int clicks = 0;
    b->AddComponent<eng::Button>()->AddListener([&] { ++clicks; });
    eng::Object* inner = Box(content, "inner", {0, -175}, {400, 150}, {0.5f, 1});
    inner->AddComponent<eng::Image>();
    auto* innerScroll = inner->AddComponent<eng::ScrollRect>();
    eng::Object* rows = Box(inner, "rows", {0, 0}, {400, 100});
    innerScroll->content = rows->GetComponent<eng::RectTransform>();
    e().RunFrames(1);
    // The view's top edge is at screen y 210: the button from 210 to 310, the list under it.
    const Vec2 at{640, std::string(c.on) == "button" ? 260.0f : 360.0f};
    e().input().PushPointerDown(at);
    e().RunFrames(1);
    for (float up = 4; up <= c.dragUp; up += 4) {
      e().input().PushPointerMove({at.x, at.y - up});
      e().RunFrames(1);
    }
    e().input().PushPointerUp({at.x, at.y - c.dragUp});
    e().RunFrames(2);
    EXPECT_NEAR(Scrolled(), c.scrolled, 0.05);
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_FALSE(b->GetComponent<eng::Button>()->pressed());
  }
}

TEST_F(UiScrollRectTest, ContentThatShrinksIsPulledBackInside) {
  Build(1000);
  scroll->SetVerticalNormalizedPosition(0);
  // The content was scrolled by 700, but with 500 - 300 = 200 hidden it may now go no further than
  // 200. The next frame must pull it back, and the position still reads 0, the bottom.
  eng::SetLayoutSize(*contentRt(), 1, 500);  // a shorter list: 200 hidden now
  e().RunFrames(1);
  EXPECT_NEAR(Scrolled(), 200, 0.01);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4);
}

TEST_F(UiScrollRectTest, PositionSetInTheFrameTheListIsFilledUsesItsNewSize) {
  Build(0);
  auto* list = content->AddComponent<eng::VerticalLayoutGroup>();
  list->spacing = 10;
  // The fitter takes its height from the layout group, so the content's height of 0 from Build is
  // out of date as soon as the rows are added.
  content->AddComponent<eng::ContentSizeFitter>()->verticalFit = eng::ContentSizeFitter::FitMode::PreferredSize;
  for (int i = 0; i < 6; ++i) Box(content, "row" + std::to_string(i), {0, 0}, {400, 100});
  // 6 * 100 + 5 * 10 = 650 tall, 350 hidden, with no frame run since the rows came.
  scroll->SetVerticalNormalizedPosition(0);
  e().RunFrames(1);
  EXPECT_NEAR(Scrolled(), 350, 0.01);
}

// --- layout groups and fitters -------------------------------------------------------------

// A child's box relative to its group's top-left corner: x right, y down.
struct Box2 {
  float x, y, w, h;
  // Floats are compared exactly. That works because the sizes and offsets in these tests come out
  // as whole numbers; fractional ones would need a tolerance.
  bool operator==(const Box2&) const = default;
};
// GoogleTest finds this overload by argument-dependent lookup and uses it to print the boxes when
// a comparison fails.
void PrintTo(const Box2& b, std::ostream* os) { *os << "{" << b.x << ", " << b.y << ", " << b.w << ", " << b.h << "}"; }

class UiLayoutTest : public UiWidgets {
 protected:
  std::vector<Box2> Placed(eng::Object* group) {
    const Rect g = Laid(group);
    std::vector<Box2> r;
    for (auto& ch : group->children()) {
      // Inactive children are left out, so the result matches the active ones by order and not by
      // child index.
      if (!ch->activeSelf()) continue;
      const Rect c = ch->GetComponent<eng::RectTransform>()->rect;
      // Turns y around: the distance from the group's top edge down to the child's top edge.
      r.push_back({c.x - g.x, (g.y + g.h) - (c.y + c.h), c.w, c.h});
    }
    return r;
  }
  void Children(eng::Object* group, std::vector<Vec2> sizes) {
    for (std::size_t i = 0; i < sizes.size(); ++i) Box(group, "c" + std::to_string(i), {0, 0}, sizes[i]);
  }
};

TEST_F(UiLayoutTest, VerticalGroupStacksActiveChildrenWithSpacingPaddingAndAlignment) {
  using A = eng::ChildAlignment;
  struct Case {
    A align;
    float dx, dy;  // where the block's free space goes
  } cases[] = {{A::UpperLeft, 0, 0}, {A::MiddleCenter, 0.5f, 0.5f}, {A::LowerRight, 1, 1}};
  for (const Case& c : cases) {
    eng::Object* g = Box(canvas, "list", {100, -50}, {400, 600});
    auto* v = g->AddComponent<eng::VerticalLayoutGroup>();
    v->padding = {10, 20, 30, 40};  // left, right, top, bottom: inner 370 x 530
    v->spacing = 5;
    v->childAlignment = c.align;
    Children(g, {{100, 50}, {200, 60}, {150, 70}});
    // Large enough that counting it in the stack or the alignment would shift the other three
    // visibly.
    Box(g, "hidden", {0, 0}, {999, 999})->SetActive(false);
    eng::LayoutRebuilder::ForceRebuildLayoutImmediate(g->GetComponent<eng::RectTransform>());
    // The block is 50 + 60 + 70 plus two gaps of 5, 190 tall, which leaves 340 of the inner 530.
    const float freeY = (530 - 190) * c.dy;
    // Across, each child has 370 minus its own width free: 270, 170 and 220. Centred, the first
    // one lands at x = 10 + 135 and y = 30 + 170.
    EXPECT_EQ(Placed(g), (std::vector<Box2>{{10 + 270 * c.dx, 30 + freeY, 100, 50},
                                            {10 + 170 * c.dx, 85 + freeY, 200, 60},
                                            {10 + 220 * c.dx, 150 + freeY, 150, 70}}))
        << int(c.align);
    eng::Destroy(g);
    e().RunFrames(1);
  }
}

TEST_F(UiLayoutTest, HorizontalGroupRunsEachFrameAndCanStretchChildrenAcross) {
  eng::Object* g = Box(canvas, "row", {0, 0}, {800, 200});
  auto* h = g->AddComponent<eng::HorizontalLayoutGroup>();
  h->padding = {20, 0, 10, 10};
  h->spacing = 15;
  h->childStretchAcross = true;
  Children(g, {{100, 50}, {120, 300}});
  e().RunFrames(1);  // no explicit rebuild: the late step does it
  // The second child starts at 20 + 100 + 15 = 135. Both become 200 - 10 - 10 = 180 tall, the 50
  // stretched and the 300 cut down, while their widths stay.
  EXPECT_EQ(Placed(g), (std::vector<Box2>{{20, 10, 100, 180}, {135, 10, 120, 180}}));

  // A child switched off leaves no gap.
  g->children()[0]->SetActive(false);
  e().RunFrames(1);
  EXPECT_EQ(Placed(g), (std::vector<Box2>{{20, 10, 120, 180}}));
}

TEST_F(UiLayoutTest, GridFillsRowsByItsColumnConstraint) {
  using C = eng::GridLayoutGroup::Constraint;
  // Two fixed rows for five children need 3 columns, 5 / 2 rounded up. Flexible takes what fits in
  // 340: three cells need 320, four would need 430.
  struct Case {
    C constraint;
    int count;
    int columns;  // expected
  } cases[] = {{C::FixedColumnCount, 3, 3}, {C::FixedColumnCount, 1, 1},
               {C::FixedRowCount, 2, 3},    {C::Flexible, 0, 3}};
  for (const Case& c : cases) {
    // Inner width 340: three 100-wide cells with 10 between them fit.
    eng::Object* g = Box(canvas, "grid", {0, 0}, {345, 500});
    auto* grid = g->AddComponent<eng::GridLayoutGroup>();
    grid->cellSize = {100, 80};
    grid->spacing = {10, 20};
    grid->padding = {5, 0, 7, 0};
    grid->constraint = c.constraint;
    grid->constraintCount = c.count;
    // The children's own size of 30 x 30 must give way to cellSize.
    Children(g, std::vector<Vec2>(5, {30, 30}));
    e().RunFrames(1);
    std::vector<Box2> want;
    // Columns are 100 + 10 apart and rows 80 + 20. With 3 columns, i = 4 is column 1 of row 1, at
    // x = 5 + 110 and y = 7 + 100.
    for (int i = 0; i < 5; ++i)
      want.push_back({5.0f + (i % c.columns) * 110, 7.0f + (i / c.columns) * 100, 100, 80});
    EXPECT_EQ(Placed(g), want) << int(c.constraint) << " " << c.count;
    eng::Destroy(g);
    e().RunFrames(1);
  }
}

TEST_F(UiLayoutTest, SizeFitterGrowsTheContentFromItsPivot) {
  using Fit = eng::ContentSizeFitter::FitMode;
  eng::Object* g = e().CreateObject("content", canvas);
  // Pivot at the top: it grows downwards and its top stays put.
  g->AddComponent<eng::RectTransform>()->SetAnchoredBox({0.5f, 0.5f}, {0, 300}, {500, 10}, {0.5f, 1});
  auto* v = g->AddComponent<eng::VerticalLayoutGroup>();
  v->padding = {5, 5, 5, 5};
  v->spacing = 10;
  auto* fit = g->AddComponent<eng::ContentSizeFitter>();
  fit->verticalFit = Fit::PreferredSize;
  Children(g, std::vector<Vec2>(4, {200, 100}));
  e().RunFrames(1);
  Rect r = Laid(g);
  EXPECT_FLOAT_EQ(r.h, 4 * 100 + 3 * 10 + 10);
  EXPECT_FLOAT_EQ(r.w, 500);  // unconstrained across
  // The top edge is the canvas centre, 360, plus the offset of 300. It must be the same before and
  // after the fifth child is added.
  EXPECT_FLOAT_EQ(r.y + r.h, 360 + 300);

  Children(g, {{300, 100}});
  fit->horizontalFit = Fit::PreferredSize;
  e().RunFrames(1);
  r = Laid(g);
  EXPECT_FLOAT_EQ(r.h, 5 * 100 + 4 * 10 + 10);
  // The width is that of the widest child, 300, plus 5 of padding on each side; widths are not
  // added up in a vertical group.
  EXPECT_FLOAT_EQ(r.w, 300 + 10);
  EXPECT_FLOAT_EQ(r.y + r.h, 360 + 300);
}

TEST_F(UiLayoutTest, NestedFittersAreSizedInnermostFirst) {
  using Fit = eng::ContentSizeFitter::FitMode;
  // A list of rows, each row sized by its own items: one rebuild gets it all right.
  eng::Object* list = Box(canvas, "list", {0, 0}, {600, 0});
  list->AddComponent<eng::VerticalLayoutGroup>()->spacing = 10;
  list->AddComponent<eng::ContentSizeFitter>()->verticalFit = Fit::PreferredSize;
  for (float itemHeight : {50.0f, 120.0f}) {
    eng::Object* row = Box(list, "row", {0, 0}, {600, 0});
    row->AddComponent<eng::HorizontalLayoutGroup>();
    row->AddComponent<eng::ContentSizeFitter>()->verticalFit = Fit::PreferredSize;
    // A row is as tall as its tallest item, so the half-height one must not count: the rows come
    // to 50 and 120.
    Children(row, {{100, itemHeight}, {100, itemHeight / 2}});
  }
  // The rows start with height 0. Were the list measured before them, it would come out as 10, the
  // spacing alone, instead of 180.
  eng::LayoutRebuilder::ForceRebuildLayoutImmediate(list->GetComponent<eng::RectTransform>());
  EXPECT_FLOAT_EQ(Laid(list).h, 50 + 10 + 120);
  EXPECT_EQ(Placed(list), (std::vector<Box2>{{0, 0, 600, 50}, {0, 60, 600, 120}}));
}

}  // namespace
