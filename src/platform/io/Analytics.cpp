#include "platform/io/Analytics.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/io/Log.h"
#include "platform/io/RegularFile.h"

namespace bw {

namespace {

using json = nlohmann::json;

struct FileSink {
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::filesystem::path path;
  std::unique_ptr<std::FILE, Closer> file;
  bool warned = false;
};

std::vector<AnalyticsEvent>& memory() {
  static std::vector<AnalyticsEvent> events;
  return events;
}

FileSink& sink() {
  static FileSink s;
  return s;
}

void warnOnce(const std::string& message) {
  FileSink& s = sink();
  if (s.warned) return;
  s.warned = true;
  Log::warning(message);
}

// The shortest decimal that reads back as the same float ("0.8", not "0.800000011920929").
json floatToJson(float f) {
  if (!std::isfinite(f)) return nullptr;  // JSON has no NaN or infinity
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, f);
  *res.ptr = '\0';
  double d = std::strtod(buf, nullptr);
  if (static_cast<float>(d) == f) return d;
  return static_cast<double>(f);
}

json toJson(const AnalyticsValue& v) {
  return std::visit(
      [](const auto& x) -> json {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, float>)
          return floatToJson(x);
        else
          return x;
      },
      v);
}

}  // namespace

void Analytics::send(const std::string& name, const std::map<std::string, AnalyticsValue>& values) {
  memory().push_back({name, values});

  FileSink& s = sink();
  if (!s.file) return;
  json line = {{"event", name}, {"values", json::object()}};
  for (const auto& [key, value] : values) line["values"][key] = toJson(value);
  // A name or text that is not valid UTF-8 gets U+FFFD for its bad bytes instead of losing the line.
  const std::string text = line.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
  if (std::fputs(text.c_str(), s.file.get()) < 0 || std::fflush(s.file.get()) != 0)
    warnOnce("Could not write analytics to " + s.path.string() + ": " + std::strerror(errno));
}

const std::vector<AnalyticsEvent>& Analytics::sent() { return memory(); }

void Analytics::clear() { memory().clear(); }

void Analytics::reset() {
  clear();
  setFile({});
}

bool Analytics::setFile(const std::filesystem::path& path) {
  FileSink& s = sink();
  s.file.reset();
  s.path = path;
  s.warned = false;
  if (path.empty()) return true;

  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  std::string problem;
  const int fd = RegularFile::open(path, O_WRONLY | O_APPEND | O_CREAT, problem);
  if (fd >= 0) s.file.reset(::fdopen(fd, "ab"));
  if (!s.file) {
    if (fd >= 0) {
      problem = std::strerror(errno);
      ::close(fd);
    }
    warnOnce("Could not open analytics file " + path.string() + ": " + problem);
    return false;
  }
  return true;
}

}  // namespace bw
