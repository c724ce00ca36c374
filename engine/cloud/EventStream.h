#pragma once
// The hosted database's streaming read: a server-sent event stream ("event: put",
// "data: {...}", a blank line) and the node value it builds from put and patch events.
// Both take bytes from the network, so both are bounded and never throw.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng::cloud {

struct StreamEvent {
  std::string event;  // "message" when the stream names none
  std::string data;
};

class EventStreamParser {
 public:
  explicit EventStreamParser(std::size_t maxEventBytes) : max_(maxEventBytes) {}
  // Takes the next bytes; finished events are added to `out`. False once a line or an
  // event is longer than the limit: the stream is broken and takes nothing more.
  bool Feed(std::string_view bytes, std::vector<StreamEvent>& out);
  bool broken() const { return broken_; }

 private:
  void Line(std::vector<StreamEvent>& out);
  std::size_t max_;
  std::string line_;
  std::string event_, data_;
  bool hasData_ = false;
  bool lastWasCR_ = false;
  bool broken_ = false;
};

// The value of one node as put and patch events change it.
class NodeState {
 public:
  static constexpr std::size_t kMaxDepth = 32;
  // Applies the data of a "put" or "patch" event: {"path": "/a/b", "data": ...}. False,
  // with the reason, for data of another shape (the value is then unchanged).
  bool Apply(const std::string& event, const std::string& data, std::string* why);
  // The node's JSON text; none while it has no value.
  std::optional<std::string> Json() const;
  void Clear() { root_ = nullptr; }

 private:
  nlohmann::json root_ = nullptr;
};

}  // namespace eng::cloud
