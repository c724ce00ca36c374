#pragma once
// Templates and scenes as named builders: the wiring a designer would do in an
// editor, as compile-checked C++. Cloning a template runs its builder on a new root.
#include <functional>
#include <string>
#include <string_view>

namespace eng {

class Object;
class Engine;

struct Template {
  std::string name;
  std::function<void(Object& root)> build;
  explicit operator bool() const { return bool(build); }
};

using SceneBuilder = std::function<void(Engine&)>;

// Name -> builder tables filled once at start-up by the content library.
namespace Registry {
void AddScene(std::string name, SceneBuilder build);
const SceneBuilder* FindScene(std::string_view name);
void AddTemplate(Template t);
const Template* FindTemplate(std::string_view name);
}  // namespace Registry

}  // namespace eng
