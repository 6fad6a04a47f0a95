#pragma once

#include <string>

namespace bw::web {

// The browser's own "reduce motion" setting (prefers-reduced-motion: reduce), kept current by the
// page as it changes; defined with the rest of the page's glue.
bool prefersReducedMotion();

// When the page is hidden or left, hands the next batch of play statistics to the browser
// (navigator.sendBeacon, as OTLP/HTTP JSON to `url`), if the player has said yes. The browser sends
// it after the page is gone but never says whether the collector took it, so the events stay
// queued and go again, with the same ids, the next time.
void sendStatisticsWhenHidden(const std::string& url);

}  // namespace bw::web
