/*
 * Drives sound through one of two back ends fixed when the device opens: an OpenAL context, or a
 * software mixer that fills a float buffer whenever render is called. The voice functions forward
 * to whichever one exists, with a voice being a plain number, 0 for none, and released numbers
 * going on a list for reuse. One-shots are built on these voices: each entry holds its voice until
 * it is reaped, stopped or pushed out by newer ones. The open device, the generation count, the
 * master volume and the played names are process-wide state without a lock, so they must not be
 * used from two threads at once.
 */
#include "platform/audio/AudioDevice.h"

#include <AL/alext.h>
#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/OpenAl.h"
#include "platform/audio/SoftwareMixer.h"
#include "platform/io/Log.h"

namespace bw {

namespace {

constexpr int kLoopbackRate = 44100;
// One-shots sounding at once over all sources; the oldest is cut short to make room.
constexpr std::size_t kMaxOneShots = 64;

struct Globals {
  AudioDevice* device = nullptr;
  // 0 until the first opening, then one higher for each device opened. Closing leaves it alone, so
  // holders of old voices must also check that a device is open.
  std::uint64_t generation = 0;
  float masterVolume = 1;
  std::vector<std::string> played;
};

// Never destroyed: clips and sources held by other statics may be freed after this file's
// statics, and must still find out that no device is open.
Globals& globals() {
  static Globals* g = new Globals;
  return *g;
}

// ALSA reports a missing sound card on stderr while OpenAL probes it; the fallback says it once
// in our own log instead.
class QuietStderr {
 public:
  // Switches the file descriptor itself, so text that libraries write straight to it is caught
  // too, for the whole process while this object lives. The flush lets earlier text out first.
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Without a saved copy there would be no way back, so stderr is then left as it is.
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    // Text still buffered must go to /dev/null before the old descriptor returns.
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      ::close(saved_);
    }
  }
  // A copy would restore and close the same saved descriptor a second time.
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

struct AudioDevice::Impl {
  // Exactly one of the two: the mixer of a silent device, or OpenAL's device and context.
  std::unique_ptr<SoftwareMixer> mixer;
  const OpenAl* al = nullptr;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;

  bool wantedOutput = false;  // loopback only because no output could be opened
  bool paused = false;
  int rate = kLoopbackRate;

  std::vector<float> block;
  float rms = 0;
  float peak = 0;
  std::int64_t rendered = 0;
  SNDFILE* mixFile = nullptr;  // where the mix is written too, when asked
  std::uint64_t mixBytes = 0;  // of samples written to it
  std::string mixProblem;      // why it stopped short, if it did

  std::vector<unsigned> freeVoices;
  struct OneShot {
    // Only compared, never followed. The source's destructor drops its entries, so none is left
    // pointing at a dead source.
    const AudioSource* owner;
    std::shared_ptr<AudioClip> clip;
    unsigned voice;
    // Kept apart from the source's gain so that a later volume change can be multiplied in afresh:
    // gain 0.5 with scale 0.8 plays at 0.4.
    float scale;
  };
  std::vector<OneShot> oneShots;  // oldest first
  bool warnedOutOfVoices = false;
};

AudioDevice::AudioDevice() : impl_(std::make_unique<Impl>()) {}

AudioDevice::~AudioDevice() {
  // Sources and buffers go with the context and the device; nothing may delete them one by one
  // afterwards, which the generation count sees to. The program has said how the mix file ended.
  std::string unheard;
  stopWritingMix(unheard);
  impl_->oneShots.clear();
  // The order matters: the context stops being current, then is destroyed, and only then is its
  // device closed.
  if (const OpenAl* al = impl_->al) {
    if (impl_->context) {
      if (al->alcGetCurrentContext() == impl_->context) al->alcMakeContextCurrent(nullptr);
      al->alcDestroyContext(impl_->context);
    }
    if (impl_->device) al->alcCloseDevice(impl_->device);
  }
}

AudioDevice& AudioDevice::open(Mode mode) {
  Globals& g = globals();
  if (g.device) {
    const Impl& opened = *g.device->impl_;
    // An Output request accepts a loopback that was itself the fallback of an earlier Output
    // request, so a machine without sound is not probed again on each call. A loopback that was
    // opened by Auto or Loopback has wantedOutput false and is closed here to try the real output.
    bool fits = mode == Mode::Auto ||
                (mode == Mode::Loopback ? g.device->isLoopback() : !g.device->isLoopback() || opened.wantedOutput);
    if (fits) return *g.device;
    close();
  }
  std::unique_ptr<AudioDevice> device(new AudioDevice());
  const bool wantOutput = mode == Mode::Output;
  std::string why;
  if (wantOutput && device->openOutput(why)) {
    const OpenAl& al = *device->impl_->al;
    Log::info(std::string("Sound plays on \"") + al.alcGetString(device->impl_->device, ALC_DEVICE_SPECIFIER) + "\"");
  } else {
    device->openLoopback();
    device->impl_->wantedOutput = wantOutput;
    Log::info(wantOutput ? "Sound is silent: " + why + ", so it is mixed into memory"
                         : std::string("Sound is silent: it is mixed into memory (loopback device)"));
  }
  g.device = device.release();
  ++g.generation;
  // Needs g.device to be set already: without an open device the call only stores the value, and
  // the new one would not get the volume kept from before.
  setMasterVolume(g.masterVolume);
  // Closed before OpenAL tears itself down at exit, which would complain about an open device.
  static const bool closesAtExit = std::atexit(&AudioDevice::close) == 0;
  (void)closesAtExit;
  return *g.device;
}

AudioDevice* AudioDevice::current() { return globals().device; }

void AudioDevice::close() {
  Globals& g = globals();
  AudioDevice* device = g.device;
  // Cleared before the delete, so whatever the destructor sets off finds no open device through
  // current(). With none open this deletes null, which does nothing, so repeated calls and the one
  // at exit are fine.
  g.device = nullptr;
  delete device;
}

std::uint64_t AudioDevice::generation() { return globals().generation; }

void AudioDevice::setMasterVolume(float volume) {
  Globals& g = globals();
  // std::clamp would hand NaN straight back, so it becomes full volume first.
  g.masterVolume = std::clamp(std::isnan(volume) ? 1.f : volume, 0.f, 1.f);
  if (!g.device) return;
  Impl& d = *g.device->impl_;
  if (d.mixer) d.mixer->setListenerGain(g.masterVolume);
  if (d.context) d.al->alListenerf(AL_GAIN, g.masterVolume);
}

float AudioDevice::masterVolume() { return globals().masterVolume; }

const std::vector<std::string>& AudioDevice::playedLog() { return globals().played; }

void AudioDevice::clearPlayedLog() { globals().played.clear(); }

void AudioDevice::notePlayed(const std::string& name) { globals().played.push_back(name); }

bool AudioDevice::openOutput(std::string& why) {
  const OpenAl* al = OpenAl::load(why);
  if (!al) return false;
  ALCdevice* d = nullptr;
  {
    // Kept to this small scope so that stderr is back before anything else is reported.
    QuietStderr quiet;
    d = al->alcOpenDevice(nullptr);
  }
  if (!d) {
    why = "no sound output could be opened";
    return false;
  }
  // Pairs of key and value, ended by 0. HRTF would filter the sound as if it came from a place
  // around the head, which flat playback does not want.
  const ALCint attrs[] = {ALC_HRTF_SOFT, ALC_FALSE, 0};
  ALCcontext* c = al->alcCreateContext(d, attrs);
  if (!c || !al->alcMakeContextCurrent(c)) {
    if (c) al->alcDestroyContext(c);
    al->alcCloseDevice(d);
    why = "the sound output would not start";
    return false;
  }
  // Stored only once everything has started. A failure above leaves impl_ untouched, and open can
  // go on to set up the loopback in the same object.
  impl_->al = al;
  impl_->device = d;
  impl_->context = c;
  ALCint rate = 0;
  al->alcGetIntegerv(d, ALC_FREQUENCY, 1, &rate);
  impl_->rate = rate > 0 ? rate : kLoopbackRate;
  al->alDistanceModel(AL_NONE);
  return true;
}

void AudioDevice::openLoopback() {
  impl_->mixer = std::make_unique<SoftwareMixer>(kLoopbackRate);
  impl_->rate = kLoopbackRate;
}

void AudioDevice::setPaused(bool paused) {
  // The state is remembered on every kind of device, but only an OpenAL device with the pause
  // extension is actually held. The early return keeps a repeated call from reaching the driver.
  if (paused == impl_->paused) return;
  impl_->paused = paused;
  const OpenAl* al = impl_->al;
  if (!impl_->device || !al->alcIsExtensionPresent(impl_->device, "ALC_SOFT_pause_device")) return;
  // Both functions take just the device and return nothing, so one pointer type serves for either.
  const char* name = paused ? "alcDevicePauseSOFT" : "alcDeviceResumeSOFT";
  auto call = reinterpret_cast<LPALCDEVICEPAUSESOFT>(al->alcGetProcAddress(impl_->device, name));
  if (call) call(impl_->device);
}

bool AudioDevice::isPaused() const { return impl_->paused; }

bool AudioDevice::isLoopback() const { return impl_->mixer != nullptr; }

int AudioDevice::sampleRate() const { return impl_->rate; }

void AudioDevice::render(std::int64_t frames) {
  if (!impl_->mixer || frames <= 0) return;
  // However long the frame, the mix is made a chunk at a time in one buffer of bounded size.
  auto& block = impl_->block;
  double sum = 0;
  float peak = 0;
  // For 10000 frames the chunks are 4096, 4096 and 1808, and block ends up with the last one's
  // 3616 floats. The sum and peak run over all three, which is why the level is divided by 20000
  // samples and not by the size of block.
  for (std::int64_t done = 0; done < frames;) {
    const auto n = std::min<std::int64_t>(frames - done, kRenderChunkFrames);
    block.resize(std::size_t(n) * 2);
    impl_->mixer->mix(block.data(), n);
    if (impl_->mixFile) writeMix(block.data(), n);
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
  if (!impl_->mixer) {
    error = "only a silent run has a mix to write; this one plays on the sound card";
    return false;
  }
  std::string earlier;
  // Ending the earlier file first also resets the byte count and the stored problem, so the new
  // file starts with its full limit, and the same path can be opened again.
  stopWritingMix(earlier);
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

namespace {
// Read again for each block, so a new limit also applies to a file already being written.
std::uint64_t gMixFileLimit = AudioDevice::kMaxMixFileBytes;
}

void AudioDevice::setMixFileLimit(std::uint64_t bytes) { gMixFileLimit = bytes; }

void AudioDevice::writeMix(const float* samples, std::int64_t frames) {
  Impl& m = *impl_;
  const std::uint64_t frameBytes = 2u * std::uint64_t(channelCount());
  // Rounded down to whole frames of 4 bytes, so left and right are never split. With a limit of 10
  // bytes there is room for 2 frames: of a block of 5, two are written, the problem is noted and
  // the file is closed.
  const std::uint64_t room = m.mixBytes < gMixFileLimit ? (gMixFileLimit - m.mixBytes) / frameBytes : 0;
  const auto n = std::int64_t(std::min<std::uint64_t>(std::uint64_t(frames), room));
  // The reason has to be read here, since sf_close below frees the handle it comes from.
  if (n > 0 && sf_writef_float(m.mixFile, samples, sf_count_t(n)) != sf_count_t(n)) {
    m.mixProblem = std::string("writing it failed: ") + sf_strerror(m.mixFile);
  } else if (n < frames) {
    m.mixProblem = "the mix grew past the " + std::to_string(gMixFileLimit) +
                   " bytes of samples a WAV file can hold; the file ends there";
  }
  m.mixBytes += std::uint64_t(n) * frameBytes;
  if (m.mixProblem.empty()) return;
  Log::warning("The sound mix could not be written any further: " + m.mixProblem);
  sf_close(m.mixFile);
  // With the handle null, render passes no more blocks on. The problem stays in mixProblem until
  // stopWritingMix returns it.
  m.mixFile = nullptr;
}

bool AudioDevice::stopWritingMix(std::string& error) {
  Impl& m = *impl_;
  // The file may already have been closed by writeMix; its stored problem is still reported below.
  // The first problem wins, as later ones usually follow from it.
  if (m.mixFile) {
    sf_write_sync(m.mixFile);
    if (sf_error(m.mixFile) != SF_ERR_NO_ERROR && m.mixProblem.empty())
      m.mixProblem = std::string("writing it failed: ") + sf_strerror(m.mixFile);
    if (sf_close(m.mixFile) != 0 && m.mixProblem.empty()) m.mixProblem = "closing it failed";
    m.mixFile = nullptr;
  }
  error = std::move(m.mixProblem);
  // A moved-from string may hold anything, and writeMix takes a non-empty one as a reason to close
  // the file.
  m.mixProblem.clear();
  m.mixBytes = 0;
  return error.empty();
}

void AudioDevice::renderSeconds(double seconds) {
  // Written this way round so that NaN is refused along with zero and negative values. At 44100
  // Hz, 0.5 seconds gives 22050 frames, and 100 seconds is cut to 60, or 2646000 frames.
  if (!(seconds > 0)) return;
  render(std::llround(std::min(seconds, kMaxRenderSeconds) * impl_->rate));
}

const std::vector<float>& AudioDevice::lastBlock() const { return impl_->block; }

float AudioDevice::lastRms() const { return impl_->rms; }

float AudioDevice::lastPeak() const { return impl_->peak; }

std::int64_t AudioDevice::renderedFrames() const { return impl_->rendered; }

unsigned AudioDevice::acquireVoice() {
  unsigned v = 0;
  // Reused voices come first, so new ones are made only when none is lying free. They still carry
  // their last user's settings, hence the reset at the end.
  if (!impl_->freeVoices.empty()) {
    v = impl_->freeVoices.back();
    impl_->freeVoices.pop_back();
  } else if (impl_->mixer) {
    v = impl_->mixer->newVoice();
  } else if (impl_->context) {
    const OpenAl& al = *impl_->al;
    // Clears any older error, which would otherwise be taken for a failure of alGenSources.
    al.alGetError();
    ALuint made = 0;
    al.alGenSources(1, &made);
    v = al.alGetError() == AL_NO_ERROR ? made : 0;
    // Flat playback: every sound sits on the listener, whatever its scene object's position.
    if (v) {
      al.alSourcei(v, AL_SOURCE_RELATIVE, AL_TRUE);
      al.alSource3f(v, AL_POSITION, 0, 0, 0);
    }
  }
  if (!v) {
    if (!impl_->warnedOutOfVoices && (impl_->mixer || impl_->context))
      Log::warning("Too many sounds at once: the sound device has no voice left");
    impl_->warnedOutOfVoices = true;
    return 0;
  }
  attachClip(v, nullptr);
  setVoiceGain(v, 1);
  setVoicePitch(v, 1);
  setVoiceLooping(v, false);
  return v;
}

// Must be called once per acquired voice: a number put on the free list twice would be handed to
// two users.
void AudioDevice::releaseVoice(unsigned voice) {
  if (!voice) return;
  // Detached so that the clip can free its samples.
  attachClip(voice, nullptr);
  impl_->freeVoices.push_back(voice);
}

bool AudioDevice::attachClip(unsigned voice, AudioClip* clip) {
  if (impl_->mixer) {
    SoftwareMixer::Samples samples;
    if (clip && clip->streamed())
      samples = {nullptr, clip->channels(), clip->sampleRate(), clip->openStream()};
    else if (clip)
      samples = {clip->samples(), clip->channels(), clip->sampleRate(), nullptr};
    // A clip whose stream or samples could not be had still empties the voice, and the false
    // result tells the caller not to play it.
    const bool any = samples.stream || (samples.data && !samples.data->empty());
    impl_->mixer->setSamples(voice, std::move(samples));
    return any;
  }
  if (!impl_->context) return false;
  const ALuint buffer = clip ? clip->buffer() : 0;
  // OpenAL refuses to change the buffer of a source that is playing, so it is stopped first.
  impl_->al->alSourceStop(voice);
  impl_->al->alSourcei(voice, AL_BUFFER, ALint(buffer));
  return buffer != 0;
}

void AudioDevice::playVoice(unsigned voice) {
  if (impl_->mixer) impl_->mixer->play(voice);
  if (impl_->context) impl_->al->alSourcePlay(voice);
}

void AudioDevice::stopVoice(unsigned voice) {
  if (impl_->mixer) impl_->mixer->stop(voice);
  if (impl_->context) impl_->al->alSourceStop(voice);
}

void AudioDevice::setVoiceGain(unsigned voice, float gain) {
  if (impl_->mixer) impl_->mixer->setGain(voice, gain);
  if (impl_->context) impl_->al->alSourcef(voice, AL_GAIN, gain);
}

void AudioDevice::setVoicePitch(unsigned voice, float pitch) {
  if (impl_->mixer) impl_->mixer->setPitch(voice, pitch);
  if (impl_->context) impl_->al->alSourcef(voice, AL_PITCH, pitch);
}

void AudioDevice::setVoiceLooping(unsigned voice, bool loop) {
  if (impl_->mixer) impl_->mixer->setLooping(voice, loop);
  if (impl_->context) impl_->al->alSourcei(voice, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

bool AudioDevice::voicePlaying(unsigned voice) const {
  if (impl_->mixer) return impl_->mixer->isPlaying(voice);
  if (!impl_->context) return false;
  // Stays at stopped if the query fails. A paused source also counts as not playing.
  ALint state = AL_STOPPED;
  impl_->al->alGetSourcei(voice, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

void AudioDevice::startOneShot(const AudioSource* owner, std::shared_ptr<AudioClip> clip, float volumeScale, float gain,
                               float pitch) {
  if (!clip) return;
  // Finished one-shots go first, so that a sound still playing is cut only when all 64 places are
  // really in use.
  reapOneShots();
  auto& shots = impl_->oneShots;
  if (shots.size() >= kMaxOneShots) {
    releaseVoice(shots.front().voice);
    shots.erase(shots.begin());
  }
  unsigned v = acquireVoice();
  // The device can run out of voices before the limit is reached. Releasing the oldest one-shot
  // puts its voice on the free list, where the second acquireVoice finds it.
  if (!v && !shots.empty()) {
    releaseVoice(shots.front().voice);
    shots.erase(shots.begin());
    v = acquireVoice();
  }
  if (!v) return;
  if (!attachClip(v, clip.get())) {
    releaseVoice(v);
    return;
  }
  setVoiceGain(v, gain * volumeScale);
  setVoicePitch(v, pitch);
  playVoice(v);
  notePlayed(clip->name());
  // Last, because the move empties clip, which is still needed above. The entry then keeps the
  // clip alive while it sounds.
  shots.push_back({owner, std::move(clip), v, volumeScale});
}

void AudioDevice::reapOneShots() {
  auto& shots = impl_->oneShots;
  // The predicate runs exactly once per entry, so each finished voice is released once.
  std::erase_if(shots, [&](const Impl::OneShot& s) {
    if (voicePlaying(s.voice)) return false;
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
                     [&](const Impl::OneShot& s) { return s.owner == owner && voicePlaying(s.voice); });
}

void AudioDevice::updateOneShots(const AudioSource* owner, float gain, float pitch) {
  for (auto& s : impl_->oneShots) {
    if (s.owner != owner) continue;
    setVoiceGain(s.voice, gain * s.scale);
    setVoicePitch(s.voice, pitch);
  }
}

}  // namespace bw
