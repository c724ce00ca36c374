#include "engine/cloud/EventStream.h"

#include "engine/core/JsonRead.h"

namespace eng::cloud {

bool EventStreamParser::Feed(std::string_view bytes, std::vector<StreamEvent>& out) {
  if (broken_) return false;
  for (char c : bytes) {
    if (c == '\n' && lastWasCR_) {  // the second half of "\r\n"
      lastWasCR_ = false;
      continue;
    }
    lastWasCR_ = c == '\r';
    if (c == '\n' || c == '\r') {
      Line(out);
      line_.clear();
    } else {
      line_.push_back(c);
    }
    // Tested after each byte, so an endless line is caught without waiting for its line break.
    // Events finished earlier in the same call stay in out.
    if (line_.size() > max_ || data_.size() > max_) {
      broken_ = true;
      return false;
    }
  }
  return true;
}

// A blank line ends the event. The lines "event: put", "data: {", "data: }" and a blank one give
// the event put with "{\n}" as its data. An event without a data line is dropped, and its name
// does not leak into the next.
void EventStreamParser::Line(std::vector<StreamEvent>& out) {
  if (line_.empty()) {
    if (hasData_) out.push_back({event_.empty() ? "message" : event_, data_});
    event_.clear();
    data_.clear();
    hasData_ = false;
    return;
  }
  if (line_[0] == ':') return;  // a comment
  const auto colon = line_.find(':');
  std::string_view field(line_);
  std::string_view value;
  if (colon != std::string::npos) {
    field = std::string_view(line_).substr(0, colon);
    value = std::string_view(line_).substr(colon + 1);
    // Only one space is removed: "data:  x" keeps the second one.
    if (!value.empty() && value[0] == ' ') value.remove_prefix(1);
  }
  if (field == "event") {
    event_ = value;
  } else if (field == "data") {
    if (hasData_) data_.push_back('\n');
    data_.append(value);
    hasData_ = true;
  }
}

namespace {
// The segments of an event path ("/" is the node itself).
std::optional<std::vector<std::string>> Segments(const std::string& path) {
  // Empty segments are skipped: "/a//b/" gives a and b, and "/" gives an empty list, which SetAt
  // takes as the root.
  std::vector<std::string> out;
  std::string cur;
  for (char c : path) {
    if (c == '/') {
      if (!cur.empty()) out.push_back(std::move(cur));
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) out.push_back(std::move(cur));
  if (out.size() > NodeState::kMaxDepth) return std::nullopt;
  return out;
}

// An array index as the service writes one ("0", "12"), or none.
std::optional<std::size_t> Index(const std::string& key) {
  if (key.empty() || key.size() > 9 || (key.size() > 1 && key[0] == '0')) return std::nullopt;
  std::size_t i = 0;
  for (char c : key) {
    if (c < '0' || c > '9') return std::nullopt;
    i = i * 10 + std::size_t(c - '0');
  }
  return i;
}

// The service keeps arrays as objects with whole-number keys and shows one as an array
// while more than half of the indices up to its last are there; this keeps that shape.
void AsObject(nlohmann::json& node) {
  nlohmann::json obj = nlohmann::json::object();
  for (std::size_t k = 0; k < node.size(); ++k)
    if (!node[k].is_null()) obj[std::to_string(k)] = std::move(node[k]);
  node = std::move(obj);
}

// An array's holes at its end go, as the service drops deleted children.
void Trim(nlohmann::json& node) {
  while (node.is_array() && !node.empty() && node.back().is_null()) node.erase(node.size() - 1);
}

// The child `key` of `node`, made when missing; an array is entered by index, and grows
// by an index past its end while it stays more than half full.
nlohmann::json& Child(nlohmann::json& node, const std::string& key) {
  if (node.is_array()) {
    const auto i = Index(key);
    if (i && *i < node.size()) return node[*i];
    std::size_t present = 0;
    for (const auto& v : node) present += !v.is_null();
    if (i && 2 * (present + 1) > *i + 1) {
      while (node.size() <= *i) node.push_back(nullptr);
      return node[*i];
    }
    AsObject(node);
  }
  if (!node.is_object()) node = nlohmann::json::object();
  return node[key];
}

void SetAt(nlohmann::json& root, const std::vector<std::string>& segs, nlohmann::json value) {
  if (segs.empty()) {
    root = std::move(value);
    return;
  }
  nlohmann::json* node = &root;
  for (std::size_t i = 0; i + 1 < segs.size(); ++i) node = &Child(*node, segs[i]);
  if (value.is_null()) {
    if (node->is_object()) {
      node->erase(segs.back());
    } else if (node->is_array()) {
      if (const auto i = Index(segs.back()); i && *i < node->size()) (*node)[*i] = nullptr;
      Trim(*node);
    }
    return;
  }
  Child(*node, segs.back()) = std::move(value);
}
}  // namespace

bool NodeState::Apply(const std::string& event, const std::string& data, std::string* why) {
  auto fail = [why](const char* w) {
    if (why) *why = w;
    return false;
  };
  // The stream's parser already bounds the bytes; the value may nest as deep as a path.
  std::string invalid;
  auto parsed = ReadJson(data, JsonLimits{data.size(), int(kMaxDepth), 100000}, &invalid);
  if (!parsed) {
    if (why) *why = "the event data is " + invalid;
    return false;
  }
  nlohmann::json& j = *parsed;
  if (!j.is_object()) return fail("the event data is not a JSON object");
  auto path = j.find("path");
  auto value = j.find("data");
  if (path == j.end() || !path->is_string() || value == j.end()) return fail("the event data has no path and data");
  auto segs = Segments(path->get<std::string>());
  if (!segs) return fail("the event path is too deep");
  if (event == "put") {
    SetAt(root_, *segs, std::move(*value));
  } else if (event == "patch") {
    if (!value->is_object()) return fail("a patch that is not an object");
    // A patch's keys are paths of their own below the event's ("a/b": {...}).
    for (auto it = value->begin(); it != value->end(); ++it) {
      auto child = *segs;
      auto below = Segments(it.key());
      if (!below) return fail("the event path is too deep");
      if (below->empty()) below->push_back(it.key());
      child.insert(child.end(), below->begin(), below->end());
      if (child.size() > kMaxDepth) return fail("the event path is too deep");
      SetAt(root_, child, std::move(it.value()));
    }
  } else {
    return fail("not a put or a patch");
  }
  if (root_.is_object() && root_.empty()) root_ = nullptr;
  return true;
}

std::optional<std::string> NodeState::Json() const {
  if (root_.is_null()) return std::nullopt;
  return root_.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace eng::cloud
