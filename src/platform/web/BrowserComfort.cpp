#include "platform/web/BrowserComfort.h"

#include <emscripten.h>

#include "platform/io/Analytics.h"
#include "platform/io/Prefs.h"
#include "platform/io/StatisticsUploader.h"

namespace {

EM_JS(void, beaconWhenHidden, (const char* address), {
  var url = UTF8ToString(address);
  window.addEventListener("pagehide", function() {
    var body = UTF8ToString(Module["_bwStatisticsBeacon"]());
    if (body && navigator.sendBeacon) navigator.sendBeacon(url, new Blob([body], {type : "application/json"}));
  });
});

}  // namespace

namespace bw::web {

// The body the beacon carries, or "" when there is nothing to send or no consent. The text lives
// until the next call; the page copies it at once.
extern "C" EMSCRIPTEN_KEEPALIVE const char* bwStatisticsBeacon() {
  static std::string body;
  body.clear();
  const Prefs* prefs = Prefs::active();
  if (prefs && prefs->getInt(StatisticsUploader::kConsentKey, 0) == 1) {
    auto batch = Analytics::queued(StatisticsUploader::kBatchSize);
    if (!batch.empty()) body = StatisticsUploader::body(batch, BW_VERSION);
  }
  return body.c_str();
}

void sendStatisticsWhenHidden(const std::string& url) { beaconWhenHidden(url.c_str()); }

}  // namespace bw::web
