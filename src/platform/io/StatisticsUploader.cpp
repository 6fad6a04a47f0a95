/*
 * Sends queued statistics events to a collector as OTLP log records in JSON, from a worker thread
 * except in Emscripten builds. The analytics queue's notifier marks work as pending and wakes the
 * worker, which reads a batch from the front, posts it and reports it as accepted only after a 2xx
 * answer. Each send needs consent, and failures stretch the wait before the next try. Worker and
 * callers share one state under a mutex, which is released while a request runs so that setters
 * and getters do not wait for the network.
 */
#include "platform/io/StatisticsUploader.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <variant>

namespace bw {

namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr std::uintmax_t kMaxConfigBytes = 16 * 1024;

// The float as the queue file writes it: the shortest decimal that reads back as the same float
// ("145.65", not "145.6500091552734"). JSON has no NaN or infinity: those go as 0.
double shortestDouble(float f) {
  if (!std::isfinite(f)) return 0;
  char buf[64];
  // to_chars writes no terminator, hence the byte kept free for the one strtod needs. Converting
  // the float straight to double would bring the extra digits back.
  auto res = std::to_chars(buf, buf + sizeof buf - 1, f);
  *res.ptr = '\0';
  return std::strtod(buf, nullptr);
}

json anyValue(const AnalyticsValue& v) {
  return std::visit(
      [](const auto& x) -> json {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, bool>)
          return {{"boolValue", x}};
        else if constexpr (std::is_same_v<T, int>)
          return {{"intValue", std::to_string(x)}};  // 64-bit integers travel as strings in OTLP's JSON
        else if constexpr (std::is_same_v<T, float>)
          return {{"doubleValue", shortestDouble(x)}};
        else
          return {{"stringValue", x}};
      },
      v);
}

json attribute(const std::string& key, json value) { return {{"key", key}, {"value", std::move(value)}}; }

}  // namespace

struct StatisticsUploader::State {
  Options options;
  // Guards the flags, the counter and the error text below. The options are set before the thread
  // starts and only read afterwards, so they are used without it.
  std::mutex mutex;
  std::condition_variable wake;
  bool stop = false;
  bool consent = false;
  bool pending = true;  // something may be queued that was not tried yet
  std::size_t accepted = 0;
  std::string lastError;
  std::thread thread;

  void run();
  bool sendBatch(double timeoutSeconds, std::string& error);
};

std::string StatisticsUploader::body(const std::vector<QueuedEvent>& events, const std::string& version) {
  json records = json::array();
  for (const auto& e : events) {
    json values = json::array();
    for (const auto& [key, value] : e.event.values) values.push_back(attribute(key, anyValue(value)));
    // The id goes along so that records sent twice, for instance when the answer got lost, can be
    // recognised. The event's values appear both in the body and, flat, among the attributes.
    json attributes = json::array({attribute("event.name", {{"stringValue", e.event.name}}),
                                   attribute("log.record.uid", {{"stringValue", e.id}})});
    for (const auto& [key, value] : e.event.values) attributes.push_back(attribute(key, anyValue(value)));
    records.push_back({{"timeUnixNano", std::to_string(e.timeUnixNano)},
                       {"observedTimeUnixNano", std::to_string(e.timeUnixNano)},
                       {"severityNumber", 9},
                       {"severityText", "INFO"},
                       {"body", {{"kvlistValue", {{"values", values}}}}},
                       {"attributes", attributes}});
  }
  json request = {
      {"resourceLogs",
       json::array(
           {{{"resource",
              {{"attributes", json::array({attribute("service.name", {{"stringValue", "bubblewake"}}),
                                           attribute("service.version", {{"stringValue", version}})})}}},
             {"scopeLogs", json::array({{{"scope",
                                          {{"name", "bubblewake.statistics"},
                                           {"version", std::to_string(kSchemaVersion)},
                                           {"attributes",
                                            json::array({attribute("bubblewake.schema_version",
                                                                   {{"intValue", std::to_string(kSchemaVersion)}})})}}},
                                         {"logRecords", records}}})}}})}};
  // Text that is not valid UTF-8 would make dump throw; the replace handler puts U+FFFD in its
  // place.
  return request.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string StatisticsUploader::preview(int maxLines) {
  const std::string text =
      json::parse(body(Analytics::queued(kBatchSize), BW_VERSION)).dump(1, ' ', false, json::error_handler_t::replace);
  // `at` moves past one line break per round. With maxLines 2 and five lines of text it ends at
  // the start of the third, and the first two are kept; a text with fewer breaks gives npos and is
  // returned whole.
  std::size_t at = 0;
  for (int line = 0; line < maxLines && at != std::string::npos; ++line) {
    at = text.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  if (at == std::string::npos || at >= text.size()) return text;
  return text.substr(0, at) + "…";
}

bool StatisticsUploader::configured(const std::filesystem::path& dataFolder, HttpEndpoint& out, std::string& error) {
  const std::filesystem::path file = dataFolder / kConfigFile;
  std::error_code ec;
  // No file simply means that uploading is not set up, so `error` stays untouched; the later false
  // returns set it.
  if (dataFolder.empty() || !std::filesystem::exists(file, ec)) return false;
  if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) > kMaxConfigBytes) {
    error = file.string() + ": not a file of at most 16 KiB";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  // With exceptions off, broken JSON gives a discarded value, which is no object and so ends in
  // the error below.
  const json config = json::parse(in, nullptr, false);
  if (!config.is_object() || !config.contains("endpoint") || !config["endpoint"].is_string()) {
    error = file.string() + ": /endpoint: expected the collector's address as a string";
    return false;
  }
  std::string why;
  if (!HttpEndpoint::parse(config["endpoint"].get<std::string>(), out, why)) {
    error = file.string() + ": /endpoint: " + why;
    return false;
  }
  // A base address is completed: the path "/otlp/" becomes "/otlp/v1/logs", while one that already
  // ends in "/v1/logs" stays as it is.
  const std::string logs = "/v1/logs";
  if (out.path.size() < logs.size() || out.path.compare(out.path.size() - logs.size(), logs.size(), logs) != 0) {
    if (!out.path.empty() && out.path.back() == '/') out.path.pop_back();
    out.path += logs;
  }
  return true;
}

#ifdef __EMSCRIPTEN__

// The page sends the queue itself when it is hidden; there is no thread here.
StatisticsUploader::StatisticsUploader(Options options) : state_(std::make_shared<State>()) {
  state_->options = std::move(options);
}
StatisticsUploader::~StatisticsUploader() = default;
void StatisticsUploader::State::run() {}

#else

StatisticsUploader::StatisticsUploader(Options options) : state_(std::make_shared<State>()) {
  state_->options = std::move(options);
  // A weak pointer, so the notifier does not keep the state alive. The thread can use a raw one
  // because the destructor joins it before letting the state go.
  std::weak_ptr<State> weak = state_;
  Analytics::setNotifier([weak] {
    if (auto s = weak.lock()) {
      {
        std::lock_guard lock(s->mutex);
        s->pending = true;
      }
      s->wake.notify_one();
    }
  });
  state_->thread = std::thread([s = state_.get()] { s->run(); });
}

StatisticsUploader::~StatisticsUploader() {
  Analytics::setNotifier({});
  {
    // Set under the mutex so the change cannot fall between the worker's check of its condition
    // and its going to sleep; the wake-up would be lost and the join would hang.
    std::lock_guard lock(state_->mutex);
    state_->stop = true;
  }
  state_->wake.notify_one();
  state_->thread.join();
}

// One batch from the front of the queue to the collector; true when it was accepted (and has left
// the queue) or there was nothing to send.
bool StatisticsUploader::State::sendBatch(double timeoutSeconds, std::string& error) {
  const auto batch = Analytics::queued(options.batchSize);
  if (batch.empty()) return true;
  const int status =
      HttpPost::send(options.endpoint, "application/json", body(batch, options.version), timeoutSeconds, error);
  if (status < 200 || status >= 300) {
    if (error.empty()) error = "the collector answered " + std::to_string(status);
    return false;
  }
  std::vector<std::string> ids;
  ids.reserve(batch.size());
  // Ids name exactly what was sent, so events queued during the request are not counted as
  // accepted.
  for (const auto& e : batch) ids.push_back(e.id);
  Analytics::accepted(ids);
  return true;
}

void StatisticsUploader::State::run() {
  double retry = 0;  // seconds to wait after the last failure; 0 after a success
  std::unique_lock lock(mutex);
  while (true) {
    if (stop) {
      // The game is closing: one last short try for what is left, unless the collector just failed.
      if (consent && retry == 0) {
        lock.unlock();
        std::string error;
        sendBatch(std::min(options.timeoutSeconds, 2.0), error);
        lock.lock();
      }
      return;
    }
    // After a failure only `stop` cuts the wait short; new events and consent changes are looked
    // at when it ends.
    if (retry > 0)
      wake.wait_for(lock, std::chrono::duration<double>(retry), [this] { return stop; });
    else
      wake.wait(lock, [this] { return stop || (consent && pending); });
    if (stop) continue;
    if (!consent) {
      retry = 0;
      continue;
    }
    // Cleared before the queue is looked at, so an event that arrives later sets it again through
    // the notifier and is not slept through.
    pending = false;
    if (Analytics::queueSize() == 0) {
      retry = 0;
      continue;
    }
    lock.unlock();
    std::string error;
    const bool ok = sendBatch(options.timeoutSeconds, error);
    lock.lock();
    pending = true;  // the rest of the queue, or this batch again
    if (ok) {
      ++accepted;
      lastError.clear();
      retry = 0;
    } else {
      lastError = error;
      // With a first wait of 5 s and a longest of 60 s, the waits are 5, 10, 20, 40, 60 and 60 s.
      retry = retry == 0 ? options.firstRetrySeconds : std::min(retry * 2, options.longestRetrySeconds);
    }
  }
}

#endif

void StatisticsUploader::setConsent(bool yes) {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->consent == yes) return;
    state_->consent = yes;
  }
  // Consent alone can start a send, without a new event, as `pending` is true from the start.
  state_->wake.notify_one();
}

std::size_t StatisticsUploader::acceptedBatches() const {
  std::lock_guard lock(state_->mutex);
  return state_->accepted;
}

std::string StatisticsUploader::lastError() const {
  std::lock_guard lock(state_->mutex);
  return state_->lastError;
}

}  // namespace bw
