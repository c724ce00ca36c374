#pragma once
// Hoppers of dirt for measuring: they pour over the playground's pit, their spouts
// swaying so the dirt spreads over the pit and the ground beside it, until `target`
// grains are alive (or 3000 frames have run). Each spout pours a grain every 2.5 ms,
// and as many pour side by side as it takes to pour the target in 2.5 s at most (one
// up to 1000 grains, four for 4000, their sways out of step), so a pour of any size
// ends with its last second of dirt still sliding and tumbling (a pour that took the
// longer the more it poured let most of a big heap settle before it ended). Under
// more than one spout the vehicles stand parked (static bodies) from the pour on: so
// big a heap would shove a truck, and a shoved truck pushes the whole heap it touches
// every step, so that it never came to rest. One spout's heap leaves them as the
// game has them, so the headline pour of 1000 is the playground as a child finds it.
// The vehicles' own spawners keep small pools, so the hoppers
// bring their own, and their dirt lives for ever so the count holds while the frames
// are timed (bench_dirt, the web page's benchmark).
namespace eng {
class Engine;
}

namespace content {

// Runs the frames of the pour; the hoppers' grains alive at the end.
int PourDirt(eng::Engine& e, int target);

}  // namespace content
