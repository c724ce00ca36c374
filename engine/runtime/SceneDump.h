#pragma once
// The scene as JSON, for scripted runs and tests: one entry per object.
#include <nlohmann/json.hpp>

namespace eng {
class Engine;
nlohmann::json DumpScene(Engine& e);
}  // namespace eng
