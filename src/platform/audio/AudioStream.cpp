#include "platform/audio/AudioStream.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

#include "platform/io/Log.h"
#include "platform/io/RegularFile.h"

namespace bw {

namespace {

SNDFILE* handle(void* file) { return static_cast<SNDFILE*>(file); }

}  // namespace

void AudioStream::appendFrames(const std::int16_t* in, std::int64_t frames, int inChannels,
                               std::vector<std::int16_t>& out) {
  if (inChannels <= 2) {
    out.insert(out.end(), in, in + frames * inChannels);
    return;
  }
  for (std::int64_t f = 0; f < frames; ++f) {
    // Summed as int because six channels at 32767 give 196602, too much for 16 bits; the division
    // brings it back into range.
    int sum = 0;
    for (int c = 0; c < inChannels; ++c) sum += in[f * inChannels + c];
    out.push_back(std::int16_t(sum / inChannels));
  }
}

std::unique_ptr<AudioStream> AudioStream::open(const std::filesystem::path& file, int channels, std::int64_t frames,
                                               std::shared_ptr<bool> warned) {
  std::unique_ptr<AudioStream> s(new AudioStream());
  s->path_ = file;
  s->warned_ = warned ? std::move(warned) : std::make_shared<bool>(false);
  SF_INFO info{};
  if (std::string why; !RegularFile::check(file, why)) {
    s->fail(why);
    return nullptr;
  }
  SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
  if (!f) {
    s->fail(sf_strerror(nullptr));
    return nullptr;
  }
  s->file_ = f;
  // Decoded floats slightly over full scale saturate instead of wrapping round, as a whole decode does.
  sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  s->inChannels_ = info.channels;
  s->channels_ = info.channels <= 2 ? info.channels : 1;
  s->frames_ = info.frames;
  if (s->channels_ != channels || s->frames_ != frames || frames <= 0) {
    s->fail("it is no longer the sound it was when loaded");
    return nullptr;
  }
  s->window_.reserve(std::size_t(kWindowFrames) * std::size_t(s->channels_));
  s->read_.reserve(std::size_t(kWindowFrames) * std::size_t(s->inChannels_));
  if (!s->fetch(0, 1)) return nullptr;
  s->first_.assign(s->window_.begin(), s->window_.begin() + s->channels_);
  return s;
}

AudioStream::~AudioStream() {
  if (file_) sf_close(handle(file_));
}

bool AudioStream::fail(const std::string& why) {
  // failed_ belongs to this stream, *warned_ to all that share it, so a second failing stream
  // stays quiet.
  if (!failed_ && !*warned_) Log::warning("Audio clip \"" + path_.string() + "\" could not be read: " + why);
  failed_ = true;
  *warned_ = true;
  return false;
}

bool AudioStream::fetch(std::int64_t from, std::int64_t count) {
  if (failed_) return false;
  from = std::clamp<std::int64_t>(from, 0, frames_);
  const std::int64_t end = std::min(from + std::min(count, kWindowFrames), frames_);
  // Kept a little ahead of what is asked for, and topped up on every call: each mixing step then
  // decodes about as much as it plays, instead of a window's worth at once every few steps.
  const std::int64_t target = std::min({end + kLeadFrames, from + kWindowFrames, frames_});
  if (from >= start_ && target <= start_ + count_) return true;
  const auto c = std::size_t(channels_);
  if (from >= start_ && from <= start_ + count_) {
    // Still ahead of what was played: keep the frames from `from` on and read on after them.
    const auto drop = std::size_t(from - start_) * c;
    window_.erase(window_.begin(), window_.begin() + std::ptrdiff_t(drop));
    count_ -= from - start_;
  } else {
    window_.clear();
    count_ = 0;
  }
  start_ = from;
  if (cursor_ != start_ + count_) {
    if (sf_seek(handle(file_), start_ + count_, SEEK_SET) < 0) return fail(sf_strerror(handle(file_)));
    cursor_ = start_ + count_;
  }
  const std::int64_t want = std::max<std::int64_t>(0, target - cursor_);
  read_.resize(std::size_t(want) * std::size_t(inChannels_));
  const sf_count_t got = sf_readf_short(handle(file_), read_.data(), want);
  if (got > 0) {
    appendFrames(read_.data(), got, inChannels_, window_);
    cursor_ += got;
    count_ += got;
    decoded_ += got;
  }
  if (got != want) {
    const int err = sf_error(handle(file_));
    return fail(err != SF_ERR_NO_ERROR ? sf_strerror(handle(file_)) : "it ended before its length");
  }
  return true;
}

}  // namespace bw
