/*
 * Streams a run into a recording file while it is played: open() writes the header, then come
 * frame lines, each check after its frame, and close() adds the end line. InputRecording formats
 * the lines, and after the header they all pass through put(). The first failure there sets
 * failed_, which silences later writes, so it is logged only once.
 */
#include "platform/input/InputRecorder.h"

#include <system_error>

#include "platform/input/InputRecording.h"
#include "platform/io/Log.h"
#include "platform/io/Screen.h"

namespace bw {

std::unique_ptr<InputRecorder> InputRecorder::open(const std::filesystem::path& file, float frameTime,
                                                   std::uint32_t seed, std::string& error) {
  // The constructor is private, so std::make_unique cannot be used here.
  std::unique_ptr<InputRecorder> r(new InputRecorder());
  r->file_ = file;
  // Written as a negation so that NaN counts as timed too, along with zero and negative values.
  r->timed_ = !(frameTime > 0);
  // A recorder that could not start has nothing to say when it goes.
  r->closed_ = true;
  // The error code is not looked at: if the folder could not be made, opening the file fails and
  // reports it.
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  r->out_.open(file, std::ios::binary | std::ios::trunc);
  if (r->out_) r->out_ << InputRecording::headerText(r->timed_ ? 0.f : frameTime, seed) << std::flush;
  if (!r->out_) {
    error = Log::printable(file.string()) + ": cannot write the recording";
    return nullptr;
  }
  r->closed_ = false;
  return r;
}

InputRecorder::~InputRecorder() { close(); }

bool InputRecorder::put(const std::string& text, std::int64_t frame) {
  if (closed_ || failed_) return false;
  out_ << text << std::flush;
  if (out_) return true;
  failed_ = true;
  Log::warning(Log::printable(file_.string()) + ": writing the recording failed at frame " + std::to_string(frame));
  return false;
}

void InputRecorder::write(std::int64_t frame, const FrameInput& input, float measuredFrameTime, const Screen& screen) {
  // The frame holds its own copy of the input, so the conversion below leaves the caller's touches
  // in pixels.
  InputRecording::Frame f{frame, input, timed_ ? measuredFrameTime : 0.f};
  for (Vector2& p : f.input.touches) p = InputRecording::toReference(p, screen.width(), screen.height());
  if (put(InputRecording::frameLine(f), frame)) ++frames_;
}

void InputRecorder::writeCheck(std::int64_t frame, std::uint64_t checksum) {
  put(InputRecording::checkLine({frame, checksum}), frame);
}

bool InputRecorder::close() {
  // A repeated call, such as the destructor's after an explicit close(), writes nothing and
  // returns the first outcome.
  if (closed_) return !failed_;
  put(std::string(InputRecording::kEndLine), frames_);
  closed_ = true;
  out_.close();
  if (!out_ && !failed_) {
    failed_ = true;
    Log::warning(Log::printable(file_.string()) + ": writing the recording failed");
  }
  return !failed_;
}

}  // namespace bw
