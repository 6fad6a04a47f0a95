#pragma once

#include <sigc++/sigc++.h>

#include "core/ScoreEvent.h"
#include "platform/scene/Object.h"

namespace bench_events {

// The game's listeners live in other files than the bus, so neither the bus nor libsigc++ can
// inline them into its delivery loop; these are defined in Listeners.cpp for the same reason.

// A plain listener, as the HUD manager or the bus's other non-scene listeners are.
struct Listener {
  void OnScore(const bw::ScoreEvent& e);
  long total = 0;
};

// A listener that is a scene-engine object, as behaviours are: the bus checks that it still exists.
struct TrackedListener : bw::Object {
  void OnScore(const bw::ScoreEvent& e);
  long total = 0;
};

// The sigc++ counterpart of a tracked listener: it disconnects itself when destroyed.
struct SigcTrackedListener : sigc::trackable {
  void OnScore(const bw::ScoreEvent& e);
  long total = 0;
};

}  // namespace bench_events
