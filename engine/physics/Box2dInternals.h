#pragma once
// Every place where the physics layer reaches past Box2D 2.4's public interface, in
// one file. The build pins Box2D to 2.4 (CMakeLists.txt checks `b2_version`), since
// each of these leans on how 2.4 lays out and runs its contact manager, its broad
// phase and its fixtures; a Box2D of another minor version has to be checked against
// this file, and only this file.
//
// Who reaches in, and why:
//   ContactOrder.cpp   destroys and re-makes every contact in the order they stand, so
//                      the contacts of one step follow one another in memory: it
//                      needs the contact manager (its list, its count, its listener,
//                      Destroy and AddPair) and each contact's flags.
//   GrainSettling.cpp  fits the broad-phase box of a still grain to its shape (2.4
//                      widens every box by b2_aabbExtension and offers no setting),
//                      and reads those boxes: it needs the broad phase and each
//                      fixture's proxies.
#include <box2d/box2d.h>

namespace eng::box2d {

// The world's contact manager, writable. 2.4 hands it out const only; its members
// (m_contactList, m_contactCount, m_contactListener, m_broadPhase) and Destroy and
// AddPair are public in the class.
inline b2ContactManager& ContactManager(b2World& world) {
  return const_cast<b2ContactManager&>(world.GetContactManager());
}
inline b2BroadPhase& BroadPhase(b2World& world) { return ContactManager(world).m_broadPhase; }

// A fixture's broad-phase proxies (one per child of its shape), protected in
// b2Fixture: the member pointers of a derived class read them without a cast.
struct FixtureProxies : b2Fixture {
  static b2FixtureProxy* Of(b2Fixture* f, int32 child = 0) { return (f->*&FixtureProxies::m_proxies) + child; }
  static int32 Count(b2Fixture* f) { return f->*&FixtureProxies::m_proxyCount; }
};

// A contact's state flags (touching, enabled, filter pending, ...), protected in
// b2Contact. Carried over as they are when a contact is made again, so a contact that
// touched does not come back as a new one (which would wake both its bodies).
struct ContactFlags : b2Contact {
  static uint32& Of(b2Contact* c) { return c->*&ContactFlags::m_flags; }
};

// How far 2.4's dynamic tree widens a new box on every side (b2_common.h).
constexpr float kAabbExtension = b2_aabbExtension;

}  // namespace eng::box2d
