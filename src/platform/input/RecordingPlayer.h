#pragma once

#include <cstdint>
#include <vector>

#include "platform/input/InputRecording.h"
#include "platform/input/InputSource.h"

namespace bw {

// Plays a recording back frame by frame, its positions scaled from the game's reference units to
// the screen's pixels (a version 1 recording's pixels are played as they are). A frame the
// recording leaves out keeps the fingers of the frame before it; after the last recorded frame the
// recording is finished.
class RecordingPlayer : public InputSource {
 public:
  explicit RecordingPlayer(InputRecording recording) : recording_(std::move(recording)) {}

  FrameInput sample(std::int64_t frame) override;
  bool finished(std::int64_t frame) const override { return frame > recording_.lastFrame(); }

  // The time the recording gives frame `frame`: its own, else the header's; 0 when neither does.
  float frameTimeOf(std::int64_t frame) const;
  // Whether a state checksum was recorded after `frame`; if so, it is put in `checksum`.
  bool checksumOf(std::int64_t frame, std::uint64_t& checksum) const;
  const InputRecording& recording() const { return recording_; }

 private:
  std::vector<Vector2> onScreen(const std::vector<Vector2>& touches) const;

  InputRecording recording_;
  std::size_t next_ = 0;  // first frame entry not yet played
  std::vector<Vector2> held_;
};

}  // namespace bw
