#include "platform/audio/AudioClip.h"

#include <sndfile.h>

#include <nlohmann/json.hpp>

#include <climits>
#include <fstream>
#include <map>
#include <optional>
#include <mutex>
#include <sstream>
#include <system_error>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioStream.h"
#include "platform/audio/OpenAl.h"
#include "platform/io/Log.h"
#include "platform/io/RegularFile.h"

namespace bw {

namespace {

// Closes a libsndfile handle on every path out.
struct SoundFile {
  SNDFILE* file = nullptr;
  ~SoundFile() {
    if (file) sf_close(file);
  }
};

// What the bake wrote down about one clip.
struct Listed {
  std::int64_t frames = 0;
  int channels = 0;
  int rate = 0;
  std::uintmax_t bytes = 0;
};

constexpr std::uintmax_t kMaxListBytes = 1 << 20;
constexpr std::size_t kMaxListed = 10000;

// The bake's list of the clips of one audio folder (audio/clips.json), by name from there
// ("Music/menu"); empty when there is none or it cannot be used, which says so once.
std::map<std::string, Listed> readList(const std::filesystem::path& file) {
  std::map<std::string, Listed> out;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return out;
  auto bad = [&](const std::string& why) {
    Log::warning("The clip list \"" + file.string() + "\" is not used: " + why);
    return std::map<std::string, Listed>{};
  };
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec || size > kMaxListBytes) return bad("larger than " + std::to_string(kMaxListBytes) + " bytes");
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("clips") || !doc["clips"].is_object())
    return bad("$.clips: expected an object of clips");
  if (doc["clips"].size() > kMaxListed) return bad("more than " + std::to_string(kMaxListed) + " clips");
  for (const auto& item : doc["clips"].items()) {
    // Named, not a structured binding: the lambda below captures it, which clang 14 refuses.
    const std::string& name = item.key();
    const nlohmann::json& entry = item.value();
    auto whole = [&](const char* key) -> std::int64_t {
      const auto it = entry.is_object() ? entry.find(key) : entry.end();
      return it != entry.end() && it->is_number_integer() ? it->get<std::int64_t>() : -1;
    };
    const std::int64_t frames = whole("frames"), channels = whole("channels"), rate = whole("rate"),
                       bytes = whole("bytes");
    if (frames <= 0 || channels < 1 || channels > 8 || rate <= 0 || rate > 384000 || bytes <= 0)
      return bad("$.clips." + name + ": expected whole frames, channels (1 to 8), rate and bytes");
    out[name] = {frames, int(channels), int(rate), std::uintmax_t(bytes)};
  }
  return out;
}

// The bake's entry for a clip file (audio/KIND/NAME.ogg), if the file is still the one listed.
std::optional<Listed> listed(const std::filesystem::path& clip) {
  struct Kept {
    std::filesystem::file_time_type written;
    std::uintmax_t bytes = 0;
    std::map<std::string, Listed> clips;
  };
  static std::mutex guard;
  static std::map<std::string, Kept> lists;
  const std::filesystem::path audio = clip.parent_path().parent_path();
  const std::filesystem::path file = audio / "clips.json";
  const std::string name = clip.parent_path().filename().string() + "/" + clip.stem().string();
  std::error_code ec;
  // Read again whenever it was written again.
  const auto written = std::filesystem::last_write_time(file, ec);
  if (ec) return std::nullopt;
  const std::uintmax_t bytes = std::filesystem::file_size(file, ec);
  if (ec) return std::nullopt;
  const std::lock_guard<std::mutex> lock(guard);
  Kept& kept = lists[audio.string()];
  if (kept.written != written || kept.bytes != bytes) kept = {written, bytes, readList(file)};
  const auto found = kept.clips.find(name);
  if (found == kept.clips.end()) return std::nullopt;
  if (std::filesystem::file_size(clip, ec) != found->second.bytes || ec) return std::nullopt;
  return found->second;
}

}  // namespace

AudioClip::~AudioClip() {
  if (buffer_ && AudioDevice::current() && bufferGeneration_ == AudioDevice::generation())
    if (const OpenAl* al = OpenAl::loaded()) al->alDeleteBuffers(1, &buffer_);
}

std::shared_ptr<AudioClip> AudioClip::load(const std::filesystem::path& ogg) {
  auto clip = std::make_shared<AudioClip>();
  clip->path_ = ogg;
  clip->name_ = ogg.stem().string();
  if (!clip->readHeader()) return nullptr;
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::fromSamples(std::vector<std::int16_t> samples, int channels, int rate,
                                                  std::string name) {
  if ((channels != 1 && channels != 2) || rate <= 0 || samples.size() % std::size_t(channels) != 0) {
    Log::warning("Audio clip \"" + name + "\": " + std::to_string(samples.size()) + " samples in " +
                 std::to_string(channels) + " channels at " + std::to_string(rate) + " Hz is not a sound");
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>();
  clip->name_ = std::move(name);
  clip->channels_ = channels;
  clip->rate_ = rate;
  clip->frames_ = std::int64_t(samples.size()) / channels;
  clip->length_ = float(double(clip->frames_) / rate);
  clip->samples_ = std::make_shared<const std::vector<std::int16_t>>(std::move(samples));
  return clip;
}

namespace {

std::string unreadable(const std::filesystem::path& path, const std::string& why) {
  return "Audio clip \"" + path.string() + "\" could not be read: " + why;
}

// Why a sound of this shape cannot be played; empty when it can. A length of 0 or less is one the
// file does not tell.
std::string unplayable(const SF_INFO& info) {
  if (info.channels < 1 || info.samplerate <= 0) return "no channels or no sample rate";
  const int outChannels = info.channels <= 2 ? info.channels : 1;
  if (info.frames > 0 && info.frames > sf_count_t(INT_MAX / int(sizeof(std::int16_t)) / outChannels))
    return "too long to play";
  return {};
}

}  // namespace

// Music runs to a minute and decodes in a good part of a second: the samples are read when the
// clip first plays, and a clip that never does (music switched off, a sound the level never makes)
// costs only its header.
bool AudioClip::readHeader() {
  // A baked clip's length and shape were written down when it was baked.
  if (const std::optional<Listed> l = listed(path_); l && l->frames <= INT_MAX / int(sizeof(std::int16_t)) / 2) {
    channels_ = l->channels <= 2 ? l->channels : 1;
    rate_ = l->rate;
    frames_ = l->frames;
    length_ = float(double(frames_) / rate_);
    return true;
  }
  SF_INFO info{};
  SoundFile sf;
  if (std::string why; !RegularFile::check(path_, why)) {
    Log::warning(unreadable(path_, why));
    return false;
  }
  sf.file = sf_open(path_.c_str(), SFM_READ, &info);
  if (!sf.file) {
    Log::warning(unreadable(path_, sf_strerror(nullptr)));
    return false;
  }
  if (std::string why = unplayable(info); !why.empty()) {
    Log::warning(unreadable(path_, why));
    return false;
  }
  // A file that does not tell its length is read now, since the length is asked for before any play.
  if (info.frames <= 0) return decode(true);
  channels_ = info.channels <= 2 ? info.channels : 1;
  rate_ = info.samplerate;
  frames_ = info.frames;
  length_ = float(double(frames_) / rate_);
  return true;
}

bool AudioClip::decode(bool warn) {
  auto fail = [&](const std::string& why) {
    if (warn) Log::warning(unreadable(path_, why));
    return false;
  };
  SF_INFO info{};
  SoundFile sf;
  if (std::string why; !RegularFile::check(path_, why)) return fail(why);
  sf.file = sf_open(path_.c_str(), SFM_READ, &info);
  if (!sf.file) return fail(sf_strerror(nullptr));
  if (std::string why = unplayable(info); !why.empty()) return fail(why);
  // Decoded floats slightly over full scale saturate instead of wrapping round.
  sf_command(sf.file, SFC_SET_CLIPPING, nullptr, SF_TRUE);

  const int inChannels = info.channels;
  const int outChannels = inChannels <= 2 ? inChannels : 1;
  std::vector<std::int16_t> out;
  if (info.frames > 0 && info.frames < INT_MAX)
    out.reserve(std::size_t(info.frames) * static_cast<std::size_t>(outChannels));
  constexpr sf_count_t kChunk = 4096;
  std::vector<std::int16_t> chunk(std::size_t(kChunk) * static_cast<std::size_t>(inChannels));
  for (;;) {
    sf_count_t got = sf_readf_short(sf.file, chunk.data(), kChunk);
    if (got <= 0) break;
    AudioStream::appendFrames(chunk.data(), got, inChannels, out);
  }
  if (sf_error(sf.file) != SF_ERR_NO_ERROR) return fail(sf_strerror(sf.file));
  if (out.size() * sizeof(std::int16_t) > std::size_t(INT_MAX)) return fail("too long to play");

  channels_ = outChannels;
  rate_ = info.samplerate;
  frames_ = std::int64_t(out.size()) / outChannels;
  length_ = float(double(frames_) / rate_);
  samples_ = std::make_shared<const std::vector<std::int16_t>>(std::move(out));
  return true;
}

std::shared_ptr<const std::vector<std::int16_t>> AudioClip::samples() {
  if (frames_ == 0) return nullptr;
  if (!samples_ && !rereadFailed_) rereadFailed_ = !decode(true);
  return samples_;
}

std::shared_ptr<AudioStream> AudioClip::openStream() {
  if (!streamed()) return nullptr;
  return AudioStream::open(path_, channels_, frames_, streamWarned_);
}

unsigned AudioClip::buffer() {
  AudioDevice* device = AudioDevice::current();
  const OpenAl* al = OpenAl::loaded();
  if (!device || device->isLoopback() || !al || frames_ == 0) return 0;
  const std::uint64_t generation = AudioDevice::generation();
  if (bufferGeneration_ == generation) return buffer_;
  // Made for this opening of the device, whether it works or not, so a failure is reported once.
  bufferGeneration_ = generation;
  buffer_ = 0;
  if (!samples_ && !decode(true)) return 0;

  al->alGetError();
  ALuint b = 0;
  al->alGenBuffers(1, &b);
  al->alBufferData(b, channels_ == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples_->data(),
                   ALsizei(samples_->size() * sizeof(std::int16_t)), rate_);
  if (ALenum err = al->alGetError(); err != AL_NO_ERROR) {
    if (b) al->alDeleteBuffers(1, &b);
    Log::warning("Audio clip \"" + name_ + "\" could not be handed to the sound device (OpenAL error " +
                 std::to_string(err) + ")");
    return 0;
  }
  buffer_ = b;
  // A clip from a file can be read again should another device need it; keeping music twice
  // over (here and in the device) would cost megabytes.
  if (!path_.empty()) samples_.reset();
  return buffer_;
}

}  // namespace bw
