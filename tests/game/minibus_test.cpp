// The mini-buses and their toys on the real site: delivery cycles, the press that
// takes a toy, dragging and flinging by finger, and the walls that keep toys in view.
#include <gtest/gtest.h>

#include <set>

#include "engine/physics/Rigidbody2D.h"
#include "engine/render/WorldRenderer.h"
#include "engine/ui/UiSystem.h"
#include "game/building/BuildManager.h"
#include "game/building/DragItem.h"
#include "game/building/MiniBus.h"
#include "game/settings/SettingInfo.h"
#include "support/MainSceneFixture.h"

namespace {

using eng::Vec2;

class MiniBusTest : public test::MainSceneTest {
 protected:
  void SetUp() override {
    MainSceneTest::SetUp();
    build = gm->mng_Build.get();
    build->Setting_Building(1);
    build->setBuildRatio(1);
    build->Show();
    e().RunSeconds(2.1 + 3.05);  // grown; each bus has been off and is back with a toy
    bus = build->minibus[0].get();
    ASSERT_EQ(Waiting(bus), 1u);
  }
  std::size_t Waiting(kr::MiniBus* b) { return b->tf_itemroot.get()->children().size(); }
  kr::DragItem* Toy(kr::MiniBus* b, std::size_t i = 0) {
    return b->tf_itemroot.get()->children()[i]->GetComponent<kr::DragItem>();
  }
  eng::Camera* Cam() { return eng::Camera::main(); }
  // Top-left screen pixels of a world point.
  Vec2 Screen(Vec2 world) {
    const Vec2 s = Cam()->WorldToScreenPoint(world);
    return {s.x, float(e().screenHeight()) - s.y};
  }
  Vec2 Middle(kr::DragItem* t) { return t->transform().position() + Vec2{0, t->sprRend()->drawnSize().y * 0.5f}; }
  eng::Object* DragRoot() { return build->obj_DragitemRoot.get(); }
  kr::BuildManager* build = nullptr;
  kr::MiniBus* bus = nullptr;
};

TEST_F(MiniBusTest, AToyTakesARandomLookWithAColliderStandingOnItsPivot) {
  std::set<const eng::Sprite*> looks;
  for (int i = 0; i < 40; ++i) {
    eng::Object* o = eng::Instantiate(bus->template_dragitem, DragRoot());
    auto* t = o->GetComponent<kr::DragItem>();
    ASSERT_NE(t->sprRend()->sprite, nullptr);
    looks.insert(t->sprRend()->sprite.get());
    const Vec2 size = t->sprRend()->sprite->size();
    EXPECT_EQ(t->boxCollider()->size(), size);
    EXPECT_EQ(t->boxCollider()->offset(), (Vec2{0, size.y * 0.5f}));
  }
  EXPECT_GE(looks.size(), 6u);
  EXPECT_EQ(Toy(bus)->sprites.size(), 8u);
}

TEST_F(MiniBusTest, PressingAWaitingToySendsItsBusOffAndTheNextArrivesThreeSecondsLater) {
  kr::DragItem* toy = Toy(bus);
  e().input().PushPointerDown(Screen(Middle(toy)));
  e().Frame();
  EXPECT_EQ(toy->gameObject()->parent(), DragRoot());
  EXPECT_EQ(Waiting(bus), 0u);
  e().RunSeconds(0.3);
  EXPECT_LT(bus->transform().localPosition().x, bus->pos_appear - 0.5f);  // on its way off
  e().input().PushPointerUp(Screen(Middle(toy)));
  e().RunSeconds(1.3);
  EXPECT_EQ(Waiting(bus), 1u);  // loaded off-site at 1.5 s
  e().RunSeconds(1.45);
  EXPECT_NEAR(bus->transform().localPosition().x, bus->pos_appear, 1e-3);  // and back at 3 s
  // The other bus was left alone.
  EXPECT_EQ(Waiting(build->minibus[1].get()), 1u);
}

TEST_F(MiniBusTest, ATakenToyPressedAgainStaysWhereItIs) {
  kr::DragItem* toy = Toy(bus);
  toy->OnMouseDown();
  ASSERT_EQ(toy->gameObject()->parent(), DragRoot());
  e().RunSeconds(3.1);
  ASSERT_EQ(Waiting(bus), 1u);
  toy->OnMouseDown();  // two levels up is the site, which has no Gen_DragItem
  EXPECT_EQ(toy->gameObject()->parent(), DragRoot());
  e().RunSeconds(0.5);
  EXPECT_NEAR(bus->transform().localPosition().x, bus->pos_appear, 1e-3);  // no new cycle
}

TEST_F(MiniBusTest, LettingGoFlingsTheToyAtTenTimesItsOffsetWithTheDropSound) {
  struct Case {
    bool effects;
    Vec2 offset;  // pointer minus toy, world units
  } cases[] = {{true, {-1, 0}}, {false, {0.5f, 2}}};
  for (const auto& c : cases) {
    kr::SettingInfo::Instance()->Save_AudioFXState(c.effects);
    kr::DragItem* toy = Toy(bus);
    toy->OnMouseDown();
    const Vec2 at = toy->transform().position();
    e().input().PushPointerMove(Screen(at + c.offset));  // finger 0, not pressed: only where it is
    e().Frame();
    audio().ClearEvents();
    toy->OnMouseUp();
    const Vec2 v = toy->rigidbody()->velocity();
    EXPECT_NEAR(v.x, c.offset.x * 10, 0.05f);
    EXPECT_NEAR(v.y, c.offset.y * 10, 0.05f);
    int drops = 0;
    for (const auto& ev : audio().Events()) drops += ev.kind == eng::AudioEvent::Play && ev.clip == "AudioFiles/fx/drop";
    EXPECT_EQ(drops, c.effects ? 1 : 0);
    e().RunSeconds(3.1);  // the bus brings the next
  }
}

TEST_F(MiniBusTest, RemovingTakesOnlyTheFirstWaitingToyAndNothingFromAnEmptyBus) {
  eng::Instantiate(bus->template_dragitem, bus->tf_itemroot.get());
  e().Frame();
  ASSERT_EQ(Waiting(bus), 2u);
  eng::Object* second = bus->tf_itemroot.get()->children()[1].get();
  bus->Remove_DragItem();
  e().Frame();
  ASSERT_EQ(Waiting(bus), 1u);
  EXPECT_EQ(bus->tf_itemroot.get()->children()[0].get(), second);
  bus->Remove_DragItem();
  e().Frame();
  EXPECT_EQ(Waiting(bus), 0u);
  bus->Remove_DragItem();  // nothing waits: nothing happens
  e().Frame();
  EXPECT_EQ(Waiting(bus), 0u);
}

TEST_F(MiniBusTest, TwoFingersDragTwoToysAndNeitherStealsTheOthers) {
  kr::DragItem* a = Toy(bus);
  kr::DragItem* b = Toy(build->minibus[1].get());
  e().input().PushPointerDown(Screen(Middle(a)), 0);
  e().input().PushPointerDown(Screen(Middle(b)), 1);
  e().Frame();
  ASSERT_EQ(a->gameObject()->parent(), DragRoot());
  ASSERT_EQ(b->gameObject()->parent(), DragRoot());
  // Each finger drags its own toy to a place of its own.
  const Vec2 ta{-5, 2}, tb{3, 1};
  for (int i = 1; i <= 20; ++i) {
    e().input().PushPointerMove(Screen(Lerp(Middle(a), ta, 0.2f)), 0);
    e().input().PushPointerMove(Screen(Lerp(Middle(b), tb, 0.2f)), 1);
    e().Frame();
  }
  EXPECT_NEAR(a->transform().position().x, ta.x, 0.3f);
  EXPECT_NEAR(b->transform().position().x, tb.x, 0.3f);
  // A third finger pressing on a held toy does not take it.
  const Vec2 heldAt = b->transform().position();
  e().input().PushPointerDown(Screen(Middle(b)), 2);
  e().Frame();
  e().input().PushPointerMove(Screen({6, 3}), 2);
  e().RunFrames(5);
  EXPECT_NEAR(b->transform().position().x, heldAt.x, 0.2f);
  e().input().PushPointerUp(Screen({6, 3}), 2);
  e().input().PushPointerUp(Screen(ta), 0);
  e().input().PushPointerUp(Screen(tb), 1);
  e().RunSeconds(3);
  // Let go, both fall to the ground and rest there.
  for (kr::DragItem* t : {a, b}) {
    EXPECT_LT(t->transform().position().y, -2.5f) << t->gameObject()->name();
    EXPECT_GT(t->transform().position().y, -3.5f);
  }
}

TEST_F(MiniBusTest, FlungToysStayOnScreenAndPileUp) {
  const Vec2 lo = Cam()->ScreenToWorldPoint({0, 0});
  const Vec2 hi = Cam()->ScreenToWorldPoint({float(e().screenWidth()), float(e().screenHeight())});
  std::vector<kr::DragItem*> thrown;
  for (int round = 0; round < 3; ++round) {
    for (auto& b : build->minibus) {
      kr::DragItem* t = Toy(b.get());
      t->OnMouseDown();
      t->rigidbody()->setVelocity({round % 2 ? -40.0f : 40.0f, 30.0f});  // hard towards a corner
      thrown.push_back(t);
    }
    e().RunSeconds(3.1);
  }
  e().RunSeconds(3);
  float highest = -10;
  for (kr::DragItem* t : thrown) {
    const Vec2 p = t->transform().position();
    EXPECT_GE(p.x, lo.x);
    EXPECT_LE(p.x, hi.x);
    EXPECT_GE(p.y, lo.y);
    EXPECT_LE(p.y, hi.y);
    highest = std::max(highest, p.y);
  }
  EXPECT_GT(highest, -2.4f);  // some lie on others
}

// Before, a toy dragged to the bottom edge went through the floor and fell for ever.
TEST_F(MiniBusTest, AToyDraggedPastAnyEdgeStaysOnTheScreen) {
  const float w = float(e().screenWidth()), h = float(e().screenHeight());
  const Vec2 lo = Cam()->ScreenToWorldPoint({0, 0});
  const Vec2 hi = Cam()->ScreenToWorldPoint({w, h});
  const Vec2 edges[] = {{w * 0.2f, h - 2}, {2, h * 0.5f}, {w - 2, h * 0.5f}, {w * 0.5f, 2}};
  for (Vec2 edge : edges) {
    kr::DragItem* t = Toy(bus);
    e().input().PushPointerDown(Screen(Middle(t)), 0);
    e().Frame();
    for (int i = 0; i < 30; ++i) {
      e().input().PushPointerMove(edge, 0);
      e().Frame();
    }
    e().input().PushPointerUp(edge, 0);
    e().RunSeconds(4);
    const Vec2 p = t->transform().position();
    EXPECT_GT(p.y, -3.5f) << "dragged to " << edge.x << "," << edge.y << ": on the floor, not under it";
    EXPECT_GE(p.x, lo.x);
    EXPECT_LE(p.x, hi.x);
    EXPECT_LE(p.y, hi.y);
    e().RunSeconds(3.1);  // the bus is back with the next toy
  }
}

// The finish control sits over the site's bottom-right corner: toys flung or dragged
// there hit the block under it and come to rest in view.
TEST_F(MiniBusTest, NoToyComesToRestBehindTheFinishControl) {
  eng::Object* finish = e().Find("Btn_BuildEnd");
  ASSERT_NE(finish, nullptr);
  const Vec2 corner = Screen(Cam()->ScreenToWorldPoint({float(e().screenWidth()) - 160, 160}));
  std::vector<kr::DragItem*> thrown;
  for (Vec2 fling : {Vec2{40, 5}, Vec2{25, -10}, Vec2{40, 30}, Vec2{12, 2}}) {
    for (auto& b : build->minibus) {
      kr::DragItem* t = Toy(b.get());
      t->OnMouseDown();
      t->rigidbody()->setVelocity(fling);
      thrown.push_back(t);
    }
    e().RunSeconds(3.1);
  }
  // And one dragged onto the control and let go there.
  kr::DragItem* dragged = Toy(bus);
  e().input().PushPointerDown(Screen(Middle(dragged)), 0);
  e().Frame();
  for (int i = 0; i < 40; ++i) {
    e().input().PushPointerMove(corner, 0);
    e().Frame();
  }
  e().input().PushPointerUp(corner, 0);
  thrown.push_back(dragged);
  e().RunSeconds(4);
  for (kr::DragItem* t : thrown) {
    const Vec2 at = Screen(Middle(t));
    eng::Object* hit = e().ui().HitTest(e(), {at.x, float(e().screenHeight()) - at.y});
    EXPECT_NE(hit, finish) << "a toy at " << at.x << "," << at.y << " lies behind the finish control";
  }
}

// On every screen from 16:9 to 21:9 the ground strip reaches both edges, and the two
// buses never overlap: not parked, not driving off and back, not waiting out of sight.
class SiteShapeTest : public MiniBusTest, public testing::WithParamInterface<std::pair<int, int>> {
 protected:
  void Configure(eng::EngineConfig& cfg) override {
    cfg.width = GetParam().first;
    cfg.height = GetParam().second;
  }
  // The x span a picture covers in the world.
  static std::pair<float, float> Span(const eng::SpriteRenderer* sr) {
    Vec2 q[4], uv[4];
    if (!sr || !sr->WorldQuad(q, uv)) return {0, 0};
    return {std::min({q[0].x, q[1].x, q[2].x, q[3].x}), std::max({q[0].x, q[1].x, q[2].x, q[3].x})};
  }
};

TEST_P(SiteShapeTest, TheGroundReachesBothEdgesAndTheBusesNeverOverlap) {
  const float left = Cam()->ScreenToWorldPoint({0, 0}).x;
  const float right = Cam()->ScreenToWorldPoint({float(e().screenWidth()), 0}).x;
  std::vector<std::pair<float, float>> ground;
  for (const char* name : {"SiteGround_Left", "SiteGround", "SiteGround_Right"})
    if (eng::Object* o = e().Find(name)) ground.push_back(Span(o->GetComponent<eng::SpriteRenderer>()));
  std::sort(ground.begin(), ground.end());
  float covered = left;
  for (auto [a, b] : ground)
    if (a <= covered + 0.01f) covered = std::max(covered, b);
  EXPECT_GE(covered, right) << "the ground strip stops short of the right edge (or has a gap)";
  ASSERT_FALSE(ground.empty());
  EXPECT_LE(ground.front().first, left) << "the ground strip stops short of the left edge";

  // Both toys taken at once, then one bus alone: each drives off and back.
  auto* a = build->minibus[0].get()->GetComponent<eng::SpriteRenderer>();
  auto* b = build->minibus[1].get()->GetComponent<eng::SpriteRenderer>();
  Toy(build->minibus[0].get())->OnMouseDown();
  Toy(build->minibus[1].get())->OnMouseDown();
  bool seenAway = false;
  for (double until = e().time() + 4.5; e().time() < until;) {
    e().Frame();
    const auto sa = Span(a), sb = Span(b);
    EXPECT_TRUE(sa.second <= sb.first || sb.second <= sa.first) << "the buses overlap at " << e().time();
    for (auto s : {sa, sb})
      if (s.second < left || s.first > right) seenAway = true;
  }
  EXPECT_TRUE(seenAway) << "a bus away is out of sight";
  Toy(build->minibus[1].get())->OnMouseDown();
  for (double until = e().time() + 3.5; e().time() < until;) {
    e().Frame();
    const auto sa = Span(a), sb = Span(b);
    EXPECT_TRUE(sa.second <= sb.first || sb.second <= sa.first) << "the buses overlap at " << e().time();
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, SiteShapeTest,
                         testing::Values(std::pair{1280, 720}, std::pair{1024, 768}, std::pair{2560, 1080}),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace
