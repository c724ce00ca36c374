#pragma once
// The real main scene, loaded and one frame in, with the few handles the flow,
// panel and list tests all use.
#include "content/Content.h"
#include "engine/input/Input.h"
#include "engine/ui/Ui.h"
#include "game/flow/GameManager.h"
#include "support/EngineFixture.h"

namespace test {

class MainSceneTest : public EngineTest {
 protected:
  kr::GameManager* gm = nullptr;
  void SetUp() override {
    EngineTest::SetUp();
    content::RegisterAll();
    ASSERT_TRUE(e().LoadSceneNow("Main"));
    e().Frame();
    gm = kr::GameManager::Instance();
    ASSERT_NE(gm, nullptr);
  }
  // A missing object or component fails the running test with its name (test::Need).
  eng::CanvasGroup& Group(const char* name) { return test::Need<eng::CanvasGroup>(e(), name); }
  float Alpha(const char* name) { return Group(name).alpha; }
  // The button's own click, as a completed press gives it.
  void Click(const char* name) { test::Need<eng::Button>(e(), name).Click(); }
  void Back() {
    e().input().PushKeyDown("Escape");
    e().input().PushKeyUp("Escape");
    e().RunFrames(2);
  }
};

}  // namespace test
