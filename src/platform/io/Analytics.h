#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace bw {

using AnalyticsValue = std::variant<bool, int, float, std::string>;

struct AnalyticsEvent {
  std::string name;
  std::map<std::string, AnalyticsValue> values;
};

// An event waiting in the play statistics queue: its own unique id and the wall-clock time it was
// raised, in nanoseconds since 1970.
struct QueuedEvent {
  std::string id;
  std::int64_t timeUnixNano = 0;
  AnalyticsEvent event;
};

// Custom game events (level start and end). Every event is kept in memory for this run, and in a
// bounded queue of events not yet accepted by a statistics collector. With a file set, the queue
// lives in it too, one JSON object per line:
//   {"id":"…","time":<ns since 1970>,"event":name,"values":{...}}
// so it survives the game being closed. When the queue is full the oldest event is dropped, never
// the newest. The queue may be read and shortened from another thread (the statistics uploader).
class Analytics {
 public:
  static constexpr std::size_t kDefaultQueueLimit = 1000;

  static void send(const std::string& name, const std::map<std::string, AnalyticsValue>& values);

  // What this run sent, in order (main thread only).
  static const std::vector<AnalyticsEvent>& sent();
  static void clear();

  // Appends later events to `path` (its folder is created when missing); events already queued in
  // the file are read back (at most the queue's limit, the newest ones). An empty path stops writing
  // to a file. A file that cannot be opened or written logs one warning and the game goes on;
  // returns false when it could not be opened.
  static bool setFile(const std::filesystem::path& path);

  // The oldest `max` queued events, oldest first.
  static std::vector<QueuedEvent> queued(std::size_t max = SIZE_MAX);
  static std::size_t queueSize();
  // The collector has accepted these events: they leave the queue (and its file).
  static void accepted(const std::vector<std::string>& ids);
  static void setQueueLimit(std::size_t limit);
  // Called (from the sending thread, briefly) after each event joins the queue.
  static void setNotifier(std::function<void()> notify);

  // Nothing sent, nothing queued and no file, as at start-up.
  static void reset();
};

}  // namespace bw
