/*
 * Each handler adds the event's score to its listener's own total, a deliberately small delivery
 * cost.
 */
#include "events/Listeners.h"

namespace bench_events {

void Listener::OnScore(const bw::ScoreEvent& e) { total += e.scoreAmount; }
void TrackedListener::OnScore(const bw::ScoreEvent& e) { total += e.scoreAmount; }
void SigcTrackedListener::OnScore(const bw::ScoreEvent& e) { total += e.scoreAmount; }

}  // namespace bench_events
