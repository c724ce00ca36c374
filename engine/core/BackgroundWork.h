#pragma once
// Work that must not hold up a frame: decoding a picture from outside, encoding and
// writing a keepsake. It runs in order of asking on two threads of the engine's (more
// would only fight the drawing and the physics step for cores); what it finds goes
// back to the main thread through SceneTree::PostToMain. Blocking network transfers do
// not come here: they have threads of the cloud layer's own.
//
// The engine finishes every piece asked for and joins the threads before the platform
// shuts down (Finish() in the engine's destructor), so no piece runs once SDL is gone.
// Where no thread can be started, a piece runs at once on the caller's thread.
#include <functional>

namespace eng::background {

// Any thread. Never throws; an exception a piece lets out is logged and dropped.
void Run(std::function<void()> work);
// Runs what is queued, waits for what is running, then joins the threads; a later Run
// starts them again. Not from a piece itself.
void Finish();

}  // namespace eng::background
