#pragma once
// The content library: scenes and templates by name, shared by the game, the tests
// and the benchmarks.
namespace content {
// Registers every scene and template builder (idempotent).
void RegisterAll();
}  // namespace content
