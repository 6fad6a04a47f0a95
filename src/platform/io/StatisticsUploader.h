#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/io/Analytics.h"
#include "platform/io/HttpPost.h"

namespace bw {

// Sends the queued play statistics to a collector that speaks OpenTelemetry's logs protocol over
// HTTP with JSON bodies (POST <endpoint>/v1/logs), in batches, from a thread of its own, so a slow or
// missing collector never holds up a frame. Nothing is sent while the player has not said yes. An
// event leaves the queue only once the collector has answered 2xx for its batch; a refusal or no
// answer keeps it, and the next try waits 1 s, then twice as long after each failure, up to 60 s.
class StatisticsUploader {
 public:
  // Bumped when what a sent record carries changes.
  static constexpr int kSchemaVersion = 1;
  static constexpr std::size_t kBatchSize = 50;
  static constexpr const char* kConfigFile = "statistics.json";
  // The saved preference that holds the player's answer: 1 yes, anything else (or none) no.
  static constexpr const char* kConsentKey = "statistics";

  struct Options {
    HttpEndpoint endpoint;
    std::string version;  // the game's
    std::size_t batchSize = kBatchSize;
    double timeoutSeconds = 5;
    double firstRetrySeconds = 1;
    double longestRetrySeconds = 60;
  };

  explicit StatisticsUploader(Options options);
  // Waits for a request in flight to end (at most its timeout).
  ~StatisticsUploader();
  StatisticsUploader(const StatisticsUploader&) = delete;
  StatisticsUploader& operator=(const StatisticsUploader&) = delete;

  // The player's answer; false stops sending before the next batch.
  void setConsent(bool yes);
  // Batches the collector accepted, and the last failure ("" after a success).
  std::size_t acceptedBatches() const;
  std::string lastError() const;

  // The body of one request: an ExportLogsServiceRequest in OTLP's JSON form, one log record per event.
  static std::string body(const std::vector<QueuedEvent>& events, const std::string& version);

  // What the next request would carry, as the settings' preview page shows it: the same body,
  // indented, cut after `maxLines` lines with a last line "…".
  static std::string preview(int maxLines);

  // The collector's address from `<data folder>/statistics.json` ({"endpoint": "http://host:4318"}):
  // false when there is no such file; a file that cannot be used sets `error`. An address given
  // without "/v1/logs" gets it, as OTLP's base addresses do.
  static bool configured(const std::filesystem::path& dataFolder, HttpEndpoint& out, std::string& error);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace bw
