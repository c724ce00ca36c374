/*
 * Answers real HTTP clients over a loopback socket, with the reply left to a callback. The
 * constructor binds and listens, then starts an accept thread, which gives each connection its own
 * worker thread; the worker parses the request, runs the handler and closes the socket. Handlers
 * can therefore run at the same time, off the test's thread, and must guard what they share with
 * it. One stop flag, set by the destructor, is watched by the accept loop, the workers and the
 * handlers' waits.
 */
#pragma once
// A small HTTP server on 127.0.0.1 for the cloud tests: each connection reads one
// request and hands it, with the raw socket, to the test's handler, which writes
// whatever bytes it likes (a stream, half a file, nothing for a while) and returns;
// the connection then closes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace test {

class LoopbackServer {
 public:
  struct Request {
    std::string method, target, body;
    std::map<std::string, std::string> headers;  // names in lower case
  };
  class Connection {
   public:
    explicit Connection(int fd, const std::atomic<bool>& stop) : fd_(fd), stop_(stop) {}
    // One send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a peer that has
    // hung up into a false result instead of a SIGPIPE that would end the test binary.
    bool Send(const std::string& bytes) {
      std::size_t done = 0;
      while (done < bytes.size()) {
        const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += std::size_t(n);
      }
      return true;
    }
    // Sleeps in small steps; false when the server is stopping.
    bool Wait(std::chrono::milliseconds d) {
      const auto end = std::chrono::steady_clock::now() + d;
      while (std::chrono::steady_clock::now() < end) {
        if (stop_) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      return !stop_;
    }
    bool stopping() const { return stop_; }

   private:
    int fd_;
    // Refers to the server's own flag, which outlives the connection because the destructor joins
    // the workers first.
    const std::atomic<bool>& stop_;
  };
  using Handler = std::function<void(const Request&, Connection&)>;

  explicit LoopbackServer(Handler h) : handler_(std::move(h)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname reads back below for url().
    a.sin_port = 0;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 16);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    acceptor_ = std::thread([this] { Accept(); });
  }
  ~LoopbackServer() {
    // The acceptor is joined before the workers, so the list can no longer grow while it is
    // walked. A handler that ignores the stop flag holds up this destructor until it returns.
    stop_ = true;
    acceptor_.join();
    for (auto& t : workers_) t.join();
    ::close(fd_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int requests() const { return requests_; }

  // The usual answer: a status line, a body with its length.
  static std::string Reply(int status, const std::string& body, const std::string& extraHeaders = "") {
    // Each extra header must bring its own CRLF, as in "ETag: a\r\n", since the blank line that
    // ends the headers follows directly.
    return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
  }

 private:
  void Accept() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      // The 20 ms timeout lets the loop notice the stop flag when nobody connects.
      if (::poll(&p, 1, 20) <= 0) continue;
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      std::lock_guard lock(m_);
      workers_.emplace_back([this, c] { Serve(c); });
    }
  }
  void Serve(int c) {
    std::string in;
    char buf[4096];
    std::size_t headerEnd = std::string::npos;
    while (headerEnd == std::string::npos && !stop_) {
      pollfd p{c, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      in.append(buf, std::size_t(n));
      // Searches all the bytes so far, so a blank line split between two reads is still found.
      headerEnd = in.find("\r\n\r\n");
    }
    if (headerEnd != std::string::npos) {
      Request r;
      std::size_t lineEnd = in.find("\r\n");
      const std::string first = in.substr(0, lineEnd);
      r.method = first.substr(0, first.find(' '));
      r.target = first.substr(first.find(' ') + 1);
      // "GET /a HTTP/1.1" has become "/a HTTP/1.1" here; cutting at the last space leaves "/a".
      r.target = r.target.substr(0, r.target.rfind(' '));
      for (std::size_t at = lineEnd + 2; at < headerEnd;) {
        const std::size_t e = in.find("\r\n", at);
        const std::string line = in.substr(at, e - at);
        const auto colon = line.find(':');
        if (colon != std::string::npos) {
          std::string name = line.substr(0, colon);
          for (auto& ch : name) ch = char(std::tolower(static_cast<unsigned char>(ch)));
          std::string value = line.substr(colon + 1);
          value.erase(0, value.find_first_not_of(' '));
          // A repeated header keeps its last value.
          r.headers[name] = value;
        }
        at = e + 2;
      }
      std::size_t want = 0;
      if (auto it = r.headers.find("content-length"); it != r.headers.end()) want = std::stoul(it->second);
      r.body = in.substr(headerEnd + 4);
      while (r.body.size() < want && !stop_) {
        const ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        r.body.append(buf, std::size_t(n));
      }
      // Counted before the handler runs, so a request still being answered is already included.
      ++requests_;
      Connection conn(c, stop_);
      handler_(r, conn);
    }
    ::shutdown(c, SHUT_RDWR);
    ::close(c);
  }

  Handler handler_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::mutex m_;
  std::list<std::thread> workers_;
  std::thread acceptor_;
};

}  // namespace test
