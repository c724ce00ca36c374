#pragma once
// The engine: the scene tree with the subsystems it runs on, and the frame.
//
// One frame, in order:
//   1. calls posted from other threads;
//   2. audio: finished voices are reclaimed, sounds started from here on carry
//      this frame's time;
//   3. input (window events or the script), then first-activation steps due;
//   4. UI pointer routing: a press goes to the topmost touchable element, else to
//      the world's colliders through the physics world;
//   5. fixed steps due: every FixedUpdate, then the physics world step with its
//      trigger dispatch. The frame is rendered (every frame in a window; headless
//      only when asked) while the first of these Box2D steps runs on the physics
//      thread, so it shows the world as the previous frame left it with this frame's
//      input; with no step due, it is rendered here;
//   6. first-activation steps of what the steps above enabled;
//   7. per-frame steps, frame tasks, deferred calls, tweens, late steps;
//   8. destruction of what was marked;
//   9. a scene load asked for during the frame; then, when frames are drawn and the
//      frame made objects (a scene, a mission, a toy), the frame is drawn again to
//      show them;
//  10. afterRender;
//  11. the clock moves on by one frame.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/SceneTree.h"

namespace eng {

class Renderer;
class Input;
class UiSystem;
class TweenManager;
class AudioBackend;
class WorldRenderer;
class PhysicsWorld;

struct EngineConfig : SceneConfig {
  bool createRenderer = false;  // tests usually need none
  std::string audioOut;         // headless: mix to this WAV
  bool recordAudio = true;      // headless: keep the log of audio calls (the tests read it)
  bool openalAudio = false;     // window runs: real sound
  // Headless runs draw only the frames somebody looks at (RenderNow), which keeps a
  // scripted run fast; a window draws every frame.
  bool renderEveryFrame = true;
};

class Engine final : public SceneTree {
 public:
  explicit Engine(EngineConfig cfg = {});
  ~Engine() override;

  static Engine& Get() { return static_cast<Engine&>(SceneTree::Get()); }
  static Engine* TryGet() { return static_cast<Engine*>(SceneTree::TryGet()); }
  const EngineConfig& config() const { return cfg_; }
  std::filesystem::path DefaultAssetsDir() const override;
  std::filesystem::path DefaultDataDir() const override;

  // --- scene -------------------------------------------------------------------
  // Loads at the end of the current frame, replacing the current scene.
  bool LoadScene(std::string_view name);
  // Loads now (start-up, tests).
  bool LoadSceneNow(std::string_view name);

  // --- frame loop ----------------------------------------------------------------
  void Frame();
  void RunFrames(int n);
  // Runs frames until `seconds` of game time have passed.
  void RunSeconds(double seconds);
  // Runs until the game clock reaches `t`.
  void RunUntil(double t);

  // --- subsystems ------------------------------------------------------------------
  Renderer* renderer() const { return renderer_.get(); }
  Input& input() const { return *input_; }
  UiSystem& ui() const { return *ui_; }
  TweenManager& tweens() const { return *tweens_; }
  AudioBackend& audio() const { return *audio_; }
  WorldRenderer& world() const { return *world_; }
  PhysicsWorld& physics() const { return *physics_; }
  int screenWidth() const override;
  int screenHeight() const override;
  Vec2 screenOrigin() const override;

  // Called once per frame after render, for the executable (screenshots, dumps).
  std::function<void()> afterRender;
  // Draws the current frame into the renderer (also when frames are not drawn by default).
  void RenderNow() { Render(); }

 private:
  void Render();
  // Empties the scene and every subsystem's hold on it.
  void ClearScene();

  EngineConfig cfg_;
  std::string pendingScene_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<UiSystem> ui_;
  std::unique_ptr<TweenManager> tweens_;
  std::unique_ptr<AudioBackend> audio_;
  std::unique_ptr<WorldRenderer> world_;
  std::unique_ptr<PhysicsWorld> physics_;
};

}  // namespace eng
