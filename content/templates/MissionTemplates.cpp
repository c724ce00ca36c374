// The six mission templates, indexed by mission number. Each is a ground strip and
// a mission component.
#include "content/templates/MissionTemplates.h"

#include "engine/runtime/Engine.h"
#include "engine/render/WorldRenderer.h"
#include "engine/resources/Resources.h"
#include "game/missions/Missions.h"

namespace content {

namespace {
template <class M>
eng::Template MissionTemplate(const char* name) {
  return {name, [](eng::Object& root) {
            root.AddComponent<M>();
            eng::Object* ground = eng::Engine::Get().CreateObject("Ground", &root);
            ground->transform().setLocalPosition({0, -3.0f});
            auto* sr = ground->AddComponent<eng::SpriteRenderer>();
            sr->sprite = eng::Resources::LoadSprite("site/ground", {0.5f, 1.0f}, 100);
            sr->sortingOrder = -5;
          }};
}
}  // namespace

std::vector<eng::Template> MissionTemplates() {
  return {MissionTemplate<kr::Mission_DigAndFill>("Mission_DigAndFill"),
          MissionTemplate<kr::Mission_Kopu_Tiko>("Mission_Kopu_Tiko"),
          MissionTemplate<kr::Mission_Kopu_Rumo>("Mission_Kopu_Rumo"),
          MissionTemplate<kr::Mission_DropAndCarry>("Mission_DropAndCarry"),
          MissionTemplate<kr::Mission_Rumo_Tiko>("Mission_Rumo_Tiko"),
          MissionTemplate<kr::Mission_Zeli>("Mission_Zeli")};
}

}  // namespace content
