#include "engine/physics/ContactOrder.h"

#include <algorithm>
#include <vector>

#include "engine/physics/PhysicsInternal.h"

namespace eng {

namespace {

using box2d::ContactFlags;
using box2d::FixtureProxies;

struct Saved {
  b2Fixture *fixtureA, *fixtureB;
  int childA, childB;
  uint32 flags;
  b2Manifold manifold;
};

}  // namespace

int ReorderContacts(b2World& world) {
  b2ContactManager& cm = box2d::ContactManager(world);
  std::vector<b2Contact*> take;
  std::vector<Saved> saved;
  take.reserve(std::size_t(cm.m_contactCount));
  saved.reserve(std::size_t(cm.m_contactCount));
  for (b2Contact* c = world.GetContactList(); c; c = c->GetNext()) {
    b2Fixture *fa = c->GetFixtureA(), *fb = c->GetFixtureB();
    take.push_back(c);
    saved.push_back({fa, fb, c->GetChildIndexA(), c->GetChildIndexB(), ContactFlags::Of(c), *c->GetManifold()});
  }
  if (take.empty()) return 0;
  // Freed highest address first, the pool hands the blocks back lowest first, so the
  // contacts made next follow one another in memory.
  std::sort(take.begin(), take.end(), [](b2Contact* a, b2Contact* b) { return a > b; });
  // The listener hears no end: to it, the contacts never parted.
  b2ContactListener* listener = cm.m_contactListener;
  cm.m_contactListener = nullptr;
  for (b2Contact* c : take) {
    // No points: ending it wakes nobody (nor does making it again).
    c->GetManifold()->pointCount = 0;
    cm.Destroy(c);
  }
  // A new contact goes to the front of the lists (the world's and its bodies'): made
  // from the back forwards, they stand in the order they stood in.
  int made = 0;
  for (auto s = saved.rbegin(); s != saved.rend(); ++s) {
    // Made again from the fixtures' proxies, as the broad phase makes it.
    cm.AddPair(FixtureProxies::Of(s->fixtureA, s->childA), FixtureProxies::Of(s->fixtureB, s->childB));
    b2Contact* c = cm.m_contactList;
    if (!c || c->GetFixtureA() != s->fixtureA || c->GetFixtureB() != s->fixtureB ||
        c->GetChildIndexA() != s->childA || c->GetChildIndexB() != s->childB)
      continue;  // not made (or made the other way round): it starts afresh, as a new contact does
    *c->GetManifold() = s->manifold;
    ContactFlags::Of(c) = s->flags;
    ++made;
  }
  cm.m_contactListener = listener;
  return made;
}

}  // namespace eng
