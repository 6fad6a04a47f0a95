/*
 * Keeps delayed calls in one list in the order they were scheduled, and run() walks it by index. A
 * call may schedule or cancel others while it runs, so during a run cancelling only marks entries
 * and the sweep at the end erases them.
 */
#include "platform/loop/DelayedCalls.h"

#include <algorithm>
#include <string>

#include "platform/io/Log.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Time.h"

namespace bw {

void DelayedCalls::schedule(Behaviour& owner, Key key, std::function<void()> call, double delay, double every) {
  calls_.push_back({Ref<Behaviour>(&owner), &owner, key, std::move(call), time_.time() + std::max(0.0, delay), every});
}

void DelayedCalls::cancel(const Behaviour& owner, const Key* key) {
  for (auto& c : calls_)
    if (c.ownerAddress == &owner && (!key || c.key == *key)) c.cancelled = true;
  if (!running_) std::erase_if(calls_, [](const Call& c) { return c.cancelled; });
}

void DelayedCalls::cancelAll(std::vector<const Behaviour*> owners) {
  if (owners.empty() || calls_.empty()) return;
  std::sort(owners.begin(), owners.end());
  for (auto& c : calls_)
    if (std::binary_search(owners.begin(), owners.end(), c.ownerAddress)) c.cancelled = true;
  if (!running_) std::erase_if(calls_, [](const Call& c) { return c.cancelled; });
}

bool DelayedCalls::pending(const Behaviour& owner, const Key* key) const {
  // The address alone could match a new behaviour at a destroyed one's place; the `owner` test
  // rules out the dead one's calls.
  for (auto& c : calls_)
    if (!c.cancelled && c.ownerAddress == &owner && (!key || c.key == *key) && c.owner != nullptr) return true;
  return false;
}

void DelayedCalls::run() {
  running_ = true;
  // Calls added during this run wait for the next, even with no delay.
  std::size_t n = calls_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (calls_[i].cancelled) continue;
    if (calls_[i].owner == nullptr) {
      calls_[i].cancelled = true;
      continue;
    }
    if (time_.time() < calls_[i].due - 1e-9) continue;
    // Repeating calls are rescheduled before running, so the call itself can cancel them.
    std::function<void()> fn;
    if (calls_[i].every >= 0) {
      // Copied out because the call may grow the list and move its entries.
      fn = calls_[i].call;
      // Counted from the last due time, so late frames cause no drift: due 1.0, every 0.5, run at
      // 1.2 gives 1.5, not 1.7.
      calls_[i].due += std::max(calls_[i].every, 1e-6);
    } else {
      fn = std::move(calls_[i].call);
      calls_[i].cancelled = true;
    }
    try {
      fn();
    } catch (const std::exception& e) {
      Log::error(std::string("delayed call failed: ") + e.what());
    }
  }
  running_ = false;
  std::erase_if(calls_, [](const Call& c) { return c.cancelled; });
}

}  // namespace bw
