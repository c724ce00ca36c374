#include "engine/cloud/RestBackend.h"

// The web page speaks to no hosted service: RestBackendWeb.cpp stands in there.
#ifndef __EMSCRIPTEN__
#include <curl/curl.h>

#include <algorithm>
#include <ctime>
#include <optional>
#include <filesystem>
#include <fstream>
#include <random>

#include "engine/cloud/EventStream.h"
#include "engine/core/Log.h"

namespace eng::cloud {

RestSettings& Rest() {
  static RestSettings s;
  return s;
}

bool IsAllowedAddress(const std::string& url) {
  if (url.rfind("https://", 0) == 0) return url.size() > 8;
  for (const char* local : {"http://127.0.0.1:", "http://127.0.0.1/", "http://localhost:", "http://localhost/",
                            "http://[::1]:", "http://[::1]/"})
    if (url.rfind(local, 0) == 0) return true;
  return false;
}

namespace {

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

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

std::string TrimSlash(std::string s) {
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

struct Request {
  std::string url;
  std::string method = "GET";
  std::string body;
  std::vector<std::string> headers;
  std::size_t maxBytes = RestBackend::kMaxResponseBytes;
  std::chrono::milliseconds stall = Rest().stallTimeout;
  const StopFlag* stop = nullptr;
  // Carries a key or a token: redirects are followed only to the same origin and
  // only where they keep the method (307, 308); anything else is refused.
  bool secret = false;
  // Streaming: every chunk as it arrives; false stops the transfer.
  std::function<bool(std::string_view)> onChunk;
};

struct Response {
  long status = 0;
  CURLcode code = CURLE_OK;
  std::string body;
  std::string retryAfter;
  bool overCap = false;
  std::string error;  // transport failures, in words
};

struct Transfer {
  const Request* req;
  Response* res;
  long status = 0;  // of the response now arriving (from its status line)
};

bool IsRedirect(long status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

std::size_t OnWrite(char* data, std::size_t size, std::size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t len = size * n;
  if (IsRedirect(t->status)) return len;  // a redirect's own body is nobody's data
  if (t->req->onChunk) return t->req->onChunk(std::string_view(data, len)) ? len : 0;
  if (t->res->body.size() + len > t->req->maxBytes) {
    t->res->overCap = true;
    return 0;  // the transfer stops here, before the rest arrives
  }
  t->res->body.append(data, len);
  return len;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string line(data, size * n);
  std::string lower = line;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (lower.rfind("http/", 0) == 0) {  // a new response begins
    const auto sp = line.find(' ');
    t->status = sp == std::string::npos ? 0 : std::atol(line.c_str() + sp + 1);
    t->res->retryAfter.clear();
  } else if (lower.rfind("retry-after:", 0) == 0) {
    std::string v = line.substr(12);
    v.erase(0, v.find_first_not_of(" \t"));
    while (!v.empty() && (v.back() == '\r' || v.back() == '\n' || v.back() == ' ')) v.pop_back();
    t->res->retryAfter = v.substr(0, 32);
  }
  return size * n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  return (t->req->stop && t->req->stop->stopped()) ? 1 : 0;
}

// "scheme://host:port" of an address (the port filled in), or empty when it has none.
std::string Origin(const std::string& url) {
  CURLU* u = curl_url();
  std::string out;
  if (u && curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char *scheme = nullptr, *host = nullptr, *port = nullptr;
    if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK)
      out = std::string(scheme) + "://" + host + ":" + port;
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
  }
  if (u) curl_url_cleanup(u);
  return out;
}

// One transfer on a multi handle of its own, polled a tenth of a second at a time, so a
// stop is heard at once however stuck the server is (connecting, silent, trickling).
CURLcode RunStoppable(CURL* c, const StopFlag* stop, bool& stopped) {
  CURLM* m = curl_multi_init();
  if (!m) return CURLE_OUT_OF_MEMORY;
  curl_multi_add_handle(m, c);
  CURLcode code = CURLE_OK;
  int running = 1;
  while (running) {
    if (curl_multi_perform(m, &running) != CURLM_OK) {
      code = CURLE_RECV_ERROR;
      break;
    }
    if (!running) break;
    if (stop && stop->stopped()) {
      stopped = true;
      code = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    curl_multi_poll(m, nullptr, 0, 100, nullptr);
  }
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(m, &left))
    if (msg->msg == CURLMSG_DONE && msg->easy_handle == c) code = msg->data.result;
  curl_multi_remove_handle(m, c);
  curl_multi_cleanup(m);
  return code;
}

constexpr int kMaxRedirects = 5;

Response Perform(const Request& req) {
  Response res;
  if (!IsAllowedAddress(req.url)) {
    res.error = "the address is not https";
    return res;
  }
  GlobalInit();
  CURL* c = curl_easy_init();
  if (!c) {
    res.error = "no HTTP client";
    return res;
  }
  Transfer t{&req, &res};
  const bool local = req.url.rfind("http://", 0) == 0;
  const std::string origin = Origin(req.url);
  curl_slist* headers = nullptr;
  for (auto& h : req.headers) headers = curl_slist_append(headers, h.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, local ? "http" : "https");
  // Redirects are followed here, hop by hop, each one checked like the first address.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(Rest().connectTimeout.count()));
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, std::max(1L, long(req.stall.count() / 1000)));
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnWrite);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  if (req.method == "POST") {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, req.body.c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, long(req.body.size()));
  }
  std::string url = req.url;
  for (int hop = 0;; ++hop) {
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    t.status = 0;
    res.body.clear();
    bool stopped = false;
    res.code = RunStoppable(c, req.stop, stopped);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &res.status);
    if (res.code != CURLE_OK) {
      res.error = res.overCap ? "it is larger than its limit" : stopped ? "stopped" : curl_easy_strerror(res.code);
      break;
    }
    if (!IsRedirect(res.status)) break;
    char* next = nullptr;
    curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &next);
    const std::string target = next ? next : "";
    if (hop == kMaxRedirects) {
      res.error = "too many redirects";
      break;
    }
    if (target.empty() || !IsAllowedAddress(target) || (target.rfind("http://", 0) == 0) != local) {
      res.error = "redirected to an address that is not allowed";
      break;
    }
    if (req.secret && (Origin(target) != origin || (res.status != 307 && res.status != 308))) {
      // A key or a token never goes anywhere but where it was meant for.
      res.error = "redirected away from its own address; not followed";
      break;
    }
    if (req.method == "POST" && res.status != 307 && res.status != 308) {
      res.error = "redirected in a way that drops what it sends; not followed";
      break;
    }
    url = target;
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(c);
  return res;
}

// How long a Retry-After asks to wait: a number of seconds or an HTTP date; none for
// anything else.
std::optional<long long> RetryAfterSeconds(const std::string& v) {
  if (v.empty()) return std::nullopt;
  if (v.size() <= 9 && std::all_of(v.begin(), v.end(), [](unsigned char c) { return std::isdigit(c); }))
    return std::stoll(v);
  const std::time_t when = curl_getdate(v.c_str(), nullptr);
  if (when < 0) return std::nullopt;
  return std::max<long long>(0, (long long)(when - std::time(nullptr)));
}

std::string RandomFid() {
  std::random_device rd;
  unsigned char b[17];
  for (auto& x : b) x = static_cast<unsigned char>(rd());
  b[0] = static_cast<unsigned char>(0x70 | (b[0] & 0x0f));  // the id's fixed prefix bits
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  std::uint32_t acc = 0;
  int bits = 0;
  for (unsigned char x : b) {
    acc = (acc << 8) | x;
    bits += 8;
    while (bits >= 6) {
      out.push_back(abc[(acc >> (bits - 6)) & 63]);
      bits -= 6;
    }
  }
  if (bits > 0) out.push_back(abc[(acc << (6 - bits)) & 63]);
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

std::string RestBackend::Address(const std::string& configured) const {
  if (!configured.empty()) return TrimSlash(configured);
  return base_;
}

DependencyStatus RestBackend::CheckDependencies() {
  for (int i = 0; i <= int(DependencyStatus::UnavailableOther); ++i)
    if (cfg_.dependencyStatus == DependencyStatusName(DependencyStatus(i))) return DependencyStatus(i);
  return DependencyStatus::UnavailableOther;
}

std::string RestBackend::InstallationId() {
  std::lock_guard lock(m_);
  if (!fid_.empty()) return fid_;
  const auto file = std::filesystem::path(dataDir_) / "cloud_installation_id";
  if (auto text = ReadFileCapped(file.string(), 64)) {
    std::string id = *text;
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
    if (IsFid(id)) fid_ = id;
  }
  if (fid_.empty()) {
    fid_ = RandomFid();
    std::error_code ec;
    std::filesystem::create_directories(dataDir_, ec);
    std::ofstream(file, std::ios::trunc) << fid_ << "\n";
  }
  return fid_;
}

FetchOutcome RestBackend::FetchRemoteConfig(const AppOptions& project, const StopFlag& stop) {
  FetchOutcome out;
  auto error = [&out](std::string m) {
    out.kind = FetchOutcome::Kind::Error;
    out.message = std::move(m);
    return out;
  };
  if (project.project_id.empty() || project.api_key.empty() || Address(cfg_.installationsUrl).empty() ||
      Address(cfg_.remoteConfigUrl).empty())
    return error("the remote configuration project is not configured");
  const std::string fid = InstallationId();
  const std::string key = "x-goog-api-key: " + project.api_key;
  std::string token;
  {
    std::lock_guard lock(m_);
    token = token_;
  }
  if (token.empty()) {
    Request r;
    r.method = "POST";
    r.url = Address(cfg_.installationsUrl) + "/v1/projects/" +
            Encode(project.project_id) + "/installations";
    r.headers = {"Content-Type: application/json", key};
    r.secret = true;
    r.stop = &stop;
    r.body = nlohmann::json{{"fid", fid}, {"appId", project.app_id}, {"authVersion", "FIS_v2"}, {"sdkVersion", "kr:1"}}
                 .dump();
    Response res = Perform(r);
    if (!res.error.empty()) return error("installation: " + res.error);
    if (res.status != 200) return error("installation: HTTP " + std::to_string(res.status));
    const auto parsed = ReadJson(res.body, CloudJsonLimits(kMaxResponseBytes));
    const nlohmann::json* t = nullptr;
    if (parsed && parsed->is_object()) {
      const nlohmann::json& j = *parsed;
      auto at = j.find("authToken");
      if (at != j.end() && at->is_object()) {
        auto tk = at->find("token");
        if (tk != at->end() && tk->is_string()) t = &*tk;
      }
    }
    if (!t || t->get_ref<const std::string&>().empty() || t->get_ref<const std::string&>().size() > 4096)
      return error("installation: the answer has no token");
    token = t->get<std::string>();
    std::lock_guard lock(m_);
    token_ = token;
  }
  Request r;
  r.method = "POST";
  r.url = Address(cfg_.remoteConfigUrl) + "/v1/projects/" +
          Encode(project.project_id) + "/namespaces/firebase:fetch";
  r.headers = {"Content-Type: application/json", key, "X-Goog-Firebase-Installations-Auth: " + token};
  r.secret = true;
  r.stop = &stop;
  r.body = nlohmann::json{{"appInstanceId", fid}, {"appInstanceIdToken", token}, {"appId", project.app_id}}.dump();
  Response res = Perform(r);
  if (!res.error.empty()) return error("fetch: " + res.error);
  if (res.status == 429) {
    out.kind = FetchOutcome::Kind::Throttled;
    const auto wait = RetryAfterSeconds(res.retryAfter);
    const auto ms = (wait && *wait > 0 && *wait <= 86400) ? *wait * 1000 : Rest().defaultThrottle.count();
    using namespace std::chrono;
    out.throttledUntilMs = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() + ms;
    return out;
  }
  if (res.status == 401 || res.status == 403) {
    std::lock_guard lock(m_);
    token_.clear();  // asked again on the next fetch
  }
  if (res.status != 200) return error("fetch: HTTP " + std::to_string(res.status));
  std::string why;
  const auto parsed = ReadJson(res.body, CloudJsonLimits(kMaxResponseBytes), &why);
  if (!parsed || !parsed->is_object())
    return error("fetch: the answer is not a JSON object" + (parsed ? "" : " (" + why + ")"));
  const nlohmann::json& j = *parsed;
  auto entries = j.find("entries");
  if (entries == j.end()) return out;  // no template or nothing for this app: no values
  if (!entries->is_object() || entries->size() > 1000) return error("fetch: the entries are not a map of values");
  for (auto it = entries->begin(); it != entries->end(); ++it) out.values[it.key()] = it.value();
  return out;
}

void RestBackend::WatchNode(const AppOptions& app, const std::string& path, const StopFlag& stop,
                            const std::function<void(const NodeValue&)>& onValue) {
  auto error = [&](std::string m) { onValue(NodeValue{true, std::move(m), std::nullopt}); };
  const std::string db = Address(app.database_url);
  if (db.empty()) return error("No database address is configured");
  if (!SplitSafePath(path)) return error("Invalid database path: the path has characters that are not allowed");
  const std::string url = db + (path.front() == '/' ? path : "/" + path) + ".json";

  std::optional<NodeValue> last;
  auto retry = Rest().firstRetry;
  while (!stop.stopped()) {
    NodeState node;
    EventStreamParser parser(kMaxEventBytes);
    bool cancelled = false, heard = false;
    std::string broken;
    Request r;
    r.url = url;
    r.headers = {"Accept: text/event-stream"};
    r.stop = &stop;
    r.stall = Rest().streamIdle;
    r.onChunk = [&](std::string_view bytes) {
      std::vector<StreamEvent> events;
      if (!parser.Feed(bytes, events)) {
        broken = "an event is longer than its limit";
        return false;
      }
      for (auto& ev : events) {
        if (ev.event == "keep-alive") continue;
        if (ev.event == "cancel") {
          cancelled = true;
          return false;
        }
        if (ev.event == "auth_revoked") {
          broken = "the stream's access was revoked";
          return false;
        }
        if (ev.event != "put" && ev.event != "patch") continue;
        std::string why;
        if (!node.Apply(ev.event, ev.data, &why)) {
          broken = why;
          return false;
        }
        heard = true;
        NodeValue v{false, {}, node.Json()};
        if (v.json && v.json->size() > kMaxEventBytes) {
          broken = "the node is larger than its limit";
          return false;
        }
        if (!last || !(*last == v)) {
          onValue(v);
          last = std::move(v);
        }
      }
      return true;
    };
    Response res = Perform(r);
    if (stop.stopped()) return;
    if (cancelled) return error("The database cancelled the listening: permission denied");
    if (!broken.empty()) {
      error("Database node " + path + ": " + broken);
      last.reset();
    } else if (res.error.empty() && res.status != 200) {
      error("Database node " + path + ": HTTP " + std::to_string(res.status));
      last.reset();
    }
    if (heard) retry = Rest().firstRetry;
    // A busy service says when to come back; it is not asked again sooner (an hour at most).
    if (res.status == 429 || res.status == 503)
      if (const auto ra = RetryAfterSeconds(res.retryAfter))
        retry = std::max(retry, std::chrono::milliseconds(std::min(*ra, 3600LL) * 1000));
    if (!stop.SleepFor(retry)) return;
    retry = std::min(retry * 2, Rest().maxRetry);
  }
}

DownloadOutcome RestBackend::Download(const AppOptions& app, const std::string& path, std::size_t maxBytes,
                                      const StopFlag& stop) {
  DownloadOutcome out;
  if (!SplitSafePath(path)) {
    out.message = "Invalid storage path " + path;
    return out;
  }
  std::string bucket = app.storage_bucket;
  if (bucket.rfind("gs://", 0) == 0) bucket = bucket.substr(5);
  if (bucket.empty() || Address(cfg_.storageUrl).empty()) {
    out.message = "No storage bucket is configured";
    return out;
  }
  const std::string object = path.front() == '/' ? path.substr(1) : path;
  Request r;
  r.url = Address(cfg_.storageUrl) + "/v0/b/" + Encode(bucket) + "/o/" +
          Encode(object) + "?alt=media";
  r.maxBytes = maxBytes;
  r.stop = &stop;
  Response res = Perform(r);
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

}  // namespace eng::cloud
#endif  // __EMSCRIPTEN__
