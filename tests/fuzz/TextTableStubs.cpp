// What the text table needs of the engine, and no more: the fuzz target feeds the table
// its text directly, and a table that failed to load finds no resource to retry with.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/runtime/Engine.h"
#include "engine/resources/Resources.h"

namespace eng {
void RegisterStaticReset(std::function<void()>) {}
namespace Resources {
std::optional<std::string> LoadText(std::string_view) { return std::nullopt; }
}  // namespace Resources
}  // namespace eng
