/*
 * Steps through the recorded frames with a cursor that only moves forward, so sample() needs
 * rising frame numbers. The frame time and checksum lookups leave that cursor alone and can be
 * asked for in any order; their binary searches rely on entries sorted by frame number.
 */
#include "platform/input/RecordingPlayer.h"

#include <algorithm>

#include "platform/io/Screen.h"

namespace bw {

FrameInput RecordingPlayer::sample(std::int64_t frame) {
  const auto& frames = recording_.frames;
  if (finished(frame)) return {};
  // Frames may be asked for with gaps (or not from 1); the fingers of skipped entries carry on.
  while (next_ < frames.size() && frames[next_].number < frame) held_ = onScreen(frames[next_++].input.touches);
  if (next_ < frames.size() && frames[next_].number == frame) {
    FrameInput in = frames[next_++].input;
    in.touches = onScreen(in.touches);
    held_ = in.touches;
    return in;
  }
  // With entries for frames 3 and 7, asking for 5 takes entry 3 into held_, leaves 7 waiting and
  // ends here. Back is a single press, so it is not held over the gap.
  return {held_, false};
}

std::vector<Vector2> RecordingPlayer::onScreen(const std::vector<Vector2>& touches) const {
  if (!recording_.inReferenceUnits()) return touches;
  std::vector<Vector2> out;
  out.reserve(touches.size());
  const int w = screen() ? screen()->width() : Screen::kReferenceWidth;
  const int h = screen() ? screen()->height() : Screen::kReferenceHeight;
  for (const Vector2& p : touches) out.push_back(InputRecording::fromReference(p, w, h));
  return out;
}

float RecordingPlayer::frameTimeOf(std::int64_t frame) const {
  const auto& frames = recording_.frames;
  auto it = std::lower_bound(frames.begin(), frames.end(), frame,
                             [](const InputRecording::Frame& f, std::int64_t n) { return f.number < n; });
  // A recorded time of 0 or less counts as not given, and the header's is used.
  if (it != frames.end() && it->number == frame && it->frameTime > 0) return it->frameTime;
  return recording_.frameTime.value_or(0.f);
}

bool RecordingPlayer::checksumOf(std::int64_t frame, std::uint64_t& checksum) const {
  const auto& checks = recording_.checks;
  auto it = std::lower_bound(checks.begin(), checks.end(), frame,
                             [](const InputRecording::Check& c, std::int64_t n) { return c.frame < n; });
  if (it == checks.end() || it->frame != frame) return false;
  checksum = it->checksum;
  return true;
}

}  // namespace bw
