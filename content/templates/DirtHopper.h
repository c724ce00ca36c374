#pragma once
// A hopper of dirt for measuring: it pours over the playground's pit, its spout
// swaying so the dirt spreads over the pit and the ground beside it, until `target`
// grains are alive (or 3000 frames have run). The vehicles' own spawners keep small
// pools, so the hopper brings one that holds them all, and its dirt lives for ever so
// the count holds while the frames are timed (bench_dirt, the web page's benchmark).
namespace eng {
class Engine;
}

namespace content {

// Runs the frames of the pour; the hopper's grains alive at the end.
int PourDirt(eng::Engine& e, int target);

}  // namespace content
