/*
 * Checks a player that swaps between two audio sources, raising the new clip on one while the old
 * clip falls on the other. The tests start fades, step the game clock, and compare both the
 * sources' volumes and the level of each clip's tone in the mixed output. The player starts with
 * source 0 as current, so the first fade goes to source 1 and the next one back to source 0; many
 * expectations below depend on that alternation.
 */
#include "audio/DoubleAudioSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "audio/AudioProbe.h"
#include "platform/audio/AudioSource.h"
#include "support/Harness.h"

namespace bw {
namespace {

using test::Harness;

// In a window of six frames, 0.1 s, these tones complete 44 and 66 periods, so each can be
// measured while the other sounds.
constexpr double kLowHz = 440;
constexpr double kHighHz = 660;
// Six frames: a whole number of periods of both tones.
constexpr int kWindowFrames = 6;

class DoubleAudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AudioDevice::setMasterVolume(1);
    low = test::sineClip(2, kLowHz, "low");
    high = test::sineClip(2, kHighHz, "high");
    fader = &h.make("Fader").addComponent<DoubleAudioSource>();
  }

  // Levels of both tones per window over `windows` windows.
  struct Levels {
    std::vector<double> low, high;
  };
  // Advances the game by six frames per window, so listening also moves a running fade along.
  Levels listen(int windows) {
    Levels out;
    const int rate = AudioDevice::current()->sampleRate();
    for (int w = 0; w < windows; ++w) {
      std::vector<float> block = test::renderFrames(h, kWindowFrames);
      out.low.push_back(test::toneLevel(block, kLowHz, rate));
      out.high.push_back(test::toneLevel(block, kHighHz, rate));
    }
    return out;
  }
  // Gives the level that later measurements are divided by. With no duration and no delay the clip
  // is at full volume at once. It also changes the state: "low" is left looping on source 1, now
  // the current source, and 0.1 s has passed.
  double fullLevelOfLow() {
    fader->CrossFade(low, 1, 0, 0, true);
    return listen(1).low[0];
  }

  Harness h;
  std::shared_ptr<AudioClip> low, high;
  DoubleAudioSource* fader = nullptr;
};

// Runs with 0 to 3 sources already there. Existing ones must be taken in their order, and a third
// is left alone: the count afterwards is max(present, 2), so 2, 2, 2 and 3.
TEST_F(DoubleAudioSourceTest, TheSourcesOnItsObjectAreUsedAndMissingOnesAdded) {
  for (int present : {0, 1, 2, 3}) {
    SCOPED_TRACE(std::to_string(present) + " sources before");
    SceneObject& o = h.make("Player");
    std::vector<AudioSource*> before;
    for (int i = 0; i < present; ++i) before.push_back(&o.addComponent<AudioSource>());
    auto& d = o.addComponent<DoubleAudioSource>();
    std::vector<AudioSource*> after = o.componentsOf<AudioSource>();
    ASSERT_EQ(after.size(), std::size_t(std::max(present, 2)));
    EXPECT_EQ(d.source0(), after[0]);
    EXPECT_EQ(d.source1(), after[1]);
    if (present > 0) {
      EXPECT_EQ(d.source0(), before[0]);
    }
    if (present > 1) {
      EXPECT_EQ(d.source1(), before[1]);
    }
    EXPECT_NE(d.source0(), d.source1());
  }
}

TEST_F(DoubleAudioSourceTest, ALostSourceIsReplacedOnTheNextFrame) {
  AudioSource* first = fader->source1();
  h.engine().destroy(first);
  // The source is gone after this frame, and the player notices the loss in the following one,
  // which is why a null source 1 is expected in between.
  h.step();
  EXPECT_EQ(fader->source1(), nullptr);
  h.step();
  ASSERT_NE(fader->source1(), nullptr);
  EXPECT_NE(fader->source1(), fader->source0());
}

TEST_F(DoubleAudioSourceTest, CrossFadeIsHeardAsTheOldClipFallingAndTheNewOneRising) {
  const double full = fullLevelOfLow();
  ASSERT_GT(full, 0.1);
  // One second of fade is ten windows; two more show where it settles.
  fader->CrossFade(high, 1, 1, 0, true);
  Levels l = listen(12);
  for (int w = 0; w < 12; ++w) {
    SCOPED_TRACE("window " + std::to_string(w));
    // The ramp is linear in time: the window's middle gives the expected share.
    const double t = std::min(1.0, (w + 0.5) / 10.0);
    // For window 3 the middle is (3 + 0.5) / 10 = 0.35, so the old clip should be near 0.65 of
    // full and the new one near 0.35.
    EXPECT_NEAR(l.low[w] / full, 1 - t, 0.08);
    EXPECT_NEAR(l.high[w] / full, t, 0.08);
    if (w > 0 && w < 10) {
      EXPECT_LT(l.low[w], l.low[w - 1]);
      EXPECT_GT(l.high[w], l.high[w - 1]);
    }
  }
  EXPECT_LT(l.low.back() / full, 0.01) << "the old clip plays on silently";
  // The first fade raised the second source; this one goes back to the first.
  EXPECT_TRUE(fader->cur_is_source0);
  EXPECT_EQ(fader->CurrentSource(), fader->source0());
  EXPECT_EQ(fader->source0()->clip(), high);
  EXPECT_TRUE(fader->source1()->isPlaying());
  EXPECT_FLOAT_EQ(fader->source1()->volume(), 0.f);
}

TEST_F(DoubleAudioSourceTest, TheRampIsLinearOnTheGameClockAndFreezesAtTimeScaleZero) {
  fader->CrossFade(low, 0.8f, 1, 0, true);
  AudioSource* in = fader->source1();
  EXPECT_FLOAT_EQ(in->volume(), 0.f) << "the first step runs inside the call";
  EXPECT_TRUE(in->isPlaying());
  EXPECT_TRUE(in->loop());
  EXPECT_EQ(in->clip(), low);
  h.run(0.5);
  // Half of the one-second ramp toward 0.8 has passed, which gives 0.4.
  EXPECT_NEAR(in->volume(), 0.4f, 0.01f);
  h.engine().time().setTimeScale(0);
  h.run(2);
  EXPECT_NEAR(in->volume(), 0.4f, 0.01f) << "slow motion holds the fade";
  h.engine().time().setTimeScale(1);
  // Half a second of the ramp was left when time stopped; 0.6 s passes its end, where the volume
  // must be exactly the target.
  h.run(0.6);
  EXPECT_FLOAT_EQ(in->volume(), 0.8f);
}

TEST_F(DoubleAudioSourceTest, RampsEndOnTheStepThatReachesTheirEnd) {
  struct Case {
    const char* what;
    float start, end, duration;
    int frames;  // steps after the first, in frames, until the ramp is over
    float final;
  };
  // The first three cases need no frame at all, because the ramp finishes inside startRoutine.
  // Half a second is 30 frames, and the last two allow one more for the step that reaches the end.
  // Targets outside 0 to 1 end at the nearer limit.
  const Case cases[] = {
      {"same volume", 0.5f, 0.5f, 1, 0, 0.5f},        {"no duration", 0.2f, 0.9f, 0, 0, 0.9f},
      {"negative duration", 0.9f, 0.1f, -1, 0, 0.1f}, {"end above 1 is 1", 0, 3, 0.5f, 31, 1},
      {"end below 0 is 0", 1, -2, 0.5f, 31, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto& s = h.make("Speaker").addComponent<AudioSource>();
    // The ramp is started by itself on a separate source, so neither of the player's own sources
    // is involved.
    RoutineId id = fader->startRoutine(fader->FadeSource(&s, c.start, c.end, c.duration));
    h.step(c.frames);
    EXPECT_FALSE(fader->isRoutineRunning(id));
    EXPECT_FLOAT_EQ(s.volume(), c.final);
  }
}

TEST_F(DoubleAudioSourceTest, TheDelayWaitsOnGameTimeBeforeAnythingChanges) {
  fader->CrossFade(low, 1, 1, 0.5f, false);
  // Just short of the 0.5 s delay, even the choice of source must be unchanged; the next 0.1 s
  // crosses it.
  h.run(0.45);
  EXPECT_TRUE(fader->cur_is_source0);
  EXPECT_FALSE(fader->isPlaying());
  h.run(0.1);
  EXPECT_FALSE(fader->cur_is_source0);
  EXPECT_TRUE(fader->source1()->isPlaying());
  EXPECT_FALSE(fader->source1()->loop());
}

TEST_F(DoubleAudioSourceTest, TwoCrossFadesInOneFrameLeaveTheSecondClipCurrentAndTheFirstSilent) {
  const double full = fullLevelOfLow();
  h.run(0.2);
  // "low" is on source 1 here, so this fade takes source 0 and the one after it takes source 1
  // again, replacing "low" before it could fade.
  fader->CrossFade(high, 1, 1, 0, true);
  fader->CrossFade(nullptr, 1, 1, 0, false);
  // The second fade gives the music's source its (empty) clip; the first clip's ramp toward full
  // volume is stopped where it was, at 0.
  EXPECT_FALSE(fader->cur_is_source0);
  EXPECT_EQ(fader->CurrentSource()->clip(), nullptr);
  EXPECT_EQ(fader->source0()->clip(), high);
  EXPECT_FLOAT_EQ(fader->source0()->volume(), 0.f);
  Levels l = listen(12);
  for (int w = 0; w < 12; ++w) {
    SCOPED_TRACE("window " + std::to_string(w));
    EXPECT_LT(l.high[w] / full, 0.01) << "the first clip is never heard";
    EXPECT_LT(l.low[w] / full, 0.01) << "the music before falls silent";
  }
  EXPECT_TRUE(fader->source0()->isPlaying()) << "it plays on at volume 0";
}

TEST_F(DoubleAudioSourceTest, ACrossFadeToNoClipFadesTheMusicOut) {
  const double full = fullLevelOfLow();
  fader->CrossFade(nullptr, 1, 1, 0, false);
  Levels l = listen(12);
  EXPECT_GT(l.low[0] / full, 0.85);
  // The fade lasts ten windows, so each of windows 1 to 9 must be quieter than the one before.
  for (int w = 1; w < 10; ++w) EXPECT_LT(l.low[w], l.low[w - 1]) << "window " << w;
  EXPECT_LT(l.low.back() / full, 0.01);
  EXPECT_FALSE(fader->CurrentSource()->isPlaying());
}

TEST_F(DoubleAudioSourceTest, MutingLeavesTheRampsRunningAndUnmutingBringsBackTheirVolumes) {
  const double full = fullLevelOfLow();
  fader->CrossFade(high, 1, 1, 0, true);
  h.run(0.2);
  fader->MuteOnOff(true);
  EXPECT_TRUE(fader->source0()->mute());
  EXPECT_TRUE(fader->source1()->mute());
  Levels muted = listen(3);
  EXPECT_LT(muted.low.back() + muted.high.back(), 0.001);
  // The fade has run for 0.2 s and then three windows of 0.1 s, so the volume should be near 0.5
  // even though nothing was heard.
  const float reached = fader->source0()->volume();
  EXPECT_GT(reached, 0.45f) << "the fade went on while muted";
  fader->MuteOnOff(false);
  Levels back = listen(1);
  EXPECT_GT(back.high[0] / full, 0.45);
  EXPECT_FALSE(fader->source0()->mute());
  h.run(1);
  EXPECT_FLOAT_EQ(fader->source0()->volume(), 1.f);
  EXPECT_FLOAT_EQ(fader->source1()->volume(), 0.f);
}

TEST_F(DoubleAudioSourceTest, UpdateVolumeReachesTheMusicHeardAndKeepsTheFadedOutClipSilent) {
  const double full = fullLevelOfLow();
  fader->CrossFade(high, 1, 1, 0, true);
  h.run(1.2);
  AudioSource* heard = fader->CurrentSource();
  // Which source fell silent depends on how many fades came before, so it is worked out from the
  // current one.
  AudioSource* fadedOut = heard == fader->source0() ? fader->source1() : fader->source0();
  fader->UpdateVolume(0.5f);
  EXPECT_FLOAT_EQ(heard->volume(), 0.5f);
  EXPECT_FLOAT_EQ(fadedOut->volume(), 0.f);
  EXPECT_TRUE(fadedOut->isPlaying());
  h.step();
  Levels l = listen(2);
  EXPECT_NEAR(l.high.back() / full, 0.5, 0.03);
  EXPECT_LT(l.low.back() / full, 0.01) << "the level's old music does not come back";

  // During a fade the ramp has the last word on its next step.
  fader->CrossFade(low, 1, 1, 0, true);
  fader->UpdateVolume(0.9f);
  EXPECT_FLOAT_EQ(fader->CurrentSource()->volume(), 0.9f);
  // One frame into the one-second ramp the volume is about 1/60, or 0.017, so the 0.9 set by hand
  // is already overwritten.
  h.step();
  EXPECT_LT(fader->CurrentSource()->volume(), 0.1f);
}

TEST_F(DoubleAudioSourceTest, IsPlayingWhileEitherSourcePlays) {
  EXPECT_FALSE(fader->isPlaying());
  auto blip = test::sineClip(0.1, kLowHz, "blip");
  fader->CrossFade(blip, 1, 0, 0, false);
  EXPECT_TRUE(fader->isPlaying());
  // The clip lasts 0.1 s and does not loop, so both sources are idle after 0.2 s.
  h.run(0.2);
  EXPECT_FALSE(fader->isPlaying());
}

}  // namespace
}  // namespace bw
