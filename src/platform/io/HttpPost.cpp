/*
 * Parses a plain http address into host, port and path, then sends one POST there and returns the
 * status code of the answer. Parsing rejects what would not fit the request text or the name
 * lookup, so send works from an endpoint already checked. Sending looks the host up, tries its
 * addresses in turn until one connects, writes the whole request and reads just far enough for the
 * status line. The sockets are non-blocking, and waits go through one poll helper with a deadline.
 * In a browser build, send only reports an error.
 */
#include "platform/io/HttpPost.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace bw {

namespace {

// The colon is allowed for IPv6 addresses, which arrive here without their brackets. The cast
// matters because isalnum is undefined for negative char values.
bool validHost(const std::string& host) {
  if (host.empty() || host.size() > 253) return false;
  for (char c : host)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':')) return false;
  return true;
}

}  // namespace

// Fills `out` as it goes, so after a false return it may hold a mix of old and new fields.
bool HttpEndpoint::parse(const std::string& url, HttpEndpoint& out, std::string& error) {
  const std::string scheme = "http://";
  if (url.compare(0, scheme.size(), scheme) != 0) {
    error = "only http:// addresses are supported";
    return false;
  }
  std::string rest = url.substr(scheme.size());
  const std::size_t slash = rest.find('/');
  std::string authority = rest.substr(0, slash);
  out.path = slash == std::string::npos ? "/" : rest.substr(slash);
  // The path is pasted into the request line, where a space or line break would end it early.
  for (char ch : out.path) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c == 0x7f) {
      error = "the address's path has spaces or control characters";
      return false;
    }
  }
  if (authority.find('@') != std::string::npos) {
    error = "an address with a user name is not supported";
    return false;
  }
  out.port = "80";
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string::npos) {
      error = "an unclosed '[' in the address";
      return false;
    }
    // For "[::1]:81" the bracket closes at 4, so the host is "::1" and the port, from position 6,
    // is "81".
    out.host = authority.substr(1, close - 1);
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != ':') {
        error = "unexpected text after the address's host";
        return false;
      }
      out.port = authority.substr(close + 2);
    }
  } else {
    const std::size_t colon = authority.rfind(':');
    out.host = authority.substr(0, colon);
    if (colon != std::string::npos) out.port = authority.substr(colon + 1);
  }
  if (!validHost(out.host)) {
    error = "the address has no usable host name";
    return false;
  }
  // The length and digit checks come first, so stoi cannot throw or overflow: "65536" gets as far
  // as the range check and fails there.
  if (out.port.empty() || out.port.size() > 5 || out.port.find_first_not_of("0123456789") != std::string::npos ||
      std::stoi(out.port) < 1 || std::stoi(out.port) > 65535) {
    error = "the address's port is not a number from 1 to 65535";
    return false;
  }
  return true;
}

// The host is stored without brackets; an IPv6 one needs them back, or its colons would run into
// the port's.
std::string HttpEndpoint::url() const {
  const std::string h = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  return "http://" + h + ":" + port + path;
}

#ifdef __EMSCRIPTEN__

int HttpPost::send(const HttpEndpoint&, const std::string&, const std::string&, double, std::string& error) {
  error = "the browser sends through the page";
  return 0;
}

#else

namespace {

using Clock = std::chrono::steady_clock;

// The status line and headers of an answer; the body is never needed.
constexpr std::size_t kMaxHeaderBytes = 16 * 1024;

// Owns one descriptor and closes it on every way out of a connection attempt. Copying is off
// because two owners would close the same number twice.
class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Waits for `events` on `fd` until `deadline`; false on a timeout or an error.
bool waitFor(int fd, short events, Clock::time_point deadline) {
  while (true) {
    // Worked out again on each pass, so a wait interrupted by a signal does not start its full
    // time over.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, static_cast<int>(left));
    if (n > 0) return true;
    if (n == 0) return false;
    if (errno != EINTR) return false;
  }
}

}  // namespace

int HttpPost::send(const HttpEndpoint& to, const std::string& contentType, const std::string& body,
                   double timeoutSeconds, std::string& error) {
  // Each call starts a fresh allowance: with 5 seconds, two silent addresses take about 10 before
  // send gives up.
  const auto deadline = [timeoutSeconds] {
    return Clock::now() + std::chrono::milliseconds(static_cast<long long>(timeoutSeconds * 1000));
  };
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (int rc = ::getaddrinfo(to.host.c_str(), to.port.c_str(), &hints, &found); rc != 0) {
    error = std::string("cannot find ") + to.host + ": " + ::gai_strerror(rc);
    return 0;
  }
  std::unique_ptr<addrinfo, void (*)(addrinfo*)> addresses(found, ::freeaddrinfo);

  // Stands if no socket can even be created; otherwise the latest failure replaces it.
  error = "no address of " + to.host + " answered";
  for (addrinfo* a = found; a; a = a->ai_next) {
    Socket s(::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
    if (s.fd() < 0) continue;
    if (::connect(s.fd(), a->ai_addr, a->ai_addrlen) != 0) {
      if (errno != EINPROGRESS) {
        error = "cannot connect to " + to.host + ":" + to.port + ": " + std::strerror(errno);
        continue;
      }
      if (!waitFor(s.fd(), POLLOUT, deadline())) {
        error = "connecting to " + to.host + ":" + to.port + " timed out";
        continue;
      }
      // A socket also turns writable when its connection fails, so the real outcome has to be read
      // from SO_ERROR.
      int soError = 0;
      socklen_t len = sizeof soError;
      ::getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &soError, &len);
      if (soError != 0) {
        error = "cannot connect to " + to.host + ":" + to.port + ": " + std::strerror(soError);
        continue;
      }
    }

    std::string hostHeader = to.host.find(':') != std::string::npos ? "[" + to.host + "]" : to.host;
    if (to.port != "80") hostHeader += ":" + to.port;
    std::string request = "POST " + to.path + " HTTP/1.1\r\nHost: " + hostHeader + "\r\nContent-Type: " + contentType +
                          "\r\nContent-Length: " + std::to_string(body.size()) +
                          "\r\nConnection: close\r\nUser-Agent: bubblewake\r\n\r\n";
    request += body;
    // Set once for the whole request, so a peer that accepts a few bytes at a time cannot stretch
    // it.
    const auto sendBy = deadline();
    std::size_t sent = 0;
    while (sent < request.size()) {
      // May take only part of the request, hence the running offset. MSG_NOSIGNAL turns a closed
      // connection into an error here instead of a signal that would end the process.
      const ssize_t n = ::send(s.fd(), request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
      if (n > 0) {
        sent += static_cast<std::size_t>(n);
      } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        if (!waitFor(s.fd(), POLLOUT, sendBy)) {
          error = "sending to " + to.host + ":" + to.port + " timed out";
          return 0;
        }
      } else {
        // Once connected, a failure ends the call without trying another address, so the body goes
        // to one server at most.
        error = "sending to " + to.host + ":" + to.port + " failed: " + std::strerror(errno);
        return 0;
      }
    }

    const auto readBy = deadline();
    std::string answer;
    char buf[2048];
    // Searches all the text so far, so a line ending split between two reads is still found.
    while (answer.find("\r\n") == std::string::npos && answer.size() < kMaxHeaderBytes) {
      const ssize_t n = ::recv(s.fd(), buf, sizeof buf, 0);
      if (n > 0) {
        answer.append(buf, static_cast<std::size_t>(n));
      } else if (n == 0) {
        break;
      } else if (errno == EAGAIN || errno == EINTR) {
        if (!waitFor(s.fd(), POLLIN, readBy)) {
          error = "no answer from " + to.host + ":" + to.port + " in time";
          return 0;
        }
      } else {
        error = "reading the answer of " + to.host + ":" + to.port + " failed: " + std::strerror(errno);
        return 0;
      }
    }
    // "HTTP/1.1 200 OK"
    if (answer.compare(0, 5, "HTTP/") != 0 || answer.find(' ') == std::string::npos) {
      error = to.host + ":" + to.port + " did not answer in HTTP";
      return 0;
    }
    const std::size_t space = answer.find(' ');
    // In "HTTP/1.1 200 OK" the space is at 8, so the code is "200".
    const std::string code = answer.substr(space + 1, 3);
    if (code.size() != 3 || code.find_first_not_of("0123456789") != std::string::npos) {
      error = to.host + ":" + to.port + " answered without a status code";
      return 0;
    }
    // Drops the text set before the loop or by an earlier address; error statuses such as 404 are
    // returned too.
    error.clear();
    return std::stoi(code);
  }
  return 0;
}

#endif

}  // namespace bw
