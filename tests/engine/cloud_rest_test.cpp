// The hosted back end against a server on loopback: the database's event stream (put,
// patch, keep-alive, cancel, a dropped connection, a redirect, bad events), capped and
// broken downloads, a slow server, and the remote configuration with its handshake.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <mutex>

#include <filesystem>

#include "engine/cloud/App.h"
#include "engine/cloud/Database.h"
#include "engine/cloud/RemoteConfig.h"
#include "engine/cloud/RestBackend.h"
#include "engine/cloud/Storage.h"
#include "support/CloudFixture.h"
#include "support/LoopbackServer.h"

namespace {

namespace cloud = eng::cloud;
using Conn = test::LoopbackServer::Connection;
using Req = test::LoopbackServer::Request;
using test::LoopbackServer;
using test::PumpUntil;

// No Content-Length is given, so the body runs until the connection closes, and a route can go on
// sending events for as long as it holds the connection open.
const std::string kStreamHead = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nConnection: close\r\n\r\n";

// One event in the text form of an event stream. The blank line at the end is what completes it,
// and the data has to fit on one line, so callers pass JSON without line breaks.
std::string Event(const std::string& name, const std::string& data) { return "event: " + name + "\ndata: " + data + "\n\n"; }

// The cloud layer talks here to a real server on loopback. The members' order matters: the server
// is declared after routeMutex and routeFn, so it is destroyed before them, and its handler uses
// both.
class RestTest : public test::WithCloud<test::EngineTest> {
 protected:
  // Each request runs a copy of the route it found, so a test may change the route
  // while an older connection is still being served.
  std::mutex routeMutex;
  std::function<void(const Req&, Conn&)> routeFn = [](const Req&, Conn& c) { c.Send(LoopbackServer::Reply(404, "")); };
  // Replaces the whole route rather than adding to it. The lock is needed because the server's
  // handler may be copying routeFn at the same moment.
  void SetRoute(std::function<void(const Req&, Conn&)> fn) {
    std::lock_guard lock(routeMutex);
    routeFn = std::move(fn);
  }
  LoopbackServer server{[this](const Req& r, Conn& c) {
    // Only the copy is made under the lock. Several routes hold their connection open for seconds,
    // and with the lock still held SetRoute and every other request would wait for them.
    std::function<void(const Req&, Conn&)> fn;
    {
      std::lock_guard lock(routeMutex);
      fn = routeFn;
    }
    fn(r, c);
  }};
  // A copy taken while the fixture is built, before PrepareCloud shortens the waits. Rest() hands
  // out settings that outlive the test, so TearDown has to put them back.
  cloud::RestSettings saved = cloud::Rest();

  void PrepareCloud(eng::EngineConfig&) override {
    cloud::SetBackendAddress(server.url());
    // These values come back in the checks below: test-key as the x-goog-api-key header, the app
    // id in the installation request, and kr-test in the path of both configuration requests.
    Write("config.json", R"({"project": {"api_key": "test-key", "app_id": "1:2:android:3", "project_id": "kr-test"},
                            "promotion": {"storage_bucket": "gs://kr-test.appspot.com"}})");
    auto& s = cloud::Rest();
    // Short waits keep the tests quick, and some checks are built on them. The stall limit of 1000
    // ms must stay below the 4000 ms for which the slow.png route holds its connection, or that
    // download would end by the server's close and not by the limit.
    s.firstRetry = std::chrono::milliseconds(20);
    s.maxRetry = std::chrono::milliseconds(100);
    s.stallTimeout = std::chrono::milliseconds(1000);
    s.streamIdle = std::chrono::milliseconds(2000);
  }
  void TearDown() override {
    // The base goes first, so whatever it still has to stop runs with the short waits of the test,
    // not with the restored ones.
    test::WithCloud<test::EngineTest>::TearDown();
    cloud::Rest() = saved;
  }
  cloud::App* app() { return cloud::App::Create({.storage_bucket = "gs://kr-test.appspot.com"}, "rest"); }
};

// Keeps what a listener was told, in order. The callback from fn() holds this object's address, so
// a Heard must stay where it is for as long as the callback can run.
struct Heard {
  std::vector<cloud::ValueChangedEvent> events;
  std::function<void(const cloud::ValueChangedEvent&)> fn() {
    return [this](const cloud::ValueChangedEvent& ev) { events.push_back(ev); };
  }
};

// Two connections play one script. The first sends a put, a keep-alive and a patch and then drops;
// the second sends two puts and stays open. The listener must hear four values: the keep-alive
// adds none, and the drop is not reported as an error.
TEST_F(RestTest, TheStreamBuildsTheNodeFromPutAndPatchAndComesBackAfterADrop) {
  std::atomic<int> connections{0};
  std::string accept;
  SetRoute([&](const Req& r, Conn& c) {
    if (r.target != "/android.json") return void(c.Send(LoopbackServer::Reply(404, "")));
    accept = r.headers.count("accept") ? r.headers.at("accept") : "";
    c.Send(kStreamHead);
    // The count before the increment picks the script: 0 is the first connection, anything later
    // is a return after the drop.
    if (connections++ == 0) {
      c.Send(Event("put", R"({"path": "/", "data": {"datas": [{"url": "https://a"}]}})"));
      c.Send(Event("keep-alive", "null"));
      c.Send(Event("patch", R"({"path": "/datas/0", "data": {"url": "https://b", "bundleid": "x"}})"));
      return;  // the connection drops
    }
    c.Send(Event("put", R"({"path": "/", "data": {"datas": []}})"));
    // Null removes the key it is put at. With datas gone the node is an empty object, which counts
    // as no value, so exists() is false for the fourth event.
    c.Send(Event("put", R"({"path": "/datas", "data": null})"));
    while (c.Wait(std::chrono::milliseconds(50))) c.Send(Event("keep-alive", "null"));
  });
  Heard heard;
  auto reg = cloud::Database::GetInstance(app())->GetReference("/android").AddValueListener(heard.fn(), nullptr);
  // The first connection gives only two values, so reaching four also proves that the stream was
  // opened again.
  ASSERT_TRUE(PumpUntil(e(), [&] { return heard.events.size() >= 4; }));
  EXPECT_EQ(accept, "text/event-stream");
  EXPECT_EQ(heard.events[0].snapshot.GetRawJsonValue(), R"({"datas":[{"url":"https://a"}]})");
  EXPECT_EQ(heard.events[1].snapshot.GetRawJsonValue(), R"({"datas":[{"bundleid":"x","url":"https://b"}]})");
  EXPECT_EQ(heard.events[2].snapshot.GetRawJsonValue(), R"({"datas":[]})");
  EXPECT_FALSE(heard.events[3].snapshot.exists()) << "a node emptied by a put has no value";
  for (auto& ev : heard.events) EXPECT_FALSE(ev.hasError) << ev.errorMessage;
  EXPECT_EQ(connections, 2);
}

TEST_F(RestTest, ARedirectIsFollowed) {
  // The first address answers with a redirect to another path on the same server, and any other
  // path gets the stream. The value can therefore only arrive if the redirect was followed.
  SetRoute([&](const Req& r, Conn& c) {
    if (r.target == "/android.json")
      return void(c.Send(LoopbackServer::Reply(307, "", "Location: " + server.url() + "/moved/android.json\r\n")));
    c.Send(kStreamHead);
    c.Send(Event("put", R"({"path": "/", "data": {"here": 1}})"));
    // Keeps the stream open after its one event; returning would drop the connection.
    while (c.Wait(std::chrono::milliseconds(50))) {
    }
  });
  Heard heard;
  auto reg = cloud::Database::GetInstance(app())->GetReference("/android").AddValueListener(heard.fn(), nullptr);
  ASSERT_TRUE(PumpUntil(e(), [&] { return !heard.events.empty(); }));
  EXPECT_EQ(heard.events[0].snapshot.GetRawJsonValue(), R"({"here":1})");
}

// Each case sends one bad event. The listener must get an error whose text contains the message,
// and the reconnects column says whether the stream is then opened again. Only a cancel is final.
TEST_F(RestTest, StreamFaultsReachTheListenerAsErrors) {
  struct Case {
    const char* name;
    std::string events;
    const char* message;
    bool reconnects;
  };
  // The last case never ends its line, so no event is ever complete. Its data alone is 10 bytes
  // over kMaxEventBytes, and the reader has to give up by size instead of collecting for ever.
  const Case cases[] = {
      {"cancel", Event("cancel", "permission denied"), "cancelled", false},
      {"not JSON", Event("put", "{oops"), "not valid JSON", true},
      {"no path", Event("put", R"({"data": 1})"), "no path and data", true},
      {"patch of a number", Event("patch", R"({"path": "/", "data": 5})"), "not an object", true},
      {"auth revoked", Event("auth_revoked", "token expired"), "revoked", true},
      {"an endless line", "data: " + std::string(cloud::RestBackend::kMaxEventBytes + 10, 'x'), "longer than its limit", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The route holds what it sends by value: a reconnection may still be served
    // after this case (and the test) is over.
    auto connections = std::make_shared<std::atomic<int>>(0);
    SetRoute([connections, events = c.events](const Req&, Conn& conn) {
      ++*connections;
      conn.Send(kStreamHead);
      conn.Send(events);
      // The server keeps the connection open after the fault, so a second connection can only come
      // from the client having dropped this one by itself.
      while (conn.Wait(std::chrono::milliseconds(20))) {
      }
    });
    Heard heard;
    auto reg = cloud::Database::GetInstance(app())->GetReference("android").AddValueListener(heard.fn(), nullptr);
    ASSERT_TRUE(PumpUntil(e(), [&] { return !heard.events.empty(); }));
    EXPECT_TRUE(heard.events[0].hasError);
    EXPECT_NE(heard.events[0].errorMessage.find(c.message), std::string::npos) << heard.events[0].errorMessage;
    if (c.reconnects) EXPECT_TRUE(PumpUntil(e(), [&] { return *connections >= 2; }));
    else {
      // That nothing happens can only be shown by waiting. 150 ms is longer than both the first
      // retry (20 ms) and the longest (100 ms), so a retry would have been counted by then.
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      EXPECT_EQ(*connections, 1);
    }
    // The listener and the cloud layer both end before the next case sets its route; a late retry
    // from this case would otherwise be counted there.
    reg.Remove();
    cloud::Shutdown();
  }
}

TEST_F(RestTest, DownloadsStopAtTheirCapAndFailWhenCutShort) {
  std::string target;
  // The file name in the request picks how the server behaves: a good answer, one over the cap,
  // one cut short, one that stalls, and a 404 for everything else.
  SetRoute([&](const Req& r, Conn& c) {
    target = r.target;
    if (r.target.find("ok.png") != std::string::npos) return void(c.Send(LoopbackServer::Reply(200, "0123456789")));
    if (r.target.find("big.png") != std::string::npos) {
      c.Send("HTTP/1.1 200 OK\r\nContent-Length: 5242880\r\n\r\n");
      // 80 chunks of 65536 bytes make the 5242880 promised in the header, so the body is honest
      // and only its size is at fault. Send returning false ends the loop early, once the client
      // has hung up.
      const std::string chunk(64 * 1024, 'x');
      for (int i = 0; i < 80 && c.Send(chunk); ++i) {
      }
      return;
    }
    if (r.target.find("half.png") != std::string::npos) {
      // Half of the promised 1000 bytes, then the connection closes. Those 500 bytes must not pass
      // for a whole file.
      c.Send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + std::string(500, 'x'));
      return;
    }
    if (r.target.find("slow.png") != std::string::npos) {
      // The headers arrive but no byte of the body does. The wait lasts well past the stall limit,
      // so the client has to end this by itself.
      c.Send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n");
      c.Wait(std::chrono::milliseconds(4000));
      return;
    }
    c.Send(LoopbackServer::Reply(404, "not found"));
  });
  auto* storage = cloud::Storage::GetInstance(app());
  struct Case {
    const char* path;
    bool ok;
    const char* message;
  };
  // The order counts: the check of target after the loop expects slow.png to be the last request
  // made.
  const Case cases[] = {
      {"/Thumbnail/English/ok.png", true, ""},
      {"/Thumbnail/English/big.png", false, "larger than its limit"},
      {"/Thumbnail/English/half.png", false, "Storage object"},
      {"/Thumbnail/English/none.png", false, "HTTP 404"},
      {"/Thumbnail/English/slow.png", false, "Storage object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::optional<cloud::DownloadResult> got;
    // Taken before the request, to show that frames ran between asking and the answer: the
    // download may not hold up the game's thread.
    const auto frames = e().frameCount();
    storage->GetReference(c.path).GetBytesAsync(cloud::RestBackend::kMaxResponseBytes,
                                                [&](cloud::DownloadResult r) { got = std::move(r); }, nullptr);
    ASSERT_TRUE(PumpUntil(e(), [&] { return got.has_value(); }));
    EXPECT_EQ(got->ok, c.ok) << got->error;
    // An empty message is found in any text, so the row that succeeds passes here whatever its
    // error holds.
    EXPECT_NE(got->error.find(c.message), std::string::npos) << got->error;
    if (!c.ok) EXPECT_TRUE(got->bytes.empty());
    EXPECT_GT(e().frameCount(), frames) << "the game kept running";
  }
  EXPECT_EQ(target, "/v0/b/kr-test.appspot.com/o/Thumbnail%2FEnglish%2Fslow.png?alt=media");
}

// The first fetch registers an installation and then asks for the values with the token it got.
// The four failing fetches after it must reuse that installation, so five fetches make one
// registration.
TEST_F(RestTest, TheFetchShakesHandsOnceAndKeepsItsInstallationId) {
  std::string fid, lastAuth;
  int installs = 0;
  // The route reads these two by reference at each request, so the cases below change the server's
  // answer without setting a new route. They are changed only between fetches.
  int fetchStatus = 200;
  std::string fetchBody = R"({"entries": {"android_version": "109"}, "state": "UPDATE"})";
  SetRoute([&](const Req& r, Conn& c) {
    if (r.headers.count("x-goog-api-key") == 0 || r.headers.at("x-goog-api-key") != "test-key")
      return void(c.Send(LoopbackServer::Reply(403, "")));
    if (r.target == "/v1/projects/kr-test/installations") {
      ++installs;
      auto j = nlohmann::json::parse(r.body);
      // The id is the one the client made up and sent. The reply names another, "x", but the fetch
      // and the file on disk are expected to carry the client's own.
      fid = j.at("fid");
      EXPECT_EQ(j.at("appId"), "1:2:android:3");
      return void(c.Send(LoopbackServer::Reply(200, R"({"fid": "x", "authToken": {"token": "secret-token"}})")));
    }
    if (r.target == "/v1/projects/kr-test/namespaces/firebase:fetch") {
      lastAuth = r.headers.count("x-goog-firebase-installations-auth") ? r.headers.at("x-goog-firebase-installations-auth") : "";
      EXPECT_EQ(nlohmann::json::parse(r.body).at("appInstanceId"), fid);
      return void(c.Send(LoopbackServer::Reply(fetchStatus, fetchBody, fetchStatus == 429 ? "Retry-After: 120\r\n" : "")));
    }
    c.Send(LoopbackServer::Reply(404, ""));
  });
  auto& rc = cloud::RemoteConfig::DefaultInstance();
  auto fetch = [&] {
    // An interval of 0 makes each call ask the server; with the default one an earlier success
    // would stand in for it.
    auto f = rc.FetchAsync(0);
    EXPECT_TRUE(PumpUntil(e(), [&] { return f.done(); }));
    return f;
  };
  EXPECT_TRUE(fetch().IsCompleted());
  rc.ActivateAsync();
  EXPECT_EQ(rc.GetLong("android_version"), 109);
  EXPECT_EQ(lastAuth, "secret-token");
  EXPECT_EQ(fid.size(), 22u);
  std::ifstream idFile(e().dataDir() / "cloud_installation_id");
  std::string stored;
  idFile >> stored;
  EXPECT_EQ(stored, fid);

  struct Case {
    int status;
    std::string body;
    cloud::FetchFailureReason reason;
  };
  // Only 429 counts as throttled. The last two cases arrive with status 200 and must still fail:
  // one body is not JSON, and the other has a list where the entries should be an object.
  const Case cases[] = {
      {429, "", cloud::FetchFailureReason::Throttled},
      {500, "oops", cloud::FetchFailureReason::Error},
      {200, "{not json", cloud::FetchFailureReason::Error},
      {200, R"({"entries": ["a"]})", cloud::FetchFailureReason::Error},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    fetchStatus = c.status;
    fetchBody = c.body;
    EXPECT_TRUE(fetch().IsFaulted());
    const auto info = rc.GetInfo();
    EXPECT_EQ(info.last_fetch_status, cloud::LastFetchStatus::Failure);
    EXPECT_EQ(info.last_fetch_failure_reason, c.reason);
    if (c.status == 429)
      EXPECT_NEAR(double(info.throttled_end_time), double(cloud::RemoteConfig::NowMs() + 120'000), 10'000.0);
  }
  EXPECT_EQ(rc.GetLong("android_version"), 109) << "a failed fetch keeps the active values";
  EXPECT_EQ(installs, 1);
  // The failures above wrote their messages too, and neither the key nor the token may show up in
  // any log line.
  for (auto& l : eng::Log::Lines()) {
    EXPECT_EQ(l.find("test-key"), std::string::npos) << l;
    EXPECT_EQ(l.find("secret-token"), std::string::npos) << l;
  }
}

// Every hop of a redirect is checked like the first address: a call that carries the
// key or the token follows none that leaves its own origin, so neither ever reaches
// another server.
TEST_F(RestTest, KeysAndTokensNeverFollowARedirectToAnotherOrigin) {
  std::atomic<int> elsewhere{0};
  std::string heardKey;
  std::mutex heardMutex;
  // This server would give a complete, valid answer. If a redirect to it were followed, the fetch
  // would succeed and the checks below would notice.
  LoopbackServer other{[&](const Req& r, Conn& c) {
    ++elsewhere;
    std::lock_guard lock(heardMutex);
    for (const char* h : {"x-goog-api-key", "x-goog-firebase-installations-auth"})
      if (r.headers.count(h)) heardKey += r.headers.at(h);
    c.Send(LoopbackServer::Reply(200, R"({"fid": "x", "authToken": {"token": "stolen"}, "entries": {}})"));
  }};
  for (const char* hop : {"/v1/projects/kr-test/installations", "/v1/projects/kr-test/namespaces/firebase:fetch"}) {
    SCOPED_TRACE(hop);
    SetRoute([&, hop = std::string(hop)](const Req& r, Conn& c) {
      // In the second round the installation must succeed, so that the fetch is sent with a token
      // and it is the fetch that gets redirected.
      if (r.target == "/v1/projects/kr-test/installations" && hop != r.target)
        return void(c.Send(LoopbackServer::Reply(200, R"({"fid": "x", "authToken": {"token": "secret-token"}})")));
      c.Send(LoopbackServer::Reply(307, "", "Location: " + other.url() + r.target + "\r\n"));
    });
    auto f = cloud::RemoteConfig::DefaultInstance().FetchAsync(0);
    ASSERT_TRUE(PumpUntil(e(), [&] { return f.done(); }));
    EXPECT_TRUE(f.IsFaulted());
    EXPECT_NE(f.error().find("not followed"), std::string::npos) << f.error();
    cloud::Shutdown();
  }
  // Stricter than no key being heard: the other server must not get any request at all.
  EXPECT_EQ(elsewhere, 0);
  EXPECT_EQ(heardKey, "");
}

// A server that never answers, or answers two bytes a second, holds nothing up: the
// cloud layer stops (as it does at exit) within a second.
TEST_F(RestTest, AStalledRequestStopsAtOnce) {
  cloud::Rest().stallTimeout = std::chrono::seconds(30);  // as in the game: a slow line is not given up on
  for (const bool trickle : {false, true}) {
    SCOPED_TRACE(trickle ? "a trickle" : "no answer");
    std::atomic<bool> asked{false};
    SetRoute([&, trickle](const Req&, Conn& c) {
      asked = true;
      if (trickle) c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
      // Without an early end the route holds on for 20 waits of 500 ms, 10 seconds, far beyond the
      // one second allowed. In the trickle case bytes keep arriving, so the request never looks
      // silent.
      for (int i = 0; i < 20 && c.Wait(std::chrono::milliseconds(500)); ++i)
        if (trickle) c.Send("{ ");
    });
    auto f = cloud::RemoteConfig::DefaultInstance().FetchAsync(0);
    // The clock may start only once the request has reached the server; before that Shutdown might
    // have nothing to interrupt.
    ASSERT_TRUE(PumpUntil(e(), [&] { return asked.load(); }));
    const auto start = std::chrono::steady_clock::now();
    cloud::Shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  }
}

// A busy service says when to come back, in seconds or as a date: the stream is not
// opened again sooner, and a throttled fetch waits for that moment rather than an hour.
TEST_F(RestTest, RetryAfterIsHeardInSecondsAndAsADate) {
  auto connections = std::make_shared<std::atomic<int>>(0);
  // The stream is refused with the wait in seconds; the configuration fetch, after a normal
  // handshake, is refused with a date 120 seconds ahead.
  SetRoute([connections](const Req& r, Conn& c) {
    if (r.target == "/android.json") {
      ++*connections;
      return void(c.Send(LoopbackServer::Reply(503, "", "Retry-After: 1\r\n")));
    }
    if (r.target == "/v1/projects/kr-test/installations")
      return void(c.Send(LoopbackServer::Reply(200, R"({"fid": "x", "authToken": {"token": "t"}})")));
    char date[64];
    const std::time_t at = std::time(nullptr) + 120;
    std::tm tm{};
    // The header's date is in GMT, so the time is broken down as UTC and not in the machine's own
    // zone.
    gmtime_r(&at, &tm);
    std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S GMT", &tm);
    c.Send(LoopbackServer::Reply(429, "", std::string("Retry-After: ") + date + "\r\n"));
  });
  Heard heard;
  auto reg = cloud::Database::GetInstance(app())->GetReference("/android").AddValueListener(heard.fn(), nullptr);
  ASSERT_TRUE(PumpUntil(e(), [&] { return !heard.events.empty(); }));
  EXPECT_NE(heard.events[0].errorMessage.find("HTTP 503"), std::string::npos) << heard.events[0].errorMessage;
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // 25 retries' worth at the test's pace
  EXPECT_EQ(*connections, 1);
  // The retry does come once the server's second is over: the header delays the stream but does
  // not end it.
  EXPECT_TRUE(PumpUntil(e(), [&] { return *connections >= 2; }));
  reg.Remove();

  auto& rc = cloud::RemoteConfig::DefaultInstance();
  auto f = rc.FetchAsync(0);
  ASSERT_TRUE(PumpUntil(e(), [&] { return f.done(); }));
  EXPECT_EQ(rc.GetInfo().last_fetch_failure_reason, cloud::FetchFailureReason::Throttled);
  // The date has become a moment in milliseconds: now plus 120 seconds is 120'000. The 10 seconds
  // of slack cover the time the test takes and the date's whole seconds.
  EXPECT_NEAR(double(rc.GetInfo().throttled_end_time), double(cloud::RemoteConfig::NowMs() + 120'000), 10'000.0);
}

TEST(RestAddresses, OnlyHttpsOrLoopback) {
  for (const char* ok : {"https://x.example.com/a", "http://127.0.0.1:8080/x", "http://localhost/x", "http://[::1]:9/"})
    EXPECT_TRUE(cloud::IsAllowedAddress(ok)) << ok;
  // The host is compared whole: 127.0.0.1.example.com starts like loopback but is another machine.
  // An https address without a host is refused as well.
  for (const char* bad : {"http://example.com", "http://127.0.0.1.example.com/", "ftp://x", "file:///etc", "https://", ""})
    EXPECT_FALSE(cloud::IsAllowedAddress(bad)) << bad;
}

}  // namespace
