// Contacts made again in memory order: the world steps on exactly as it would have.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "engine/physics/ContactOrder.h"

namespace {

struct Events : b2ContactListener {
  int begins = 0, ends = 0;
  void BeginContact(b2Contact*) override { ++begins; }
  void EndContact(b2Contact*) override { ++ends; }
};

// A box of ground, a sensor across the middle and a few hundred grains dropped into
// it, so contacts come and go all the time, and some crates that fall asleep.
std::unique_ptr<b2World> Heap(Events& events) {
  auto w = std::make_unique<b2World>(b2Vec2(0, -9.81f));
  w->SetContactListener(&events);
  b2BodyDef gd;
  b2Body* ground = w->CreateBody(&gd);
  b2EdgeShape e;
  e.SetTwoSided(b2Vec2(-4, 0), b2Vec2(8, 0));
  ground->CreateFixture(&e, 0);
  e.SetTwoSided(b2Vec2(-4, 0), b2Vec2(-4, 6));
  ground->CreateFixture(&e, 0);
  e.SetTwoSided(b2Vec2(4, 0), b2Vec2(4, 6));
  ground->CreateFixture(&e, 0);
  b2PolygonShape band;
  band.SetAsBox(4, 0.3f, b2Vec2(0, 1), 0);
  b2FixtureDef sensor;
  sensor.shape = &band;
  sensor.isSensor = true;
  ground->CreateFixture(&sensor);
  // Beyond the wall, three crates on their own that soon fall asleep.
  b2PolygonShape crate;
  crate.SetAsBox(0.3f, 0.3f);
  for (float x : {5.0f, 6.0f, 7.0f}) {
    b2BodyDef d;
    d.type = b2_dynamicBody;
    d.position.Set(x, 0.31f);
    w->CreateBody(&d)->CreateFixture(&crate, 1);
  }
  b2CircleShape grain;
  grain.m_radius = 0.12f;
  for (int i = 0; i < 250; ++i) {
    b2BodyDef d;
    d.type = b2_dynamicBody;
    d.position.Set(-3.5f + 0.26f * float(i % 27), 1.5f + 0.26f * float(i / 27));
    d.linearVelocity.Set(float(i % 5) - 2.0f, 0);
    w->CreateBody(&d)->CreateFixture(&grain, 1);
  }
  return w;
}

TEST(ContactOrderTest, AReorderedWorldStepsExactlyAsItWouldHaveAndItsContactsFollowInMemory) {
  Events plainEvents, reorderedEvents;
  auto plain = Heap(plainEvents), reordered = Heap(reorderedEvents);
  int remade = 0;
  for (int step = 0; step < 900; ++step) {
    if (step % 25 == 24) {
      const int made = eng::ReorderContacts(*reordered);
      remade += made;
      // The contacts made again stand first in the list, each in the block before the last.
      int descending = 0;
      b2Contact* c = reordered->GetContactList();
      for (int i = 1; i < made && c && c->GetNext(); ++i, c = c->GetNext()) descending += c->GetNext() < c;
      EXPECT_EQ(descending, std::max(0, made - 1)) << "at step " << step;
    }
    plain->Step(1 / 60.0f, 4, 2);
    reordered->Step(1 / 60.0f, 4, 2);
  }
  EXPECT_GT(remade, 1000);
  // Triggers and solid contacts heard the same comings and goings, nothing more.
  EXPECT_EQ(plainEvents.begins, reorderedEvents.begins);
  EXPECT_EQ(plainEvents.ends, reorderedEvents.ends);
  int asleep = 0;
  for (b2Body *a = plain->GetBodyList(), *b = reordered->GetBodyList(); a && b; a = a->GetNext(), b = b->GetNext()) {
    ASSERT_EQ(a->GetPosition().x, b->GetPosition().x);
    ASSERT_EQ(a->GetPosition().y, b->GetPosition().y);
    ASSERT_EQ(a->GetAngle(), b->GetAngle());
    ASSERT_EQ(a->IsAwake(), b->IsAwake());
    asleep += a->GetType() == b2_dynamicBody && !a->IsAwake();
  }
  EXPECT_GT(asleep, 0) << "the crates should have fallen asleep";
  EXPECT_EQ(plain->GetContactCount(), reordered->GetContactCount());
}

}  // namespace
