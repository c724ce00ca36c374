#pragma once
// Work that must not hold up a frame: decoding a picture from outside, encoding and
// writing a keepsake. It runs in order of asking on the engine's pool
// (engine/core/WorkerPool.h); what it finds goes back to the main thread through
// SceneTree::PostToMain. Blocking network transfers do not come here: they have
// threads of the cloud layer's own.
//
// The engine finishes every piece asked for before the platform shuts down (Finish()
// in the engine's destructor), so no piece runs once SDL is gone. Where the pool has
// no helper (a single core, a build without threads), a piece runs at once on the
// caller's thread.
#include <functional>

namespace eng::background {

// Any thread. Never throws; an exception a piece lets out is logged and dropped.
void Run(std::function<void()> work);
// Returns once every piece asked for so far has run. Not from a piece itself.
void Finish();

}  // namespace eng::background
