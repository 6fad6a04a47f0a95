#pragma once

#include <filesystem>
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

// Custom game events (level start and end). Every event is kept in memory; with a file set, each is
// also appended to it as one JSON object per line: {"event":name,"values":{...}}.
class Analytics {
 public:
  static void send(const std::string& name, const std::map<std::string, AnalyticsValue>& values);

  static const std::vector<AnalyticsEvent>& sent();
  static void clear();

  // Appends later events to `path` (its folder is created when missing). An empty path stops
  // writing to a file. A file that cannot be opened or written logs one warning and the game goes
  // on; returns false when it could not be opened.
  static bool setFile(const std::filesystem::path& path);

  // Nothing sent and no file, as at start-up.
  static void reset();
};

}  // namespace bw
