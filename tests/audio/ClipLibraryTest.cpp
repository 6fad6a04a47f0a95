// The game's clip library as baked: every sound the game asks for by name is there, and every
// clip is audible without clipping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/AudioControl.h"
#include "audio/DoubleAudioSource.h"
#include "core/Events.h"
#include "core/GameConfig.h"
#include "core/SoundEvent.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/Resources.h"
#include "platform/loop/Engine.h"
#include "support/Harness.h"
#include "support/SoundFiles.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

// The zero defaults double as the result for an unreadable file, and they fail the length and
// loudness checks below.
struct Levels {
  double peak = 0;
  double rms = 0;
  double seconds = 0;
};

// Takes the peak and the root mean square over the samples of all channels together.
Levels measure(const fs::path& file) {
  const test::SoundSamples sound = test::readSoundFile(file);
  if (sound.rate == 0) return {};
  const std::vector<float>& samples = sound.samples;
  Levels out;
  double sum = 0;
  for (float x : samples) {
    out.peak = std::max(out.peak, double(std::fabs(x)));
    sum += double(x) * x;
  }
  out.rms = samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
  // Samples are interleaved, so the count is divided by the channels first: 88200 samples in 2
  // channels at 44100 per second last 1 s.
  out.seconds = double(samples.size()) / sound.channels / sound.rate;
  return out;
}

TEST(ClipLibrary, EveryBakedClipIsAudibleAndUnclipped) {
  int clips = 0;
  for (const char* kind : {"Music", "SFX"}) {
    for (const auto& e : fs::directory_iterator(fs::path(BW_CONTENT_DIR) / "audio" / kind)) {
      if (e.path().extension() != ".ogg") continue;
      SCOPED_TRACE(e.path().filename().string());
      const Levels l = measure(e.path());
      EXPECT_GT(l.seconds, 0.02);
      EXPECT_GT(l.rms, 0.02) << "too quiet to hear";
      EXPECT_LT(l.peak, 0.99) << "clipped";
      EXPECT_LE(l.seconds, 65) << "scores stay short so that baking stays fast";
      ++clips;
    }
  }
  // Without a minimum count the test would pass on empty folders, since the loop would have
  // nothing to check.
  EXPECT_GE(clips, 20);
}

// The sounds raised by name, through the controller of the game's template, with no warning.
TEST(ClipLibrary, TheNamedSoundsOfTheGamePlay) {
  // The harness must come first, because Engine::current() and the controller depend on the engine
  // it brings up.
  test::Harness h;
  Engine::current().resources().setRoots({BW_CONTENT_DIR});
  Engine::current().resources().clearCache();
  GameConfig::RestoreStartValuesForTesting();
  GameConfig::SoundOn = true;
  GameConfig::MusicOn = true;
  GameConfig::GlobalVolume = 1;
  AudioControl* control = AudioControl::FindOrCreate();
  ASSERT_NE(control, nullptr);
  const char* names[] = {"soap-pickup-1", "soap-pickup-2", "spell-activate", "level-won",
                         "level-lost",    "level-won-end", "level-lost-end"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    // Clearing per name lets the log be compared with exactly one entry, so a sound that plays
    // twice fails as well.
    AudioDevice::clearPlayedLog();
    Events::instance().Raise(SoundEvent(name, SoundEvent::SoundType::SFX, nullptr, 1, 1, false));
    EXPECT_EQ(AudioDevice::playedLog(), std::vector<std::string>{name});
    // The device mixes during a step, so the peak can be read after one frame; the clip must
    // therefore be audible from its very start.
    h.step();
    EXPECT_GT(AudioDevice::current()->lastPeak(), 0.01f);
    // Stopped so that the next name's peak cannot come from the tail of this one.
    control->object().findChild("Sound")->component<AudioSource>()->stop();
  }
  EXPECT_EQ(h.warnings(), 0);
  // The roots, the resource cache and the game settings are shared with later tests, so they are
  // put back here.
  Engine::current().resources().setRoots({});
  Engine::current().resources().clearCache();
  GameConfig::RestoreStartValuesForTesting();
}

}  // namespace
}  // namespace bw
