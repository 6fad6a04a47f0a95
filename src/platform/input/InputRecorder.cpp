#include "platform/input/InputRecorder.h"

#include <system_error>

#include "platform/input/InputRecording.h"
#include "platform/io/Log.h"

namespace bw {

std::unique_ptr<InputRecorder> InputRecorder::open(const std::filesystem::path& file, float frameTime,
                                                   std::uint32_t seed, std::string& error) {
  std::unique_ptr<InputRecorder> r(new InputRecorder());
  r->file_ = file;
  r->timed_ = !(frameTime > 0);
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  r->out_.open(file, std::ios::binary | std::ios::trunc);
  if (!r->out_) {
    error = file.string() + ": cannot write the recording";
    return nullptr;
  }
  r->out_ << InputRecording::headerText(r->timed_ ? 0.f : frameTime, seed);
  if (!r->out_) {
    error = file.string() + ": cannot write the recording";
    return nullptr;
  }
  return r;
}

InputRecorder::~InputRecorder() { close(); }

void InputRecorder::write(std::int64_t frame, const FrameInput& input, float measuredFrameTime) {
  if (closed_ || failed_) return;
  InputRecording::Frame f{frame, input, timed_ ? measuredFrameTime : 0.f};
  out_ << InputRecording::frameLine(f);
  if (!out_) {
    failed_ = true;
    Log::warning(file_.string() + ": writing the recording failed at frame " + std::to_string(frame));
    return;
  }
  ++frames_;
}

bool InputRecorder::close() {
  if (closed_) return !failed_;
  closed_ = true;
  out_.flush();
  if (!out_ && !failed_) {
    failed_ = true;
    Log::warning(file_.string() + ": writing the recording failed");
  }
  out_.close();
  return !failed_;
}

}  // namespace bw
