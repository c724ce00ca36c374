// The database node as the event stream's put and patch events change it, with the
// service's own meaning of paths into arrays and of patch keys that are paths.
#include <gtest/gtest.h>

#include "engine/cloud/EventStream.h"

namespace {

TEST(NodeState, PutAndPatchPathsMeanWhatTheServiceMeans) {
  struct Step {
    const char* event;
    const char* data;
    const char* node;  // the node's text after the step
  };
  const Step steps[] = {
      {"put", R"({"path": "/", "data": {"datas": ["a", "b", "c"]}})", R"({"datas":["a","b","c"]})"},
      {"put", R"({"path": "/datas/3", "data": "d"})", R"({"datas":["a","b","c","d"]})"},         // an append
      {"put", R"({"path": "/datas/1", "data": null})", R"({"datas":["a",null,"c","d"]})"},      // a delete
      {"put", R"({"path": "/datas/3", "data": null})", R"({"datas":["a",null,"c"]})"},          // the last goes
      {"patch", R"({"path": "/", "data": {"datas/1": "B", "more/x": 1}})", R"({"datas":["a","B","c"],"more":{"x":1}})"},
      {"patch", R"({"path": "/datas", "data": {"0": "A"}})", R"({"datas":["A","B","c"],"more":{"x":1}})"},
      // Far past its end an index makes the array the object the service keeps.
      {"put", R"({"path": "/datas/100", "data": "z"})", R"({"datas":{"0":"A","1":"B","100":"z","2":"c"},"more":{"x":1}})"},
  };
  eng::cloud::NodeState node;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.data);
    std::string why;
    ASSERT_TRUE(node.Apply(s.event, s.data, &why)) << why;
    EXPECT_EQ(node.Json().value_or(""), s.node);
  }
}

}  // namespace
