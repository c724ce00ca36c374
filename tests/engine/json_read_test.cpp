// The reader every outside JSON document goes through: limits on size, nesting and
// values, kept before anything is built, so a hostile document is refused with a
// reason instead of running a thread out of stack or memory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/cloud/Backend.h"
#include "engine/cloud/EventStream.h"
#include "engine/cloud/LocalBackend.h"
#include "engine/core/JsonRead.h"
#include "support/TempRoot.h"

namespace {

std::string Nested(const std::string& open, const std::string& close, std::size_t depth) {
  std::string s;
  for (std::size_t i = 0; i < depth; ++i) s += open;
  s += "1";
  for (std::size_t i = 0; i < depth; ++i) s += close;
  return s;
}

TEST(JsonRead, KeepsToItsLimitsAndSaysWhy) {
  const eng::JsonLimits small{64, 3, 10};
  struct Case {
    std::string text;
    const char* why;  // empty: read
  };
  const Case cases[] = {
      {R"({"a": [1, {"b": 2}]})", ""},
      {Nested("[", "]", 3), ""},
      {Nested("[", "]", 4), "nested deeper than 3 levels"},
      {Nested("{\"x\":", "}", 4), "nested deeper than 3 levels"},
      {"[1,2,3,4,5,6,7,8,9,10]", "more than 10 values"},
      {std::string(65, ' ') + "1", "larger than 64 bytes"},
      {std::string("[1,\0 2]", 7), "not valid JSON"},
      {"[1, 2", "not valid JSON"},
      {"", "not valid JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    std::string why;
    const auto j = eng::ReadJson(c.text, small, &why);
    EXPECT_EQ(j.has_value(), std::string(c.why).empty());
    EXPECT_EQ(why, c.why);
  }
  // A stack-sized nesting is refused as quickly as any other (no recursion into it).
  for (const auto& [open, close] : {std::pair{"[", "]"}, std::pair{"{\"x\":", "}"}}) {
    std::string why;
    EXPECT_FALSE(eng::ReadJson(Nested(open, close, 200000), eng::JsonLimits{1 << 24, 32, 1000000}, &why));
    EXPECT_EQ(why, "nested deeper than 32 levels");
  }
}

// Every cloud document: the local folder's node and remote values, and the stream's events.
TEST(JsonRead, DeepCloudDocumentsAreRefusedNotFollowed) {
  const auto dir = test::TempRoot("json_read_cloud");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "database");
  const std::string deep = Nested("[", "]", 60000);
  std::ofstream(dir / "database" / "android.json") << deep;
  std::ofstream(dir / "remote_config.json") << Nested("{\"x\":", "}", 40000);
  eng::cloud::LocalBackend local(dir.string(), "Available");

  const eng::cloud::NodeValue node = local.ReadNode("/android");
  EXPECT_TRUE(node.isError);
  EXPECT_NE(node.message.find("nested deeper than 32 levels"), std::string::npos) << node.message;

  struct NeverStop : eng::cloud::StopFlag {
    bool stopped() const override { return false; }
    bool SleepFor(std::chrono::milliseconds) const override { return true; }
  } never;
  const eng::cloud::FetchOutcome fetched = local.FetchRemoteConfig({}, never);
  EXPECT_EQ(fetched.kind, eng::cloud::FetchOutcome::Kind::Error);
  EXPECT_NE(fetched.message.find("nested deeper"), std::string::npos) << fetched.message;

  eng::cloud::NodeState state;
  std::string why;
  EXPECT_FALSE(state.Apply("put", R"({"path": "/", "data": )" + deep + "}", &why));
  EXPECT_NE(why.find("nested deeper"), std::string::npos) << why;
  EXPECT_FALSE(state.Json());
}

}  // namespace
