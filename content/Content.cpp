/*
 * Hands the engine's registry four scene names, each paired with the content function that builds
 * that scene.
 */
#include "content/Content.h"

#include "content/scenes/Scenes.h"
#include "engine/core/Template.h"

namespace content {

void RegisterAll() {
  eng::Registry::AddScene("Splash", BuildSplash);
  eng::Registry::AddScene("Main", BuildMain);
  eng::Registry::AddScene("Playground", BuildPlayground);
  eng::Registry::AddScene("FreePlay", BuildFreePlay);
}

}  // namespace content
