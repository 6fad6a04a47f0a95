#include "platform/audio/SoftwareMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace bw {
namespace {

constexpr int kRate = 44100;
// A centred mono voice, in each of the two channels.
const float kCentre = float(std::pow(10.0, -4.5 / 20));

SoftwareMixer::Samples samplesOf(std::vector<std::int16_t> data, int channels = 1, int rate = kRate) {
  return {std::make_shared<const std::vector<std::int16_t>>(std::move(data)), channels, rate, nullptr};
}

class Mixer : public ::testing::Test {
 protected:
  // A voice of `mixer` playing `samples` from their start.
  unsigned playing(SoftwareMixer::Samples samples, float gain = 1, float pitch = 1, bool loop = false) {
    const unsigned v = mixer.newVoice();
    EXPECT_NE(v, 0u);
    mixer.setSamples(v, std::move(samples));
    mixer.setGain(v, gain);
    mixer.setPitch(v, pitch);
    mixer.setLooping(v, loop);
    mixer.play(v);
    return v;
  }
  // The next `frames` frames, interleaved left/right.
  std::vector<float> mix(std::int64_t frames) {
    std::vector<float> out(std::size_t(frames) * 2, 99.f);  // mixing overwrites, never adds to, what was there
    mixer.mix(out.data(), frames);
    return out;
  }
  static std::vector<float> channel(const std::vector<float>& mixed, int c) {
    std::vector<float> out;
    for (std::size_t i = std::size_t(c); i < mixed.size(); i += 2) out.push_back(mixed[i]);
    return out;
  }
  static void expectNear(const std::vector<float>& got, const std::vector<float>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6f) << "frame " << i;
  }

  SoftwareMixer mixer{kRate};
};

TEST_F(Mixer, MonoSitsInTheMiddleAndStereoKeepsItsSides) {
  struct Case {
    const char* what;
    std::vector<std::int16_t> data;
    int channels;
    std::vector<float> left, right;
  };
  const Case cases[] = {
      {"mono", {16384, -32768}, 1, {0.5f * kCentre, -kCentre, 0}, {0.5f * kCentre, -kCentre, 0}},
      {"stereo", {16384, 0, 0, -16384}, 2, {0.5f, 0, 0}, {0, -0.5f, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const unsigned v = playing(samplesOf(c.data, c.channels));
    const auto out = mix(3);
    expectNear(channel(out, 0), c.left);
    expectNear(channel(out, 1), c.right);
    EXPECT_FALSE(mixer.isPlaying(v)) << "past its last frame";
  }
}

TEST_F(Mixer, PitchAndSampleRateStepThroughTheSamplesWithLinearInterpolation) {
  // Each output frame lands between two sample frames and takes the straight line between them;
  // past the last frame the line runs to silence, and the voice stops on reaching the end.
  const std::vector<std::int16_t> ramp = {0, 8192, 16384, -16384};
  struct Case {
    const char* what;
    float pitch;
    int rate;
    std::vector<float> left;  // in units of the samples' full scale
  };
  const Case cases[] = {
      {"as recorded", 1, kRate, {0, 0.25f, 0.5f, -0.5f, 0, 0}},
      {"half speed", 0.5f, kRate, {0, 0.125f, 0.25f, 0.375f, 0.5f, 0, -0.5f, -0.25f, 0}},
      {"half the rate", 1, kRate / 2, {0, 0.125f, 0.25f, 0.375f, 0.5f, 0, -0.5f, -0.25f, 0}},
      {"double speed", 2, kRate, {0, 0.5f, 0}},
      {"1.5 times", 1.5f, kRate, {0, 0.375f, -0.5f, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const unsigned v = playing(samplesOf(ramp, 1, c.rate), 1, c.pitch);
    std::vector<float> want;
    for (float x : c.left) want.push_back(x * kCentre);
    expectNear(channel(mix(std::int64_t(want.size())), 0), want);
    EXPECT_FALSE(mixer.isPlaying(v));
  }
}

TEST_F(Mixer, ALoopRunsOnFromItsStartUntilSwitchedOffAndStopSilencesAtOnce) {
  const unsigned v = playing(samplesOf({16384, 0, -16384}), 1, 0.5f, true);
  // Between the last frame and the first again, the line leads back to the start.
  const std::vector<float> pass = {0.5f, 0.25f, 0, -0.25f, -0.5f, 0};
  std::vector<float> want;
  for (int i = 0; i < 3; ++i)
    for (float x : pass) want.push_back(x * kCentre);
  expectNear(channel(mix(18), 0), want);
  EXPECT_TRUE(mixer.isPlaying(v));

  mixer.setLooping(v, false);  // this pass is the last
  auto out = channel(mix(8), 0);
  EXPECT_NEAR(out[4], -0.5f * kCentre, 1e-6f);
  EXPECT_NEAR(out[5], -0.25f * kCentre, 1e-6f) << "the last frame now runs to silence";
  EXPECT_EQ(out[6], 0.f);
  EXPECT_FALSE(mixer.isPlaying(v));

  mixer.setLooping(v, true);
  mixer.play(v);
  mix(100);
  mixer.stop(v);
  EXPECT_FALSE(mixer.isPlaying(v));
  for (float x : mix(10)) EXPECT_EQ(x, 0.f);
}

TEST_F(Mixer, AGainChangeGlidesOverTheNextStepAndAStartDoesNot) {
  const std::vector<std::int16_t> loud(std::size_t(SoftwareMixer::kStepFrames) * 4, 16384);
  // Played at half gain, the first frame is already at half.
  const unsigned v = playing(samplesOf(loud), 0.5f);
  EXPECT_NEAR(channel(mix(4), 0)[0], 0.25f * kCentre, 1e-6f);

  struct Case {
    const char* what;
    std::function<void()> change;
    float from, to;  // the voice's level before and after, of full scale
  };
  const Case cases[] = {
      {"voice gain", [&] { mixer.setGain(v, 1); }, 0.5f, 1},
      {"listener gain", [&] { mixer.setListenerGain(0.25f); }, 1, 0.25f},
      {"both to silence", [&] { mixer.setGain(v, 0), mixer.setListenerGain(1); }, 0.25f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    // Longer than one step: the glide spans the first step, and the rest stays at the new level.
    const auto left = channel(mix(SoftwareMixer::kStepFrames + 10), 0);
    const float from = 0.5f * c.from * kCentre, to = 0.5f * c.to * kCentre;
    EXPECT_NEAR(left[0], from, 1e-5f);
    EXPECT_NEAR(left[SoftwareMixer::kStepFrames / 2], (from + to) / 2, 1e-4f);
    EXPECT_NEAR(left[SoftwareMixer::kStepFrames], to, 1e-6f);
    EXPECT_NEAR(left.back(), to, 1e-6f);
  }
  EXPECT_TRUE(mixer.isPlaying(v)) << "silence keeps playing";
}

TEST_F(Mixer, VoicesAddUpAndSamplesThatAreNoSoundPlayNothing) {
  playing(samplesOf({8192, 8192}));
  playing(samplesOf({8192, 8192}), 0.5f);
  playing(samplesOf({4096, 4096, 4096, 4096}, 2));
  const auto out = mix(2);
  EXPECT_NEAR(out[0], 0.375f * kCentre + 0.125f, 1e-6f);
  EXPECT_NEAR(out[1], 0.375f * kCentre + 0.125f, 1e-6f);

  for (auto bad : {samplesOf({1, 2, 3}, 3), samplesOf({1, 2}, 1, 0), SoftwareMixer::Samples{}, samplesOf({})}) {
    const unsigned v = playing(bad);
    EXPECT_FALSE(mixer.isPlaying(v));
  }
  EXPECT_FALSE(mixer.isPlaying(0)) << "no such voice";
}

TEST_F(Mixer, VoicesRunOutAtTheirBound) {
  unsigned last = 0;
  for (unsigned i = 0; i < SoftwareMixer::kMaxVoices; ++i) last = mixer.newVoice();
  EXPECT_EQ(last, SoftwareMixer::kMaxVoices);
  EXPECT_EQ(mixer.newVoice(), 0u);
}

}  // namespace
}  // namespace bw
