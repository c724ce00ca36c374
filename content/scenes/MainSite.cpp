// The building site of the main scene: the growing building over its guide, the
// dust along its top edge, two mini-buses that bring toys, the ground and walls
// the toys land on and pile against, the ending's confetti and stars, and the
// site's three sounds. The finish control lives on the canvas (MainScene.cpp).
#include <string>

#include "content/scenes/Scenes.h"
#include "engine/audio/AudioSource.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/resources/Resources.h"
#include "game/building/BuildManager.h"
#include "game/building/BuildingGuide.h"
#include "game/building/DragItem.h"
#include "game/building/MiniBus.h"
#include "game/building/SiteBounds.h"

namespace content {

namespace {
using eng::Color;
using eng::Object;
using eng::ParticleSystem;
using eng::Vec2;

constexpr float kGroundY = -3.0f;       // where the building and the buses stand
constexpr float kToyFloorY = -2.95f;    // the top of the ground the toys land on
constexpr float kBuildingX = 2.6f;      // right of centre: the speech bubble sits top-left
constexpr float kBusRoof = 1.45f;       // the loading place above a bus's pivot
constexpr float kBusAway = 18.0f;       // how far off-centre a bus waits while away
constexpr float kGroundStripWidth = 19.2f;  // the ground picture's width (1920 px at 100 a unit)
const char* const kToys[] = {"ball", "blocks", "star", "teddy", "cone", "tyre", "duck", "drum"};

// Sorting orders, back to front.
enum Order { kBackground = -10, kGround = -5, kGuide = 0, kBuilding = 1, kDust = 3, kBus = 4, kToy = 6, kParty = 8 };

eng::SpriteRenderer* Picture(Object* o, const std::string& path, Vec2 pivot, int order, float ppu = 100) {
  auto* sr = o->AddComponent<eng::SpriteRenderer>();
  sr->sprite = eng::Resources::LoadSprite(path, pivot, ppu);
  sr->sortingOrder = order;
  return sr;
}

// Nothing is loaded when this is called. The function inside runs on the root of a new toy, and it
// captures nothing, so the template can be kept as long as a bus needs it.
eng::Template ToyTemplate() {
  return {"DragItem", [](Object& root) {
            auto* item = root.AddComponent<kr::DragItem>();
            // The pivot at the bottom centre makes a toy's position the point it stands on, which
            // is what lets it sit on a bus roof. The renderer gets no sprite here; the item holds
            // the whole list.
            for (const char* toy : kToys)
              item->sprites.push_back(eng::Resources::LoadSprite(std::string("site/toys/") + toy, {0.5f, 0.0f}, 100));
            item->ac_drop = eng::Resources::LoadAudioClip("AudioFiles/fx/drop");
            root.AddComponent<eng::SpriteRenderer>()->sortingOrder = kToy;
            auto* box = root.AddComponent<eng::BoxCollider2D>();
            box->setFriction(0.6f);
            box->setBounciness(0.25f);
            auto* body = root.AddComponent<eng::Rigidbody2D>();
            body->setBodyType(eng::RigidbodyType2D::Kinematic);  // a passenger until pressed
            body->setAngularDamping(0.4f);
          }};
}

// A mini-bus parked at `stop`, driving off to `away` and back.
kr::MiniBus* Bus(eng::Engine& e, Object* site, const std::string& name, float stop, float away, eng::Camera* cam) {
  Object* o = e.CreateObject(name, site);
  // The wheels sit 0.05 below the ground line, at -3.05. The bus begins at its stop, the same x
  // that goes into pos_appear below.
  o->transform().setLocalPosition({stop, kGroundY - 0.05f});
  Picture(o, "site/minibus", {0.5f, 0.0f}, kBus);
  auto* bus = o->AddComponent<kr::MiniBus>();
  Object* place = e.CreateObject("LoadingPlace", o);
  // A child of the bus, so the load travels with it. For a parked bus the place is at height -3.05
  // + 1.45 = -1.6.
  place->transform().setLocalPosition({-0.25f, kBusRoof});
  bus->tf_itemroot = place;
  bus->pos_appear = stop;
  bus->pos_leave = away;
  bus->cam = cam;
  bus->template_dragitem = ToyTemplate();
  return bus;
}

eng::ParticleSystem* Dust(eng::Engine& e, Object* building) {
  // Hung on the building, so the dust moves with it. It is left at the building's own origin here.
  auto* ps = e.CreateObject("Dust", building)->AddComponent<ParticleSystem>();
  ps->sprite = eng::Resources::LoadSprite("icons/dust");
  ps->sortingOrder = kDust;
  ps->shape.kind = ParticleSystem::ShapeKind::Box;
  ps->shape.scale = {1.0f, 0.2f, 1.0f};
  ps->shape.angle = 90;
  ps->shape.spread = 60;
  // With lives of 0.6 to 1.2 seconds, 0.9 on average, about 63 puffs are in the air at once.
  // Raising the rate or the lifetime raises that load.
  ps->rateOverTime = 70;
  ps->startLifetime = {0.6f, 1.2f};
  ps->startSpeed = {0.3f, 1.1f};
  ps->startSize = {0.35f, 0.75f};
  ps->startRotation = {0, 360};
  ps->angularVelocity = {-60, 60};
  ps->gravityModifier = -0.03f;  // drifts up a little
  // Puffs swell as they fade: the largest, 0.75, begins at 0.375 units and ends at 1.2.
  ps->sizeOverLifetime.keys = {{0.0f, 0.5f}, {1.0f, 1.6f}};
  ps->colorOverLifetime.keys = {{0.0f, Color{1, 1, 1, 0.95f}}, {0.6f, Color{1, 1, 1, 0.7f}}, {1.0f, Color{1, 1, 1, 0}}};
  // A fixed seed makes the pattern repeatable. The four systems have different seeds so that they
  // don't move alike.
  ps->randomSeed = 11;
  return ps;
}

// Confetti over the whole width, falling and fluttering, for the 6 s of the ending.
eng::ParticleSystem* Confetti(eng::Engine& e, Object* site) {
  Object* o = e.CreateObject("Confetti", site);
  // The emitting box is 0.4 high, so pieces start between 5.2 and 5.6, just above the top of a
  // view that ends at 5.
  o->transform().setLocalPosition({0, 5.4f});
  auto* ps = o->AddComponent<ParticleSystem>();
  ps->sprite = eng::Resources::LoadSprite("icons/confetti_piece");
  ps->sortingOrder = kParty;
  ps->shape.kind = ParticleSystem::ShapeKind::Box;
  ps->shape.scale = {19.0f, 0.4f, 1.0f};
  ps->shape.angle = -90;
  ps->shape.spread = 25;
  ps->duration = 6;
  ps->looping = false;
  ps->rateOverTime = 45;
  ps->bursts = {{0, 90}};
  ps->startLifetime = {3.5f, 5.5f};
  ps->startSpeed = {0.5f, 2.0f};
  ps->startSize = {0.22f, 0.34f};
  ps->startRotation = {0, 360};
  ps->angularVelocity = {-300, 300};
  ps->gravityModifier = 0.06f;
  // Room for the whole show: the burst of 90 plus 45 a second for 6 seconds makes 360 pieces. A
  // longer or denser shower needs a higher cap.
  ps->maxParticles = 400;
  ps->startColors = {Color::Hex(0xff5fa8), Color::Hex(0xffc928), Color::Hex(0x3a9bff), Color::Hex(0x5fd35f),
                     Color::Hex(0xff8a2a), Color::Hex(0xb77aff)};
  ps->colorOverLifetime.keys = {{0.0f, Color::White()}, {0.85f, Color::White()}, {1.0f, Color{1, 1, 1, 0}}};
  ps->randomSeed = 23;
  return ps;
}

// Stars that pop out of the finished building, with small sparkles as a child system.
eng::ParticleSystem* Stars(eng::Engine& e, Object* site) {
  Object* o = e.CreateObject("Stars", site);
  // At height 0, three units above the building's foot, and on the same x as the building.
  o->transform().setLocalPosition({kBuildingX, kGroundY + 3.0f});
  auto* ps = o->AddComponent<ParticleSystem>();
  ps->sprite = eng::Resources::LoadSprite("icons/star");
  ps->sortingOrder = kParty;
  ps->shape.kind = ParticleSystem::ShapeKind::Circle;
  ps->shape.radius = 1.2f;
  ps->shape.angle = 90;
  ps->shape.spread = 55;
  ps->duration = 1.5f;
  // Unlike the confetti, this doesn't run out by itself. A cycle of 1.5 seconds adds 6 stars from
  // the rate to the burst of 14.
  ps->looping = true;
  ps->rateOverTime = 4;
  ps->bursts = {{0, 14}};
  ps->startLifetime = {1.2f, 1.8f};
  ps->startSpeed = {3.0f, 5.5f};
  ps->startSize = {0.45f, 0.8f};
  ps->angularVelocity = {-120, 120};
  ps->gravityModifier = 0.45f;
  // The quick growth in the first 15% of a star's life makes the pop; after that it shrinks
  // slightly.
  ps->sizeOverLifetime.keys = {{0.0f, 0.3f}, {0.15f, 1.0f}, {1.0f, 0.8f}};
  ps->colorOverLifetime.keys = {{0.0f, Color::White()}, {0.8f, Color::White()}, {1.0f, Color{1, 1, 1, 0}}};
  ps->randomSeed = 37;
  // The caller gets the parent system alone, so the sparkles can be reached only as its child.
  auto* sparkle = e.CreateObject("Sparkles", o)->AddComponent<ParticleSystem>();
  sparkle->sprite = ps->sprite;
  sparkle->sortingOrder = kParty;
  sparkle->shape.kind = ParticleSystem::ShapeKind::Circle;
  sparkle->shape.radius = 2.2f;
  sparkle->shape.spread = 180;
  sparkle->rateOverTime = 18;
  sparkle->startLifetime = {0.5f, 0.9f};
  sparkle->startSpeed = {0.2f, 0.8f};
  sparkle->startSize = {0.15f, 0.3f};
  sparkle->startColors = {Color::Hex(0xfff3a0), Color::White()};
  sparkle->sizeOverLifetime.keys = {{0.0f, 0.2f}, {0.3f, 1.0f}, {1.0f, 0.0f}};
  sparkle->randomSeed = 41;
  return ps;
}

// There is no rigid body, so the box stands still and toys bounce off it. The size is the full
// width and height around the centre `at`.
Object* Wall(eng::Engine& e, Object* site, const char* name, Vec2 at, Vec2 size) {
  Object* o = e.CreateObject(name, site);
  o->transform().setLocalPosition(at);
  auto* box = o->AddComponent<eng::BoxCollider2D>();
  box->setSize(size);
  box->setFriction(0.7f);
  return o;
}
}  // namespace

kr::BuildManager* BuildSite(eng::Engine& e, eng::Camera* cam) {
  Object* site = e.CreateObject("Build");
  auto* build = site->AddComponent<kr::BuildManager>();
  build->obj_Build = site;
  Picture(e.CreateObject("SiteBackground", site), "lobby/background", {0.5f, 0.5f}, kBackground, 80)
      ->gameObject()->transform().setLocalPosition({0, 1.5f});
  // The ground strip tiles (its bumps repeat and its layers are level at both ends):
  // one each side of the middle one reaches both edges of the widest screens.
  for (int i : {-1, 0, 1}) {
    const std::string name = i == 0 ? "SiteGround" : i < 0 ? "SiteGround_Left" : "SiteGround_Right";
    Picture(e.CreateObject(name, site), "site/ground", {0.5f, 1.0f}, kGround)
        ->gameObject()->transform().setLocalPosition({float(i) * kGroundStripWidth, kGroundY + 0.6f});
  }

  Object* guide = e.CreateObject("BuildingGuide", site);
  guide->transform().setLocalPosition({kBuildingX, kGroundY});
  auto* guideSr = guide->AddComponent<kr::BuildingGuide>();
  guideSr->sortingOrder = kGuide;
  Object* growing = e.CreateObject("Building", site);
  growing->transform().setLocalPosition({kBuildingX, kGroundY});
  auto* growSr = growing->AddComponent<eng::SpriteRenderer>();
  growSr->drawMode = eng::SpriteRenderer::DrawMode::Cropped;
  growSr->sortingOrder = kBuilding;
  build->spr_Building = growSr;
  build->spr_BuildingGuide = guideSr;
  for (int i = 0; i < kBlueprints; ++i)
    build->sprite_builds.push_back(eng::Resources::LoadSprite(BuildingPath(i), {0.5f, 0.0f}, kr::BuildManager::kPixelsPerUnit));
  build->ps_dust = Dust(e, growing);

  // Ground, walls and a lid just above the view: a flung toy stays on screen.
  Object* floor = Wall(e, site, "ToyFloor", {0, kToyFloorY - 1.0f}, {40, 2});
  Object* left = Wall(e, site, "WallLeft", {-10, 0}, {2, 30});
  Object* right = Wall(e, site, "WallRight", {10, 0}, {2, 30});
  Object* lid = Wall(e, site, "Lid", {0, 6}, {40, 2});
  auto* bounds = site->AddComponent<kr::SiteBounds>();
  bounds->cam = cam;
  bounds->wallLeft = left;
  bounds->wallRight = right;
  bounds->lid = lid;
  bounds->floor = floor;
  bounds->keepOut = Wall(e, site, "UnderFinishControl", {0, 0}, {1, 1});

  // The buses leave on opposite sides, so neither ever drives through the other, and
  // far enough to be out of sight on the widest screens.
  build->minibus.push_back(Bus(e, site, "MiniBus_0", -5.2f, -kBusAway, cam));
  build->minibus.push_back(Bus(e, site, "MiniBus_1", -1.9f, kBusAway, cam));
  build->obj_DragitemRoot = e.CreateObject("DragItemsRoot", site);

  build->particles_ending.push_back(Confetti(e, site));
  build->particles_ending.push_back(Stars(e, site));

  auto sound = [&](const char* name, const char* clip) {
    auto* a = e.CreateObject(name, site)->AddComponent<eng::AudioSource>();
    a->clip = eng::Resources::LoadAudioClip(clip);
    a->playOnAwake = false;
    return a;
  };
  build->as_Consturct = sound("ConstructSound", "AudioFiles/fx/construct");
  build->as_Clap = sound("ClapSound", "AudioFiles/fx/clap");
  build->as_pan = sound("PanSound", "AudioFiles/fx/pan");
  for (const char* who : {"Kopu", "Zeli", "Tiko", "Rumo"})
    build->spr_friends.push_back(eng::Resources::LoadSprite(std::string("portraits/") + who));
  site->SetActive(false);
  return build;
}

}  // namespace content
