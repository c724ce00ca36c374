#pragma once
// The hosted service's calls apart from how they travel: what each request carries and
// what each answer means. The desktop sends them with libcurl from the layer's workers
// (RestCurl.cpp), the web page with the browser's fetch (RestBackendWeb.cpp); both
// check every address before it is asked (IsAllowedAddress), bound every answer, hear
// Retry-After, and send the key and the token only with the calls meant to carry them.
#include <chrono>
#include <cstddef>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cloud/Backend.h"
#include "engine/cloud/EventStream.h"
#include "engine/cloud/RestBackend.h"

namespace eng::cloud::rest {

struct Request {
  std::string url;
  std::string method = "GET";
  std::string body;
  std::vector<std::string> headers;  // "Name: value"
  std::size_t maxBytes = RestBackend::kMaxResponseBytes;
  std::chrono::milliseconds stall = Rest().stallTimeout;
  // Carries a key or a token: redirects are followed only to the same origin and
  // only where they keep the method (307, 308); anything else is refused.
  bool secret = false;
  // Streaming: every chunk as it arrives; false stops the transfer.
  std::function<bool(std::string_view)> onChunk;
};

struct Response {
  long status = 0;
  std::string body;
  std::string retryAfter;  // the header's value, at most 32 characters
  bool overCap = false;
  std::string error;  // transport failures, in words
};

// A redirect from `from` to `target` may be followed: an allowed address, and plain
// http (loopback) only from plain http.
bool AllowedRedirect(const std::string& from, const std::string& target);

// Takes the next bytes of the final answer to `req`: to its onChunk, or into the body
// while that stays within maxBytes. False: the transfer stops here.
bool TakeBytes(const Request& req, Response& res, std::string_view bytes);

// The time an HTTP date names; none for text that is not one (each transport has its
// own reader: RestCurl.cpp, RestBackendWeb.cpp).
std::optional<std::time_t> HttpDate(const std::string& text);
// How long a Retry-After asks to wait: a number of seconds or an HTTP date; none for
// anything else.
std::optional<long long> RetryAfterSeconds(const std::string& value);

// Percent-encodes all but letters, digits and -_.~
std::string Encode(const std::string& s);

// The remote configuration: the installation handshake (while the run has no token),
// then the fetch. The answers' readers put the transport's failures in words too.
Request InstallationRequest(const std::string& address, const AppOptions& project, const std::string& fid);
// The token of a handshake's answer; empty, with `error`, when it has none.
std::string InstallationToken(const Response& res, std::string& error);
Request FetchRequest(const std::string& address, const AppOptions& project, const std::string& fid,
                     const std::string& token);
// What a fetch's answer means. `dropToken`: the token was refused; the next fetch
// shakes hands again.
FetchOutcome FetchAnswer(const Response& res, bool& dropToken);
FetchOutcome FetchError(std::string message);

// A database node's stream, over as many connections as it takes: each connection's
// events build the node again, a value is reported when it differs from the last one
// reported, and between connections the watch waits a growing pause (or what a busy
// service's Retry-After asks).
class NodeWatch {
 public:
  // The stream of `path` under the database `db`.
  NodeWatch(const std::string& db, std::string path, std::function<void(const NodeValue&)> onValue);
  // False when the watch cannot start (the error has been reported).
  bool Start();
  // The next connection's request; its chunks come back to this watch.
  Request Connect();
  // A connection has ended: false when the watch is over; otherwise `pause` is the
  // wait before the next connection.
  bool Ended(const Response& res, std::chrono::milliseconds& pause);

 private:
  void Error(std::string message) { onValue_(NodeValue{true, std::move(message), std::nullopt}); }
  bool Chunk(std::string_view bytes);
  std::string url_, path_, startError_;
  std::function<void(const NodeValue&)> onValue_;
  std::optional<NodeValue> last_;
  std::chrono::milliseconds retry_ = Rest().firstRetry;
  // This connection's state.
  NodeState node_;
  EventStreamParser parser_{RestBackend::kMaxEventBytes};
  bool cancelled_ = false, heard_ = false;
  std::string broken_;
};

// The media download of a storage object; empty url, with `error`, when it cannot be
// asked for.
Request DownloadRequest(const std::string& storage, const AppOptions& app, const std::string& path,
                        std::size_t maxBytes, std::string& error);
DownloadOutcome DownloadAnswer(const std::string& path, Response res);

}  // namespace eng::cloud::rest
