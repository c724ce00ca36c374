// The engine semantics the game relies on: lifecycle steps, hierarchy, transforms,
// references, tasks, deferred calls, messages, templates and scenes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/runtime/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "support/EngineFixture.h"

namespace {

std::vector<std::string> g_trace;

// Records every step it receives, tagged with its own label.
class Probe : public eng::Component {
  KR_COMPONENT(Probe, eng::Component)
  KR_METHOD_TABLE()
 public:
  std::string tag = "p";
  int pings = 0;
  int lastArg = 0;
  void Awake() override { g_trace.push_back(tag + ".Awake"); }
  void OnEnable() override { g_trace.push_back(tag + ".OnEnable"); }
  void OnDisable() override { g_trace.push_back(tag + ".OnDisable"); }
  void Start() override { g_trace.push_back(tag + ".Start"); }
  void Update() override { g_trace.push_back(tag + ".Update"); }
  void LateUpdate() override { g_trace.push_back(tag + ".LateUpdate"); }
  void OnDestroy() override { g_trace.push_back(tag + ".OnDestroy"); }
  void Ping() { ++pings; }
  void Take(int v) { lastArg = v; }
};
KR_METHODS(Probe, KR_BIND(Probe, Ping), KR_BIND(Probe, Take))

class Other : public eng::Component {
  KR_COMPONENT(Other, eng::Component)
};

class CoreTest : public test::EngineTest {
 protected:
  void SetUp() override {
    test::EngineTest::SetUp();
    g_trace.clear();
  }
  std::vector<std::string> Only(const std::string& step) {
    std::vector<std::string> r;
    for (auto& s : g_trace)
      if (s.find("." + step) != std::string::npos) r.push_back(s);
    return r;
  }
};

TEST_F(CoreTest, BuiltTreeRunsEveryCreationStepBeforeAnyFirstActivation) {
  e().Build("root", [&](eng::Object& root) {
    root.AddComponent<Probe>()->tag = "a";
    auto* child = e().CreateObject("child", &root);
    child->AddComponent<Probe>()->tag = "b";
  });
  EXPECT_EQ(g_trace, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
  e().Frame();
  EXPECT_EQ(Only("Start"), (std::vector<std::string>{"a.Start", "b.Start"}));
  // Start comes before the first per-frame step, late steps after all per-frame steps.
  auto first = std::find(g_trace.begin(), g_trace.end(), "a.Update");
  EXPECT_LT(std::find(g_trace.begin(), g_trace.end(), "b.Start"), first);
  EXPECT_LT(std::find(g_trace.begin(), g_trace.end(), "b.Update"),
            std::find(g_trace.begin(), g_trace.end(), "a.LateUpdate"));
}

// Components with nothing to do in a step are passed by once known; the walks must
// still reach every one that has something, in creation order, also after the list
// closes the gaps of destroyed components and as new ones join it.
TEST_F(CoreTest, StepsReachEveryComponentThatHasOneAcrossDestroysAndAdditions) {
  std::vector<eng::Object*> objects;
  for (const char* tag : {"a", "b", "c"}) {
    objects.push_back(e().Build(tag, [&](eng::Object& o) {
      o.AddComponent<Other>();  // nothing in any step
      if (std::string(tag) == "a") o.AddComponent<Other>();  // so that the others' slots shift unevenly
      o.AddComponent<Probe>()->tag = tag;
      o.AddComponent<Other>();
    }));
  }
  e().RunFrames(2);
  EXPECT_EQ(Only("Update"), (std::vector<std::string>{"a.Update", "b.Update", "c.Update", "a.Update", "b.Update",
                                                       "c.Update"}));
  e().Destroy(objects[0]);
  e().RunFrames(1);  // the destroy closes the gap at the end of this frame
  objects[1]->AddComponent<Probe>()->tag = "b2";
  g_trace.clear();
  e().RunFrames(1);
  EXPECT_EQ(Only("Update"), (std::vector<std::string>{"b.Update", "c.Update", "b2.Update"}));
  EXPECT_EQ(Only("LateUpdate"), (std::vector<std::string>{"b.LateUpdate", "c.LateUpdate", "b2.LateUpdate"}));
}

// A fixed step runs before a component's Start; one made by another's fixed step
// waits for the next walk, and an idle one made then changes nothing of the order.
class FixedProbe : public eng::Component {
  KR_COMPONENT(FixedProbe, eng::Component)
 public:
  std::string tag = "f";
  bool addOnce = false;
  void FixedUpdate() override {
    g_trace.push_back(tag + ".FixedUpdate");
    if (!addOnce) return;
    addOnce = false;
    gameObject()->AddComponent<Other>();
    gameObject()->AddComponent<FixedProbe>()->tag = tag + "+";
  }
};

TEST_F(CoreTest, AComponentMadeInAStepJoinsTheNextWalkOfIt) {
  e().Build("a", [&](eng::Object& o) {
    auto* p = o.AddComponent<FixedProbe>();
    p->tag = "a";
    p->addOnce = true;
  });
  e().Build("b", [&](eng::Object& o) { o.AddComponent<FixedProbe>()->tag = "b"; });
  e().RunFrames(1);
  EXPECT_EQ(Only("FixedUpdate"), (std::vector<std::string>{"a.FixedUpdate", "b.FixedUpdate"}));
  g_trace.clear();
  e().RunFrames(1);
  EXPECT_EQ(Only("FixedUpdate"), (std::vector<std::string>{"a.FixedUpdate", "b.FixedUpdate", "a+.FixedUpdate"}));
}

TEST_F(CoreTest, InactiveObjectsWakeWhenFirstActivated) {
  eng::Object* hidden = nullptr;
  e().Build("root", [&](eng::Object& root) {
    hidden = e().CreateObject("hidden", &root);
    hidden->AddComponent<Probe>()->tag = "h";
    hidden->SetActive(false);
  });
  e().RunFrames(2);
  EXPECT_TRUE(g_trace.empty());
  hidden->SetActive(true);
  EXPECT_EQ(g_trace, (std::vector<std::string>{"h.Awake", "h.OnEnable"}));
  hidden->SetActive(false);
  hidden->SetActive(true);
  EXPECT_EQ(Only("Awake").size(), 1u);  // creation step only once
  EXPECT_EQ(Only("OnEnable").size(), 2u);
}

TEST_F(CoreTest, ActiveInHierarchyFollowsParents) {
  eng::Object* a = e().CreateObject("a");
  eng::Object* b = e().CreateObject("b", a);
  eng::Object* c = e().CreateObject("c", b);
  a->SetActive(false);
  EXPECT_FALSE(c->activeInHierarchy());
  EXPECT_TRUE(c->activeSelf());
  a->SetActive(true);
  b->SetActive(false);
  EXPECT_TRUE(a->activeInHierarchy());
  EXPECT_FALSE(c->activeInHierarchy());
  c->SetParent(a);
  EXPECT_TRUE(c->activeInHierarchy());
}

// A component is walked in the steps its class overrides, registered when it is
// added: an override that calls its base keeps its step (it once went idle for good).
struct CallsBase : eng::Component {
  KR_COMPONENT(CallsBase, eng::Component)
 public:
  int updates = 0, lates = 0;
  void Update() override {
    ++updates;
    Component::Update();
  }
  void LateUpdate() override {
    ++lates;
    eng::Component::LateUpdate();
  }
};
struct Inherits : CallsBase {
  KR_COMPONENT(Inherits, CallsBase)
};
static_assert(eng::StepsOf<CallsBase>() == (eng::kUpdateStep | eng::kLateUpdateStep));
static_assert(eng::StepsOf<Inherits>() == eng::StepsOf<CallsBase>());
static_assert(eng::StepsOf<eng::Component>() == 0);

TEST_F(CoreTest, AnOverrideThatCallsItsBaseKeepsItsStep) {
  auto* own = e().CreateObject("own")->AddComponent<CallsBase>();
  auto* inherited = e().CreateObject("inherited")->AddComponent<Inherits>();
  e().RunFrames(3);
  EXPECT_EQ(own->updates, 3);
  EXPECT_EQ(own->lates, 3);
  EXPECT_EQ(inherited->updates, 3);
}

#ifndef NDEBUG
// While a physics step runs beside the drawing nothing may move a transform; debug
// builds catch every setter that tries (the mission played with drawing beside the
// physics, drawn_frames_test, runs under this check in the sanitizer build).
TEST_F(CoreTest, MovingATransformWhileAStepRunsBesideTheDrawingIsCaught) {
  eng::Object* a = e().CreateObject("a");
  eng::Object* b = e().CreateObject("b");
  const std::vector<std::pair<const char*, std::function<void()>>> setters{
      {"setLocalPosition", [a] { a->transform().setLocalPosition({1, 2}); }},
      {"setLocalRotation", [a] { a->transform().setLocalRotation(30); }},
      {"setLocalScale", [a] { a->transform().setLocalScale(2); }},
      {"setPosition", [a] { a->transform().setPosition({1, 2}); }},
      {"setRotation", [a] { a->transform().setRotation(30); }},
      {"SetParent", [a, b] { a->SetParent(b); }},
  };
  for (const auto& [name, set] : setters) {
    SCOPED_TRACE(name);
    EXPECT_DEATH(
        {
          eng::Transform::MarkStepBesideDrawing(true);
          set();
        },
        "physics step ran beside the drawing");
    set();  // outside a step, the same move is fine
  }
}
#endif

// A Ref hands out its target only through get(), which reads null once the target is
// gone: there is no -> or * to dereference a dead one with, in any build.
template <class R>
concept Dereferenceable = requires(const R& r) { r.operator->(); } || requires(const R& r) { *r; };
static_assert(!Dereferenceable<eng::Ref<eng::Object>> && !Dereferenceable<eng::Ref<Probe>>);

TEST_F(CoreTest, DestroyHappensAtTheEndOfTheFrameAndRefsReadAbsent) {
  eng::Object* o = e().CreateObject("victim");
  auto* p = o->AddComponent<Probe>();
  e().CreateObject("child", o)->AddComponent<Probe>()->tag = "c";
  eng::Ref<eng::Object> ro(o);
  eng::Ref<Probe> rp(p);
  e().Destroy(o);
  EXPECT_TRUE(ro);  // still there until the frame ends
  e().Frame();
  EXPECT_FALSE(ro);
  EXPECT_FALSE(rp);
  EXPECT_TRUE(rp == nullptr);
  EXPECT_EQ(rp.get(), nullptr);
  EXPECT_EQ(Only("OnDestroy"), (std::vector<std::string>{"c.OnDestroy", "p.OnDestroy"}));  // children first
  EXPECT_EQ(e().Find("victim"), nullptr);
}

TEST_F(CoreTest, TransformsComposeAndReparentingKeepsWorldPosition) {
  eng::Object* parent = e().CreateObject("parent");
  parent->transform().setLocalPosition({10, 0});
  parent->transform().setLocalRotation(90);
  parent->transform().setLocalScale(2);
  eng::Object* child = e().CreateObject("child", parent);
  child->transform().setLocalPosition({1, 0});
  eng::Vec2 w = child->transform().position();
  EXPECT_NEAR(w.x, 10, 1e-4);
  EXPECT_NEAR(w.y, 2, 1e-4);
  EXPECT_NEAR(child->transform().rotation(), 90, 1e-4);

  child->SetParent(nullptr);
  EXPECT_NEAR(child->transform().position().x, 10, 1e-4);
  EXPECT_NEAR(child->transform().position().y, 2, 1e-4);
  EXPECT_NEAR(child->transform().lossyScale().x, 2, 1e-4);

  child->transform().setPosition({0, 0});
  child->SetParent(parent, true);
  EXPECT_NEAR(child->transform().position().x, 0, 1e-4);
  EXPECT_NEAR(child->transform().position().y, 0, 1e-4);
}

TEST_F(CoreTest, FindsComponentsOnActiveObjectsFirstFoundFirst) {
  eng::Object* a = e().CreateObject("a");
  auto* pa = a->AddComponent<Probe>();
  eng::Object* b = e().CreateObject("b");
  auto* pb = b->AddComponent<Probe>();
  EXPECT_EQ(e().FindObjectsOfType<Probe>(), (std::vector<Probe*>{pa, pb}));
  a->SetActive(false);
  EXPECT_EQ(e().FindObjectsOfType<Probe>(), (std::vector<Probe*>{pb}));
  EXPECT_EQ(e().FindObjectsOfType<Probe>(true).size(), 2u);
  EXPECT_EQ(e().Find("a"), nullptr);
  EXPECT_EQ(e().Find("b"), b);
  EXPECT_EQ(b->GetComponent<Other>(), nullptr);
}

TEST_F(CoreTest, MessagesReachEveryHandlerAndNeedNoReceiver) {
  eng::Object* o = e().CreateObject("o");
  auto* p1 = o->AddComponent<Probe>();
  auto* p2 = o->AddComponent<Probe>();
  o->AddComponent<Other>();
  o->SendMessage("Ping");
  o->SendMessage("Take", 7);
  o->SendMessage("NobodyHasThis");
  EXPECT_EQ(p1->pings, 1);
  EXPECT_EQ(p2->pings, 1);
  EXPECT_EQ(p2->lastArg, 7);
  o->SetActive(false);
  o->SendMessage("Ping");  // delivered to inactive objects too
  EXPECT_EQ(p1->pings, 2);
}

TEST_F(CoreTest, DeferredCallsResolveNowRunLaterSurviveDeactivationDieWithDestruction) {
  eng::Object* o = e().CreateObject("o");
  auto* p = o->AddComponent<Probe>();
  EXPECT_FALSE(p->Invoke("Pnig", 1));
  EXPECT_TRUE(eng::Log::Contains("[error] Trying to Invoke method: Probe.Pnig couldn't be called."));

  ASSERT_TRUE(p->Invoke("Ping", 1.0f));
  e().RunSeconds(0.95);
  EXPECT_EQ(p->pings, 0);
  o->SetActive(false);
  e().RunSeconds(0.1);
  EXPECT_EQ(p->pings, 1);

  ASSERT_TRUE(p->InvokeRepeating("Ping", 0.5f, 0.5f));
  e().RunSeconds(1.55);
  EXPECT_EQ(p->pings, 4);
  EXPECT_TRUE(p->IsInvoking("Ping"));
  p->CancelInvoke();
  e().RunSeconds(1);
  EXPECT_EQ(p->pings, 4);

  p->Invoke("Ping", 0.5f);
  e().Destroy(o);
  e().RunSeconds(1);  // no crash, no call
}

// Calls from worker threads wait for the next frame and run only while their owner
// lives. The owner's token is taken on the main thread when the work starts; here one
// owner dies while its worker runs, before the worker posts.
TEST_F(CoreTest, CallsPostedFromWorkersRunAtFrameStartOnlyWhileTheirOwnerLives) {
  eng::Object* kept = e().CreateObject("kept");
  eng::Object* gone = e().CreateObject("gone");
  const std::shared_ptr<const eng::LifeToken> tokens[] = {kept->AddComponent<Probe>()->lifeToken(),
                                                          gone->AddComponent<Probe>()->lifeToken()};
  e().Destroy(gone);
  e().Frame();
  ASSERT_FALSE(tokens[1]->alive);
  int runs[2] = {0, 0};
  std::vector<std::thread> workers;
  for (int i = 0; i < 2; ++i)
    workers.emplace_back([&runs, i, token = tokens[i]] {
      for (int n = 0; n < 100; ++n) eng::Engine::Get().PostToMain(token, [&runs, i] { ++runs[i]; });
    });
  for (auto& w : workers) w.join();
  EXPECT_EQ(runs[0], 0);  // nothing runs on the worker
  e().Frame();
  EXPECT_EQ(runs[0], 100);
  EXPECT_EQ(runs[1], 0);
  e().Frame();
  EXPECT_EQ(runs[0], 100);  // each call runs once
}

class Tasker : public eng::Component {
  KR_COMPONENT(Tasker, eng::Component)
 public:
  std::vector<std::string> log;
  eng::Task Steps() {
    log.push_back("first");
    co_await eng::NextFrame{};
    log.push_back("second");
    co_await eng::Seconds{1.0f};
    log.push_back("after 1s");
  }
  eng::Task Forever() {
    for (;;) {
      log.push_back("tick");
      co_await eng::NextFrame{};
    }
  }
};

TEST_F(CoreTest, FrameTasksRunTheirFirstSegmentAtOnceAndWaitInGameTime) {
  auto* t = e().CreateObject("t")->AddComponent<Tasker>();
  eng::TaskHandle h = t->StartCoroutine(t->Steps());
  EXPECT_EQ(t->log, (std::vector<std::string>{"first"}));
  e().Frame();
  EXPECT_EQ(t->log.back(), "second");
  const double startedWait = e().time();
  while (t->log.back() != "after 1s" && e().time() < 5) e().Frame();
  EXPECT_NEAR(e().time() - startedWait, 1.0, 1.0 / 60 + 1e-6);
  EXPECT_FALSE(h.Running());
}

TEST_F(CoreTest, FrameTasksStopByHandleOnDeactivationAndWithTheirComponent) {
  eng::Object* o = e().CreateObject("t");
  auto* t = o->AddComponent<Tasker>();
  eng::TaskHandle h = t->StartCoroutine(t->Forever());
  e().RunFrames(2);
  EXPECT_EQ(t->log.size(), 3u);
  h.Stop();
  e().RunFrames(2);
  EXPECT_EQ(t->log.size(), 3u);

  t->StartCoroutine(t->Forever());
  o->SetActive(false);
  e().RunFrames(2);
  o->SetActive(true);
  e().RunFrames(2);
  EXPECT_EQ(t->log.size(), 4u);  // only the first segment of the second task ran

  t->StartCoroutine(t->Forever());
  e().Destroy(o);
  e().RunFrames(3);  // dies with the component, no crash
  // A task cannot start on an inactive object.
  eng::Object* off = e().CreateObject("off");
  auto* t2 = off->AddComponent<Tasker>();
  off->SetActive(false);
  EXPECT_FALSE(t2->StartCoroutine(t2->Forever()).Valid());
}

class Spawner : public eng::Component {
  KR_COMPONENT(Spawner, eng::Component)
 public:
  Tasker* other = nullptr;
  eng::Task Spawn() {
    co_await eng::NextFrame{};
    other->StartCoroutine(other->Forever());  // started during the walk
  }
};

TEST_F(CoreTest, ATaskStartedDuringTheTaskWalkNextRunsInTheNextFrame) {
  eng::Object* o = e().CreateObject("o");
  auto* t = o->AddComponent<Tasker>();
  auto* s = o->AddComponent<Spawner>();
  s->other = t;
  s->StartCoroutine(s->Spawn());
  e().Frame();
  EXPECT_EQ(t->log.size(), 1u);  // its first segment, not a second one in the same walk
  e().Frame();
  EXPECT_EQ(t->log.size(), 2u);
}

TEST_F(CoreTest, TemplatesCloneWholeTreesAndScenesLoadByName) {
  eng::Template tpl{"Crate", [](eng::Object& root) {
                      root.AddComponent<Probe>()->tag = "crate";
                      eng::Engine::Get().CreateObject("Lid", &root)->AddComponent<Other>();
                    }};
  eng::Object* a = e().Instantiate(tpl);
  eng::Object* b = e().Instantiate(tpl);
  ASSERT_NE(a, b);
  EXPECT_EQ(a->name(), "Crate");
  EXPECT_NE(a->Find("Lid")->GetComponent<Other>(), nullptr);
  EXPECT_EQ(Only("Awake").size(), 2u);

  eng::Registry::AddScene("TestSceneA", [](eng::Engine& en) { en.CreateObject("InA")->AddComponent<Probe>()->tag = "A"; });
  eng::Registry::AddScene("TestSceneB", [](eng::Engine& en) { en.CreateObject("InB"); });
  ASSERT_TRUE(e().LoadSceneNow("TestSceneA"));
  EXPECT_EQ(e().Find("Crate"), nullptr);  // the old scene's objects are gone
  EXPECT_NE(e().Find("InA"), nullptr);
  ASSERT_TRUE(e().LoadScene("TestSceneB"));
  EXPECT_NE(e().Find("InA"), nullptr);  // until the end of the frame
  e().Frame();
  EXPECT_EQ(e().sceneName(), "TestSceneB");
  EXPECT_EQ(e().Find("InA"), nullptr);
  EXPECT_NE(e().Find("InB"), nullptr);
  EXPECT_FALSE(e().LoadScene("NoSuchScene"));
}

class Quitter : public eng::Component {
  KR_COMPONENT(Quitter, eng::Component)
 public:
  bool told = false;
  void OnApplicationQuit() override { told = true; }
};

TEST_F(CoreTest, QuitNotifiesEveryComponent) {
  auto* q = e().CreateObject("q")->AddComponent<Quitter>();
  e().Quit();
  EXPECT_TRUE(q->told);
  EXPECT_TRUE(e().quitRequested());
}

TEST(RandomTest, RangesAndSeeds) {
  eng::RandomSource r(42);
  bool sawLow = false;
  for (int i = 0; i < 2000; ++i) {
    int v = r.Range(0, 4);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 4);  // the upper end is excluded
    sawLow |= v == 0;
  }
  EXPECT_TRUE(sawLow);
  EXPECT_EQ(r.Range(5, 5), 5);
  for (int i = 0; i < 2000; ++i) {
    float f = r.Range(0.1f, 0.3f);
    ASSERT_GE(f, 0.1f);
    ASSERT_LE(f, 0.3f);  // both ends possible
  }
  eng::RandomSource a(7), b(7);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a.Range(0, 1000), b.Range(0, 1000));
}

TEST(LogTest, LinesCarryTheirKind) {
  eng::Log::SetEcho(false);
  eng::Log::Clear();
  eng::Log::Info("hello");
  eng::Log::Error("oops");
  EXPECT_EQ(eng::Log::Lines(), (std::vector<std::string>{"[info] hello", "[error] oops"}));
}

}  // namespace
