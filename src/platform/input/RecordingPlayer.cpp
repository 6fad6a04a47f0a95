#include "platform/input/RecordingPlayer.h"

#include <algorithm>

namespace bw {

FrameInput RecordingPlayer::sample(std::int64_t frame) {
  const auto& frames = recording_.frames;
  if (finished(frame)) return {};
  // Frames may be asked for with gaps (or not from 1); the fingers of skipped entries carry on.
  while (next_ < frames.size() && frames[next_].number < frame) held_ = frames[next_++].input.touches;
  if (next_ < frames.size() && frames[next_].number == frame) {
    FrameInput in = frames[next_++].input;
    held_ = in.touches;
    return in;
  }
  return {held_, false};
}

float RecordingPlayer::frameTimeOf(std::int64_t frame) const {
  const auto& frames = recording_.frames;
  auto it = std::lower_bound(frames.begin(), frames.end(), frame,
                             [](const InputRecording::Frame& f, std::int64_t n) { return f.number < n; });
  if (it != frames.end() && it->number == frame && it->frameTime > 0) return it->frameTime;
  return recording_.frameTime.value_or(0.f);
}

}  // namespace bw
