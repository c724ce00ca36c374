// The 2D physics layer: bodies and their transforms, freezing, colliders and their
// shapes, triggers dispatched after the step, the layer matrix, wheel motors, the
// one-sided chain ground, presses on colliders, and clean-up when things go away.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/WorkerPool.h"
#include "engine/runtime/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Joint2D.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/WorldRenderer.h"
#include "support/EngineFixture.h"
#include "engine/physics/PhysicsReceivers.h"

namespace {

using eng::Collider2D;
using eng::Object;
using eng::PhysicsWorld;
using eng::Rigidbody2D;
using eng::RigidbodyConstraints2D;
using eng::Vec2;

struct Event {
  std::string kind;   // enter, exit, down, drag, up
  std::string self;   // receiving object
  std::string other;  // the other collider's object, for trigger events
  bool worldLocked = false;
  bool transformsWritten = true;
};
std::vector<Event> g_events;

// Records what its object hears, and what the world looked like at that moment.
class Recorder : public eng::Component, public eng::TriggerReceiver, public eng::PressReceiver {
  KR_COMPONENT(Recorder, eng::Component)
 public:
  std::function<void(Collider2D*)> onEnter;
  void OnTriggerEnter2D(Collider2D* other) override {
    g_events.push_back(Snapshot("enter", other));
    if (onEnter) onEnter(other);
  }
  void OnTriggerExit2D(Collider2D* other) override { g_events.push_back(Snapshot("exit", other)); }
  void OnMouseDown() override { g_events.push_back({"down", gameObject()->name(), ""}); }
  void OnMouseDrag() override { g_events.push_back({"drag", gameObject()->name(), ""}); }
  void OnMouseUp() override { g_events.push_back({"up", gameObject()->name(), ""}); }

 private:
  Event Snapshot(const char* kind, Collider2D* other) {
    Event e{kind, gameObject()->name(), other->gameObject()->name()};
    b2World* w = PhysicsWorld::Get().box2d();
    e.worldLocked = w && w->IsLocked();
    // Every body's transform already shows the pose of the step that made the contact.
    for (Object* o : {gameObject(), other->gameObject()})
      if (auto* rb = o->GetComponent<Rigidbody2D>(); rb && rb->body()) {
        const Vec2 p = o->transform().position();
        const b2Vec2 bp = rb->body()->GetPosition();
        if (std::fabs(p.x - bp.x) > 1e-4f || std::fabs(p.y - bp.y) > 1e-4f) e.transformsWritten = false;
      }
    return e;
  }
};

std::vector<std::string> Kinds(const std::string& self) {
  std::vector<std::string> r;
  for (auto& e : g_events)
    if (e.self == self) r.push_back(e.kind + ":" + e.other);
  return r;
}

class PhysicsTest : public test::EngineTest {
 protected:
  void SetUp() override {
    test::EngineTest::SetUp();
    g_events.clear();
  }
  PhysicsWorld& W() { return PhysicsWorld::Get(); }
  void Steps(int n) { e().RunFrames(n); }

  Object* Ball(const std::string& name, Vec2 p, float r = 0.25f, Object* parent = nullptr) {
    return e().Build(name, [&](Object& o) {
      o.transform().setPosition(p);
      o.AddComponent<Rigidbody2D>();
      o.AddComponent<eng::CircleCollider2D>()->setRadius(r);
    }, parent);
  }
  // A static box without a body.
  Object* Box(const std::string& name, Vec2 p, Vec2 size, bool trigger = false) {
    return e().Build(name, [&](Object& o) {
      o.transform().setPosition(p);
      auto* b = o.AddComponent<eng::BoxCollider2D>();
      b->setSize(size);
      b->setIsTrigger(trigger);
    });
  }
  static Vec2 BodyPos(Object* o) {
    const b2Vec2 p = o->GetComponent<Rigidbody2D>()->body()->GetPosition();
    return {p.x, p.y};
  }
};

// --- bodies and transforms -------------------------------------------------------------

TEST_F(PhysicsTest, BodiesFallUnderGravityAndWriteTheirPoseBack) {
  Object* ball = Ball("ball", {0, 10});
  auto* rb = ball->GetComponent<Rigidbody2D>();
  rb->setAngularDamping(0);
  rb->setAngularVelocity(90);
  Steps(60);
  // Semi-implicit Euler at 60 Hz: y = 10 - g dt^2 n(n+1)/2.
  EXPECT_NEAR(ball->transform().position().y, 10 - 9.81f / 3600 * 60 * 61 / 2, 1e-3f);
  EXPECT_NEAR(rb->velocity().y, -9.81f, 1e-3f);
  EXPECT_NEAR(ball->transform().rotation(), 90, 1e-2f);
  EXPECT_EQ(ball->transform().position(), BodyPos(ball));

  W().SetGravity({0, 0});
  Object* other = Ball("other", {5, 0});
  other->GetComponent<Rigidbody2D>()->setVelocity({1, 0});
  Steps(60);
  EXPECT_NEAR(other->transform().position().x, 6, 1e-3f);
}

TEST_F(PhysicsTest, AStepBesideOtherWorkRunsItOnceAndWhatThatWorkAsksWaits) {
  int calls = 0;
  // No world yet: the work still runs (the engine draws its frame there).
  W().Step(1.0f / 60, [&] { ++calls; });
  EXPECT_EQ(calls, 1);
  Object* beside = Ball("beside", {0, 10});
  Object* plain = Ball("plain", {5, 10});
  auto* rb = beside->GetComponent<Rigidbody2D>();
  Vec2 seen;
  for (int i = 0; i < 30; ++i) {
    // Game code moves both between steps: the sync takes the move in, wherever it runs.
    if (i == 20)
      for (Object* o : {beside, plain}) o->transform().setPosition(o->transform().position() + Vec2{0, 3});
    W().Step(1.0f / 60, [&] {
      ++calls;
      seen = rb->velocity();  // asks the body mid-step: waits for the step to end
    });
  }
  EXPECT_EQ(calls, 31);
  EXPECT_EQ(W().waitsForStep(), 30u);
  // The work beside each step outlasted it, so once it had done so four steps in a
  // row the sync ran beside the work too (a machine of one core has no physics
  // thread to run it on).
  if (eng::WorkerPool::Cores() > 1) EXPECT_EQ(W().syncsBeside(), 26u);
  EXPECT_NEAR(seen.y, -9.81f / 2, 1e-3f);
  // The step came out as a plain one does.
  EXPECT_EQ(beside->transform().position().y, plain->transform().position().y);
  EXPECT_EQ(BodyPos(beside).y, BodyPos(plain).y);
  EXPECT_GT(beside->transform().position().y, 10.0f);  // the move was taken in
}

TEST_F(PhysicsTest, ChildBodiesReadTheirParentsNewPose) {
  W().SetGravity({0, 0});
  // The child's body is made first, so only the write-back order keeps it right.
  Object* parent = e().CreateObject("parent");
  parent->transform().setPosition({0, 0});
  Object* child = Ball("child", {1, 0}, 0.25f, parent);
  parent->AddComponent<Rigidbody2D>();
  parent->AddComponent<eng::CircleCollider2D>()->setRadius(0.25f);
  parent->GetComponent<Rigidbody2D>()->setVelocity({3, 0});
  child->GetComponent<Rigidbody2D>()->setVelocity({0, 2});
  Steps(30);
  EXPECT_NEAR(parent->transform().position().x, 1.5f, 1e-3f);
  const Vec2 c = child->transform().position();
  EXPECT_NEAR(c.x, 1.0f, 1e-3f);
  EXPECT_NEAR(c.y, 1.0f, 1e-3f);
  EXPECT_NEAR(c.x, BodyPos(child).x, 1e-4f);
  EXPECT_NEAR(c.y, BodyPos(child).y, 1e-4f);
}

TEST_F(PhysicsTest, MovingAnObjectTeleportsItsBodyAndKeepsTheVelocity) {
  Object* ball = Ball("ball", {0, 10});
  Steps(30);
  const float vy = ball->GetComponent<Rigidbody2D>()->velocity().y;
  ball->transform().setPosition({3, 20});
  ball->transform().setRotation(45);
  Steps(1);
  EXPECT_NEAR(BodyPos(ball).x, 3, 1e-4f);
  EXPECT_NEAR(BodyPos(ball).y, 20 + (vy - 9.81f / 60) / 60, 1e-3f);
  EXPECT_NEAR(ball->GetComponent<Rigidbody2D>()->rotation(), 45, 1e-3f);

  // A parent carries the bodies below it (a vehicle placed with its wheels).
  W().SetGravity({0, 0});
  Object* holder = e().CreateObject("holder");
  Object* wheel = Ball("wheel", {1, 0}, 0.25f, holder);
  Steps(1);
  holder->transform().setPosition({10, 5});
  Steps(1);
  EXPECT_NEAR(BodyPos(wheel).x, 11, 1e-4f);
  EXPECT_NEAR(BodyPos(wheel).y, 5, 1e-4f);
}

TEST_F(PhysicsTest, CollidersFollowTheirObjectsPlacementAndScale) {
  W().SetGravity({0, 0});
  // Static: moves with its transform.
  Object* wall = Box("wall", {0, 0}, {1, 1});
  Steps(1);
  wall->transform().setPosition({5, 0});
  EXPECT_EQ(W().OverlapPoint({0, 0}), nullptr);
  EXPECT_EQ(W().OverlapPoint({5, 0}), wall->GetComponent<Collider2D>());

  // On a child of a body: follows the child as game code moves it (an excavator's arm).
  Object* body = Ball("body", {0, 10}, 0.25f);
  Object* arm = e().CreateObject("arm", body);
  arm->transform().setLocalPosition({2, 0});
  auto* tip = arm->AddComponent<eng::BoxCollider2D>();
  tip->setSize({0.5f, 0.5f});
  EXPECT_EQ(tip->attachedRigidbody(), body->GetComponent<Rigidbody2D>());
  EXPECT_TRUE(tip->OverlapPoint({2, 10}));
  arm->transform().setLocalPosition({0, 3});
  EXPECT_TRUE(tip->OverlapPoint({0, 13}));
  EXPECT_FALSE(tip->OverlapPoint({2, 10}));

  // Scale applies to sizes, also when it changes later (a shrinking particle).
  Object* dot = Ball("dot", {-5, 0}, 0.5f);
  dot->transform().setLocalScale(2.0f);
  EXPECT_TRUE(dot->GetComponent<Collider2D>()->OverlapPoint({-5.9f, 0}));
  dot->transform().setLocalScale(0.5f);
  EXPECT_FALSE(dot->GetComponent<Collider2D>()->OverlapPoint({-5.4f, 0}));
  EXPECT_TRUE(dot->GetComponent<Collider2D>()->OverlapPoint({-5.2f, 0}));
}

// Queries between steps skip the sync while nothing changed; each kind of change
// must still reach them.
TEST_F(PhysicsTest, QueriesBetweenStepsSeeEveryChangeSinceTheLastOne) {
  W().SetGravity({0, -10});
  auto hitAt = [&](float x) {
    auto hit = W().Raycast({x, 20}, {0, -1}, 40);
    return hit ? hit->collider->gameObject() : nullptr;
  };
  EXPECT_EQ(hitAt(0), nullptr);
  Object* box = Box("box", {0, 0}, {1, 1});
  EXPECT_EQ(hitAt(0), box);  // a collider made since
  Object* holder = e().CreateObject("holder");
  holder->transform().setPosition({6, 0});
  box->transform().SetParent(&holder->transform(), false);
  EXPECT_EQ(hitAt(0), nullptr);  // moved by a new parent
  EXPECT_EQ(hitAt(6), box);
  Object* ball = Ball("ball", {-6, 5}, 0.5f);
  EXPECT_EQ(hitAt(-6), ball);
  Steps(30);
  const float y = ball->transform().position().y;
  ASSERT_LT(y, 4.0f);
  auto hit = W().Raycast({-6, 20}, {0, -1}, 40);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, y + 0.5f, 0.02f);  // where the step left it
  box->SetActive(false);
  EXPECT_EQ(hitAt(6), nullptr);  // gone
  // A falling body carries a static child body along, which never moves on its own:
  // a query after the step finds the child where its parent took it.
  Object* carrier = Ball("carrier", {12, 5}, 0.25f);
  Object* rider = Ball("rider", {14, 5}, 0.5f, carrier);
  rider->GetComponent<Rigidbody2D>()->setBodyType(eng::RigidbodyType2D::Static);
  Steps(30);
  const float dropped = carrier->transform().position().y;
  ASSERT_LT(dropped, 4.0f);
  auto under = W().Raycast({14, 20}, {0, -1}, 40);
  ASSERT_TRUE(under);
  EXPECT_EQ(under->collider->gameObject(), rider);
  EXPECT_NEAR(under->point.y, dropped + 0.5f, 0.02f);
}

TEST_F(PhysicsTest, StaticShapesThatMoveOrGrowWakeWhatSleepsOnThem) {
  Object* floor = Box("floor", {0, 0}, {4, 1});
  Object* ball = Ball("ball", {0, 1});
  // A pile shrunk to nothing next to another sleeper.
  Box("ground", {20, 0}, {10, 1});
  Object* pile = Box("pile", {20, 1.1f}, {2, 1});
  pile->transform().setLocalScale({1, 0});
  Object* sleeper = Ball("sleeper", {20, 1});
  Steps(120);
  ASSERT_TRUE(ball->GetComponent<Rigidbody2D>()->IsSleeping());
  ASSERT_TRUE(sleeper->GetComponent<Rigidbody2D>()->IsSleeping());
  ASSERT_FALSE(pile->GetComponent<Collider2D>()->isLive());

  floor->transform().setPosition({10, 0});
  pile->transform().setLocalScale(1.0f);
  Steps(1);
  EXPECT_TRUE(pile->GetComponent<Collider2D>()->isLive());
  EXPECT_FALSE(sleeper->GetComponent<Rigidbody2D>()->IsSleeping());
  Steps(30);
  EXPECT_LT(ball->transform().position().y, 0.0f);
}

TEST_F(PhysicsTest, AColliderJoinsItsBodyWhicheverIsAddedFirst) {
  for (bool bodyFirst : {true, false}) {
    Object* o = e().Build(bodyFirst ? "bodyFirst" : "colliderFirst", [&](Object& x) {
      x.transform().setPosition({bodyFirst ? 0.0f : 3.0f, 5});
      if (bodyFirst) x.AddComponent<Rigidbody2D>();
      x.AddComponent<eng::CircleCollider2D>();
      if (!bodyFirst) x.AddComponent<Rigidbody2D>();
    });
    EXPECT_EQ(o->GetComponent<Collider2D>()->attachedRigidbody(), o->GetComponent<Rigidbody2D>()) << o->name();
  }
  // A body added to an object that already has a static collider takes it over.
  Object* late = Box("late", {6, 5}, {1, 1});
  auto* rb = late->AddComponent<Rigidbody2D>();
  EXPECT_EQ(late->GetComponent<Collider2D>()->attachedRigidbody(), rb);
  Steps(30);
  EXPECT_LT(late->transform().position().y, 4.0f);
}

TEST_F(PhysicsTest, MassIsSetOrComesFromDensity) {
  W().SetGravity({0, 0});
  Object* ball = Ball("ball", {0, 0}, 1.0f);
  auto* rb = ball->GetComponent<Rigidbody2D>();
  EXPECT_FLOAT_EQ(rb->mass(), 1.0f);  // whatever the collider's size
  rb->setMass(10);
  rb->AddForce({0, 1000});  // a hop: a force over one step, not an impulse
  Steps(1);
  EXPECT_NEAR(rb->velocity().y, 1000.0f / 10 / 60, 1e-3f);
  rb->setUseAutoMass(true);
  ball->GetComponent<Collider2D>()->setDensity(2);
  EXPECT_NEAR(rb->mass(), 2 * eng::kPi, 1e-3f);
}

// A set mass and a set centre of mass hold whatever happens to the body: a rotation
// frozen and freed again (Box2D works the mass out afresh from the shapes then, which
// took a frozen vehicle's set mass away), a collider added, a mirrored object.
TEST_F(PhysicsTest, ASetMassAndCentreHoldThroughFreezingAndNewShapes) {
  struct Case {
    const char* what;
    bool mirrored;
  };
  for (const Case& c : {Case{"facing right", false}, Case{"mirrored", true}}) {
    SCOPED_TRACE(c.what);
    Object* o = e().Build("truck", [&](Object& b) {
      if (c.mirrored) b.transform().setLocalScale({-1, 1});
      auto* rb = b.AddComponent<Rigidbody2D>();
      rb->setMass(5);
      rb->setCenterOfMass({0.5f, -0.75f});
      b.AddComponent<eng::BoxCollider2D>()->setSize({4, 2});  // 8 kg of shapes
    });
    auto* rb = o->GetComponent<Rigidbody2D>();
    auto expect = [&](const char* after) {
      EXPECT_NEAR(rb->mass(), 5.0f, 1e-4f) << after;
      EXPECT_NEAR(rb->centerOfMass().x, 0.5f, 1e-4f) << after;
      EXPECT_NEAR(rb->centerOfMass().y, -0.75f, 1e-4f) << after;
      EXPECT_NEAR(rb->worldCenterOfMass().x, o->transform().TransformPoint({0.5f, -0.75f}).x, 1e-3f) << after;
    };
    expect("built");
    rb->setConstraints(eng::RigidbodyConstraints2D::FreezeAll);
    Steps(1);
    rb->setConstraints(eng::RigidbodyConstraints2D::None);
    expect("frozen and freed");
    e().CreateObject("Bumper", o)->AddComponent<eng::CircleCollider2D>()->setRadius(0.5f);
    Steps(1);
    expect("a collider added");
    rb->resetCenterOfMass();
    EXPECT_NEAR(rb->centerOfMass().y, 0.0f, 0.2f) << "back in the shapes' middle";
    EXPECT_NEAR(rb->mass(), 5.0f, 1e-4f);
    e().Destroy(o);
    Steps(1);
  }
}

TEST_F(PhysicsTest, PhysicsMoveReachesItsTargetInOneStep) {
  Object* box = e().Build("mover", [](Object& o) {
    o.AddComponent<Rigidbody2D>()->setBodyType(eng::RigidbodyType2D::Kinematic);
    o.AddComponent<eng::BoxCollider2D>();
  });
  Object* dyn = Ball("dragged", {5, 5});
  auto* k = box->GetComponent<Rigidbody2D>();
  auto* d = dyn->GetComponent<Rigidbody2D>();
  k->MovePosition({1.5f, 1});
  k->MoveRotation(30);
  d->MovePosition({6, 6});
  Steps(1);
  EXPECT_NEAR(box->transform().position().x, 1.5f, 1e-4f);
  EXPECT_NEAR(box->transform().position().y, 1, 1e-4f);
  EXPECT_NEAR(box->transform().rotation(), 30, 1e-3f);
  EXPECT_EQ(k->velocity(), (Vec2{0, 0}));
  EXPECT_NEAR(dyn->transform().position().x, 6, 1e-3f);
  EXPECT_NEAR(dyn->transform().position().y, 6, 1e-3f);
}

// --- freezing ----------------------------------------------------------------------------

struct FreezeCase {
  RigidbodyConstraints2D c;
  bool x, y, rot;  // which are held
};

TEST_F(PhysicsTest, EachFreezeFlagHoldsItsOwnAxisAndNoneReleasesAll) {
  const FreezeCase cases[] = {
      {RigidbodyConstraints2D::None, false, false, false},
      {RigidbodyConstraints2D::FreezePositionX, true, false, false},
      {RigidbodyConstraints2D::FreezePositionY, false, true, false},
      {RigidbodyConstraints2D::FreezeRotation, false, false, true},
      {RigidbodyConstraints2D::FreezePosition, true, true, false},
      {RigidbodyConstraints2D::FreezeAll, true, true, true},
  };
  for (const FreezeCase& fc : cases) {
    Object* o = Ball("b" + std::to_string(unsigned(fc.c)), {float(unsigned(fc.c)) * 10, 0});
    auto* rb = o->GetComponent<Rigidbody2D>();
    Steps(1);
    rb->setConstraints(fc.c);
    rb->setVelocity({2, 3});
    rb->setAngularVelocity(90);
    const Vec2 p0 = o->transform().position();
    Steps(60);
    const Vec2 p = o->transform().position();
    const float r = o->transform().rotation();
    SCOPED_TRACE(unsigned(fc.c));
    EXPECT_EQ(std::fabs(p.x - p0.x) < 1e-3f, fc.x);
    EXPECT_EQ(std::fabs(p.y - p0.y) < 1e-3f, fc.y);
    EXPECT_EQ(std::fabs(r) < 1e-3f, fc.rot);

    rb->setConstraints(RigidbodyConstraints2D::None);
    rb->setVelocity({2, 3});
    rb->setAngularVelocity(90);
    Steps(10);
    EXPECT_GT(std::fabs(o->transform().position().x - p.x), 0.2f);
    EXPECT_GT(std::fabs(o->transform().position().y - p.y), 0.2f);
    EXPECT_GT(std::fabs(o->transform().rotation() - r), 10.0f);
  }
}

TEST_F(PhysicsTest, AFrozenBodyHoldsUnderLoadAndWhereItWasPlaced) {
  Object* base = e().Build("base", [](Object& o) {
    o.AddComponent<Rigidbody2D>();
    o.AddComponent<eng::BoxCollider2D>()->setSize({4, 0.5f});
  });
  auto* rb = base->GetComponent<Rigidbody2D>();
  Steps(10);
  // Placed, then frozen in the same frame (how a vehicle is parked on its spot).
  base->transform().setPosition({1, 2});
  base->transform().setRotation(10);
  rb->setConstraints(RigidbodyConstraints2D::FreezeAll);
  Object* load = e().Build("load", [](Object& o) {
    o.transform().setPosition({1, 4});
    o.AddComponent<Rigidbody2D>()->setMass(200);
    o.AddComponent<eng::BoxCollider2D>();
  });
  (void)load;
  Steps(120);
  EXPECT_NEAR(base->transform().position().x, 1, 2e-3f);
  EXPECT_NEAR(base->transform().position().y, 2, 2e-3f);
  EXPECT_NEAR(base->transform().rotation(), 10, 1e-3f);
}

// --- triggers ------------------------------------------------------------------------------

TEST_F(PhysicsTest, TriggerContactsReachBothSidesAfterTheStep) {
  Object* zone = Box("zone", {0, 0}, {4, 1}, true);
  zone->AddComponent<Recorder>();
  Object* ball = Ball("ball", {0, 2});
  ball->AddComponent<Recorder>();
  Steps(120);
  // Each side hears the other collider, once on the way in and once on the way out.
  EXPECT_EQ(Kinds("zone"), (std::vector<std::string>{"enter:ball", "exit:ball"}));
  EXPECT_EQ(Kinds("ball"), (std::vector<std::string>{"enter:zone", "exit:zone"}));
  for (auto& ev : g_events) {
    EXPECT_FALSE(ev.worldLocked) << ev.kind;
    EXPECT_TRUE(ev.transformsWritten) << ev.kind;
  }
  EXPECT_LT(ball->transform().position().y, -1.0f);  // a trigger holds nothing up
}

TEST_F(PhysicsTest, TriggerFlagChangesAtRunTime) {
  Object* zone = Box("zone", {0, 0}, {4, 1}, true);
  zone->AddComponent<Recorder>();
  W().SetGravity({0, 0});
  Object* ball = Ball("ball", {0, 0});
  Steps(2);
  EXPECT_EQ(Kinds("zone"), (std::vector<std::string>{"enter:ball"}));
  // Turning solid while something sits inside ends the trigger contact (an exit)...
  zone->GetComponent<Collider2D>()->setIsTrigger(false);
  Steps(1);
  EXPECT_EQ(Kinds("zone"), (std::vector<std::string>{"enter:ball", "exit:ball"}));
  // ... and from now on it holds bodies up.
  ball->transform().setPosition({0, 3});
  ball->GetComponent<Rigidbody2D>()->setVelocity({0, 0});
  W().SetGravity({0, -9.81f});
  Steps(120);
  EXPECT_NEAR(ball->transform().position().y, 0.5f + 0.25f, 0.03f);
  // Back to a trigger: the ball resting on it now falls through, with an enter.
  zone->GetComponent<Collider2D>()->setIsTrigger(true);
  Steps(60);
  EXPECT_LT(ball->transform().position().y, 0.0f);
  EXPECT_EQ(Kinds("zone").back(), "exit:ball");
  EXPECT_EQ(Kinds("zone").size(), 4u);
}

TEST_F(PhysicsTest, DispatchSurvivesHandlersThatDestroyWhatTheyTouch) {
  // A round trigger that eats the boxes that enter it. (Box2D lists a box before a
  // circle in their contact, so this checks that the trigger's side is served first.)
  Object* mouth = e().Build("mouth", [](Object& o) {
    auto* c = o.AddComponent<eng::CircleCollider2D>();
    c->setRadius(3);
    c->setIsTrigger(true);
  });
  mouth->AddComponent<Recorder>()->onEnter = [](Collider2D* other) { eng::Destroy(other->gameObject()); };
  std::vector<Object*> food;
  for (int i = 0; i < 3; ++i) {
    food.push_back(e().Build("food" + std::to_string(i), [&](Object& o) {
      o.transform().setPosition({float(i) - 1, 3.5f});
      o.AddComponent<Rigidbody2D>();
      o.AddComponent<eng::BoxCollider2D>()->setSize({0.4f, 0.4f});
    }));
    food.back()->AddComponent<Recorder>();
  }
  const int bodies = W().bodyCount();
  Steps(60);
  EXPECT_EQ(Kinds("mouth").size(), 3u);
  // Each was destroyed before its own turn came: it hears nothing, and its body is gone.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Kinds("food" + std::to_string(i)).empty());
  EXPECT_EQ(W().bodyCount(), bodies - 3);

  // A trigger that destroys itself on the first touch: the rest of the step's contacts are dropped.
  Object* once = Box("once", {20, 0}, {6, 1}, true);
  once->AddComponent<Recorder>()->onEnter = [once](Collider2D*) { eng::Destroy(once); };
  for (int i = 0; i < 3; ++i) Ball("late" + std::to_string(i), {20.0f + float(i) - 1, 1})->AddComponent<Recorder>();
  Steps(60);
  EXPECT_EQ(Kinds("once").size(), 1u);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Kinds("late" + std::to_string(i)).empty());
}

TEST_F(PhysicsTest, ConcavePolygonsAreSolidOnlyInside) {
  Object* l = e().Build("L", [](Object& o) {
    o.AddComponent<eng::PolygonCollider2D>()->setPoints({{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}});
  });
  auto* c = l->GetComponent<Collider2D>();
  struct {
    Vec2 p;
    bool inside;
  } points[] = {{{0.5f, 0.5f}, true}, {{2.5f, 0.5f}, true}, {{0.5f, 2.5f}, true}, {{2, 2}, false}, {{-1, 1}, false}};
  for (auto& pt : points) EXPECT_EQ(c->OverlapPoint(pt.p), pt.inside) << pt.p.x << "," << pt.p.y;
}

// --- layers ----------------------------------------------------------------------------------

TEST_F(PhysicsTest, TheLayerMatrixDecidesWhatCollides) {
  eng::PhysicsLayers::SetName(8, "Dirt");
  EXPECT_EQ(eng::PhysicsLayers::NameToLayer("Dirt"), 8);
  struct {
    int ballLayer, groundLayer;
    bool ignore89;
    bool lands;
  } cases[] = {{0, 0, true, true}, {8, 9, true, false}, {9, 8, true, false}, {8, 9, false, true}, {8, 8, true, true}};
  float x = 0;
  for (auto& c : cases) {
    eng::PhysicsLayers::IgnoreLayerCollision(8, 9, c.ignore89);
    Object* ground = Box("ground", {x, 0}, {2, 1});
    eng::PhysicsLayers::SetLayer(ground, c.groundLayer);
    Object* ball = Ball("ball", {x, 2});
    eng::PhysicsLayers::SetLayer(ball, c.ballLayer);
    Steps(60);
    EXPECT_EQ(ball->transform().position().y > 0.5f, c.lands) << c.ballLayer << "/" << c.groundLayer;
    x += 10;
  }
}

TEST_F(PhysicsTest, LayerChangesReachCollidersThatAlreadyTouch) {
  eng::PhysicsLayers::IgnoreLayerCollision(8, 9, false);
  Object* ground = Box("ground", {0, 0}, {4, 1});
  eng::PhysicsLayers::SetLayer(ground, 9);
  Object* ball = Ball("ball", {0, 2});
  eng::PhysicsLayers::SetLayer(ball, 8);
  Steps(120);
  ASSERT_GT(ball->transform().position().y, 0.5f);
  ASSERT_TRUE(ball->GetComponent<Rigidbody2D>()->IsSleeping());
  eng::PhysicsLayers::IgnoreLayerCollision(8, 9, true);
  Steps(60);
  EXPECT_LT(ball->transform().position().y, 0.0f);

  // Moving an object to another layer refilters its colliders at once.
  Object* other = Ball("other", {10, 2});
  Object* floor = Box("floor", {10, 0}, {4, 1});
  Steps(120);
  ASSERT_GT(other->transform().position().y, 0.5f);
  ASSERT_TRUE(other->GetComponent<Rigidbody2D>()->IsSleeping());
  eng::PhysicsLayers::SetLayer(other, 8);
  eng::PhysicsLayers::SetLayer(floor, 9);
  Steps(60);
  EXPECT_LT(other->transform().position().y, 0.0f);

  // Triggers follow the matrix too.
  Object* zone = Box("zone", {20, 0}, {4, 1}, true);
  zone->AddComponent<Recorder>();
  eng::PhysicsLayers::SetLayer(zone, 9);
  eng::PhysicsLayers::SetLayer(Ball("ghost", {20, 2}), 8);
  Steps(60);
  EXPECT_TRUE(Kinds("zone").empty());
}

// --- joints ------------------------------------------------------------------------------------

struct Car {
  Object* chassis;
  Object* wheels[2];
  eng::WheelJoint2D* joints[2];
  void SetMotor(float speed) {
    for (auto* j : joints) j->setMotor({speed, 10000});
  }
};

// A chassis with a front and a rear wheel, each on its own joint on the chassis.
Car MakeCar(eng::Engine& e, Vec2 at, bool staticChassis) {
  Car car{};
  car.chassis = e.Build("chassis", [&](Object& o) {
    o.transform().setPosition(at);
    auto* rb = o.AddComponent<Rigidbody2D>();
    if (staticChassis) rb->setBodyType(eng::RigidbodyType2D::Static);
    o.AddComponent<eng::BoxCollider2D>()->setSize({2, 0.5f});
    for (int i = 0; i < 2; ++i) {
      const Vec2 at{i == 0 ? -0.7f : 0.7f, -0.6f};
      car.joints[i] = o.AddComponent<eng::WheelJoint2D>();
      car.wheels[i] = e.CreateObject(i == 0 ? "rear" : "front", &o);
      car.wheels[i]->transform().setLocalPosition(at);
      car.wheels[i]->AddComponent<Rigidbody2D>();
      car.wheels[i]->AddComponent<eng::CircleCollider2D>()->setRadius(0.4f);
      car.joints[i]->setConnectedBody(car.wheels[i]->GetComponent<Rigidbody2D>());
      car.joints[i]->setAnchor(at);
    }
  });
  return car;
}

TEST_F(PhysicsTest, WheelMotorsTurnClockwiseForPositiveDegreesPerSecond) {
  W().SetGravity({0, 0});
  Car car = MakeCar(e(), {0, 0}, true);
  car.SetMotor(90);
  Steps(10);
  ASSERT_TRUE(car.joints[0]->isConnected());
  auto* wheel = car.wheels[0]->GetComponent<Rigidbody2D>();
  // Box2D counts counter-clockwise in radians: +90 degrees/s clockwise is -pi/2 rad/s.
  EXPECT_NEAR(wheel->body()->GetAngularVelocity(), -eng::kPi / 2, 1e-3f);
  EXPECT_NEAR(car.joints[0]->jointSpeed(), 90, 0.1f);
  EXPECT_NEAR(wheel->angularVelocity(), -90, 0.1f);

  // Setters reach the live joint.
  car.joints[0]->setMotor({-180, 10000});
  Steps(5);
  EXPECT_NEAR(wheel->body()->GetAngularVelocity(), eng::kPi, 1e-3f);
  car.joints[0]->setUseMotor(false);
  wheel->setAngularVelocity(720);
  Steps(5);
  EXPECT_GT(wheel->angularVelocity(), 600);  // free to spin
}

TEST_F(PhysicsTest, APositiveMotorSpeedDrivesAVehicleToTheRight) {
  Box("ground", {0, -1}, {100, 1});
  for (float speed : {360.0f, -360.0f}) {
    Car car = MakeCar(e(), {0, 0.9f}, false);
    Steps(30);  // settle on the ground
    car.SetMotor(speed);
    Steps(120);
    const float x = car.chassis->transform().position().x;
    EXPECT_GT(x * speed, 0.0f) << speed;
    EXPECT_GT(std::fabs(x), 2.0f) << speed;
    EXPECT_LT(std::fabs(car.chassis->transform().rotation()), 10.0f) << "stays upright";
    eng::Destroy(car.chassis);
    Steps(1);
  }
}

// --- the chain ground ----------------------------------------------------------------------------

float Terrain(float x) { return 0.04f * x * x + 0.3f * std::sin(x * 1.3f); }

TEST_F(PhysicsTest, AChainGroundHoldsHundredsOfParticles) {
  // Listed from right to left: the held side is the right-hand one, which is up.
  std::vector<Vec2> pts;
  for (float x = 12; x >= -12.001f; x -= 0.25f) pts.push_back({x, Terrain(x)});
  e().Build("terrain", [&](Object& o) { o.AddComponent<eng::ChainCollider2D>()->setPoints(pts); });
  std::vector<Object*> dirt;
  for (int row = 0; row < 10; ++row)
    for (int col = 0; col < 30; ++col) {
      const float x = -6 + col * 0.4f + (row % 2) * 0.2f;
      dirt.push_back(Ball("Dirt", {x, Terrain(x) + 0.5f + row * 0.35f}, 0.12f));
    }
  Steps(6 * 60);
  int below = 0;
  for (Object* d : dirt) {
    const Vec2 p = d->transform().position();
    if (p.y < Terrain(p.x)) ++below;
  }
  EXPECT_EQ(below, 0) << "of " << dirt.size();
}

TEST_F(PhysicsTest, AChainHoldsOnTheRightHandSideOfItsWalk) {
  struct {
    bool rightToLeft;
    float scaleX;
    bool holds;
  } cases[] = {{true, 1, true}, {false, 1, false}, {true, -1, true}};
  float at = 0;
  for (auto& c : cases) {
    std::vector<Vec2> pts{{-2, 0}, {2, 0}};
    if (c.rightToLeft) std::swap(pts[0], pts[1]);
    e().Build("line", [&](Object& o) {
      o.transform().setPosition({at, 0});
      o.transform().setLocalScale({c.scaleX, 1});
      o.AddComponent<eng::ChainCollider2D>()->setPoints(pts);
    });
    Object* ball = Ball("ball", {at, 1});
    Steps(60);
    EXPECT_EQ(ball->transform().position().y > 0, c.holds) << c.rightToLeft << " " << c.scaleX;
    at += 10;
  }
}

TEST_F(PhysicsTest, EdgesHoldOnBothSides) {
  W().SetGravity({0, 0});
  e().Build("edge", [](Object& o) { o.AddComponent<eng::EdgeCollider2D>()->setPoints({{-2, 0}, {2, 0}}); });
  Object* up = Ball("up", {0, 1});
  Object* down = Ball("down", {1, -1});
  up->GetComponent<Rigidbody2D>()->setVelocity({0, -5});
  down->GetComponent<Rigidbody2D>()->setVelocity({0, 5});
  Steps(30);
  EXPECT_GT(up->transform().position().y, 0);
  EXPECT_LT(down->transform().position().y, 0);
}

// --- presses -----------------------------------------------------------------------------------------

TEST_F(PhysicsTest, PressesLandOnTheColliderUnderThePointer) {
  Box("truck", {0, 0}, {2, 2})->AddComponent<Recorder>();
  EXPECT_FALSE(W().PointerDown({5, 5}));
  EXPECT_TRUE(W().PointerDown({0.5f, 0.5f}));
  W().PointerHeld({3, 3});
  W().PointerUp({8, 8});  // released elsewhere: still the pressed object's release
  EXPECT_EQ(Kinds("truck"), (std::vector<std::string>{"down:", "drag:", "up:"}));
}

TEST_F(PhysicsTest, TheTopmostColliderTakesThePress) {
  // Solid before trigger, then the higher sorting order, then the newer one.
  Box("zone", {0, 0}, {10, 10}, true)->AddComponent<Recorder>();
  Object* low = Box("low", {0, 0}, {2, 2});
  low->AddComponent<Recorder>();
  low->AddComponent<eng::SpriteRenderer>()->sortingOrder = 1;
  Object* high = Box("high", {0, 0}, {2, 2});
  high->AddComponent<Recorder>();
  high->AddComponent<eng::SpriteRenderer>()->sortingOrder = 5;
  Box("older", {0, 0}, {2, 2})->AddComponent<Recorder>();
  Box("newer", {0, 0}, {2, 2})->AddComponent<Recorder>();
  struct {
    Vec2 at;
    std::string taker;
  } presses[] = {{{0, 0}, "high"}, {{4, 4}, "zone"}};
  for (auto& p : presses) {
    g_events.clear();
    EXPECT_TRUE(W().PointerDown(p.at));
    W().PointerUp(p.at);
    ASSERT_FALSE(g_events.empty());
    EXPECT_EQ(g_events.front().self, p.taker);
  }
  const std::pair<const char*, const char*> removals[] = {{"high", "low"}, {"low", "newer"}};
  for (auto [gone, next] : removals) {
    eng::Destroy(e().Find(gone));
    Steps(1);
    g_events.clear();
    W().PointerDown({0, 0});
    W().PointerUp({0, 0});
    ASSERT_FALSE(g_events.empty());
    EXPECT_EQ(g_events.front().self, next);
  }
}

TEST_F(PhysicsTest, ScreenPressesReachWorldCollidersThroughTheEngine) {
  e().CreateObject("camera")->AddComponent<eng::Camera>();
  Box("truck", {0, 0}, {2, 2})->AddComponent<Recorder>();
  // The middle of a 1280x720 screen is the camera's position.
  e().input().PushPointerDown({640, 360});
  Steps(1);
  e().input().PushPointerMove({700, 300});
  Steps(1);
  e().input().PushPointerUp({900, 100});
  Steps(1);
  EXPECT_EQ(Kinds("truck"), (std::vector<std::string>{"down:", "drag:", "up:"}));
}

TEST_F(PhysicsTest, QueriesFindCollidersByPointCircleAndRay) {
  Object* a = Box("a", {0, 0}, {1, 1});
  Object* t = Box("t", {5, 0}, {1, 1}, true);
  eng::PhysicsLayers::SetLayer(t, 3);
  std::vector<Collider2D*> found;
  EXPECT_EQ(W().OverlapCircleAll({2.5f, 0}, 2.2f, found), 2);
  EXPECT_EQ(W().OverlapCircle({2.5f, 0}, 2.2f, ~eng::PhysicsLayers::Mask(3)), a->GetComponent<Collider2D>());
  auto hit = W().Raycast({10, 0}, {-1, 0}, 20);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, t->GetComponent<Collider2D>());
  EXPECT_NEAR(hit->point.x, 5.5f, 0.02f);
  W().queriesHitTriggers = false;
  hit = W().Raycast({10, 0}, {-1, 0}, 20);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, a->GetComponent<Collider2D>());
  EXPECT_FALSE(W().Raycast({10, 0}, {0, 0}, 20));
}

// --- going away ----------------------------------------------------------------------------------------

TEST_F(PhysicsTest, DestroyingBodiesCollidersAndObjectsLeavesNothingBehind) {
  const Car car = MakeCar(e(), {0, 5}, false);
  for (auto* j : car.joints) j->setMotor({100, 10000});
  Object* ball = Ball("ball", {5, 5});
  Steps(5);
  EXPECT_EQ(W().bodyCount(), 5);  // the world's own anchor, chassis, two wheels, ball

  // Only the body: its collider stays, now static, where the object stands.
  eng::Destroy(ball->GetComponent<Rigidbody2D>());
  Steps(1);
  EXPECT_EQ(ball->GetComponent<Collider2D>()->attachedRigidbody(), nullptr);
  EXPECT_TRUE(ball->GetComponent<Collider2D>()->isLive());
  EXPECT_EQ(W().bodyCount(), 5);
  const float y = ball->transform().position().y;
  Steps(30);
  EXPECT_EQ(ball->transform().position().y, y);

  // A wheel gone: its joint ends, the chassis and the other wheel go on.
  eng::Destroy(car.wheels[0]);
  Steps(30);
  EXPECT_FALSE(car.joints[0]->isConnected());
  EXPECT_TRUE(car.joints[1]->isConnected());
  EXPECT_EQ(W().bodyCount(), 4);

  eng::Destroy(ball->GetComponent<Collider2D>());
  eng::Destroy(car.chassis);
  Steps(2);
  EXPECT_EQ(W().bodyCount(), 1);
}

TEST_F(PhysicsTest, DeactivatedBodiesLeaveTheWorldUntilTheyReturn) {
  Object* zone = Box("zone", {0, 0}, {4, 1}, true);
  zone->AddComponent<Recorder>();
  W().SetGravity({0, 0});
  Object* p = Ball("particle", {0, 0});
  Steps(2);
  p->SetActive(false);  // into the pool while inside the zone
  Steps(2);
  EXPECT_EQ(Kinds("zone"), (std::vector<std::string>{"enter:particle", "exit:particle"}));
  EXPECT_EQ(W().OverlapPoint({0, 0}), zone->GetComponent<Collider2D>());
  p->transform().setPosition({10, 0});
  p->SetActive(true);  // out of the pool somewhere else
  p->GetComponent<Rigidbody2D>()->setVelocity({1, 0});
  Steps(60);
  EXPECT_NEAR(p->transform().position().x, 11, 1e-3f);
  EXPECT_EQ(Kinds("zone").size(), 2u);
}

TEST_F(PhysicsTest, ChangingSceneClearsTheWorld) {
  eng::Registry::AddScene("PhysicsEmpty", [](eng::Engine&) {});
  Ball("ball", {0, 0});
  Box("zone", {0, 0}, {4, 1}, true);
  W().SetGravity({0, -5});
  W().velocityIterations = 4;
  W().positionIterations = 2;
  W().queriesHitTriggers = false;
  Steps(2);
  ASSERT_GT(W().bodyCount(), 1);
  e().LoadSceneNow("PhysicsEmpty");
  EXPECT_EQ(W().bodyCount(), 0);
  // A scene owns its physics settings: the next one starts from the defaults.
  EXPECT_EQ(W().gravity(), PhysicsWorld::kDefaultGravity);
  EXPECT_EQ(W().velocityIterations, PhysicsWorld::kDefaultVelocityIterations);
  EXPECT_EQ(W().positionIterations, PhysicsWorld::kDefaultPositionIterations);
  EXPECT_TRUE(W().queriesHitTriggers);
  Object* again = Ball("again", {0, 0});
  Steps(60);
  EXPECT_LT(again->transform().position().y, -2.0f);
}

// --- settling grains ------------------------------------------------------------------------

class SettleTest : public PhysicsTest {
 protected:
  Object* Grain(Vec2 p) {
    Object* g = Ball("grain", p, 0.12f);
    auto* rb = g->GetComponent<Rigidbody2D>();
    rb->setCanSettle(true);
    rb->setConstraints(RigidbodyConstraints2D::FreezeRotation);
    return g;
  }
  static Rigidbody2D* Rb(Object* o) { return o->GetComponent<Rigidbody2D>(); }
  // A column of grains standing on the ground at x between two walls, bottom first.
  std::vector<Object*> Column(float x, int n) {
    Box("wall", {x - 0.38f, 2}, {0.5f, 4});
    Box("wall", {x + 0.38f, 2}, {0.5f, 4});
    std::vector<Object*> col;
    for (int i = 0; i < n; ++i) col.push_back(Grain({x, 0.12f + 0.24f * float(i)}));
    return col;
  }
  void SetUp() override {
    PhysicsTest::SetUp();
    Box("ground", {0, -0.5f}, {40, 1});
  }
};

TEST_F(SettleTest, AHeapOnTheGroundSettlesWhereItLiesAndCostsNoContacts) {
  std::vector<Object*> heap;
  for (int row = 0; row < 6; ++row)
    for (int col = 0; col < 12 - row; ++col) heap.push_back(Grain({-1.4f + col * 0.25f + row * 0.125f, 0.15f + row * 0.23f}));
  Object* flying = Grain({30, 0});  // beside the ground, falling for ever
  Steps(6 * 60);
  int settled = 0;
  for (Object* g : heap) settled += Rb(g)->isSettled();
  EXPECT_EQ(settled, int(heap.size()));
  EXPECT_FALSE(Rb(flying)->isSettled());
  std::vector<Vec2> before;
  for (Object* g : heap) before.push_back(g->transform().position());
  EXPECT_EQ(W().box2d()->GetContactCount(), 0);  // static beside static makes no pair
  Steps(60);
  for (std::size_t i = 0; i < heap.size(); ++i) EXPECT_EQ(heap[i]->transform().position(), before[i]);
  // To the game a settled grain is a sleeping dynamic body.
  Rigidbody2D* rb = Rb(heap[0]);
  EXPECT_EQ(rb->bodyType(), eng::RigidbodyType2D::Dynamic);
  EXPECT_FALSE(rb->IsAwake());
  EXPECT_EQ(rb->velocity(), (Vec2{}));
}

TEST_F(SettleTest, GameCodeGetsASettledGrainUpAndWhatLiesOnItFalls) {
  struct Case {
    const char* what;
    std::function<void(Object*)> act;
    bool leaves;  // the bottom grain goes from under the column
  } cases[] = {
      {"velocity", [](Object* g) { Rb(g)->setVelocity({0, 2}); }, false},
      {"impulse", [](Object* g) { Rb(g)->AddForce({0, 0.5f}, eng::ForceMode2D::Impulse); }, false},
      {"shrunk", [](Object* g) { g->transform().setLocalScale({0.8f, 0.8f}); }, false},
      {"moved", [](Object* g) { g->transform().setPosition(g->transform().position() + Vec2{0, -5}); }, true},
      {"pooled", [](Object* g) { g->SetActive(false); }, true},
      {"destroyed", [this](Object* g) { e().Destroy(g); }, true},
  };
  float x = -12;
  for (auto& c : cases) {
    std::vector<Object*> col = Column(x, 4);
    Steps(3 * 60);
    for (Object* g : col) ASSERT_TRUE(Rb(g)->isSettled()) << c.what;
    const float topY = col[3]->transform().position().y;
    c.act(col[0]);
    Steps(1);
    // Up the column, every grain got up with the one under it.
    for (int i = c.leaves ? 1 : 0; i < 4; ++i) EXPECT_FALSE(Rb(col[std::size_t(i)])->isSettled()) << c.what << " " << i;
    Steps(60);
    if (c.leaves) {
      EXPECT_NEAR(col[3]->transform().position().y, topY - 0.24f, 0.02f) << c.what;
    }
    x += 5;
  }
}

TEST_F(SettleTest, WhatMovesAgainstOrUnderASettledGrainGetsItUp) {
  // A grain settled on a plank at rest: when the plank is pulled away, the grain
  // does not stay hanging in the air where it lay.
  Object* plank = e().Build("plank", [](Object& o) {
    o.transform().setPosition({0, 0.1f});
    o.AddComponent<Rigidbody2D>()->setMass(20);
    o.AddComponent<eng::BoxCollider2D>()->setSize({1.2f, 0.2f});
  });
  Object* onPlank = Grain({0, 0.33f});
  // And a grain settled on the ground, in the way of a rolling ball.
  Object* inTheWay = Grain({5, 0.12f});
  Steps(2 * 60);
  ASSERT_TRUE(Rb(onPlank)->isSettled());
  ASSERT_TRUE(Rb(inTheWay)->isSettled());
  Rb(plank)->setVelocity({5, 0});
  Object* ball = Ball("ball", {4, 0.12f}, 0.12f);
  for (int i = 0; i < 30; ++i) {
    Rb(ball)->setVelocity({4, 0});  // driven, as a vehicle is
    Steps(1);
  }
  Steps(30);
  const Vec2 p = onPlank->transform().position();
  EXPECT_TRUE(p.y < 0.2f || p.x > 0.5f) << p.x << " " << p.y;
  EXPECT_GT(inTheWay->transform().position().x, 5.3f);
}

TEST_F(SettleTest, GrainsOnAMovingPlatformNeverSettle) {
  W().SetGravity({0, -9.81f});
  Object* belt = e().Build("belt", [](Object& o) {
    o.transform().setPosition({-10, 1});
    o.AddComponent<Rigidbody2D>()->setBodyType(eng::RigidbodyType2D::Kinematic);
    o.AddComponent<eng::BoxCollider2D>()->setSize({6, 0.2f});
  });
  Rb(belt)->setVelocity({1, 0});
  Object* g = Grain({-10, 1.25f});
  Steps(3 * 60);
  EXPECT_FALSE(Rb(g)->isSettled());
  EXPECT_NEAR(g->transform().position().x, -7, 0.2f);  // carried along
}

}  // namespace
