// The hosted service's calls and what their answers mean, shared by the desktop's
// transport (RestCurl.cpp) and the web page's (RestBackendWeb.cpp).
#include "engine/cloud/RestBackend.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <random>

#include "engine/cloud/RestCalls.h"

namespace eng::cloud {

// One set of settings for the process, handed out by reference; no lock guards it, though watches
// and fetch answers read it.
RestSettings& Rest() {
  static RestSettings s;
  return s;
}

bool IsAllowedAddress(const std::string& url) {
  // Eight characters are the scheme alone, so an address needs something after it.
  if (url.rfind("https://", 0) == 0) return url.size() > 8;
  // Plain HTTP is accepted for the local machine only. The ':' or '/' that ends each prefix keeps
  // a longer host name that merely begins with localhost from matching.
  for (const char* local : {"http://127.0.0.1:", "http://127.0.0.1/", "http://localhost:", "http://localhost/",
                            "http://[::1]:", "http://[::1]/"})
    if (url.rfind(local, 0) == 0) return true;
  return false;
}

namespace {

std::string TrimSlash(std::string s) {
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

std::string RandomFid() {
  std::random_device rd;
  unsigned char b[17];
  for (auto& x : b) x = static_cast<unsigned char>(rd());
  // The first character takes the top six bits, 0111xx, which are 28 to 31 in the alphabet below,
  // so an id starts with c, d, e or f.
  b[0] = static_cast<unsigned char>(0x70 | (b[0] & 0x0f));  // the id's fixed prefix bits
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  std::uint32_t acc = 0;
  int bits = 0;
  for (unsigned char x : b) {
    acc = (acc << 8) | x;
    bits += 8;
    // At most 5 bits are left over from one byte to the next, so acc never needs more than 13;
    // older bits shifted out of it no longer matter.
    while (bits >= 6) {
      out.push_back(abc[(acc >> (bits - 6)) & 63]);
      bits -= 6;
    }
  }
  if (bits > 0) out.push_back(abc[(acc << (6 - bits)) & 63]);
  // 17 bytes are 136 bits: 22 full characters use 132, and the 23rd, made of the last 4 bits, is
  // cut off.
  return out.substr(0, 22);
}

bool IsFid(const std::string& s) {
  return s.size() == 22 && std::all_of(s.begin(), s.end(), [](unsigned char c) {
           return std::isalnum(c) || c == '-' || c == '_';
         });
}

}  // namespace

RestBackend::RestBackend(CloudConfig cfg, std::string base, std::string dataDir)
    : cfg_(std::move(cfg)), base_(TrimSlash(std::move(base))), dataDir_(std::move(dataDir)) {}

std::shared_ptr<Backend> MakeRestBackend(const CloudConfig& cfg, const std::string& base, const std::string& dataDir) {
  return std::make_shared<RestBackend>(cfg, base, dataDir);
}

// An address configured for one service wins over the common base; the result has no trailing
// slash, so callers append paths that begin with one.
std::string RestBackend::Address(const std::string& configured) const {
  if (!configured.empty()) return TrimSlash(configured);
  return base_;
}

bool RestBackend::CanFetch(const AppOptions& project) const {
  return !project.project_id.empty() && !project.api_key.empty() && !Address(cfg_.installationsUrl).empty() &&
         !Address(cfg_.remoteConfigUrl).empty();
}

std::string RestBackend::Token() {
  std::lock_guard lock(m_);
  return token_;
}

void RestBackend::SetToken(std::string token) {
  std::lock_guard lock(m_);
  token_ = std::move(token);
}

DependencyStatus RestBackend::CheckDependencies() {
  // Relies on UnavailableOther being the last status; a configured text that matches no name also
  // gives it.
  for (int i = 0; i <= int(DependencyStatus::UnavailableOther); ++i)
    if (cfg_.dependencyStatus == DependencyStatusName(DependencyStatus(i))) return DependencyStatus(i);
  return DependencyStatus::UnavailableOther;
}

// The id is taken from memory, then from the file, and only then made anew. The lock is held
// throughout, file access included, so two threads cannot create different ids; Token and SetToken
// wait meanwhile.
std::string RestBackend::InstallationId() {
  std::lock_guard lock(m_);
  if (!fid_.empty()) return fid_;
  const auto file = std::filesystem::path(dataDir_) / "cloud_installation_id";
  if (auto text = ReadFileCapped(file.string(), 64)) {
    std::string id = *text;
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
    // A file with anything but a well-formed id is ignored, and a new id is written over it below.
    if (IsFid(id)) fid_ = id;
  }
  if (fid_.empty()) {
    fid_ = RandomFid();
    std::error_code ec;
    std::filesystem::create_directories(dataDir_, ec);
    // A failed write is not reported: the id then serves this object only, and a later one will
    // make another.
    std::ofstream(file, std::ios::trunc) << fid_ << "\n";
  }
  return fid_;
}

namespace rest {

// A redirect has to keep the scheme: from https to a local http address is refused, and so is the
// opposite direction.
bool AllowedRedirect(const std::string& from, const std::string& target) {
  return !target.empty() && IsAllowedAddress(target) && (target.rfind("http://", 0) == 0) == (from.rfind("http://", 0) == 0);
}

bool TakeBytes(const Request& req, Response& res, std::string_view bytes) {
  // A request with its own receiver bypasses the cap and the body; its return value decides
  // whether the transfer goes on.
  if (req.onChunk) return req.onChunk(bytes);
  if (res.body.size() + bytes.size() > req.maxBytes) {
    res.overCap = true;
    return false;  // the transfer stops here, before the rest arrives
  }
  res.body.append(bytes);
  return true;
}

// Reads both forms of the header, a count of seconds or a date. Nine digits at most keep stoll
// within range; anything else is tried as a date, and a date already past gives 0. An empty or
// unreadable text gives no value.
std::optional<long long> RetryAfterSeconds(const std::string& v) {
  if (v.empty()) return std::nullopt;
  if (v.size() <= 9 && std::all_of(v.begin(), v.end(), [](unsigned char c) { return std::isdigit(c); }))
    return std::stoll(v);
  const auto when = HttpDate(v);
  if (!when) return std::nullopt;
  return std::max<long long>(0, (long long)(*when - std::time(nullptr)));
}

// Works byte by byte, so a UTF-8 character becomes several escapes. A slash is escaped too (0x2F
// gives %2F), which keeps the whole text a single path segment. The unsigned char keeps isalnum
// and the hex index in range for bytes above 127.
std::string Encode(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(char(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

Request InstallationRequest(const std::string& address, const AppOptions& project, const std::string& fid) {
  Request r;
  r.method = "POST";
  r.url = address + "/v1/projects/" + Encode(project.project_id) + "/installations";
  r.headers = {"Content-Type: application/json", "x-goog-api-key: " + project.api_key};
  r.secret = true;
  r.body = nlohmann::json{{"fid", fid}, {"appId", project.app_id}, {"authVersion", "FIS_v2"}, {"sdkVersion", "kr:1"}}
               .dump();
  return r;
}

// An empty result means failure, with the reason in `error`; on success `error` is left untouched.
// A token that is empty or longer than 4096 characters counts as missing.
std::string InstallationToken(const Response& res, std::string& error) {
  if (!res.error.empty()) {
    error = "installation: " + res.error;
    return {};
  }
  if (res.status != 200) {
    error = "installation: HTTP " + std::to_string(res.status);
    return {};
  }
  const auto parsed = ReadJson(res.body, CloudJsonLimits(RestBackend::kMaxResponseBytes));
  if (parsed && parsed->is_object()) {
    auto at = parsed->find("authToken");
    if (at != parsed->end() && at->is_object()) {
      auto tk = at->find("token");
      if (tk != at->end() && tk->is_string() && !tk->get_ref<const std::string&>().empty() &&
          tk->get_ref<const std::string&>().size() <= 4096)
        return tk->get<std::string>();
    }
  }
  error = "installation: the answer has no token";
  return {};
}

Request FetchRequest(const std::string& address, const AppOptions& project, const std::string& fid,
                     const std::string& token) {
  Request r;
  r.method = "POST";
  r.url = address + "/v1/projects/" + Encode(project.project_id) + "/namespaces/firebase:fetch";
  r.headers = {"Content-Type: application/json", "x-goog-api-key: " + project.api_key,
               "X-Goog-Firebase-Installations-Auth: " + token};
  r.secret = true;
  r.body = nlohmann::json{{"appInstanceId", fid}, {"appInstanceIdToken", token}, {"appId", project.app_id}}.dump();
  return r;
}

FetchOutcome FetchError(std::string message) {
  FetchOutcome out;
  out.kind = FetchOutcome::Kind::Error;
  out.message = std::move(message);
  return out;
}

FetchOutcome FetchAnswer(const Response& res, bool& dropToken) {
  // Cleared first, so the early returns for a transport error and for throttling leave the token
  // in use.
  dropToken = false;
  if (!res.error.empty()) return FetchError("fetch: " + res.error);
  if (res.status == 429) {
    FetchOutcome out;
    out.kind = FetchOutcome::Kind::Throttled;
    const auto wait = RetryAfterSeconds(res.retryAfter);
    // A wait counts only from 1 second up to a day: "120" gives 120000 ms, while "0", 86401 or no
    // header gives the default.
    const auto ms = (wait && *wait > 0 && *wait <= 86400) ? *wait * 1000 : Rest().defaultThrottle.count();
    using namespace std::chrono;
    out.throttledUntilMs = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() + ms;
    return out;
  }
  // These two answers still end as an error below; the flag tells the caller that the token itself
  // was refused.
  dropToken = res.status == 401 || res.status == 403;
  if (res.status != 200) return FetchError("fetch: HTTP " + std::to_string(res.status));
  std::string why;
  const auto parsed = ReadJson(res.body, CloudJsonLimits(RestBackend::kMaxResponseBytes), &why);
  if (!parsed || !parsed->is_object())
    return FetchError("fetch: the answer is not a JSON object" + (parsed ? "" : " (" + why + ")"));
  FetchOutcome out;
  auto entries = parsed->find("entries");
  if (entries == parsed->end()) return out;  // no template or nothing for this app: no values
  if (!entries->is_object() || entries->size() > 1000) return FetchError("fetch: the entries are not a map of values");
  for (auto it = entries->begin(); it != entries->end(); ++it) out.values[it.key()] = it.value();
  return out;
}

// A constructor has no result to report through, so a bad setting is kept in startError_ for Start
// to deliver. Otherwise "/android" and "android" both lead to the same address, ending in
// /android.json.
NodeWatch::NodeWatch(const std::string& db, std::string path, std::function<void(const NodeValue&)> onValue)
    : path_(std::move(path)), onValue_(std::move(onValue)) {
  if (db.empty()) startError_ = "No database address is configured";
  else if (!SplitSafePath(path_)) startError_ = "Invalid database path: the path has characters that are not allowed";
  else url_ = db + (path_.front() == '/' ? path_ : "/" + path_) + ".json";
}

bool NodeWatch::Start() {
  if (startError_.empty()) return true;
  Error(startError_);
  return false;
}

// Each connection begins with an empty node and a fresh parser, so half an event from a broken
// stream cannot run into the next. last_ and retry_ are kept: an unchanged value is not reported
// again after a reconnect, and the pauses go on growing. The request holds `this`, so the watch
// must outlive it.
Request NodeWatch::Connect() {
  node_ = NodeState();
  parser_ = EventStreamParser(RestBackend::kMaxEventBytes);
  cancelled_ = heard_ = false;
  broken_.clear();
  Request r;
  r.url = url_;
  r.headers = {"Accept: text/event-stream"};
  r.stall = Rest().streamIdle;
  r.onChunk = [this](std::string_view bytes) { return Chunk(bytes); };
  return r;
}

// False ends the transfer, and cancelled_ or broken_ tells Ended why. Events ahead of the failing
// one in the same batch have already been applied and reported.
bool NodeWatch::Chunk(std::string_view bytes) {
  std::vector<StreamEvent> events;
  if (!parser_.Feed(bytes, events)) {
    broken_ = "an event is longer than its limit";
    return false;
  }
  for (auto& ev : events) {
    if (ev.event == "keep-alive") continue;
    if (ev.event == "cancel") {
      cancelled_ = true;
      return false;
    }
    if (ev.event == "auth_revoked") {
      broken_ = "the stream's access was revoked";
      return false;
    }
    if (ev.event != "put" && ev.event != "patch") continue;
    std::string why;
    if (!node_.Apply(ev.event, ev.data, &why)) {
      broken_ = why;
      return false;
    }
    // Set only by a put or patch that was applied, so a connection that brings nothing but
    // keep-alives does not shorten the next pause.
    heard_ = true;
    NodeValue v{false, {}, node_.Json()};
    if (v.json && v.json->size() > RestBackend::kMaxEventBytes) {
      broken_ = "the node is larger than its limit";
      return false;
    }
    // A patch can leave the node as it was; the listener hears only of a value that differs from
    // the last one.
    if (!last_ || !(*last_ == v)) {
      onValue_(v);
      last_ = std::move(v);
    }
  }
  return true;
}

// False means the watch is over, true means connect again after `pause`. A dropped connection is
// retried without telling the listener, unless Chunk recorded a reason of its own.
bool NodeWatch::Ended(const Response& res, std::chrono::milliseconds& pause) {
  if (cancelled_) {
    Error("The database cancelled the listening: permission denied");
    return false;
  }
  if (!broken_.empty()) {
    Error("Database node " + path_ + ": " + broken_);
    // The listener has just been given an error, so the next value must reach it even if it equals
    // the one before.
    last_.reset();
  } else if (res.error.empty() && res.status != 200) {
    Error("Database node " + path_ + ": HTTP " + std::to_string(res.status));
    last_.reset();
  }
  // With a first retry of 1 s, silent connections are followed by pauses of 1, 2, 4 s and so on up
  // to maxRetry; one that delivered data starts again at 1 s.
  if (heard_) retry_ = Rest().firstRetry;
  pause = retry_;
  // A busy service says when to come back; it is not asked again sooner (an hour at most).
  if (res.status == 429 || res.status == 503)
    if (const auto ra = RetryAfterSeconds(res.retryAfter))
      pause = std::max(pause, std::chrono::milliseconds(std::min(*ra, 3600LL) * 1000));
  // Doubles the pause actually chosen, so a long Retry-After also lengthens the next one, within
  // maxRetry.
  retry_ = std::min(pause * 2, Rest().maxRetry);
  return true;
}

// On failure the request comes back without an address and `error` says why, so the caller must
// look at `error` before sending it.
Request DownloadRequest(const std::string& storage, const AppOptions& app, const std::string& path,
                        std::size_t maxBytes, std::string& error) {
  Request r;
  if (!SplitSafePath(path)) {
    error = "Invalid storage path " + path;
    return r;
  }
  std::string bucket = app.storage_bucket;
  if (bucket.rfind("gs://", 0) == 0) bucket = bucket.substr(5);
  if (bucket.empty() || storage.empty()) {
    error = "No storage bucket is configured";
    return r;
  }
  const std::string object = path.front() == '/' ? path.substr(1) : path;
  // The object's name is one segment of the address: a/b.png is sent as a%2Fb.png.
  r.url = storage + "/v0/b/" + Encode(bucket) + "/o/" + Encode(object) + "?alt=media";
  r.maxBytes = maxBytes;
  return r;
}

// Any status but 200 is a failure, and its body is not passed on as the file's bytes.
DownloadOutcome DownloadAnswer(const std::string& path, Response res) {
  DownloadOutcome out;
  if (!res.error.empty()) {
    out.message = "Storage object " + path + ": " + res.error;
    return out;
  }
  if (res.status != 200) {
    out.message = "Storage object " + path + ": HTTP " + std::to_string(res.status);
    return out;
  }
  out.ok = true;
  out.bytes.assign(res.body.begin(), res.body.end());
  return out;
}

}  // namespace rest
}  // namespace eng::cloud
