#include "platform/audio/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/io/Log.h"

namespace bw {

namespace {

constexpr int kLoopbackRate = 44100;
// One-shots sounding at once over all sources; the oldest is cut short to make room.
constexpr std::size_t kMaxOneShots = 64;

struct Globals {
  AudioDevice* device = nullptr;
  std::uint64_t generation = 0;
  float masterVolume = 1;
  std::vector<std::string> played;
  bool openAlStarted = false;  // OpenAL has been called: its backends are chosen for good
};

// Never destroyed: clips and sources held by other statics may be freed after this file's
// statics, and must still find out that no device is open.
Globals& globals() {
  static Globals* g = new Globals;
  return *g;
}

// OpenAL Soft reads its settings and starts its backends at its first call, whatever that call is,
// and starting them probes the sound servers (PulseAudio, JACK, which loads its own libraries and
// shared memory). A loopback device needs none of them, so before a first call for one only the
// silent "null" backend is offered; the variable is put back afterwards for the programs we start.
class OnlySilentBackend {
 public:
  explicit OnlySilentBackend(bool first) : active_(first) {
    if (!active_) return;
    if (const char* v = std::getenv(kVariable)) saved_ = v;
    ::setenv(kVariable, "null", 1);
  }
  ~OnlySilentBackend() {
    if (!active_) return;
    if (saved_) {
      ::setenv(kVariable, saved_->c_str(), 1);
    } else {
      ::unsetenv(kVariable);
    }
  }
  OnlySilentBackend(const OnlySilentBackend&) = delete;
  OnlySilentBackend& operator=(const OnlySilentBackend&) = delete;

 private:
  static constexpr const char* kVariable = "ALSOFT_DRIVERS";
  bool active_;
  std::optional<std::string> saved_;
};

// ALSA reports a missing sound card on stderr while OpenAL probes it; the fallback says it once
// in our own log instead.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      ::close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

// A current context on the device, or null with the device closed.
ALCcontext* startContext(ALCdevice* d, const ALCint* attrs) {
  ALCcontext* c = alcCreateContext(d, attrs);
  if (!c || !alcMakeContextCurrent(c)) {
    if (c) alcDestroyContext(c);
    alcCloseDevice(d);
    return nullptr;
  }
  return c;
}

}  // namespace

struct AudioDevice::Impl {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool loopback = false;
  bool wantedOutput = false;  // loopback only because no output could be opened
  bool paused = false;
  int rate = kLoopbackRate;
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;

  std::vector<float> block;
  float rms = 0;
  float peak = 0;
  std::int64_t rendered = 0;
  SNDFILE* mixFile = nullptr;  // where the mix is written too, when asked

  std::vector<ALuint> freeVoices;
  struct OneShot {
    const AudioSource* owner;
    std::shared_ptr<AudioClip> clip;
    ALuint voice;
    float scale;
  };
  std::vector<OneShot> oneShots;  // oldest first
  bool warnedOutOfVoices = false;

  static bool playing(ALuint voice) {
    ALint state = AL_STOPPED;
    alGetSourcei(voice, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
  }
};

AudioDevice::AudioDevice() : impl_(std::make_unique<Impl>()) {}

AudioDevice::~AudioDevice() {
  // Sources and buffers go with the context and the device; nothing may delete them one by one
  // afterwards, which the generation count sees to.
  stopWritingMix();
  impl_->oneShots.clear();
  if (impl_->context) {
    if (alcGetCurrentContext() == impl_->context) alcMakeContextCurrent(nullptr);
    alcDestroyContext(impl_->context);
  }
  if (impl_->device) alcCloseDevice(impl_->device);
}

AudioDevice& AudioDevice::open(Mode mode) {
  Globals& g = globals();
  if (g.device) {
    const Impl& opened = *g.device->impl_;
    bool fits = mode == Mode::Auto ||
                (mode == Mode::Loopback ? g.device->isLoopback() : !g.device->isLoopback() || opened.wantedOutput);
    if (fits) return *g.device;
    close();
  }
  std::unique_ptr<AudioDevice> device(new AudioDevice());
  const bool wantOutput = mode == Mode::Output;
  if (wantOutput && device->openOutput()) {
    Log::info(std::string("Sound plays on \"") + alcGetString(device->impl_->device, ALC_DEVICE_SPECIFIER) + "\"");
  } else if (device->openLoopback()) {
    device->impl_->wantedOutput = wantOutput;
    Log::info(wantOutput ? "Sound is silent: no sound output could be opened, so it is mixed into memory"
                         : "Sound is silent: it is mixed into memory (loopback device)");
  } else {
    Log::error("Sound is off: neither a sound output nor the loopback device could be opened");
  }
  if (device->impl_->context) {
    alDistanceModel(AL_NONE);
    alListenerf(AL_GAIN, g.masterVolume);
  }
  g.device = device.release();
  ++g.generation;
  // Closed before OpenAL tears itself down at exit, which would complain about an open device.
  static const bool closesAtExit = std::atexit(&AudioDevice::close) == 0;
  (void)closesAtExit;
  return *g.device;
}

AudioDevice* AudioDevice::current() { return globals().device; }

void AudioDevice::close() {
  Globals& g = globals();
  AudioDevice* device = g.device;
  g.device = nullptr;
  delete device;
}

std::uint64_t AudioDevice::generation() { return globals().generation; }

void AudioDevice::setMasterVolume(float volume) {
  Globals& g = globals();
  g.masterVolume = std::clamp(std::isnan(volume) ? 1.f : volume, 0.f, 1.f);
  if (g.device && g.device->impl_->context) alListenerf(AL_GAIN, g.masterVolume);
}

float AudioDevice::masterVolume() { return globals().masterVolume; }

const std::vector<std::string>& AudioDevice::playedLog() { return globals().played; }

void AudioDevice::clearPlayedLog() { globals().played.clear(); }

void AudioDevice::notePlayed(const std::string& name) { globals().played.push_back(name); }

bool AudioDevice::openOutput() {
  globals().openAlStarted = true;
  ALCdevice* d = nullptr;
  {
    QuietStderr quiet;
    d = alcOpenDevice(nullptr);
  }
  if (!d) return false;
  const ALCint attrs[] = {ALC_HRTF_SOFT, ALC_FALSE, 0};
  ALCcontext* c = startContext(d, attrs);
  if (!c) return false;
  impl_->device = d;
  impl_->context = c;
  impl_->loopback = false;
  ALCint rate = 0;
  alcGetIntegerv(d, ALC_FREQUENCY, 1, &rate);
  impl_->rate = rate > 0 ? rate : kLoopbackRate;
  return true;
}

bool AudioDevice::openLoopback() {
  // Held until the device is open: which call starts OpenAL differs between its versions.
  OnlySilentBackend silent(!globals().openAlStarted);
  globals().openAlStarted = true;
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
  auto openLoop =
      reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto supported =
      reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!openLoop || !render) return false;
  ALCdevice* d = openLoop(nullptr);
  if (!d) return false;
  if (supported && !supported(d, kLoopbackRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
    alcCloseDevice(d);
    return false;
  }
  // No limiter: what is measured is the plain sum of the sources.
  const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                          ALC_STEREO_SOFT,
                          ALC_FORMAT_TYPE_SOFT,
                          ALC_FLOAT_SOFT,
                          ALC_FREQUENCY,
                          kLoopbackRate,
                          ALC_HRTF_SOFT,
                          ALC_FALSE,
                          ALC_OUTPUT_LIMITER_SOFT,
                          ALC_FALSE,
                          0};
  ALCcontext* c = startContext(d, attrs);
  if (!c) return false;
  impl_->device = d;
  impl_->context = c;
  impl_->loopback = true;
  impl_->rate = kLoopbackRate;
  impl_->renderSamples = render;
  return true;
}

void AudioDevice::setPaused(bool paused) {
  if (paused == impl_->paused) return;
  impl_->paused = paused;
  if (impl_->loopback || !impl_->device || !alcIsExtensionPresent(impl_->device, "ALC_SOFT_pause_device")) return;
  const char* name = paused ? "alcDevicePauseSOFT" : "alcDeviceResumeSOFT";
  auto call = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(impl_->device, name));
  if (call) call(impl_->device);
}

bool AudioDevice::isPaused() const { return impl_->paused; }

bool AudioDevice::isLoopback() const { return impl_->loopback || !impl_->context; }

int AudioDevice::sampleRate() const { return impl_->rate; }

void AudioDevice::render(std::int64_t frames) {
  if (!impl_->loopback || !impl_->renderSamples || frames <= 0) return;
  // However long the frame, the mix is made a chunk at a time in one buffer of bounded size.
  auto& block = impl_->block;
  double sum = 0;
  float peak = 0;
  for (std::int64_t done = 0; done < frames;) {
    const auto n = std::min<std::int64_t>(frames - done, kRenderChunkFrames);
    block.resize(std::size_t(n) * 2);
    impl_->renderSamples(impl_->device, block.data(), ALCsizei(n));
    if (impl_->mixFile && sf_writef_float(impl_->mixFile, block.data(), sf_count_t(n)) != sf_count_t(n)) {
      Log::warning(std::string("The sound mix could not be written any further: ") + sf_strerror(impl_->mixFile));
      stopWritingMix();
    }
    for (float s : block) {
      sum += double(s) * s;
      peak = std::max(peak, std::fabs(s));
    }
    done += n;
  }
  impl_->rms = float(std::sqrt(sum / (double(frames) * 2)));
  impl_->peak = peak;
  impl_->rendered += frames;
}

bool AudioDevice::writeMixTo(const std::filesystem::path& file, std::string& error) {
  if (!impl_->loopback) {
    error = "only a silent run has a mix to write; this one plays on the sound card";
    return false;
  }
  stopWritingMix();
  SF_INFO info{};
  info.samplerate = impl_->rate;
  info.channels = channelCount();
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(file.string().c_str(), SFM_WRITE, &info);
  if (!f) {
    error = "cannot write " + Log::quoted(file.string()) + ": " + sf_strerror(nullptr);
    return false;
  }
  // Samples beyond -1..1 are cut rather than wrapped around.
  sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  impl_->mixFile = f;
  return true;
}

void AudioDevice::stopWritingMix() {
  if (!impl_->mixFile) return;
  sf_close(impl_->mixFile);
  impl_->mixFile = nullptr;
}

void AudioDevice::renderSeconds(double seconds) {
  if (!(seconds > 0)) return;
  render(std::llround(std::min(seconds, kMaxRenderSeconds) * impl_->rate));
}

const std::vector<float>& AudioDevice::lastBlock() const { return impl_->block; }

float AudioDevice::lastRms() const { return impl_->rms; }

float AudioDevice::lastPeak() const { return impl_->peak; }

std::int64_t AudioDevice::renderedFrames() const { return impl_->rendered; }

unsigned AudioDevice::acquireVoice() {
  if (!impl_->context) return 0;
  ALuint v = 0;
  if (!impl_->freeVoices.empty()) {
    v = impl_->freeVoices.back();
    impl_->freeVoices.pop_back();
  } else {
    alGetError();
    alGenSources(1, &v);
    if (alGetError() != AL_NO_ERROR || v == 0) {
      if (!impl_->warnedOutOfVoices) Log::warning("Too many sounds at once: the sound device has no voice left");
      impl_->warnedOutOfVoices = true;
      return 0;
    }
  }
  // Flat playback: every sound sits on the listener, whatever its scene object's position.
  alSourcei(v, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(v, AL_POSITION, 0, 0, 0);
  alSourcef(v, AL_GAIN, 1);
  alSourcef(v, AL_PITCH, 1);
  alSourcei(v, AL_LOOPING, AL_FALSE);
  alSourcei(v, AL_BUFFER, 0);
  return v;
}

void AudioDevice::releaseVoice(unsigned voice) {
  if (!voice || !impl_->context) return;
  alSourceStop(voice);
  // Detached so that the clip can free its buffer.
  alSourcei(voice, AL_BUFFER, 0);
  impl_->freeVoices.push_back(voice);
}

void AudioDevice::startOneShot(const AudioSource* owner, std::shared_ptr<AudioClip> clip, float volumeScale, float gain,
                               float pitch) {
  if (!clip) return;
  ALuint buffer = clip->buffer();
  if (!buffer) return;
  reapOneShots();
  auto& shots = impl_->oneShots;
  if (shots.size() >= kMaxOneShots) {
    releaseVoice(shots.front().voice);
    shots.erase(shots.begin());
  }
  ALuint v = acquireVoice();
  if (!v && !shots.empty()) {
    releaseVoice(shots.front().voice);
    shots.erase(shots.begin());
    v = acquireVoice();
  }
  if (!v) return;
  alSourcei(v, AL_BUFFER, ALint(buffer));
  alSourcef(v, AL_GAIN, gain * volumeScale);
  alSourcef(v, AL_PITCH, pitch);
  alSourcePlay(v);
  notePlayed(clip->name());
  shots.push_back({owner, std::move(clip), v, volumeScale});
}

void AudioDevice::reapOneShots() {
  auto& shots = impl_->oneShots;
  std::erase_if(shots, [&](const Impl::OneShot& s) {
    if (Impl::playing(s.voice)) return false;
    releaseVoice(s.voice);
    return true;
  });
}

int AudioDevice::oneShotCount() const { return int(impl_->oneShots.size()); }

void AudioDevice::stopOneShots(const AudioSource* owner) {
  std::erase_if(impl_->oneShots, [&](const Impl::OneShot& s) {
    if (s.owner != owner) return false;
    releaseVoice(s.voice);
    return true;
  });
}

bool AudioDevice::oneShotsPlaying(const AudioSource* owner) const {
  return std::any_of(impl_->oneShots.begin(), impl_->oneShots.end(),
                     [&](const Impl::OneShot& s) { return s.owner == owner && Impl::playing(s.voice); });
}

void AudioDevice::updateOneShots(const AudioSource* owner, float gain, float pitch) {
  for (auto& s : impl_->oneShots) {
    if (s.owner != owner) continue;
    alSourcef(s.voice, AL_GAIN, gain * s.scale);
    alSourcef(s.voice, AL_PITCH, pitch);
  }
}

}  // namespace bw
