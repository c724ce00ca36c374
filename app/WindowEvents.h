#pragma once
// A window's events handed to the engine: the desktop program's loop and the web
// page's frame share it.
#include <SDL.h>

namespace eng {
class Engine;
}

// Passes one event on; false when it asks the program to end.
bool HandleWindowEvent(eng::Engine& e, const SDL_Event& ev);
