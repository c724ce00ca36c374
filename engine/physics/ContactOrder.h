#pragma once
// Box2D keeps its contacts in a pool that hands out the block freed last. Dirt makes
// and ends thousands of contacts a second, so after a while neighbouring contacts in
// the world's list lie far apart in memory (a few in a hundred within a kilobyte of
// the next, against nearly all in a fresh world) and every step walks them with a
// cache miss each. Reordering makes every contact again in blocks that follow one
// another in memory, in the order the world and each body keep them, so the steps
// after it compute exactly what they would have: each contact keeps its manifold (the
// solver starts warm) and its state (touching, enabled), no body wakes or loses its
// time towards sleep, and the contact listener hears nothing of it. The order is kept
// on purpose: the solver's order is what heaps settle by, and a new one, even a tidier
// one, changes how a heap comes to rest.
#include <box2d/box2d.h>

namespace eng {

// Contacts made again, or 0 when none needed it.
int ReorderContacts(b2World& world);

}  // namespace eng
