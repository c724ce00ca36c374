// The playground: the four vehicles on a ground with a pit, a row of dirt piles and
// a dump zone, every move and mission action on, so a person can drive, dig and
// pour. The benchmark builds the same scene.
#include <SDL.h>

#include <cmath>
#include <vector>

#include "content/scenes/Scenes.h"
#include "content/templates/Vehicles.h"
#include "engine/destructible/DestructibleSprite.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Texture.h"
#include "engine/render/WorldRenderer.h"
#include "engine/resources/Resources.h"
#include "game/core/LevelBounds.h"
#include "game/missions/dirt/DirtSprite.h"
#include "game/missions/dirt/DirtSprites.h"
#include "game/missions/playground/Playground.h"
#include "game/vehicles/Kopu_Fork.h"
#include "game/vehicles/Vehicle_Kopu.h"

namespace content {

namespace {
using eng::Object;
using eng::Vec2;

constexpr float kSurface = -3.0f;   // the ground's top, world units
constexpr float kPitRim = 2.24f;    // half the pit's width at the surface
constexpr float kPitFloor = 1.6f;   // half its width at the bottom
constexpr float kPitDepth = 2.2f;
constexpr float kHalfWidth = 26.0f;

// The pit as a see-through region of the ground's mask: poured dirt that comes to
// rest there heals it back, pixel by pixel.
std::shared_ptr<eng::Texture> PitMask(int w, int h, float ppu, float topY) {
  auto mask = eng::Texture::Solid(w, h, 0xffffffffu, "world/pit_mask");
  SDL_Surface* s = mask->surface();
  auto* px = static_cast<Uint8*>(s->pixels);
  for (int y = 0; y < h; ++y) {
    const float depth = (float(y) / ppu) - (topY - kSurface);  // below the surface, world units
    if (depth <= 0 || depth >= kPitDepth) continue;
    const float half = kPitRim + (kPitFloor - kPitRim) * (depth / kPitDepth);
    for (int x = 0; x < w; ++x) {
      const float wx = (float(x) - w * 0.5f) / ppu;
      if (std::fabs(wx) < half) px[y * s->pitch + x * 4 + 3] = 0;
    }
  }
  mask->MarkDirty();
  return mask;
}

void BuildGround(eng::Engine& e) {
  Object* ground = e.CreateObject("Ground");
  // Physics: one chain along the surface and into the pit, listed right to left so
  // bodies rest on top; walls at both ends keep the dirt in the playground.
  auto* chain = ground->AddComponent<eng::ChainCollider2D>();
  chain->setPoints({{kHalfWidth, 12},
                    {kHalfWidth, kSurface},
                    {kPitRim, kSurface},
                    {kPitFloor, kSurface - kPitDepth},
                    {-kPitFloor, kSurface - kPitDepth},
                    {-kPitRim, kSurface},
                    {-kHalfWidth, kSurface},
                    {-kHalfWidth, 12}});

  // Pictures: the pit behind, the healable ground in front of it, plain ground beside.
  const float topY = kSurface + 0.4f;  // the grass line sits 40 px below the picture's top
  Object* pit = e.CreateObject("PitPicture", ground);
  pit->transform().setPosition({0, topY});
  auto* pitSr = pit->AddComponent<eng::SpriteRenderer>();
  pitSr->sprite = eng::Resources::LoadSprite("world/ground_hole", {0.5f, 1.0f}, 100);
  pitSr->sortingOrder = -6;

  Object* heal = e.CreateObject("PitGround", ground);
  heal->transform().setPosition({0, topY});
  auto* ds = heal->AddComponent<eng::DestructibleSprite>();
  ds->sprite = eng::Resources::LoadSprite("world/ground", {0.5f, 1.0f}, 100);
  if (ds->sprite) {
    ds->mask = PitMask(int(ds->sprite->rect.w), int(ds->sprite->rect.h), 100, topY);
    ds->Rebuild();
  }
  ds->sortingOrder = -5;
  // Deep earth below the pictures, for tall screens.
  Object* deep = e.CreateObject("DeepGround", ground);
  deep->transform().setPosition({0, topY - 3.9f});
  auto* deepSr = deep->AddComponent<eng::SpriteRenderer>();
  deepSr->sprite = eng::Resources::LoadSprite("ui/white", {0.5f, 1.0f}, 100);
  deepSr->drawMode = eng::SpriteRenderer::DrawMode::Sliced;
  deepSr->size = {2 * kHalfWidth + 10, 12};
  deepSr->color = eng::Color::Hex(0x8c5a32);
  deepSr->sortingOrder = -7;
  for (float x : {-20.48f, 20.48f}) {
    Object* side = e.CreateObject("SideGround", ground);
    side->transform().setPosition({x, topY});
    auto* sr = side->AddComponent<eng::SpriteRenderer>();
    sr->sprite = eng::Resources::LoadSprite("world/ground", {0.5f, 1.0f}, 100);
    sr->sortingOrder = -5;
  }
}

}  // namespace

void BuildPlayground(eng::Engine& e) {
  // Loose dirt needs few solver passes to look right; the vehicles' joints hold at these.
  eng::PhysicsWorld& world = eng::PhysicsWorld::Get();
  world.velocityIterations = 4;
  world.positionIterations = 2;

  Object* cam = e.CreateObject("Main Camera");
  cam->transform().setPosition({0, 1.5f});
  auto* camera = cam->AddComponent<eng::Camera>();
  camera->orthographicSize = 7.0f;
  camera->minHalfWidth = 16.0f;  // all four vehicles stay in view on a 4:3 tablet

  Object* sky = e.CreateObject("Sky");
  sky->transform().setPosition({0, 2.5f});
  auto* skySr = sky->AddComponent<eng::SpriteRenderer>();
  skySr->sprite = eng::Resources::LoadSprite("world/sky_hills", {0.5f, 0.5f}, 40);
  skySr->sortingOrder = -20;

  BuildGround(e);
  kr::DirtSprites* piles = BuildDirtPiles(nullptr, {{-7.6f, kSurface}, {-6.2f, kSurface}, {-4.8f, kSurface}});

  Object* kopuObj = BuildKopu(nullptr, {-12.0f, kSurface + 1.3f});
  auto* kopu = kopuObj->GetComponent<kr::Vehicle_Kopu>();
  BuildDumpZone(nullptr, {0.0f, kSurface + 0.4f}, {3.2f, 2.6f}, kopu);
  for (auto* f : e.FindObjectsOfType<kr::Kopu_Fork>(true)) f->dirts = piles;

  BuildTiko(nullptr, {5.0f, kSurface + 1.2f}, true);
  BuildZeli(nullptr, {9.5f, kSurface + 1.2f}, true);
  BuildRumo(nullptr, {13.5f, kSurface + 1.2f}, true);

  Object* play = e.CreateObject("Playground");
  play->AddComponent<kr::Playground>();
  // Whatever falls through the ground is out: dirt expires, a vehicle comes back.
  auto* bounds = play->AddComponent<kr::LevelBounds>();
  bounds->bottom = kSurface - 10.0f;
  bounds->left = -kHalfWidth;  // the end walls
  bounds->right = kHalfWidth;
}

}  // namespace content
