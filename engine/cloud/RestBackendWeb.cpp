// The hosted service from the web page: each call of RestCalls.h is a fetch of the
// browser's (tools/web/net.js), whose head, bytes and end come back to the functions
// kr_net_* below, one callback at a time on the page's thread. Nothing waits: with the
// network gone a call fails at once and the game plays on its values.
//
// What the browser leaves to the game, and what it keeps to itself:
// - a call with the key or the token refuses every redirect (the browser does not tell
//   a page where a redirect leads, so no target can be checked before it is asked);
// - any other call follows the browser's redirects, and an answer that came from an
//   address the desktop would not have followed is dropped at its head;
// - the bytes are counted as they arrive and the transfer stops at its cap, or when
//   its listener or the layer is gone;
// - Retry-After is read where the service lets the page see it (same origin, or
//   named in Access-Control-Expose-Headers);
// - no cookies and no referrer go along; the key and the token travel only in the
//   headers of their own calls and are never logged.
#include "engine/cloud/RestBackend.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/eventloop.h>

#include <map>
#include <memory>

#include "engine/cloud/RestCalls.h"

namespace eng::cloud {
namespace {

using rest::Request;
using rest::Response;

// A call out in the browser, by its number. A callback for a number no longer here
// (answered, or given up) tells the browser to drop the transfer.
struct Transfer {
  Request req;
  Response res;
  std::function<bool()> over;
  std::function<void(Response)> done;
  std::string chunk;  // the bytes arriving now
};

std::map<int, std::unique_ptr<Transfer>>& Transfers() {
  static std::map<int, std::unique_ptr<Transfer>> transfers;
  return transfers;
}

Transfer* Find(int id) {
  auto it = Transfers().find(id);
  return it == Transfers().end() ? nullptr : it->second.get();
}

EM_JS(void, kr_net_send, (int id, const char* url, const char* method, const char* headers, const char* body,
                          int refuseRedirects, double firstMs, double stallMs), {
  Module.krNet.send(id, UTF8ToString(url), UTF8ToString(method), JSON.parse(UTF8ToString(headers)),
                    UTF8ToString(body), !!refuseRedirects, firstMs, stallMs);
});

EM_JS(double, kr_net_date, (const char* text), {
  const t = Date.parse(UTF8ToString(text));
  return isNaN(t) ? -1 : t / 1000;
});

// Answers the layer's callers as its own work (hub::OnMainThread() false, as on a worker).
void AsLayerWork(std::function<void()> fn) {
  hub::RunOnWorker([fn = std::move(fn)](const StopFlag&) { fn(); });
}

// Sends `req`; `done` hears the answer once. `over` is asked at every callback: true
// drops the transfer (its answer then says "stopped").
void Send(Request req, std::function<bool()> over, std::function<void(Response)> done) {
  if (!IsAllowedAddress(req.url)) {
    Response res;
    res.error = "the address is not https";
    done(std::move(res));
    return;
  }
  static int next = 0;
  const int id = ++next;
  nlohmann::json headers = nlohmann::json::array();
  for (const std::string& h : req.headers) {
    const auto colon = h.find(": ");
    if (colon != std::string::npos) headers.push_back({h.substr(0, colon), h.substr(colon + 2)});
  }
  const double stall = double(req.stall.count());
  const double first = double(Rest().connectTimeout.count()) + stall;
  const bool secret = req.secret;
  auto t = std::make_unique<Transfer>();
  t->req = std::move(req);
  t->over = std::move(over);
  t->done = std::move(done);
  const Request& r = t->req;
  Transfers()[id] = std::move(t);
  kr_net_send(id, r.url.c_str(), r.method.c_str(), headers.dump().c_str(), r.body.c_str(), secret ? 1 : 0, first,
              stall);
}

// The transfer's end: its answer to whoever sent it.
void Finish(int id, const std::string& error) {
  auto it = Transfers().find(id);
  if (it == Transfers().end()) return;
  std::unique_ptr<Transfer> t = std::move(it->second);
  Transfers().erase(it);
  if (t->res.error.empty()) t->res.error = t->over() ? "stopped" : error;
  t->done(std::move(t->res));
}

void After(std::chrono::milliseconds wait, std::function<void()> fn) {
  emscripten_set_timeout(
      [](void* p) {
        std::unique_ptr<std::function<void()>> f(static_cast<std::function<void()>*>(p));
        (*f)();
      },
      double(wait.count()), new std::function<void()>(std::move(fn)));
}

std::function<bool()> UntilTheLayerStops() {
  return [stops = hub::Stops()] { return hub::Stops() != stops; };
}

// One connection of a database watch after another, until the watch is over.
void Connect(std::shared_ptr<rest::NodeWatch> watch, std::function<bool()> over) {
  if (over()) return;
  Send(watch->Connect(), over, [watch, over](Response res) {
    if (over()) return;
    std::chrono::milliseconds pause{};
    if (!watch->Ended(res, pause)) return;
    After(pause, [watch, over] { Connect(watch, over); });
  });
}

}  // namespace

extern "C" {

// The head of an answer: its status, the address it finally came from, its Retry-After,
// and whether it was a redirect the browser did not follow. 0: drop the transfer.
EMSCRIPTEN_KEEPALIVE int kr_net_head(int id, int status, const char* from, const char* retryAfter, int redirected) {
  Transfer* t = Find(id);
  if (!t || t->over()) return 0;
  if (redirected) {
    // A key or a token never goes anywhere but where it was meant for.
    t->res.error = "redirected away from its own address; not followed";
    return 0;
  }
  if (from != t->req.url && !rest::AllowedRedirect(t->req.url, from)) {
    t->res.error = "redirected to an address that is not allowed";
    return 0;
  }
  t->res.status = status;
  t->res.retryAfter = std::string(retryAfter).substr(0, 32);
  return 1;
}

// Where the next `size` bytes of the answer go (none: drop the transfer).
EMSCRIPTEN_KEEPALIVE char* kr_net_buffer(int id, int size) {
  Transfer* t = Find(id);
  if (!t || size <= 0) return nullptr;
  t->chunk.resize(std::size_t(size));
  return t->chunk.data();
}

// The bytes put in the buffer have arrived. 0: drop the transfer.
EMSCRIPTEN_KEEPALIVE int kr_net_chunk(int id, int size) {
  Transfer* t = Find(id);
  if (!t || t->over() || size < 0 || std::size_t(size) > t->chunk.size()) return 0;
  if (rest::TakeBytes(t->req, t->res, std::string_view(t->chunk.data(), std::size_t(size)))) return 1;
  if (t->res.overCap) t->res.error = "it is larger than its limit";
  return 0;
}

// The transfer is over: whole (`error` empty), failed, or dropped by one of the above.
EMSCRIPTEN_KEEPALIVE void kr_net_done(int id, const char* error) { Finish(id, error); }

}  // extern "C"

std::optional<std::time_t> rest::HttpDate(const std::string& text) {
  const double t = kr_net_date(text.c_str());
  if (t < 0) return std::nullopt;
  return std::time_t(t);
}

// The blocking forms would stop the page: the Start forms below are the page's.
FetchOutcome RestBackend::FetchRemoteConfig(const AppOptions&, const StopFlag&) {
  return rest::FetchError("the page answers only through its callbacks");
}

void RestBackend::WatchNode(const AppOptions&, const std::string&, const StopFlag&,
                            const std::function<void(const NodeValue&)>& onValue) {
  onValue(NodeValue{true, "the page answers only through its callbacks", std::nullopt});
}

DownloadOutcome RestBackend::Download(const AppOptions&, const std::string&, std::size_t, const StopFlag&) {
  DownloadOutcome out;
  out.message = "the page answers only through its callbacks";
  return out;
}

void RestBackend::StartFetchRemoteConfig(const AppOptions& project, std::function<void(FetchOutcome, bool)> done) {
  auto stopped = UntilTheLayerStops();
  auto answer = [done = std::move(done), stopped](FetchOutcome out) {
    AsLayerWork([done, stopped, out = std::move(out)] { done(out, stopped()); });
  };
  if (!CanFetch(project)) return answer(rest::FetchError("the remote configuration project is not configured"));
  auto self = std::static_pointer_cast<RestBackend>(shared_from_this());
  const std::string fid = InstallationId();
  auto fetch = [self, project, fid, stopped, answer](const std::string& token) {
    Send(rest::FetchRequest(self->Address(self->cfg_.remoteConfigUrl), project, fid, token), stopped,
         [self, answer](Response res) {
           bool dropToken = false;
           FetchOutcome out = rest::FetchAnswer(res, dropToken);
           if (dropToken) self->SetToken("");  // asked again on the next fetch
           answer(std::move(out));
         });
  };
  if (const std::string token = Token(); !token.empty()) return fetch(token);
  Send(rest::InstallationRequest(Address(cfg_.installationsUrl), project, fid), stopped,
       [self, fetch, answer](Response res) {
         std::string error;
         const std::string token = rest::InstallationToken(res, error);
         if (token.empty()) return answer(rest::FetchError(error));
         self->SetToken(token);
         fetch(token);
       });
}

void RestBackend::StartWatchNode(const AppOptions& app, const std::string& path, std::function<bool()> ended,
                                 std::function<void(const NodeValue&)> onValue) {
  auto watch = std::make_shared<rest::NodeWatch>(Address(app.database_url), path, [onValue](const NodeValue& v) {
    AsLayerWork([onValue, v] { onValue(v); });
  });
  if (!watch->Start()) return;
  Connect(watch, [layer = UntilTheLayerStops(), ended = std::move(ended)] { return layer() || ended(); });
}

void RestBackend::StartDownload(const AppOptions& app, const std::string& path, std::size_t maxBytes,
                                std::function<void(DownloadOutcome)> done) {
  std::string error;
  Request r = rest::DownloadRequest(Address(cfg_.storageUrl), app, path, maxBytes, error);
  if (r.url.empty()) {
    DownloadOutcome out;
    out.message = error;
    return AsLayerWork([done, out] { done(out); });
  }
  auto stopped = UntilTheLayerStops();
  Send(std::move(r), stopped, [path, done, stopped](Response res) {
    if (stopped()) return;  // as on the desktop, a download the layer outlived is dropped
    AsLayerWork([path, done, res = std::move(res)] { done(rest::DownloadAnswer(path, res)); });
  });
}

}  // namespace eng::cloud
#endif  // __EMSCRIPTEN__
