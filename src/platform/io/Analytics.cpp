/*
 * Puts each sent event in a list for this run and in a bounded queue, which a file mirrors when
 * one is set. A new event is normally appended to the file; removing events from the queue
 * rewrites it whole. One mutex guards both the queue and the file sink, and the helpers that touch
 * them expect it to be held already. Ids match the collector's answer to the queued events.
 */
#include "platform/io/Analytics.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <unordered_set>

#include "platform/io/Log.h"
#include "platform/io/RegularFile.h"

namespace bw {

namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// A queue file's line is a few hundred bytes; anything far longer is not ours.
constexpr std::size_t kMaxLineBytes = 64 * 1024;

struct FileSink {
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  fs::path path;
  std::unique_ptr<std::FILE, Closer> file;
  // Set by the first failure and cleared only by setFile(), so a full disk does not log a line for
  // each event.
  bool warned = false;
};

struct Queue {
  std::mutex mutex;
  std::deque<QueuedEvent> events;
  std::size_t limit = Analytics::kDefaultQueueLimit;
  std::function<void()> notify;
  // Ids come from their own generator, so that queueing an event never moves the game's seeded chances.
  std::mt19937_64 ids{std::random_device{}()};
};

// This list has no lock of its own, unlike the queue, so it must stay on the main thread.
std::vector<AnalyticsEvent>& memory() {
  static std::vector<AnalyticsEvent> events;
  return events;
}

FileSink& sink() {
  static FileSink s;
  return s;
}

Queue& queue() {
  static Queue q;
  return q;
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
  // to_chars writes no terminator but strtod needs one; the shortest form of a float leaves plenty
  // of room for it.
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, f);
  *res.ptr = '\0';
  double d = std::strtod(buf, nullptr);
  // The text may not read back as the same float, for instance under a locale with a decimal
  // comma, where "0.8" stops at 0. The plain widened value is used then.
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

// Two 64-bit numbers of 16 hex digits each make 32 characters, plus the terminator. The generator
// is shared, so the queue's lock must be held.
std::string newId(Queue& q) {
  char buf[33];
  std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(q.ids()),
                static_cast<unsigned long long>(q.ids()));
  return buf;
}

std::int64_t nowUnixNano() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// JSON escapes line breaks inside strings and the dump is not indented, so one event is exactly
// one line, as the reader expects.
std::string lineOf(const QueuedEvent& e) {
  json line = {{"id", e.id}, {"time", e.timeUnixNano}, {"event", e.event.name}, {"values", json::object()}};
  for (const auto& [key, value] : e.event.values) line["values"][key] = toJson(value);
  // A name or text that is not valid UTF-8 gets U+FFFD for its bad bytes instead of losing the line.
  return line.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

// A queued event read back from its line; false for a line that is not one.
bool eventOf(const std::string& text, Queue& q, QueuedEvent& out) {
  // With exceptions off, broken text such as a half-written last line gives a discarded value,
  // which fails the object test.
  const json line = json::parse(text, nullptr, false);
  if (!line.is_object() || !line.contains("event") || !line["event"].is_string()) return false;
  out.event.name = line["event"].get<std::string>();
  out.id = line.contains("id") && line["id"].is_string() ? line["id"].get<std::string>() : newId(q);
  // Lines from before the queue had times count from when they were found.
  out.timeUnixNano =
      line.contains("time") && line["time"].is_number_integer() ? line["time"].get<std::int64_t>() : nowUnixNano();
  if (line.contains("values") && line["values"].is_object()) {
    // Integers are tested before numbers in general, since is_number() accepts both. A float of 2
    // was written as 2.0 and so comes back as a float. Null, which a NaN was written as, matches
    // no case and is left out.
    for (const auto& [key, v] : line["values"].items()) {
      if (v.is_boolean())
        out.event.values[key] = v.get<bool>();
      else if (v.is_number_integer())
        out.event.values[key] = v.get<int>();
      else if (v.is_number())
        out.event.values[key] = v.get<float>();
      else if (v.is_string())
        out.event.values[key] = v.get<std::string>();
    }
  }
  return true;
}

void trimToLimit(Queue& q) {
  while (q.events.size() > q.limit) q.events.pop_front();
}

// The file holds the whole queue again: written aside, then moved over the old one.
void rewriteFile(Queue& q) {
  FileSink& s = sink();
  if (!s.file) return;
  const fs::path temp = s.path.string() + ".tmp";
  std::FILE* out = std::fopen(temp.c_str(), "wb");
  bool ok = out != nullptr;
  for (const auto& e : q.events) {
    if (!ok) break;
    ok = std::fputs(lineOf(e).c_str(), out) >= 0;
  }
  // The close comes first in the condition so that it runs even after a failed write; it also
  // reports errors in flushing the last buffered lines.
  if (out) ok = std::fclose(out) == 0 && ok;
  std::error_code ec;
  if (ok) fs::rename(temp, s.path, ec);
  if (!ok || ec) {
    fs::remove(temp, ec);
    warnOnce("Could not write analytics to " + s.path.string() + ": " + std::strerror(errno));
    return;
  }
  // The old handle still refers to the file that was just replaced, so appending through it would
  // not reach the new one.
  s.file.reset(std::fopen(s.path.c_str(), "ab"));
  if (!s.file) warnOnce("Could not open analytics file " + s.path.string() + ": " + std::strerror(errno));
}

void readQueueFile(const fs::path& path, Queue& q) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return;
  std::ifstream in(path, std::ios::binary);
  std::string text;
  std::size_t skipped = 0;
  while (std::getline(in, text)) {
    QueuedEvent e;
    if (text.size() > kMaxLineBytes || !eventOf(text, q, e)) {
      ++skipped;
      continue;
    }
    q.events.push_back(std::move(e));
    // Trimming per line keeps memory bounded however long the file is: 1500 events with a limit of
    // 1000 leave the last 1000.
    trimToLimit(q);
  }
  if (skipped)
    Log::warning(path.string() + ": " + std::to_string(skipped) +
                 " lines are not analytics events (or longer than 64 KiB); they are left out of the queue");
}

}  // namespace

void Analytics::send(const std::string& name, const std::map<std::string, AnalyticsValue>& values) {
  memory().push_back({name, values});

  Queue& q = queue();
  // Copied under the lock but called after it is released: a notifier that asks for the queue
  // would otherwise lock the same mutex twice.
  std::function<void()> notify;
  {
    std::lock_guard lock(q.mutex);
    QueuedEvent e{newId(q), nowUnixNano(), {name, values}};
    const std::string text = lineOf(e);
    q.events.push_back(std::move(e));
    // Noted before trimming, because an append would leave the dropped event in the file. At a
    // limit of 1000, the 1001st event pushes out the first and causes a rewrite.
    const bool full = q.events.size() > q.limit;
    trimToLimit(q);
    FileSink& s = sink();
    if (s.file) {
      if (full) {
        rewriteFile(q);
      } else if (std::fputs(text.c_str(), s.file.get()) < 0 || std::fflush(s.file.get()) != 0) {
        warnOnce("Could not write analytics to " + s.path.string() + ": " + std::strerror(errno));
      }
    }
    notify = q.notify;
  }
  if (notify) notify();
}

const std::vector<AnalyticsEvent>& Analytics::sent() { return memory(); }

void Analytics::clear() { memory().clear(); }

void Analytics::reset() {
  clear();
  // setFile() takes the queue's lock itself, so it has to run before the lock below. With the file
  // detached, clearing the queue leaves its lines on disk.
  setFile({});
  Queue& q = queue();
  std::lock_guard lock(q.mutex);
  q.events.clear();
  q.limit = kDefaultQueueLimit;
  q.notify = nullptr;
}

bool Analytics::setFile(const std::filesystem::path& path) {
  Queue& q = queue();
  std::lock_guard lock(q.mutex);
  FileSink& s = sink();
  s.file.reset();
  s.path = path;
  s.warned = false;
  if (path.empty()) return true;

  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  // Checked to be a regular file before anything reads it: a FIFO in its place would block.
  std::string problem;
  const int fd = RegularFile::open(path, O_WRONLY | O_APPEND | O_CREAT, problem);
  if (fd >= 0) {
    // Emptied first, so that setting the same file again does not queue its events twice.
    q.events.clear();
    readQueueFile(path, q);
    // Uses the descriptor already checked instead of opening the path again. On success the stream
    // owns it; on failure it is closed by hand below.
    s.file.reset(::fdopen(fd, "ab"));
  }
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

std::vector<QueuedEvent> Analytics::queued(std::size_t max) {
  Queue& q = queue();
  std::lock_guard lock(q.mutex);
  // Clamped before the signed cast, which the default SIZE_MAX would not fit. The events are
  // copied and stay queued until accepted() names them, so a failed upload can be tried again.
  const std::size_t n = std::min(max, q.events.size());
  return {q.events.begin(), q.events.begin() + static_cast<std::ptrdiff_t>(n)};
}

std::size_t Analytics::queueSize() {
  Queue& q = queue();
  std::lock_guard lock(q.mutex);
  return q.events.size();
}

void Analytics::accepted(const std::vector<std::string>& ids) {
  if (ids.empty()) return;
  const std::unordered_set<std::string> gone(ids.begin(), ids.end());
  Queue& q = queue();
  std::lock_guard lock(q.mutex);
  const std::size_t before = q.events.size();
  // Ids no longer in the queue, such as those of events dropped at the limit meanwhile, are
  // ignored.
  std::erase_if(q.events, [&gone](const QueuedEvent& e) { return gone.count(e.id) != 0; });
  if (q.events.size() != before) rewriteFile(q);
}

void Analytics::setQueueLimit(std::size_t limit) {
  Queue& q = queue();
  std::lock_guard lock(q.mutex);
  // A limit of 0 would make trimming drop even the event just added.
  q.limit = std::max<std::size_t>(limit, 1);
  if (q.events.size() > q.limit) {
    trimToLimit(q);
    rewriteFile(q);
  }
}

void Analytics::setNotifier(std::function<void()> notify) {
  Queue& q = queue();
  std::lock_guard lock(q.mutex);
  // A send() on another thread that has already copied the old notifier may still call it after
  // this returns.
  q.notify = std::move(notify);
}

}  // namespace bw
