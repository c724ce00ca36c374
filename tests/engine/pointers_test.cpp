// Pointers with ids: each finger makes its own presses and drags, a script can say
// which finger, and a world object one pointer holds is not taken by another.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/WorldRenderer.h"
#include "engine/ui/Ui.h"
#include "support/EngineFixture.h"
#include "engine/physics/PhysicsReceivers.h"

namespace {

using eng::Vec2;

// (Lines with a bad finger are in the script parser's table of bad lines.)
TEST(InputScriptFingerTest, DownMoveAndUpTakeAnOptionalFinger) {
  std::string err;
  auto s = eng::InputScript::Parse("1 down 10 20\n2 move 10 20 finger 1\n3 up 10 20 finger 9\n", err);
  ASSERT_TRUE(s) << err;
  ASSERT_EQ(s->events.size(), 3u);
  EXPECT_EQ(s->events[0].finger, 0);
  EXPECT_EQ(s->events[1].finger, 1);
  EXPECT_EQ(s->events[2].finger, 9);
}

class PointerTest : public test::EngineTest {
 protected:
  eng::Input& in() { return e().input(); }
  const eng::Pointer* P(int id) { return in().GetPointer(id); }
};

TEST_F(PointerTest, EachFingerPressesAndReleasesOnItsOwnAndFingerZeroIsTheMouse) {
  in().PushPointerDown({10, 700});
  in().PushPointerDown({500, 700}, 1);
  e().Frame();
  ASSERT_TRUE(P(0) && P(1));
  EXPECT_TRUE(P(0)->down && P(1)->down);
  EXPECT_EQ(P(1)->position, (Vec2{500, 20}));  // y-up
  EXPECT_TRUE(in().GetMouseButtonDown());
  EXPECT_EQ(in().mousePosition(), (Vec2{10, 20}));

  // Finger 1 goes down again and up within one push: seen over two frames, while
  // finger 0 moves in both.
  in().PushPointerUp({500, 700}, 1);
  in().PushPointerDown({600, 700}, 1);
  in().PushPointerMove({20, 700});
  in().PushPointerUp({600, 700}, 1);
  e().Frame();
  EXPECT_TRUE(P(1)->up);
  EXPECT_FALSE(P(1)->held);
  EXPECT_TRUE(in().GetMouseButton());
  EXPECT_FALSE(in().GetMouseButtonDown());
  EXPECT_EQ(in().mousePosition(), (Vec2{20, 20}));
  e().Frame();
  EXPECT_TRUE(P(1)->down);
  e().Frame();
  EXPECT_TRUE(P(1)->up);
  e().Frame();
  EXPECT_EQ(P(1), nullptr);  // gone once released
  EXPECT_TRUE(in().GetMouseButton());
}

TEST_F(PointerTest, TouchesTakeTheLowestFreeIdAndKeepItUntilReleased) {
  using T = eng::Input::Touch;
  in().PushTouch(T::Down, 9001, {1, 1});
  in().PushTouch(T::Down, 42, {2, 2});
  e().Frame();
  EXPECT_TRUE(P(0) && P(1));
  EXPECT_TRUE(in().GetMouseButton());
  in().PushTouch(T::Up, 9001, {1, 1});
  in().PushTouch(T::Move, 42, {5, 5});
  e().Frame();
  EXPECT_FALSE(in().GetMouseButton());
  EXPECT_EQ(P(1)->position.x, 5);
  in().PushTouch(T::Down, 77, {3, 3});  // the freed id 0
  in().PushTouch(T::Move, 12345, {3, 3});  // a finger never pressed is ignored
  e().Frame();
  EXPECT_TRUE(in().GetMouseButtonDown());
  EXPECT_EQ(in().mousePosition().x, 3);
  EXPECT_TRUE(P(1)->held);
}

// Ten thousand fingers (a broken driver, a cat on the tablet) cost no more than the
// first kMaxFingers: the rest are not followed, nor are their moves and releases.
TEST_F(PointerTest, FingersBeyondWhatHandsHoldAreNotFollowed) {
  using T = eng::Input::Touch;
  for (long long f = 0; f < 10000; ++f) in().PushTouch(T::Down, 1000 + f, {1, 1});
  in().PushTouch(T::Up, 1000 + 9999, {1, 1});
  e().Frame();
  for (int id = 0; id < int(eng::Input::kMaxFingers); ++id) EXPECT_TRUE(P(id)) << id;
  EXPECT_EQ(P(int(eng::Input::kMaxFingers)), nullptr);
  in().PushTouch(T::Up, 1000, {1, 1});  // a followed finger lifts; a new one takes its id
  in().PushTouch(T::Down, 99, {2, 2});
  e().Frame();
  e().Frame();
  EXPECT_TRUE(P(0) && P(0)->held);
  EXPECT_EQ(P(0)->position.x, 2);
}

// A world object that counts what reaches it and remembers which pointer did it.
class Grabbable : public eng::Component, public eng::PressReceiver {
  KR_COMPONENT(Grabbable, eng::Component)
 public:
  int downs = 0, drags = 0, ups = 0;
  int by = -1;
  void OnMouseDown() override {
    ++downs;
    by = eng::Engine::Get().input().routedPointer().id;
  }
  void OnMouseDrag() override { ++drags; }
  void OnMouseUp() override { ++ups; }
};

TEST_F(PointerTest, TwoFingersHoldTwoThingsAndASecondFingerNeverTakesTheFirstsThing) {
  e().CreateObject("Camera")->AddComponent<eng::Camera>();  // 72 px per unit at 1280x720
  auto thing = [&](const char* name, Vec2 at) {
    eng::Object* o = e().CreateObject(name);
    o->transform().setPosition(at);
    o->AddComponent<eng::BoxCollider2D>()->setSize({2, 2});
    return o->AddComponent<Grabbable>();
  };
  Grabbable* a = thing("A", {-4, 0});
  Grabbable* b = thing("B", {4, 0});
  Grabbable* top = thing("Top", {-4, 0});  // on A's place, newer, so on top of it
  eng::PhysicsWorld::Get().Step(1.0f / 60);
  auto screen = [](Vec2 w) { return Vec2{640 + w.x * 72, 360 - w.y * 72}; };  // top-left pixels

  // Finger 0 takes the top one at A's place; finger 1 takes B.
  in().PushPointerDown(screen({-4, 0}));
  in().PushPointerDown(screen({4, 0}), 1);
  e().Frame();
  Grabbable* first = top;
  Grabbable* second = a;
  EXPECT_EQ(first->downs, 1);
  EXPECT_EQ(first->by, 0);
  EXPECT_EQ(second->downs, 0);
  EXPECT_EQ(b->downs, 1);
  EXPECT_EQ(b->by, 1);
  // Finger 2 on the held thing passes it over for the one beneath.
  in().PushPointerDown(screen({-4, 0}), 2);
  e().Frame();
  EXPECT_EQ(first->downs, 1);
  EXPECT_EQ(second->downs, 1);
  EXPECT_EQ(second->by, 2);
  // Every held thing hears its own finger's drag and release, once.
  in().PushPointerMove(screen({0, 3}), 1);
  e().Frame();
  EXPECT_GE(b->drags, 1);
  in().PushPointerUp(screen({0, 3}), 1);
  e().Frame();
  EXPECT_EQ(b->ups, 1);
  EXPECT_EQ(first->ups, 0);
  EXPECT_EQ(second->ups, 0);
  in().PushPointerUp(screen({-4, 0}));
  in().PushPointerUp(screen({-4, 0}), 2);
  e().Frame();
  EXPECT_EQ(first->ups, 1);
  EXPECT_EQ(second->ups, 1);
}

TEST_F(PointerTest, UiPressesAreKeptPerFinger) {
  eng::Object* canvas = e().CreateObject("Canvas");
  canvas->AddComponent<eng::RectTransform>();
  canvas->AddComponent<eng::Canvas>();
  int clicks[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    eng::Object* o = e().CreateObject(i ? "Right" : "Left", canvas);
    o->AddComponent<eng::RectTransform>()->SetAnchoredBox({0.5f, 0.5f}, {i ? 300.0f : -300.0f, 0}, {200, 200});
    o->AddComponent<eng::Image>();
    o->AddComponent<eng::Button>()->AddListener([&clicks, i] { ++clicks[i]; });
  }
  // Finger 1 presses Right while finger 0 holds Left; each release clicks its own button.
  in().PushPointerDown({340, 360});
  e().Frame();
  in().PushPointerDown({940, 360}, 1);
  e().Frame();
  in().PushPointerUp({940, 360}, 1);
  e().RunFrames(2);
  EXPECT_EQ(clicks[1], 1);
  EXPECT_EQ(clicks[0], 0);
  in().PushPointerUp({340, 360});
  e().RunFrames(2);
  EXPECT_EQ(clicks[0], 1);
}

}  // namespace
