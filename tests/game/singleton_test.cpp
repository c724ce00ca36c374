// Single-instance bases of the managers.
#include <gtest/gtest.h>

#include <thread>

#include "game/core/Singleton.h"
#include "support/EngineFixture.h"

namespace {

// The smallest component singleton; its type name is what Instance() looks for and gives to the
// object it creates.
class Manager : public kr::MonoSingleton<Manager> {
  KR_COMPONENT(Manager, kr::MonoSingleton<Manager>)
};

class Plain : public kr::Singleton<Plain> {
 public:
  static constexpr const char* kTypeName = "Plain";
  int value = 0;

 private:
  // The base creates the instance, so it needs access to the private constructor.
  friend class kr::Singleton<Plain>;
  Plain() = default;
};

class Open : public kr::Singleton<Open> {
 public:
  static constexpr const char* kTypeName = "Open";
  Open() = default;  // public: refused
};

using SingletonTest = test::EngineTest;

TEST_F(SingletonTest, CreatesAnObjectNamedAfterTheTypeWhenTheSceneHasNone) {
  Manager* m = Manager::Instance();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->gameObject()->name(), "Manager");
  EXPECT_EQ(Manager::Instance(), m);
  // Asking twice must leave one component in the scene.
  EXPECT_EQ(e().FindObjectsOfType<Manager>().size(), 1u);
}

TEST_F(SingletonTest, AddsTheComponentToAnExistingObjectOfThatName) {
  eng::Object* o = e().CreateObject("Manager");
  EXPECT_EQ(Manager::Instance()->gameObject(), o);
}

TEST_F(SingletonTest, TwoInTheSceneUseTheFirstAndSayWhy) {
  auto* first = e().CreateObject("a")->AddComponent<Manager>();
  e().CreateObject("b")->AddComponent<Manager>();
  EXPECT_EQ(Manager::Instance(), first);
  EXPECT_TRUE(eng::Log::Contains("[error] There is more than one Manager in the scene."));
}

TEST_F(SingletonTest, ADestroyedInstanceIsReplacedNeverReturned) {
  Manager* m = Manager::Instance();
  e().Destroy(m->gameObject());
  // The frame lets the destruction take effect before the instance is asked for again.
  e().Frame();
  Manager* again = Manager::Instance();
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->alive());
  EXPECT_EQ(e().FindObjectsOfType<Manager>().size(), 1u);
}

TEST_F(SingletonTest, AfterQuitInstanceIsNoneAndCreatesNothing) {
  // Creates the object first, so that there is one to destroy after the quit.
  Manager::Instance();
  e().Quit();
  e().Destroy(e().Find("Manager"));
  e().Frame();
  EXPECT_EQ(Manager::Instance(), nullptr);
  EXPECT_EQ(e().Find("Manager"), nullptr);
}

TEST_F(SingletonTest, PlainSingletonIsCreatedOnceAcrossThreads) {
  Plain* seen[8] = {};
  std::vector<std::thread> ts;
  // Each thread writes only its own slot of a fixed array, so the results need no lock; they are
  // read after every join.
  for (auto& s : seen) ts.emplace_back([&s] { s = Plain::Instance(); });
  for (auto& t : ts) t.join();
  for (Plain* p : seen) EXPECT_EQ(p, seen[0]);
  // Needed because eight null pointers would also have passed as equal.
  ASSERT_NE(seen[0], nullptr);
}

TEST_F(SingletonTest, APublicConstructorIsRefusedOnEveryAccess) {
  // The second pass shows that a refused first access leaves no instance behind for a later one to
  // return.
  for (int i = 0; i < 2; ++i) {
    try {
      Open::Instance();
      // Reached only if nothing was thrown; it ends the test.
      FAIL() << "expected the invalid-operation error";
    } catch (const kr::InvalidOperation& err) {
      EXPECT_STREQ(err.what(), "Open has at least one accesible ctor making it impossible to enforce singleton behaviour");
    }
  }
}

}  // namespace
