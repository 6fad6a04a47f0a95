#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

struct LogEntry {
  LogLevel level;
  std::string message;
};

// The game's log. Messages at or above the threshold go to stderr; a capture (tests, --dump-state)
// sees every message whatever the threshold.
class Log {
 public:
  static void debug(std::string_view message) { write(LogLevel::Debug, message); }
  static void info(std::string_view message) { write(LogLevel::Info, message); }
  static void warning(std::string_view message) { write(LogLevel::Warning, message); }
  static void error(std::string_view message) { write(LogLevel::Error, message); }
  static void write(LogLevel level, std::string_view message);

  // `text` (a name or path from outside) made safe to echo: in double quotes, control characters
  // written as escapes (\n, \x01), and cut after `limit` bytes with "..." so a huge name cannot
  // flood the log.
  static std::string quoted(std::string_view text, std::size_t limit = kQuoteLimit);
  static constexpr std::size_t kQuoteLimit = 200;
  // `text` as it stands when it is short and has no control characters or quotes; otherwise quoted().
  static std::string printable(std::string_view text, std::size_t limit = kQuoteLimit);

  // "debug", "info", "warning" or "error".
  static const char* levelName(LogLevel level);

  static void setThreshold(LogLevel level);
  static LogLevel threshold();
  // Every warning and error written since start-up (or the last clear), for --dump-state.
  static const std::vector<LogEntry>& problems();
  static void clearProblems();
  // The start-up threshold and no problems kept (live captures stay).
  static void reset();

  // Collects messages while it lives; nests. When `quiet`, nothing reaches stderr meanwhile.
  class Capture {
   public:
    explicit Capture(bool quiet = true);
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    const std::vector<LogEntry>& entries() const { return entries_; }
    std::vector<std::string> messages(LogLevel atLeast = LogLevel::Debug) const;
    int count(LogLevel level) const;
    bool contains(std::string_view text) const;
    void clear() { entries_.clear(); }

   private:
    friend class Log;
    std::vector<LogEntry> entries_;
    bool quiet_;
    Capture* outer_;
  };

 private:
  static Capture*& top();
};

}  // namespace bw
