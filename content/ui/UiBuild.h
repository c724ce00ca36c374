#pragma once
// Small helpers for laying out interface objects in scene builders.
#include <functional>
#include <string>

#include "engine/runtime/Engine.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Ui.h"

namespace content::ui {

using eng::Object;
using eng::Vec2;

// An interface object anchored at one point of its parent: `pos` is where its
// pivot sits relative to that anchor, in reference pixels (1280x720 layout).
Object* Box(Object* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size, Vec2 pivot = {0.5f, 0.5f});
// An interface object stretched over its parent with margins.
Object* Stretch(Object* parent, const std::string& name, Vec2 marginMin = {0, 0}, Vec2 marginMax = {0, 0});

eng::Image* AddImage(Object* o, const std::string& spritePath, eng::Color c = eng::Color::White());
eng::Text* AddText(Object* o, const std::string& text, int size, eng::Color c = eng::Color::Hex(0x3a2a1a),
                   eng::TextAlign align = eng::TextAlign::MiddleCenter);
eng::CanvasGroup* AddGroup(Object* o, bool shown);
// An image button that shrinks while pressed and clicks when let go; `onClick` is
// the scene's binding.
eng::Button* AddButton(Object* o, const std::string& spritePath, std::function<void()> onClick = {});

}  // namespace content::ui
