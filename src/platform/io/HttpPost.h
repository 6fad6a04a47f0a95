#pragma once

#include <string>

namespace bw {

// Where plain-HTTP requests go: http://host[:port][/path].
struct HttpEndpoint {
  std::string host;
  std::string port = "80";
  std::string path = "/";

  // Reads `url`; false, with `error` set, for anything that is not a plain http:// address.
  static bool parse(const std::string& url, HttpEndpoint& out, std::string& error);
  // The address again: http://host:port/path.
  std::string url() const;
};

// A small HTTP/1.1 client for one POST at a time over a TCP socket, for a background thread: every
// step (name lookup aside, connecting, sending, reading the answer) gives up after `timeoutSeconds`.
class HttpPost {
 public:
  // The answer's status code, or 0 with `error` set when there was none.
  static int send(const HttpEndpoint& to, const std::string& contentType, const std::string& body,
                  double timeoutSeconds, std::string& error);
};

}  // namespace bw
