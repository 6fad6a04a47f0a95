/*
 * Checks that a clip streamed from its file mixes to the same samples as its whole decode, holds
 * little memory, spreads its decoding evenly, and warns once and falls silent when its file is cut
 * short or removed. The tests write a generated sound into a temporary directory, load it as a
 * clip, and mostly play its stream on a bare software mixer, reading the stream's own counters for
 * its cost. The last test goes through an AudioSource and the harness's running engine instead.
 */
#include "platform/audio/AudioStream.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <random>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoftwareMixer.h"
#include "platform/io/Log.h"
#include "support/Harness.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
// The files and the mixers share this rate, so at pitch 1 one frame of the file makes one frame of
// the mix.
constexpr int kRate = 44100;
constexpr double kSeconds = 6;  // long enough to be streamed

// A tone that glides up with a little noise on it, different on each side, so that a frame read from
// the wrong place or the wrong channel shows in the mix.
std::vector<std::int16_t> music(int channels) {
  // The fixed seed gives the same noise on each run, so a mismatch comes back at the same sample.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> noise(-600, 600);
  const auto frames = std::size_t(kSeconds * kRate);
  std::vector<std::int16_t> out(frames * std::size_t(channels));
  for (std::size_t f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c) {
      const double t = double(f) / kRate;
      // Channel 0 starts at 220 Hz and channel 1 at 440. As hz is itself multiplied by t below,
      // the tone climbs faster than hz does: on channel 0 hz nears 440 at the end, while the
      // frequency heard nears 660.
      const double hz = 220 * (1 + c) * (1 + t / kSeconds);
      // Samples are interleaved: in stereo, frame 10 has its left sample at index 20 and its right
      // at 21. The peak is 12000 + 600, well inside 16 bits.
      out[f * std::size_t(channels) + std::size_t(c)] =
          std::int16_t(std::lround(12000 * std::sin(2 * std::numbers::pi * hz * t)) + noise(random));
    }
  return out;
}

void writeSound(const fs::path& path, int format, int channels) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = channels;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  const auto samples = music(channels);
  // The count is in frames, not samples: stereo has 529200 samples, which is 264600 frames.
  sf_writef_short(f, samples.data(), sf_count_t(samples.size()) / channels);
  sf_close(f);
}

constexpr int kOgg = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
constexpr int kWav = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

class Streaming : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's files.
    dir = fs::temp_directory_path() / ("bw-stream-" + std::to_string(getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::shared_ptr<AudioClip> clipFile(const char* name, int format, int channels) {
    writeSound(dir / name, format, channels);
    auto clip = AudioClip::load(dir / name);
    // A fatal ASSERT cannot be used in a function that returns a value, so callers check for null
    // themselves.
    EXPECT_NE(clip, nullptr);
    return clip;
  }
  // Starts a voice on either route: samples carries a whole decode or a stream, with the other
  // left null. The setup calls are the same for both, so a difference in the mix comes from the
  // source alone.
  static unsigned voiceOf(SoftwareMixer& mixer, SoftwareMixer::Samples samples, float pitch, bool loop) {
    const unsigned v = mixer.newVoice();
    mixer.setSamples(v, std::move(samples));
    mixer.setPitch(v, pitch);
    mixer.setLooping(v, loop);
    mixer.play(v);
    return v;
  }

  fs::path dir;
};

TEST_F(Streaming, AStreamedClipMixesTheSameSamplesAsItsWholeDecode) {
  struct Case {
    const char* what;
    int format;
    int channels;
    float pitch;
    bool loop;
    double seconds;    // mixed in all
    double stopAfter;  // then stopped and played again from the start; 0 never
  };
  // The sound lasts 6 seconds at pitch 1. At 1.5 times a pass takes 4 seconds, so 9 seconds cross
  // the loop's end twice; at a hundred times a pass takes 0.06 seconds, so one second crosses it
  // many times.
  const Case cases[] = {
      {"ogg across the loop's end", kOgg, 1, 1, true, 7, 0},
      {"stereo at 1.5 times, looping twice", kWav, 2, 1.5f, true, 9, 0},
      {"ogg at half speed", kOgg, 1, 0.5f, false, 4, 0},
      {"to its end without a loop", kOgg, 1, 1, false, 7, 0},
      {"stopped part way and played again", kWav, 2, 1, false, 4, 2},
      {"a hundred times as fast, looping", kOgg, 1, 100, true, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Log::Capture log;
    auto clip = clipFile(c.format == kOgg ? "theme.ogg" : "theme.wav", c.format, c.channels);
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->streamed());
    EXPECT_NEAR(clip->length(), kSeconds, 0.001);
    SoftwareMixer whole(kRate), streamed(kRate);
    auto stream = clip->openStream();
    ASSERT_NE(stream, nullptr);
    const unsigned a =
        voiceOf(whole, {clip->samples(), clip->channels(), clip->sampleRate(), nullptr}, c.pitch, c.loop);
    const unsigned b = voiceOf(streamed, {nullptr, clip->channels(), clip->sampleRate(), stream}, c.pitch, c.loop);
    // Mixed as the device does, a chunk at a time, with a gain change now and then to glide over.
    std::vector<float> outA(AudioDevice::kRenderChunkFrames * 2), outB(outA.size());
    const auto chunks = std::int64_t(c.seconds * kRate) / AudioDevice::kRenderChunkFrames;
    const auto stopAt = std::int64_t(c.stopAfter * kRate) / AudioDevice::kRenderChunkFrames;
    double energy = 0;
    for (std::int64_t i = 0; i < chunks; ++i) {
      // stopAt is 0 for cases that never stop, so the second test keeps them from restarting at
      // chunk 0.
      if (i == stopAt && c.stopAfter > 0) {
        whole.stop(a);
        streamed.stop(b);
        whole.play(a);
        streamed.play(b);
      }
      // Chunks 3, 10, 17, 24 and 31 set gains of 0.75, 0, 0.5, 1 and 0.25, and then the cycle
      // repeats. Both mixers must get the change before the same chunk or their glides would
      // differ.
      if (i % 7 == 3) {
        whole.setGain(a, float(i % 5) / 4);
        streamed.setGain(b, float(i % 5) / 4);
      }
      whole.mix(outA.data(), AudioDevice::kRenderChunkFrames);
      streamed.mix(outB.data(), AudioDevice::kRenderChunkFrames);
      for (std::size_t s = 0; s < outA.size(); ++s) {
        // Compared exactly, with no tolerance, so even a rounding difference between the two
        // routes fails.
        ASSERT_EQ(outA[s], outB[s]) << "chunk " << i << ", sample " << s;
        energy += double(outA[s]) * outA[s];
      }
      ASSERT_EQ(whole.isPlaying(a), streamed.isPlaying(b)) << "chunk " << i;
      // However long the music, the stream holds its window, the file's last read and the first frame.
      EXPECT_LE(stream->heldBytes(),
                (2 * std::size_t(AudioStream::kWindowFrames) + 1) * std::size_t(c.channels) * sizeof(std::int16_t));
    }
    EXPECT_GT(energy, 1) << "the comparison was of silence";
    // Without a loop the voice should still play only if the mix is shorter than the sound: at
    // half speed 4 seconds is less than 12, but 7 is not less than 6.
    EXPECT_EQ(whole.isPlaying(a), c.loop || c.seconds < kSeconds / c.pitch);
    EXPECT_EQ(log.count(LogLevel::Warning), 0);
  }
}

TEST_F(Streaming, AStreamHoldsAFewChunksWhereTheWholeDecodeHoldsTheMusic) {
  auto clip = clipFile("theme.wav", kWav, 2);
  ASSERT_NE(clip, nullptr);
  auto stream = clip->openStream();
  ASSERT_NE(stream, nullptr);
  SoftwareMixer mixer(kRate);
  const unsigned v = voiceOf(mixer, {nullptr, 2, kRate, stream}, 1, true);
  std::vector<float> out(std::size_t(kRate) * 2);
  std::size_t most = 0;
  // Eight seconds of a 6-second loop take the stream past its end and back to the start.
  for (int second = 0; second < 8; ++second) {
    mixer.mix(out.data(), kRate);
    most = std::max(most, stream->heldBytes());
  }
  EXPECT_TRUE(mixer.isPlaying(v));
  const std::size_t wholeBytes = clip->samples()->size() * sizeof(std::int16_t);
  // The whole decode is 264600 frames of two 16-bit samples, 1058400 bytes, so the stream must
  // stay under a fifth of that, 211680.
  EXPECT_LT(most * 5, wholeBytes) << most << " bytes held while streaming, " << wholeBytes << " decoded whole";
}

TEST_F(Streaming, EachFramesMixDecodesAboutWhatItPlays) {
  auto clip = clipFile("theme.ogg", kOgg, 2);
  ASSERT_NE(clip, nullptr);
  auto stream = clip->openStream();
  ASSERT_NE(stream, nullptr);
  SoftwareMixer mixer(kRate);
  voiceOf(mixer, {nullptr, 2, kRate, stream}, 1, false);
  // A game frame's worth of sound per step, as the silent device mixes it.
  constexpr std::int64_t kFrame = kRate / 60;
  std::vector<float> out(std::size_t(kFrame) * 2);
  std::int64_t most = 0, steps = 0, idle = 0;
  // Up to where the lead reaches the sound's end, after which there is less left to read.
  const std::int64_t until = std::int64_t(kSeconds * kRate) - AudioStream::kLeadFrames - 2 * kFrame;
  for (std::int64_t played = 0; played < until; played += kFrame) {
    // Counted as a difference around each mix, so frames decoded while the stream was opened are
    // left out.
    const std::int64_t before = stream->decodedFrames();
    mixer.mix(out.data(), kFrame);
    const std::int64_t decoded = stream->decodedFrames() - before;
    most = std::max(most, decoded);
    idle += decoded == 0;
    ++steps;
  }
  // A step is 735 frames, so even with no lead there would be 358 steps at most; this makes sure
  // the lead leaves enough of them to judge by.
  ASSERT_GT(steps, 300);
  // Never a window's worth at once: a step decodes what it plays, and a little more.
  EXPECT_LE(most, kFrame + 2) << "a step decoded " << most << " frames";
  EXPECT_EQ(idle, 0) << idle << " of " << steps << " steps decoded nothing while others caught up";
}

TEST_F(Streaming, ClipsUnderFiveSecondsAreDecodedWhole) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = kWav;
  SNDFILE* f = sf_open((dir / "pop.wav").c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr);
  const std::vector<std::int16_t> pop(std::size_t(kRate * 4.9), 1000);
  sf_writef_short(f, pop.data(), sf_count_t(pop.size()));
  sf_close(f);
  auto clip = AudioClip::load(dir / "pop.wav");
  ASSERT_NE(clip, nullptr);
  EXPECT_FALSE(clip->streamed());
  EXPECT_EQ(clip->openStream(), nullptr);
  EXPECT_FALSE(AudioClip::fromSamples(music(1), 1, kRate)->streamed()) << "a clip made in memory has no file";
}

TEST_F(Streaming, AFileDamagedMidStreamWarnsOnceAndFallsSilent) {
  Log::Capture log;
  auto clip = clipFile("theme.ogg", kOgg, 1);
  ASSERT_NE(clip, nullptr);
  SoftwareMixer mixer(kRate);
  const unsigned v = voiceOf(mixer, {nullptr, 1, kRate, clip->openStream()}, 1, true);
  std::vector<float> out(std::size_t(kRate) * 2);
  mixer.mix(out.data(), kRate);
  ASSERT_TRUE(mixer.isPlaying(v));
  // Cuts the file in place while the stream has it open, one second into the sound, so the damage
  // is met during play.
  fs::resize_file(dir / "theme.ogg", fs::file_size(dir / "theme.ogg") / 4);
  // The voice loops, so it would not stop by itself. Each pass overwrites out, and the silence
  // check below therefore covers the third second only.
  for (int second = 0; second < 3; ++second) mixer.mix(out.data(), kRate);
  EXPECT_FALSE(mixer.isPlaying(v));
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float s) { return s == 0; }));
  // Playing it again finds the file no longer the sound it was, and says nothing more.
  EXPECT_EQ(clip->openStream(), nullptr);
  // One warning covers both the failed read during play and the failed reopening.
  ASSERT_EQ(log.count(LogLevel::Warning), 1);
  EXPECT_TRUE(log.contains("theme.ogg")) << log.messages().front();
}

TEST_F(Streaming, AFileRemovedWhilePlayingPlaysOnAndThenWarnsOnceAndFallsSilent) {
  test::Harness h;
  auto clip = clipFile("theme.ogg", kOgg, 1);
  ASSERT_NE(clip, nullptr);
  auto& s = h.make("music").addComponent<AudioSource>();
  s.setClip(clip);
  s.setLoop(true);
  s.play();
  h.run(1);
  // On POSIX systems a removed file stays readable through a handle already open, which is why the
  // sound can go on.
  fs::remove(dir / "theme.ogg");
  // What is open keeps being read, across the loop's end too.
  h.run(kSeconds);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_GT(AudioDevice::current()->lastRms(), 0.01f);
  EXPECT_EQ(h.warnings(), 0);
  // Each play() has to open the file afresh and fails. The second round shows that the warning is
  // not repeated.
  for (int i = 0; i < 2; ++i) {
    s.play();
    h.step();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(AudioDevice::current()->lastRms(), 0.f);
  }
  EXPECT_EQ(h.warnings(), 1);
}

}  // namespace
}  // namespace bw
