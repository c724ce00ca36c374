// Skeletal animation: the bone pose, keyframes, tracks with loop and time scale,
// re-initialising, skeleton files, drawing, and the animation state machine.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/runtime/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/WorldRenderer.h"
#include "engine/skeleton/AnimationStateMachine.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonJson.h"
#include "support/EngineFixture.h"

namespace {

using eng::Vec2;

// For values worked out from exact times. Checks on a pose still moving after RunSeconds allow
// more, as the clock there advances in frames.
constexpr float kEps = 1e-3f;

// root at the origin; arm one unit right of it; hand one unit right of the arm.
// "wave": the arm turns 0 -> 30 -> -30 degrees; "once": half a second of nodding.
std::shared_ptr<eng::SkeletonData> ArmData() {
  auto d = std::make_shared<eng::SkeletonData>();
  d->name = "arm";
  // AddBone returns the index that children name as their parent, so parents are added first; -1
  // means no parent.
  const int root = d->AddBone({"root", -1, {0, 0}, 0, {1, 1}});
  const int arm = d->AddBone({"arm", root, {1, 0}, 0, {1, 1}});
  d->AddBone({"hand", arm, {1, 0}, 0, {1, 1}});
  // No duration is given, so an animation lasts until its last key: 1.5 s here and 0.5 s for
  // "once". The timing checks below rest on these two lengths.
  d->AddAnimation("wave").Rotate(arm, 0, 0).Rotate(arm, 0.5f, 30).Rotate(arm, 1.5f, -30);
  d->AddAnimation("once").Rotate(arm, 0, 0).Rotate(arm, 0.5f, 90);
  return d;
}

class SkeletonTest : public test::EngineTest {
 protected:
  // Takes null data as well. Tests may use skeleton() and animationState() on the result at once,
  // with no frame or Initialize call in between.
  eng::SkeletonAnimation* MakeSkeleton(eng::SkeletonDataPtr data, Vec2 at = {0, 0}) {
    eng::Object* o = e().CreateObject("Vehicle");
    o->transform().setPosition(at);
    auto* sa = o->AddComponent<eng::SkeletonAnimation>();
    sa->skeletonData = std::move(data);
    return sa;
  }
  // The bone's own rotation relative to its parent, which is the number the keys change, not its
  // angle in the world.
  static float ArmAngle(eng::SkeletonAnimation& sa) { return sa.skeleton().FindBone("arm")->rotation; }
};

TEST_F(SkeletonTest, ChildBoneFollowsItsParentsRotation) {
  auto data = ArmData();
  auto* sa = MakeSkeleton(data, {5, 2});
  eng::Skeleton& sk = sa->skeleton();
  sk.FindBone("arm")->rotation = 90;
  // Changing a bone does not move its children by itself; the positions below are right only after
  // this pass.
  sk.UpdateWorldTransform();
  const eng::Bone* hand = sk.FindBone("hand");
  // The hand's offset (1, 0) turned by 90 degrees becomes (0, 1), and added to the arm at (1, 0)
  // it gives (1, 1).
  EXPECT_NEAR(hand->modelPosition().x, 1, kEps);
  EXPECT_NEAR(hand->modelPosition().y, 1, kEps);
  EXPECT_NEAR(hand->modelRotation(), 90, kEps);

  // Through a keyframe and the object's own transform, too.
  sa->animationState().SetAnimation(0, "once", false);
  // "once" ends at 0.5 s with the arm at 90 and holds it, so the exact frame count does not
  // matter.
  e().RunSeconds(1.0);
  // The object stands at (5, 2) and the hand is at (1, 1) within the skeleton, which makes (6, 3).
  EXPECT_NEAR(sa->BoneWorldPosition("hand").x, 6, kEps);
  EXPECT_NEAR(sa->BoneWorldPosition("hand").y, 3, kEps);
  EXPECT_NEAR(sa->BoneWorldRotation("hand"), 90, kEps);
}

TEST_F(SkeletonTest, KeysInterpolateLinearlyAsOffsetsFromTheRestPose) {
  auto d = std::make_shared<eng::SkeletonData>();
  // Every part of the rest pose that is keyed differs from the neutral value, so keys taken as
  // absolute values would give other results.
  const int b = d->AddBone({"b", -1, {1, 0}, 10, {2, 1}});
  // Keys added out of order land in time order.
  d->AddAnimation("move")
      .Rotate(b, 1.5f, -30).Rotate(b, 0, 0).Rotate(b, 0.5f, 30)
      .Translate(b, 0, {0, 0}).Translate(b, 1, {0, 2})
      .Scale(b, 0, {1, 1}).Scale(b, 1, {3, 1});
  eng::Skeleton sk(d);
  eng::AnimationState state(d);
  state.SetAnimation(0, "move", false);
  struct Case {
    float time, rotation, y, scaleX;
  };
  // Rotation and position add to the rest pose, scale multiplies it. At 0.25 s the turn is halfway
  // to 30, so 10 + 15 = 25, and the scale factor is 1.5, so 2 * 1.5 = 3. At 1.0 s the turn is
  // midway between 30 and -30, which leaves the 10 of the rest pose. Beyond its last key each
  // track holds its value.
  const Case cases[] = {
      {0.0f, 10, 0, 2}, {0.25f, 25, 0.5f, 3}, {0.5f, 40, 1, 4}, {1.0f, 10, 2, 6}, {1.5f, -20, 2, 6}, {9.0f, -20, 2, 6},
  };
  float now = 0;
  for (const Case& c : cases) {
    // Update takes a step, not a point in time, so the table's times are turned into differences.
    state.Update(c.time - now);
    now = c.time;
    // The same skeleton is posed again and again. Each Apply has to start from the rest pose, or
    // the offsets would pile up from row to row.
    state.Apply(sk);
    const eng::Bone& bone = sk.bones()[0];
    EXPECT_NEAR(bone.rotation, c.rotation, kEps) << "t=" << c.time;
    EXPECT_NEAR(bone.position.x, 1, kEps) << "t=" << c.time;
    EXPECT_NEAR(bone.position.y, c.y, kEps) << "t=" << c.time;
    EXPECT_NEAR(bone.scale.x, c.scaleX, kEps) << "t=" << c.time;
  }
}

TEST_F(SkeletonTest, PartKeysStepVisibilityAndPicture) {
  auto d = std::make_shared<eng::SkeletonData>();
  const int b = d->AddBone({"b"});
  auto open = std::make_shared<eng::Sprite>(), shut = std::make_shared<eng::Sprite>();
  eng::PartData eyes;
  eyes.name = "eyes";
  eyes.bone = b;
  eyes.sprite = open;
  const int p = d->AddPart(eyes);
  // The last key is at 0.8, so the duration is set by hand to leave a stretch before the loop
  // comes round.
  d->AddAnimation("blink").Swap(p, 0.4f, shut).Show(p, 0.6f, false).Show(p, 0.8f, true).duration = 1;
  eng::Skeleton sk(d);
  eng::AnimationState state(d);
  state.SetAnimation(0, "blink", true);
  struct Case {
    float dt;
    bool visible;
    const eng::SpritePtr* sprite;
  };
  // The steps add up to 0.3, 0.5, 0.7, 0.9 and 1.1. Keys take effect at once with no blending, and
  // hiding the part leaves its picture alone. At 0.1 of the second pass no swap key has been
  // reached, so the part must go back to its first picture.
  const Case cases[] = {{0.3f, true, &open}, {0.2f, true, &shut}, {0.2f, false, &shut},
                        {0.2f, true, &shut}, {0.2f, true, &open} /* looped to 0.1 */};
  for (const Case& c : cases) {
    state.Update(c.dt);
    state.Apply(sk);
    EXPECT_EQ(sk.parts()[0].visible, c.visible);
    EXPECT_EQ(sk.parts()[0].sprite, *c.sprite);
  }
}

TEST_F(SkeletonTest, OneShotCompletesOnceAndHoldsItsLastPoseWhileALoopKeepsGoing) {
  auto* once = MakeSkeleton(ArmData());
  auto* looping = MakeSkeleton(ArmData());
  int onceDone = 0, loopsDone = 0;
  // The handler is set on the entry that SetAnimation returns, before any time passes, so no
  // completion can be missed.
  once->animationState().SetAnimation(0, "once", false)->Complete = [&](eng::TrackEntry&) { ++onceDone; };
  looping->animationState().SetAnimation(0, "once", true)->Complete = [&](eng::TrackEntry&) { ++loopsDone; };

  e().RunSeconds(0.4);
  EXPECT_EQ(onceDone, 0);
  EXPECT_FALSE(once->animationState().GetCurrent(0)->IsComplete());
  e().RunSeconds(1.0);  // 1.4 s: the one-shot ended at 0.5, the loop is 0.4 into its third pass
  EXPECT_EQ(onceDone, 1);
  EXPECT_TRUE(once->animationState().GetCurrent(0)->IsComplete());
  EXPECT_NEAR(ArmAngle(*once), 90, kEps);
  // The passes end at 0.5 and 1.0 s, and a loop reports each of them.
  EXPECT_EQ(loopsDone, 2);
  // 0.4 of 0.5 s is 72 degrees. The degree of slack is for rounding in the summed frame times.
  EXPECT_NEAR(ArmAngle(*looping), 0.4f / 0.5f * 90, 1.0f);
}

TEST_F(SkeletonTest, TimeScalesOfEntryAndSkeletonMultiply) {
  auto* sa = MakeSkeleton(ArmData());
  sa->timeScale = 2;
  sa->animationState().SetAnimation(0, "once", false)->timeScale = 0.5f;  // net 1x
  e().RunSeconds(0.25);
  // At net 1x, 0.25 s is half of the animation, so half of 90 degrees.
  EXPECT_NEAR(ArmAngle(*sa), 45, 2.0f);
  // Setting the same animation again starts a new entry at time 0, and the old entry's scale of
  // 0.5 does not carry over.
  sa->animationState().SetAnimation(0, "once", false)->timeScale = 2;  // net 4x: done in 0.125 s
  // 0.1 s at 4x is 0.4 of the 0.5 s needed. The next 0.05 s brings it to 0.6, past the end.
  e().RunSeconds(0.1);
  EXPECT_FALSE(sa->animationState().GetCurrent(0)->IsComplete());
  e().RunSeconds(0.05);
  EXPECT_TRUE(sa->animationState().GetCurrent(0)->IsComplete());
}

TEST_F(SkeletonTest, InitializeWithOverwriteRebuildsFromTheData) {
  auto* sa = MakeSkeleton(ArmData());
  sa->animationState().SetAnimation(0, "wave", true);
  e().RunSeconds(0.5);
  // "wave" peaks at 30 degrees at 0.5 s. The loose bound only has to show a pose clearly away from
  // rest before the rebuild.
  ASSERT_GT(ArmAngle(*sa), 10.0f);

  sa->Initialize(false);  // already built from this data: nothing happens
  EXPECT_NE(sa->animationState().GetCurrent(0), nullptr);
  EXPECT_GT(ArmAngle(*sa), 10.0f);

  // The rebuild drops what was playing as well as the pose, so a caller that wants the animation
  // to go on must set it again.
  sa->Initialize(true);
  EXPECT_EQ(sa->animationState().GetCurrent(0), nullptr);
  EXPECT_NEAR(ArmAngle(*sa), 0, kEps);

  // A starting animation comes back with every initialise.
  sa->animationName = "once";
  sa->loop = false;
  sa->Initialize(true);
  ASSERT_NE(sa->animationState().GetCurrent(0), nullptr);
  EXPECT_EQ(sa->animationState().GetCurrent(0)->animationName, "once");
  EXPECT_FALSE(sa->animationState().GetCurrent(0)->loop);
}

TEST_F(SkeletonTest, UnknownAnimationOrNoDataIsLoggedAndHarmless) {
  auto* sa = MakeSkeleton(ArmData());
  auto entry = sa->animationState().SetAnimation(0, "dance", true);
  // An unknown name still yields an entry, so callers can set timeScale on the result without a
  // null check.
  ASSERT_NE(entry, nullptr);
  entry->timeScale = 3;
  EXPECT_TRUE(eng::Log::Contains("[error] Skeleton arm: no animation 'dance'"));
  e().RunSeconds(0.5);
  EXPECT_NEAR(ArmAngle(*sa), 0, kEps);

  auto* empty = MakeSkeleton(nullptr);
  // The same chained call has to work with no data at all.
  empty->animationState().SetAnimation(0, "idle", true)->timeScale = 2;
  empty->Initialize(true);
  e().RunFrames(3);
  EXPECT_TRUE(empty->skeleton().bones().empty());
  EXPECT_EQ(empty->BoneWorldPosition("none"), (Vec2{0, 0}));
}

// --- drawing ------------------------------------------------------------------

class SkeletonDrawTest : public SkeletonTest {
 protected:
  // The pixel positions below depend on this size: an orthographic size of 2 shows 4 units from
  // bottom to top, and 200 / 4 gives 50 pixels per unit.
  void Configure(eng::EngineConfig& cfg) override {
    cfg.createRenderer = true;
    cfg.width = 200;
    cfg.height = 200;
  }
  // RGBA of a screen pixel, y-up like world space.
  std::uint32_t Pixel(int x, int y) { return test::ScreenPixel(e(), x, y); }
};

TEST_F(SkeletonDrawTest, PartsDrawOnTheirPosedBonesInDrawOrder) {
  ASSERT_NE(e().renderer(), nullptr);
  auto* cam = e().CreateObject("Camera")->AddComponent<eng::Camera>();
  cam->orthographicSize = 2;  // 50 screen pixels per unit, origin at the centre
  auto d = std::make_shared<eng::SkeletonData>();
  const int root = d->AddBone({"root"});
  const int arm = d->AddBone({"arm", root, {0, 0}, 90, {1, 1}});
  auto red = eng::MakeSprite(eng::Texture::Solid(4, 4, 0xff0000ff, "red"));
  auto blue = eng::MakeSprite(eng::Texture::Solid(4, 4, 0x0000ffff, "blue"));
  // Along the turned arm the offset (1, 0) points up, to pixel (100, 150). At 0.4 units this
  // picture is 20 pixels wide and covers x 90 to 110, y 140 to 160.
  eng::PartData tip{.name = "tip", .bone = arm, .sprite = red, .offset = {1, 0}, .size = {0.4f, 0.4f}, .drawOrder = 1};
  eng::PartData under{.name = "under", .bone = arm, .sprite = blue, .offset = {1, 0}, .size = {0.8f, 0.8f},
                      .pivot = {0, 0}, .drawOrder = 0};
  // The part that belongs on top is added first, so drawing in the order of adding would hide it.
  d->AddPart(tip);
  d->AddPart(under);
  MakeSkeleton(d);
  e().Frame();
  // The arm points up, so both pictures hang one unit above the origin. The red one is
  // centred there and drawn last; the blue one has its lower-left corner there, which
  // the turned arm swings to the left.
  EXPECT_EQ(Pixel(95, 155), 0xff0000ffu);
  // The blue picture is 40 pixels wide with its corner at (100, 150). Turned by 90 degrees, its
  // width runs up and its height runs left, covering x 60 to 100 and y 150 to 190.
  EXPECT_EQ(Pixel(75, 175), 0x0000ffffu);
  EXPECT_NE(Pixel(115, 135), 0x0000ffffu);  // where a centred blue picture would reach
  EXPECT_NE(Pixel(150, 100), 0xff0000ffu);  // where an unturned arm would have put red
}

// A tinted white picture is drawn as its tint, edge for edge, whatever its size; a
// picture with any other pixel in it is not mistaken for one.
TEST_F(SkeletonDrawTest, ATintedPlainWhitePictureFillsExactlyItsBoxWithTheTint) {
  ASSERT_NE(e().renderer(), nullptr);
  e().CreateObject("Camera")->AddComponent<eng::Camera>()->orthographicSize = 2;  // 50 pixels per unit
  auto white = eng::Texture::Solid(4, 4, 0xffffffff, "white");
  ASSERT_TRUE(white->plainWhite());
  auto* band = e().CreateObject("Band")->AddComponent<eng::SpriteRenderer>();
  band->sprite = eng::MakeSprite(white);
  band->drawMode = eng::SpriteRenderer::DrawMode::Sliced;
  band->size = {2, 1};  // 100 by 50 pixels around the centre
  band->color = eng::Color::Hex(0x8c5a32);
  e().Frame();
  // The hex colour has no alpha digits and comes out fully opaque.
  EXPECT_EQ(Pixel(100, 100), 0x8c5a32ffu);
  // The box spans x 50 to 150 and y 75 to 125. This point and the next lie just inside opposite
  // corners, and the two after them just outside the left and top edges, so a soft or shifted edge
  // would show.
  EXPECT_EQ(Pixel(51, 76), 0x8c5a32ffu);
  EXPECT_EQ(Pixel(148, 123), 0x8c5a32ffu);
  EXPECT_NE(Pixel(48, 100), 0x8c5a32ffu);
  EXPECT_NE(Pixel(100, 127), 0x8c5a32ffu);

  auto spotted = eng::Texture::Solid(4, 4, 0xffffffff, "spotted");
  static_cast<std::uint8_t*>(spotted->surface()->pixels)[0] = 0;  // one pixel not quite white
  spotted->MarkDirty();
  EXPECT_FALSE(spotted->plainWhite());
  // White but half transparent is not plain white, since filling with the tint alone would lose
  // the alpha.
  EXPECT_FALSE(eng::Texture::Solid(4, 4, 0xffffff80, "glass")->plainWhite());
}

// --- skeleton files -------------------------------------------------------------

const char* kGoodFile = R"({
  "name": "Kopu", "pixelsPerUnit": 50,
  "bones": [ {"name": "root"}, {"name": "arm", "parent": "root", "x": 1, "rotation": 10, "scaleX": 2} ],
  "parts": [ {"name": "body", "bone": "root", "sprite": "body", "width": 2, "height": 1, "pivotX": 0.1, "order": 3,
              "color": "#ff000080"},
             {"name": "eyes", "bone": "arm", "visible": false} ],
  "animations": {
    "idle": { "duration": 2,
      "bones": { "arm": { "rotate": [ {"time": 1, "angle": 20}, {"time": 0, "angle": 0} ],
                          "translate": [ {"time": 0, "y": 1} ] } },
      "parts": { "eyes": [ {"time": 0.5, "visible": true, "sprite": "eyes_happy"} ] } }
  }
})";

TEST(SkeletonFile, ReadsBonesPartsAndAnimations) {
  std::map<std::string, float> asked;
  // Stands in for loading pictures, so no image files are needed, and notes the pixels per unit
  // asked for with each path.
  auto lookup = [&](const std::string& path, float ppu) {
    asked[path] = ppu;
    return std::make_shared<eng::Sprite>();
  };
  std::string error;
  auto d = eng::ParseSkeletonJson(kGoodFile, error, lookup);
  ASSERT_NE(d, nullptr) << error;
  EXPECT_EQ(d->name, "Kopu");
  ASSERT_EQ(d->bones().size(), 2u);
  // The file names the parent; the parser turns the name into the bone's index.
  EXPECT_EQ(d->bones()[1].parent, 0);
  // Fields left out take neutral values: y is 0 here, and scaleY is 1 below.
  EXPECT_EQ(d->bones()[1].position, (Vec2{1, 0}));
  EXPECT_EQ(d->bones()[1].scale, (Vec2{2, 1}));
  ASSERT_EQ(d->parts().size(), 2u);
  EXPECT_EQ(d->parts()[0].size, (Vec2{2, 1}));
  // Only pivotX is in the file; the other axis falls back to the middle.
  EXPECT_EQ(d->parts()[0].pivot, (Vec2{0.1f, 0.5f}));
  EXPECT_EQ(d->parts()[0].drawOrder, 3);
  EXPECT_NEAR(d->parts()[0].color.a, 128 / 255.0f, kEps);
  EXPECT_FALSE(d->parts()[1].visible);
  // Pictures named by a part and by an animation key are both looked up, each with the file's
  // pixelsPerUnit. The eyes part names none of its own and causes no lookup.
  EXPECT_EQ(asked, (std::map<std::string, float>{{"body", 50.0f}, {"eyes_happy", 50.0f}}));

  const eng::AnimationData* idle = d->FindAnimation("idle");
  ASSERT_NE(idle, nullptr);
  // The file's own duration wins over the last key, which is at 1.
  EXPECT_FLOAT_EQ(idle->duration, 2);
  eng::Skeleton sk(d);
  eng::AnimationState state(d);
  state.SetAnimation(0, "idle", false);
  state.Update(0.75f);
  state.Apply(sk);
  // The keys stand in the file with time 1 before time 0 and still have to be sorted. At 0.75 s
  // the turn is 0.75 * 20 = 15, on top of the bone's own 10.
  EXPECT_NEAR(sk.bones()[1].rotation, 10 + 15, kEps);
  EXPECT_NEAR(sk.bones()[1].position.y, 1, kEps);
  EXPECT_TRUE(sk.parts()[1].visible);
}

TEST(SkeletonFile, RefusesBadFilesSayingWhereAndWhy) {
  struct Case {
    const char* text;
    // A piece of the message, matched anywhere in it. Most pieces include the path to the faulty
    // field, so the place is checked along with the reason.
    const char* says;
  };
  const Case cases[] = {
      {"{\"bones\": [", "not valid JSON"},
      {"[1, 2]", "expected an object"},
      {"{}", "\"bones\" is missing"},
      {R"({"bones": []})", "at least one bone"},
      {R"({"bones": [{"parent": "x"}]})", "bones[0]: \"name\" is missing"},
      {R"({"bones": [{"name": "a"}, {"name": "a"}]})", "bones[1]: bone \"a\" appears twice"},
      {R"({"bones": [{"name": "a", "parent": "b"}, {"name": "b"}]})", "bones[0]: parent \"b\" is not a bone listed before it"},
      {R"({"bones": [{"name": "a", "rotaton": 3}]})", "bones[0]: unknown field \"rotaton\""},
      {R"({"bones": [{"name": "a", "x": "1"}]})", "bones[0]: \"x\" must be a number"},
      {R"({"bones": [{"name": "a"}], "parts": [{"name": "p", "bone": "b"}]})", "parts[0]: bone \"b\" does not exist"},
      {R"({"bones": [{"name": "a"}], "parts": [{"name": "p", "bone": "a", "color": "red"}]})", "\"color\" must look like"},
      {R"({"bones": [{"name": "a"}], "animations": {"idle": {"bones": {"z": {}}}}})", "animations.idle.bones.z: no such bone"},
      {R"({"bones": [{"name": "a"}], "animations": {"idle": {"bones": {"a": {"rotate": [{"angle": 1}]}}}}})",
       "animations.idle.bones.a.rotate[0]: \"time\" is missing"},
      {R"({"bones": [{"name": "a"}], "animations": {"idle": {"bones": {"a": {"scale": [{"time": -1}]}}}}})",
       "\"time\" must not be negative"},
      {R"({"bones": [{"name": "a"}], "animations": {"idle": {"duration": 0.5, "bones": {"a": {"rotate": [{"time": 1}]}}}}})",
       "animations.idle: \"duration\" ends before its last key"},
      {R"({"bones": [{"name": "a"}], "animations": {"idle": {"parts": {"p": []}}}})", "animations.idle.parts.p: no such part"},
  };
  for (const Case& c : cases) {
    // New for each row, so a message from the row before cannot satisfy the check.
    std::string error;
    // No row names a picture, so the null that this lookup returns is not what gets a file
    // refused.
    auto d = eng::ParseSkeletonJson(c.text, error, [](const std::string&, float) { return nullptr; });
    EXPECT_EQ(d, nullptr) << c.text;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.text << "\n  said: " << error;
  }
}

class SkeletonFileTest : public test::EngineTest {
 protected:
  std::filesystem::path assets;
  // Runs as part of the engine's setup, so the folder is known both to the engine and to Write
  // before a test body starts.
  void Configure(eng::EngineConfig& cfg) override {
    assets = test::TempDir("assets");
    cfg.assetsDir = assets;
  }
  void Write(const std::string& name, const std::string& text) { std::ofstream(assets / name) << text; }
};

TEST_F(SkeletonFileTest, LoadsByResourcePathAndLogsABadOrMissingFile) {
  // Has no name, so the resource path becomes the name, and an animation with a duration but no
  // keys is accepted.
  Write("good.json", R"({"bones": [{"name": "root"}], "animations": {"idle": {"duration": 1}}})");
  // A bone is not listed before itself, so naming itself as parent falls under the same rule as a
  // parent listed later.
  Write("bad.json", R"({"bones": [{"name": "root", "parent": "root"}]})");
  auto good = eng::LoadSkeletonData("good");
  ASSERT_NE(good, nullptr);
  EXPECT_EQ(good->name, "good");
  EXPECT_NE(good->FindAnimation("idle"), nullptr);

  EXPECT_EQ(eng::LoadSkeletonData("bad"), nullptr);
  EXPECT_TRUE(eng::Log::Contains(
      "[error] Skeleton file bad: bones[0]: parent \"root\" is not a bone listed before it"));
  EXPECT_EQ(eng::LoadSkeletonData("nowhere"), nullptr);
  EXPECT_TRUE(eng::Log::Contains("[error] Skeleton file nowhere: not found"));
}

// --- the animation state machine ----------------------------------------------

std::vector<std::string> g_calls;

// Writes down what its state hears.
class Recorder : public eng::StateBehaviour {
 public:
  void OnStateEnter(eng::AnimationStateMachine&, const eng::StateInfo& s) override {
    g_calls.push_back("enter " + std::string(s.name));
  }
  // Counted apart from g_calls, so that per-frame updates do not drown the order of enters and
  // exits.
  void OnStateUpdate(eng::AnimationStateMachine&, const eng::StateInfo& s) override { ++updates[std::string(s.name)]; }
  void OnStateExit(eng::AnimationStateMachine&, const eng::StateInfo& s) override {
    g_calls.push_back("exit " + std::string(s.name));
  }
  // Static because the tests never hold a Recorder themselves. All of them share the map, and
  // SetUp empties it.
  static inline std::map<std::string, int> updates;
};

// What a vehicle's skeleton behaviour does on enter: the state's animation on track
// 0, looping as the state does, at the state's speed.
class ShowOnSkeleton : public eng::StateBehaviour {
 public:
  // Names the animation, which need not match the state: "idle" plays "wave".
  std::string name;
  explicit ShowOnSkeleton(std::string n) : name(std::move(n)) {}
  void OnStateEnter(eng::AnimationStateMachine& m, const eng::StateInfo& s) override {
    // Expects a SkeletonAnimation on the same object as the state machine, as the fixture sets it
    // up.
    auto* sa = m.GetComponent<eng::SkeletonAnimation>();
    sa->animationState().SetAnimation(0, name, s.loop)->timeScale = s.speed;
  }
};

class StateMachineTest : public SkeletonTest {
 protected:
  eng::SkeletonAnimation* sa = nullptr;
  eng::AnimationStateMachine* sm = nullptr;
  void SetUp() override {
    // The base goes first, since MakeSkeleton needs a running engine.
    SkeletonTest::SetUp();
    // The call list and the update counts are globals that outlast a test, so leftovers would
    // break the exact comparisons.
    g_calls.clear();
    Recorder::updates.clear();
    sa = MakeSkeleton(ArmData());
    sm = sa->gameObject()->AddComponent<eng::AnimationStateMachine>();
    // State, animation, loop and speed. The looping state stays until told otherwise; the one-shot
    // runs at double speed and has somewhere to go when it ends.
    const std::tuple<const char*, const char*, bool, float> rows[] = {{"idle", "wave", true, 1.0f},
                                                                      {"positive", "once", false, 2.0f}};
    for (auto [state, anim, loop, speed] : rows) {
      auto& s = sm->AddState(state, anim, loop, speed);
      s.AddBehaviour<Recorder>();
      s.AddBehaviour<ShowOnSkeleton>(anim);
    }
    sm->FindState("positive")->exitTo = "idle";
    // Naming the default enters nothing yet. That waits for the first frame, which gives a test
    // room to call Play before it.
    sm->defaultState = "idle";
  }
  // Sums up track 0 in one string, such as "wave loop x1" or "once once x2", where the first
  // "once" is the animation and the second means no loop. The speed is cut to a whole number.
  std::string Track0() {
    auto t = sa->animationState().GetCurrent(0);
    return t ? t->animationName + (t->loop ? " loop" : " once") + " x" + std::to_string(int(t->timeScale)) : "none";
  }
};

TEST_F(StateMachineTest, EntersTheDefaultStateOnItsFirstFrame) {
  EXPECT_EQ(sm->current(), nullptr);
  e().Frame();
  EXPECT_EQ(sm->currentStateName(), "idle");
  EXPECT_EQ(g_calls, (std::vector<std::string>{"enter idle"}));
  EXPECT_EQ(Track0(), "wave loop x1");
  e().RunFrames(5);
  // Six frames have run but only five updates are counted: the frame that enters a state does not
  // update it as well.
  EXPECT_EQ(Recorder::updates["idle"], 5);
}

TEST_F(StateMachineTest, PlayJumpsByNameAndAOnceStateReturnsToIdleWhenItEnds) {
  e().Frame();
  g_calls.clear();
  ASSERT_TRUE(sm->Play("positive"));
  // Play changes state before it returns, leaving the old state first. No frame is needed in
  // between.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"exit idle", "enter positive"}));
  EXPECT_EQ(Track0(), "once once x2");
  // Its length comes from the skeleton's animation: 0.5 s at speed 2 is 0.25 s.
  EXPECT_FLOAT_EQ(sm->GetCurrentStateInfo().length, 0.5f);
  e().RunSeconds(0.2);
  EXPECT_EQ(sm->currentStateName(), "positive");
  // 0.2 s at speed 2 is 0.4 s of animation, and 0.4 / 0.5 = 0.8. The state's time runs at the
  // state's speed, while its length stays unscaled.
  EXPECT_NEAR(sm->GetCurrentStateInfo().normalizedTime, 0.8f, 0.05f);
  // Brings the total to 0.3 s, past the 0.25 s the state lasts.
  e().RunSeconds(0.1);
  EXPECT_EQ(sm->currentStateName(), "idle");
  EXPECT_EQ(g_calls, (std::vector<std::string>{"exit idle", "enter positive", "exit positive", "enter idle"}));
  EXPECT_EQ(Track0(), "wave loop x1");
  // A looping state without an exit stays.
  e().RunSeconds(3);
  EXPECT_EQ(sm->currentStateName(), "idle");
}

TEST_F(StateMachineTest, PlayBeforeTheFirstFrameSkipsTheDefaultAndReplayRestarts) {
  sm->Play("positive");
  e().RunSeconds(0.1);
  // The default is a fallback for when nothing has been asked for; had it been entered first, its
  // enter and exit would be listed here.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"enter positive"}));
  sm->Play("positive");
  EXPECT_EQ(sm->stateTime(), 0);
  // Playing the state that is already current is a full restart: it is left and entered again, so
  // its behaviours hear both calls.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"enter positive", "exit positive", "enter positive"}));
}

TEST_F(StateMachineTest, UnknownNamesAreLoggedAndChangeNothing) {
  e().Frame();
  g_calls.clear();
  EXPECT_FALSE(sm->Play("dance"));
  EXPECT_TRUE(eng::Log::Contains("[error] Animation state 'dance' not found on Vehicle"));
  EXPECT_EQ(sm->currentStateName(), "idle");
  EXPECT_TRUE(g_calls.empty());

  // The name is looked up only when the state ends, so the mistake stays quiet until then.
  sm->FindState("positive")->exitTo = "celebrate";
  sm->Play("positive");
  // The state ends after 0.25 s, so many frames pass with the exit due. With nowhere to go the
  // state stays, and the count below shows that the error is not repeated each frame.
  e().RunSeconds(1);
  EXPECT_EQ(sm->currentStateName(), "positive");
  int said = 0;
  for (const auto& l : eng::Log::Lines()) said += l.find("exits to 'celebrate'") != std::string::npos;
  EXPECT_EQ(said, 1);
}

// A behaviour that jumps from its own enter call: the jump waits until that call ends.
class JumpOnEnter : public eng::StateBehaviour {
 public:
  void OnStateEnter(eng::AnimationStateMachine& m, const eng::StateInfo&) override {
    m.Play("positive");
    // Written after the call to Play, so its place in the list shows whether Play returned before
    // the jump was made.
    g_calls.push_back("asked");
  }
};

TEST_F(StateMachineTest, AJumpFromInsideABehaviourRunsAfterIt) {
  // No animation and no loop: this state is only a stop on the way to another.
  auto& hop = sm->AddState("hop", "", false);
  // Added before the Recorder on purpose. "enter hop" after "asked" proves that the state's other
  // behaviours still hear the enter before the jump is carried out.
  hop.AddBehaviour<JumpOnEnter>();
  hop.AddBehaviour<Recorder>();
  e().Frame();
  g_calls.clear();
  sm->Play("hop");
  // Both changes are finished when the outer Play returns, with no frame in between, and hop is
  // left properly even though it was current only for a moment.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"exit idle", "asked", "enter hop", "exit hop", "enter positive"}));
  EXPECT_EQ(sm->currentStateName(), "positive");
}

}  // namespace
