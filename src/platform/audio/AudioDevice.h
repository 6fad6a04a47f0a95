#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace bw {

class AudioClip;
class AudioSource;

// The process-wide sound device. Only a shown window asks for a real output, played by OpenAL;
// headless runs and tests mix into memory through a loopback device of our own, which never loads
// OpenAL nor looks for sound cards or sound servers, and so does a run whose output cannot be
// opened. AudioSystem renders that mix in step with the frame clock, so sounds start and finish as
// they would on speakers.
class AudioDevice {
 public:
  enum class Mode {
    // Whatever is open; loopback when nothing is.
    Auto,
    // The default output, falling back to loopback when there is none.
    Output,
    // Always loopback: silent, rendered only when asked.
    Loopback,
  };

  // Opens the device if none is open. An explicit Loopback request reopens a real output as
  // loopback, an explicit Output request retries a loopback that was asked for; Auto takes
  // whatever is open.
  static AudioDevice& open(Mode mode = Mode::Auto);
  // The open device, or null.
  static AudioDevice* current();
  // Closes the device; clips and sources make new voices and buffers if one is opened again.
  static void close();
  // Grows each time a device is opened; voices and buffers made for an earlier opening are void.
  static std::uint64_t generation();

  // Listener gain, 0..1, kept across device openings.
  static void setMasterVolume(float volume);
  static float masterVolume();

  // Names of the clips started (played or played once), in order.
  static const std::vector<std::string>& playedLog();
  static void clearPlayedLog();

  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  bool isLoopback() const;
  int sampleRate() const;
  // Output channels of the mix (2).
  int channelCount() const { return 2; }

  // Loopback only: mixes `frames` sample frames (one sample per channel each), kRenderChunkFrames
  // at a time. Does nothing on a real output, which mixes by itself.
  void render(std::int64_t frames);
  // At most kMaxRenderSeconds.
  void renderSeconds(double seconds);
  static constexpr std::int64_t kRenderChunkFrames = 4096;
  static constexpr double kMaxRenderSeconds = 60;
  // The last chunk rendered, interleaved left/right, -1..1; the level and peak below are over the
  // whole of the last render.
  const std::vector<float>& lastBlock() const;
  float lastRms() const;
  float lastPeak() const;
  std::int64_t renderedFrames() const;

  // Loopback only: from now on every mixed sample also goes to `file` (16-bit stereo WAV), so a
  // silent run can be listened to and measured afterwards. False, with `error` set, when the file
  // cannot be written or the device is a real output. A second call replaces the first file.
  bool writeMixTo(const std::filesystem::path& file, std::string& error);
  // Finishes the file being written, if any. False, with `error` set, when any of the mix could not
  // be written, or the mix went past what a WAV file can hold (its sizes are 32 bits): then the
  // file ends where that happened.
  bool stopWritingMix(std::string& error);
  // Bytes of samples a mix file may take; by default just under what a WAV file's size can say.
  static void setMixFileLimit(std::uint64_t bytes);
  static constexpr std::uint64_t kMaxMixFileBytes = 0xFFFFFFFFull - 4096;

  // Holds a real output still while the game is in the background, and lets it go on after;
  // a loopback device needs nothing, since it only mixes as frames are stepped.
  void setPaused(bool paused);
  bool isPaused() const;

  // Lets go of the voices of one-shots that have finished.
  void reapOneShots();
  // One-shots holding a voice, over all sources (finished ones until they are reaped).
  int oneShotCount() const;

 private:
  // Appends a block of the mix to the mix file, within its limit.
  void writeMix(const float* samples, std::int64_t frames);
  friend class AudioSource;
  struct Impl;

  AudioDevice();
  bool openOutput(std::string& why);
  void openLoopback();

  // A fresh voice set up for flat, unpositioned playback: no clip, gain 1, pitch 1, no loop; 0 when
  // the device has none left.
  unsigned acquireVoice();
  void releaseVoice(unsigned voice);
  // Stops the voice and gives it `clip` (or nothing) to play from its start. False when there is
  // nothing to play.
  bool attachClip(unsigned voice, AudioClip* clip);
  // From the start of its clip.
  void playVoice(unsigned voice);
  void stopVoice(unsigned voice);
  void setVoiceGain(unsigned voice, float gain);
  void setVoicePitch(unsigned voice, float pitch);
  void setVoiceLooping(unsigned voice, bool loop);
  bool voicePlaying(unsigned voice) const;
  void startOneShot(const AudioSource* owner, std::shared_ptr<AudioClip> clip, float volumeScale, float gain,
                    float pitch);
  void stopOneShots(const AudioSource* owner);
  bool oneShotsPlaying(const AudioSource* owner) const;
  // Gain before the one-shot's own scale, and pitch, for every one-shot of `owner`.
  void updateOneShots(const AudioSource* owner, float gain, float pitch);
  static void notePlayed(const std::string& name);

  std::unique_ptr<Impl> impl_;
};

}  // namespace bw
