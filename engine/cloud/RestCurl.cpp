// The hosted service from the desktop: each call of RestCalls.h sent with libcurl,
// blocking on the layer's worker that asked for it.
#include "engine/cloud/RestBackend.h"

// The web page has no libcurl: RestBackendWeb.cpp sends the same calls there.
#ifndef __EMSCRIPTEN__
#include <curl/curl.h>

#include <algorithm>
#include <ctime>
#include <mutex>
#include <optional>

#include "engine/cloud/RestCalls.h"
#include "engine/core/Log.h"

namespace eng::cloud {

namespace {

// Several workers may send their first call at once. call_once runs the global setup for one of
// them and holds the others until it has finished, so none makes a handle too early.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

using rest::Request;
using rest::Response;

// What the libcurl callbacks share. It owns nothing: the pointers lead to Perform's arguments and
// its local answer, and one Transfer serves all the hops of a call.
struct Transfer {
  const Request* req;
  Response* res;
  const StopFlag* stop;
  long status = 0;  // of the response now arriving (from its status line)
};

bool IsRedirect(long status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

// Taking fewer bytes than libcurl offered makes it fail the transfer with a write error. That is
// how a false from TakeBytes, past the cap or refused by onChunk, ends the call.
std::size_t OnWrite(char* data, std::size_t size, std::size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t len = size * n;
  if (IsRedirect(t->status)) return len;  // a redirect's own body is nobody's data
  return rest::TakeBytes(*t->req, *t->res, std::string_view(data, len)) ? len : 0;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string line(data, size * n);
  std::string lower = line;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  // "HTTP/1.1 307 Temporary Redirect" has its first space at 8, and atol reads 307 and stops at
  // the next space. Clearing retryAfter here keeps one response's wait from passing to the next.
  if (lower.rfind("http/", 0) == 0) {  // a new response begins
    const auto sp = line.find(' ');
    t->status = sp == std::string::npos ? 0 : std::atol(line.c_str() + sp + 1);
    t->res->retryAfter.clear();
  } else if (lower.rfind("retry-after:", 0) == 0) {
    // The name with its colon is 12 characters. The value is cut from the untouched line, not the
    // lowercased copy: "Retry-After: 120" with its line end leaves "120".
    std::string v = line.substr(12);
    v.erase(0, v.find_first_not_of(" \t"));
    while (!v.empty() && (v.back() == '\r' || v.back() == '\n' || v.back() == ' ')) v.pop_back();
    t->res->retryAfter = v.substr(0, 32);
  }
  return size * n;
}

// A nonzero return makes libcurl abort, so a stop is also noticed inside curl_multi_perform,
// between the checks of RunStoppable.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  return (t->stop && t->stop->stopped()) ? 1 : 0;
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
    // Once nothing is running, leave before the stop check and the poll, so a finished transfer is
    // neither marked stopped nor kept waiting.
    if (!running) break;
    if (stop && stop->stopped()) {
      stopped = true;
      code = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    curl_multi_poll(m, nullptr, 0, 100, nullptr);
  }
  int left = 0;
  // curl_multi_perform reports only on the multi handle; the transfer's own result comes in its
  // DONE message. After a stop there is no such message, and the abort code set above stays.
  while (CURLMsg* msg = curl_multi_info_read(m, &left))
    if (msg->msg == CURLMSG_DONE && msg->easy_handle == c) code = msg->data.result;
  // The easy handle is Perform's and is used again for the next hop, so it is only detached here.
  curl_multi_remove_handle(m, c);
  curl_multi_cleanup(m);
  return code;
}

// Hops count from 0, so a call sends at most six requests; a redirect in the sixth answer is the
// error.
constexpr int kMaxRedirects = 5;

// Blocks until the final answer, a failure or a stop. Failures come back in res.error, never as an
// exception of its own, and the status may then still be that of a refused redirect.
Response Perform(const Request& req, const StopFlag& stop) {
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
  Transfer t{&req, &res, &stop};
  const bool local = req.url.rfind("http://", 0) == 0;
  const std::string origin = Origin(req.url);
  curl_slist* headers = nullptr;
  for (auto& h : req.headers) headers = curl_slist_append(headers, h.c_str());
  // The first address fixes the scheme for every hop, so libcurl itself refuses to take an https
  // call on to plain http.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, local ? "http" : "https");
  // Redirects are followed here, hop by hop, each one checked like the first address.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  // Without this libcurl may use signals for its timeouts, which does not suit a process with
  // several threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(Rest().connectTimeout.count()));
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  // libcurl counts this in whole seconds and takes 0 as no limit: 30000 ms gives 30, while 500 ms
  // would give 0 and is raised to 1.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, std::max(1L, long(req.stall.count() / 1000)));
  // libcurl keeps the pointer, not a copy, so the list is freed only after the last hop.
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnWrite);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  // Progress calls are off by default; OnProgress is not called without this.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  if (req.method == "POST") {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    // The body is not copied either and must outlive the transfer. Its size is given so that a
    // zero byte does not cut it short.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, req.body.c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, long(req.body.size()));
  }
  std::string url = req.url;
  for (int hop = 0;; ++hop) {
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    t.status = 0;
    res.body.clear();
    bool stopped = false;
    const CURLcode code = RunStoppable(c, &stop, stopped);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &res.status);
    if (code != CURLE_OK) {
      // The cap is asked first, since libcurl would call it only a write error.
      res.error = res.overCap ? "it is larger than its limit" : stopped ? "stopped" : curl_easy_strerror(code);
      break;
    }
    if (!IsRedirect(res.status)) break;
    // libcurl gives the Location already made absolute. The string belongs to the handle, so it is
    // copied before the next hop.
    char* next = nullptr;
    curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &next);
    const std::string target = next ? next : "";
    if (hop == kMaxRedirects) {
      res.error = "too many redirects";
      break;
    }
    // Each target is held against the first address, not the previous hop, so a chain cannot
    // loosen the rules step by step.
    if (!rest::AllowedRedirect(req.url, target)) {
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

}  // namespace

// curl_getdate answers -1 for text it cannot read, so dates before 1970 count as none too.
std::optional<std::time_t> rest::HttpDate(const std::string& text) {
  const std::time_t when = curl_getdate(text.c_str(), nullptr);
  if (when < 0) return std::nullopt;
  return when;
}

// A kept token skips the handshake. When the service refuses it, this call still returns that
// outcome without a second try.
FetchOutcome RestBackend::FetchRemoteConfig(const AppOptions& project, const StopFlag& stop) {
  if (!CanFetch(project)) return rest::FetchError("the remote configuration project is not configured");
  const std::string fid = InstallationId();
  std::string token = Token();
  if (token.empty()) {
    std::string error;
    token = rest::InstallationToken(Perform(rest::InstallationRequest(Address(cfg_.installationsUrl), project, fid), stop),
                                    error);
    if (token.empty()) return rest::FetchError(error);
    SetToken(token);
  }
  bool dropToken = false;
  FetchOutcome out =
      rest::FetchAnswer(Perform(rest::FetchRequest(Address(cfg_.remoteConfigUrl), project, fid, token), stop), dropToken);
  if (dropToken) SetToken("");  // asked again on the next fetch
  return out;
}

// Holds its worker until a stop or the watch's own end. The chunks reach the watch from inside
// Perform, on this same thread.
void RestBackend::WatchNode(const AppOptions& app, const std::string& path, const StopFlag& stop,
                            const std::function<void(const NodeValue&)>& onValue) {
  rest::NodeWatch watch(Address(app.database_url), path, onValue);
  if (!watch.Start()) return;
  while (!stop.stopped()) {
    const Response res = Perform(watch.Connect(), stop);
    // A stop also ends Perform with an error; leaving first keeps the watch from taking that for a
    // lost connection.
    if (stop.stopped()) return;
    std::chrono::milliseconds pause{};
    if (!watch.Ended(res, pause) || !stop.SleepFor(pause)) return;
  }
}

DownloadOutcome RestBackend::Download(const AppOptions& app, const std::string& path, std::size_t maxBytes,
                                      const StopFlag& stop) {
  std::string error;
  // The cap travels in the request, so an object too large is cut off while it arrives.
  const Request r = rest::DownloadRequest(Address(cfg_.storageUrl), app, path, maxBytes, error);
  if (r.url.empty()) {
    DownloadOutcome out;
    out.message = error;
    return out;
  }
  return rest::DownloadAnswer(path, Perform(r, stop));
}

}  // namespace eng::cloud
#endif  // __EMSCRIPTEN__
