// The interface canvas, tweens and scripted input.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiSystem.h"
#include "support/EngineFixture.h"

namespace {

using eng::Vec2;

// Gives each test an engine with an empty canvas, and helpers that put boxes and counting buttons
// on it.
class UiTest : public test::EngineTest {
 protected:
  eng::Object* canvas = nullptr;
  void SetUp() override {
    // The base class has to run first, because it makes the engine that e() returns.
    test::EngineTest::SetUp();
    canvas = e().CreateObject("Canvas");
    canvas->AddComponent<eng::RectTransform>();
    canvas->AddComponent<eng::Canvas>();
  }
  // The position is the offset of the box's centre from the anchor point, in canvas units with y
  // up.
  eng::Object* Box(eng::Object* parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size) {
    eng::Object* o = e().CreateObject(name, parent);
    o->AddComponent<eng::RectTransform>()->SetAnchoredBox(anchor, pos, size);
    return o;
  }
  eng::Button* ButtonAt(eng::Object* parent, const char* name, Vec2 pos, int* clicks) {
    eng::Object* o = Box(parent, name, {0.5f, 0.5f}, pos, {200, 100});
    o->AddComponent<eng::Image>();
    auto* b = o->AddComponent<eng::Button>();
    // The listener keeps the pointer, so the counter must live for as long as the button can be
    // clicked.
    b->AddListener([clicks] { ++*clicks; });
    return b;
  }
  // A tap in top-left screen pixels.
  void Tap(Vec2 topLeft) {
    // Press and release are queued together, but the input gives out one transition a frame. It
    // takes at least two frames for both to arrive; the third is to spare.
    e().input().PushPointerDown(topLeft);
    e().input().PushPointerUp(topLeft);
    e().RunFrames(3);
  }
};

TEST_F(UiTest, AnchorsPlaceControlsAtAnyAspect) {
  eng::Object* corner = Box(canvas, "corner", {1, 1}, {-100, -100}, {150, 150});
  struct Case {
    int w, h;
  } cases[] = {{1280, 720}, {1024, 768}, {2520, 1080}, {640, 360}};
  for (auto c : cases) {
    eng::EngineConfig cfg;
    cfg.width = c.w;
    cfg.height = c.h;
    // Same scene on another screen size: a new engine is cheap.
    engine.reset();
    // The old engine is reset before this one is made, and its objects go with it. The canvas and
    // the box must be created again, as the old pointers are dead.
    engine = std::make_unique<eng::Engine>(cfg);
    canvas = e().CreateObject("Canvas");
    canvas->AddComponent<eng::RectTransform>();
    canvas->AddComponent<eng::Canvas>();
    corner = Box(canvas, "corner", {1, 1}, {-100, -100}, {150, 150});
    // No frame is run here, so the layout is asked for directly before the rectangle is read.
    e().ui().Layout(e());
    eng::Rect r = corner->GetComponent<eng::RectTransform>()->ScreenRect();
    // The canvas is laid out for 1280x720 and scaled by the smaller ratio. At 1024x768 that is
    // min(0.8, 1.07) = 0.8.
    const float s = std::min(c.w / 1280.0f, c.h / 720.0f);
    // The box's centre is 100 units in from the corner and half its size is 75, which leaves a gap
    // of 25. At a scale of 0.8 that is 20 px, so the right edge lies at 1004 of 1024.
    EXPECT_NEAR(r.x + r.w, c.w - 25 * s, 0.5) << c.w << "x" << c.h;
    EXPECT_NEAR(r.y + r.h, c.h - 25 * s, 0.5) << c.w << "x" << c.h;
    EXPECT_NEAR(r.w, 150 * s, 0.5);
  }
}

TEST_F(UiTest, ThePointerGoesToTheTopmostTouchableElement) {
  int below = 0, above = 0;
  ButtonAt(canvas, "below", {0, 0}, &below);
  // Both buttons cover the same spot, and the one created later lies on top.
  eng::Button* top = ButtonAt(canvas, "above", {0, 0}, &above);
  Tap({640, 360});
  EXPECT_EQ(above, 1);
  EXPECT_EQ(below, 0);

  // A hidden group takes no touches: the one below gets it.
  top->gameObject()->AddComponent<eng::CanvasGroup>()->Hide();
  Tap({640, 360});
  EXPECT_EQ(above, 1);
  EXPECT_EQ(below, 1);

  // A transparent overlay that lets touches through while transparent.
  eng::Object* fade = e().CreateObject("fade", canvas);
  // Stretched over the whole canvas and created last, so it lies above both buttons.
  fade->AddComponent<eng::RectTransform>()->SetStretch({0, 0}, {1, 1});
  auto* white = fade->AddComponent<eng::Image>();
  white->color.a = 0;
  white->raycastWhenTransparent = false;
  Tap({640, 360});
  EXPECT_EQ(below, 2);
  white->color.a = 0.5f;
  Tap({640, 360});
  // At half alpha the overlay takes the touch. It has no button, so the tap ends there and the
  // count stays at 2.
  EXPECT_EQ(below, 2);
}

TEST_F(UiTest, AClickNeedsPressAndReleaseOnTheSameElement) {
  int a = 0, b = 0;
  // The buttons are centred at x = 640 - 300 = 340 and 640 + 300 = 940, so the pointer goes down
  // in the middle of one and up in the middle of the other.
  ButtonAt(canvas, "a", {-300, 0}, &a);
  ButtonAt(canvas, "b", {300, 0}, &b);
  e().input().PushPointerDown({340, 360});
  // A frame in between makes the press land on the first button before the pointer moves away.
  e().RunFrames(1);
  e().input().PushPointerMove({940, 360});
  e().input().PushPointerUp({940, 360});
  e().RunFrames(3);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
}

TEST_F(UiTest, TweensEaseFromTheCurrentValueAfterTheirDelayAndComplete) {
  eng::Object* o = e().CreateObject("o");
  o->transform().setLocalScale(1);
  bool done = false;
  eng::tween::Scale(o, 0.85f, 0.25f).SetDelay(0.1f).OnComplete([&] { done = true; });
  // Exactly the delay has passed, so the scale must still be the starting one.
  e().RunSeconds(0.1);
  EXPECT_FLOAT_EQ(o->transform().localScale().x, 1.0f);
  // Half of the 0.25 seconds of easing. A linear tween would stand at 1 - 0.15 * 0.5 = 0.925 now.
  e().RunSeconds(0.125);
  const float mid = o->transform().localScale().x;
  EXPECT_LT(mid, 1.0f);
  EXPECT_LT(mid, 1.0f - 0.15f * 0.5f);  // ease-out: past the linear half-way point
  // This makes 0.425 seconds in all, past the 0.35 that delay and duration take together.
  e().RunSeconds(0.2);
  EXPECT_TRUE(done);
  EXPECT_FLOAT_EQ(o->transform().localScale().x, 0.85f);

  // A tween dies with its target.
  eng::tween::LocalMoveX(o, 5, 1);
  // The target goes before the tween has run a frame, so the frames after this must not touch the
  // destroyed object.
  e().Destroy(o);
  e().RunSeconds(1.5);
  EXPECT_EQ(e().tweens().Count(), 0u);
}

TEST_F(UiTest, TweenAnimationRestartsFromItsBeginningDelayIncluded) {
  eng::Object* o = e().CreateObject("item");
  auto* anim = o->AddComponent<eng::TweenAnimation>();
  anim->from = {0, 0};
  anim->to = {1, 1};
  anim->duration = 0.4f;
  anim->delay = 0.3f;
  anim->DORestart();
  e().RunSeconds(1);
  EXPECT_FLOAT_EQ(o->transform().localScale().x, 1);
  anim->DORestart();
  // The restart sets the starting scale at once, before any frame is run, and the object keeps it
  // through the delay.
  EXPECT_FLOAT_EQ(o->transform().localScale().x, 0);
  // 0.25 seconds is still inside the delay of 0.3. The next 0.6 bring it to 0.85, past the full
  // 0.7.
  e().RunSeconds(0.25);
  EXPECT_FLOAT_EQ(o->transform().localScale().x, 0);
  e().RunSeconds(0.6);
  EXPECT_FLOAT_EQ(o->transform().localScale().x, 1);
}

// Besides malformed lines the table holds numbers that overflow: 1e999 is too big for a double and
// becomes infinite, while 1e40 fits a double but not a float, whose largest value is about 3.4e38.
// Both are refused just like text that is no number.
TEST(InputScriptTest, BadLinesAreNamed) {
  struct Case {
    const char* text;
    const char* error;  // empty: parses
  } cases[] = {
      {"# comment only\n\n", ""},
      {"0.5 tap Btn_Play\n1 down 10 20\n1.1 move 30 40\n1.2 up 30 40\n2 back\n3 key Left\n", ""},
      {"abc tap X\n", "input script line 1: bad time"},
      {"1 tap\n", "input script line 1: missing name"},
      {"1 down 10\n", "input script line 1: expected X Y"},
      {"1 back\n2 jump\n", "input script line 2: unknown event 'jump'"},
      {"-1 back\n", "input script line 1: bad time"},
      {"1 down 10 20 finger\n", "input script line 1: expected 'finger N'"},
      {"1 down 10 20 finger 10\n", "input script line 1: expected 'finger N'"},
      {"1 move 10 20 toe 1\n", "input script line 1: expected 'finger N'"},
      {"1 up 10 20 finger 1 2\n", "input script line 1: unexpected text after the finger"},
      // Non-finite numbers: before, "nan" passed every time check and dropped the rest.
      {"nan back\n1 back\n", "input script line 1: bad time"},
      {"inf back\n", "input script line 1: bad time"},
      {"1e999 back\n", "input script line 1: bad time"},
      {"1 down nan 20\n", "input script line 1: expected X Y"},
      {"1 move 10 inf\n", "input script line 1: expected X Y"},
      {"1 down 1e40 20\n", "input script line 1: expected X Y"},
      {"1 down 10 20 30\n", "input script line 1: expected 'finger N'"},
  };
  for (auto& c : cases) {
    std::string err;
    auto s = eng::InputScript::Parse(c.text, err);
    if (*c.error) {
      EXPECT_FALSE(s) << c.text;
      // rfind from position 0 can match only at the start, so this is a prefix test, and the
      // parser is free to add detail after the expected words.
      EXPECT_EQ(err.rfind(c.error, 0), 0u) << err;
    } else {
      EXPECT_TRUE(s) << err;
    }
  }
}

TEST(InputScriptTest, AnyLineEndAndAByteOrderMarkReadAsTheSameScript) {
  // 1e-320 is below the smallest normal double but not zero. A parser that takes underflow for an
  // error would refuse the line.
  const std::string plain = "0.5 tap Btn Play\n1 down 10 20\n1e-320 back\n2 key Left\n";
  std::string lf;
  auto expected = eng::InputScript::Parse(plain, lf);
  ASSERT_TRUE(expected) << lf;
  ASSERT_EQ(expected->events.size(), 4u);
  // 1e-320 is a tiny time, not "not a number": that line sorts first.
  EXPECT_EQ(expected->events[0].kind, eng::ScriptEvent::Back);
  EXPECT_GT(expected->events[0].time, 0.0);
  EXPECT_LT(expected->events[0].time, 1e-300);
  // A tap's name runs to the end of the line, so it may hold spaces.
  EXPECT_EQ(expected->events[1].name, "Btn Play");
  // In turn: a byte order mark, CR LF, lone CR with no end on the last line, and all of them mixed
  // in one text.
  const std::string variants[] = {
      "\xEF\xBB\xBF" + plain,
      "0.5 tap Btn Play\r\n1 down 10 20\r\n1e-320 back\r\n2 key Left\r\n",
      "0.5 tap Btn Play\r1 down 10 20\r1e-320 back\r2 key Left",
      "\xEF\xBB\xBF" "0.5 tap Btn Play\r1 down 10 20\n1e-320 back\r\n2 key Left\r",
  };
  for (const std::string& text : variants) {
    std::string err;
    auto s = eng::InputScript::Parse(text, err);
    ASSERT_TRUE(s) << err;
    // Fatal on a mismatch, because the loop below uses the same index for both lists.
    ASSERT_EQ(s->events.size(), expected->events.size());
    for (std::size_t i = 0; i < s->events.size(); ++i) {
      EXPECT_EQ(s->events[i].kind, expected->events[i].kind);
      EXPECT_EQ(s->events[i].time, expected->events[i].time);
      EXPECT_EQ(s->events[i].name, expected->events[i].name);
      // The line number is compared too, so CR LF has to count as one line end and not as two.
      EXPECT_EQ(s->events[i].line, expected->events[i].line);
    }
  }
  // A bad line is named by the same number whatever the line ends.
  std::string err;
  EXPECT_FALSE(eng::InputScript::Parse("1 back\r2 back\r3 jump\r", err));
  EXPECT_EQ(err.rfind("input script line 3: unknown event 'jump'", 0), 0u) << err;
}

TEST(InputScriptTest, AnEchoedBadLineIsCutShort) {
  // The bad word is ten million characters long. The message must still begin with the usual words
  // and a piece of it, but stay under 300 characters.
  const std::string huge(10'000'000, 'x');
  std::string err;
  EXPECT_FALSE(eng::InputScript::Parse("1 " + huge + "\n", err));
  EXPECT_EQ(err.rfind("input script line 1: unknown event 'xxx", 0), 0u);
  EXPECT_LT(err.size(), 300u);
}

TEST_F(UiTest, ManyScriptEventsAtOneTimeAreAllDeliveredInOrder) {
  // Presses and releases queued at one time come out one transition a frame, in order.
  std::string text;
  constexpr int kPresses = 500;
  // All 1000 events carry time 0, so sorting by time must keep events of equal time in the order
  // they were written.
  for (int i = 0; i < kPresses; ++i) text += "0 down 10 10\n0 up 10 10\n";
  std::string err;
  auto s = eng::InputScript::Parse(text, err);
  ASSERT_TRUE(s) << err;
  e().input().SetScript(*s);
  int downs = 0, ups = 0;
  bool alternates = true;
  // One transition a frame needs 1000 frames; ten more are run so that a surplus event would show
  // in the counts.
  for (int frame = 0; frame < 2 * kPresses + 10; ++frame) {
    e().Frame();
    // A press is in order when as many releases as presses came before it, and a release when it
    // evens the two counts out. Two presses in a row would compare 1 with 0 and fail. After a
    // failure the && also skips the increments, so both counts stop there.
    if (e().input().GetMouseButtonDown()) alternates = alternates && downs++ == ups;
    if (e().input().GetMouseButtonUp()) alternates = alternates && ++ups == downs;
  }
  EXPECT_EQ(downs, kPresses);
  EXPECT_EQ(ups, kPresses);
  EXPECT_TRUE(alternates);
}

TEST_F(UiTest, ScriptedTapsPressTheNamedObject) {
  int clicks = 0;
  ButtonAt(canvas, "Btn_Go", {100, 50}, &clicks);
  std::string err;
  auto s = eng::InputScript::Parse("0.1 tap Btn_Go\n0.5 tap Nobody\n", err);
  ASSERT_TRUE(s);
  e().input().SetScript(*s);
  // The script knows only names, so the game supplies the point to tap. An empty result means that
  // there is no such object to press.
  e().input().resolveTap = [this](const std::string& n) -> std::optional<Vec2> {
    auto c = e().ui().ScreenCentre(e(), e().Find(n));
    if (!c) return std::nullopt;
    // The interface measures y up from the bottom and the pointer down from the top, so it is
    // flipped: a centre at 410 on a 720 high screen becomes 310.
    return Vec2{c->x, float(e().screenHeight()) - c->y};
  };
  e().RunSeconds(0.3);
  EXPECT_EQ(clicks, 1);
  e().RunSeconds(0.5);
  // A tap that finds no object ends the run: the engine is asked to quit, and the error names the
  // script line, here the second, so a faulty script cannot pass unnoticed.
  EXPECT_TRUE(e().quitRequested());
  EXPECT_EQ(e().input().scriptError(), "input script line 2: no active object named 'Nobody'");
}

}  // namespace
