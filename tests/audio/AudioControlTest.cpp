/*
 * Raises sound events and checks which source plays them, at what volume and pitch, and for how
 * long. Effects and music events go to the fixed "Sound" and "Music" children, pitched events to a
 * temporary source, and fading events to the pair of sources in DoubleAudioSource. Results are
 * read from the sources' own state, from the device's log of played clips, and from the level of a
 * tone in the mixed output. Engine resources, GameConfig and the device's volume and log are
 * shared state, so the fixture sets them up before it creates the controller.
 */
#include "audio/AudioControl.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioProbe.h"
#include "audio/DoubleAudioSource.h"
#include "core/Events.h"
#include "core/GameConfig.h"
#include "core/SoundEvent.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/Content.h"
#include "platform/content/Resources.h"
#include "platform/loop/Engine.h"
#include "support/Harness.h"
#include "support/SoundFiles.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using Type = SoundEvent::SoundType;

// Each kind of sound has its own frequency, so its share can be measured while others play. Over
// the 0.1 s window that level() uses, the four tones complete 44, 66, 88 and 55 whole periods,
// which keeps one from leaking into the measurement of another.
constexpr double kToneHz = 440;   // the library effect "tone"
constexpr double kThemeHz = 660;  // the library music "theme"
constexpr double kClipHz = 880;   // clips carried by events
constexpr double kLevelHz = 550;  // the level music

// A failed ASSERT leaves just this helper, not SetUp, so the fixture goes on after a failed write
// and the test is still marked as failed.
void writeOgg(const fs::path& path, const std::vector<std::int16_t>& samples) {
  ASSERT_TRUE(test::writeOggClip(path, samples, test::kClipRate)) << path;
}

// The controller from the game's own template, with a small clip library of its own searched
// first: an effect "tone", and "theme" as music only.
class AudioControlTest : public ::testing::Test {
 protected:
  // The order matters: the start values are restored before the switches are set, and the clip
  // files are written and the search roots chosen before the controller is created.
  void SetUp() override {
    GameConfig::RestoreStartValuesForTesting();
    GameConfig::SoundOn = true;
    GameConfig::MusicOn = true;
    GameConfig::GlobalVolume = 1;
    AudioDevice::setMasterVolume(1);
    // The process id keeps test processes that run at the same time from sharing, and later
    // deleting, one directory.
    dir = fs::temp_directory_path() / ("bw-audio-control-" + std::to_string(getpid()));
    writeOgg(dir / "audio/SFX/tone.ogg", test::sineSamples(0.5, kToneHz));
    writeOgg(dir / "audio/Music/theme.ogg", test::sineSamples(2, kThemeHz));
    // A clip cached under the same name by an earlier test would otherwise be served instead of
    // the file just written.
    Engine::current().resources().clearCache();
    Engine::current().resources().setRoots({dir, BW_CONTENT_DIR});
    control = AudioControl::FindOrCreate();
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(h.warnings(), 0) << ::testing::PrintToString(h.log().messages(LogLevel::Warning));
    fader = control->doubleAudioSource();
    ASSERT_NE(fader, nullptr);
    // Cleared last, so that a test's log starts with the sounds it raises itself.
    AudioDevice::clearPlayedLog();
  }
  // Runs while the harness member still exists, so Engine::current() can be used here. It also
  // runs after a fatal failure in SetUp, so the directory is removed in that case too.
  void TearDown() override {
    Engine::current().resources().setRoots({});
    Engine::current().resources().clearCache();
    fs::remove_all(dir);
    GameConfig::RestoreStartValuesForTesting();
  }

  void raise(const SoundEvent& e) { Events::instance().Raise(e); }
  // Gives the source on one of the controller's fixed children, "Sound" or "Music"; the child and
  // its source must exist, since neither pointer is checked.
  AudioSource& fixed(const char* child) { return *control->object().findChild(child)->component<AudioSource>(); }
  // Level of a tone over the next six frames.
  double level(double hz) {
    return test::toneLevel(test::renderFrames(h, 6), hz, AudioDevice::current()->sampleRate());
  }
  // Level of a clip's tone played plainly at full volume, for comparison.
  double referenceLevel(const std::shared_ptr<AudioClip>& clip, double hz) {
    // Plays through a separate source, so the fixed sources keep their state. The measurement
    // itself advances the game by six frames, and the clip is stopped afterwards so that it does
    // not add to the next one.
    auto& s = h.make("Reference").addComponent<AudioSource>();
    s.playOneShot(clip, 1);
    double l = level(hz);
    s.stop();
    h.step();
    return l;
  }

  test::Harness h;
  fs::path dir;
  AudioControl* control = nullptr;
  DoubleAudioSource* fader = nullptr;
};

TEST_F(AudioControlTest, TheTemplateGivesOneControllerKeptAcrossScenes) {
  SceneObject& o = control->object();
  EXPECT_TRUE(o.hasTag("AudioControl"));
  EXPECT_TRUE(o.keepAcrossScenes());
  EXPECT_EQ(o.findChild("Music")->component<AudioSource>(), control->WhichMusicPlayer());
  EXPECT_NE(fader->source0(), nullptr);
  EXPECT_NE(fader->source1(), nullptr);
  EXPECT_EQ(AudioControl::FindOrCreate(), control) << "found again by its tag";
  EXPECT_EQ(h.engine().findAllWithTag("AudioControl").size(), 1u);

  // A raw pointer could not show whether the object survived the load; the Ref becomes null when
  // its target is destroyed.
  Ref<AudioControl> kept(control);
  // The test's directory is listed again, and first, so that "tone" can still be found after the
  // content is installed.
  Content::install(h.engine(), {dir, BW_DEMO_CONTENT_DIR, BW_CONTENT_DIR});
  ASSERT_TRUE(h.engine().scenes().load("Test"));
  h.step(2);
  ASSERT_NE(kept.get(), nullptr) << "the scene load spared it";
  EXPECT_EQ(AudioControl::FindOrCreate(), kept.get());
  raise(SoundEvent("tone", Type::SFX, nullptr, 1, 1, false));
  EXPECT_EQ(AudioDevice::playedLog(), std::vector<std::string>{"tone"});
  EXPECT_EQ(h.warnings(), 0);
}

// Goes through the switches for both types, each time with one carried clip and one named clip, so
// an event that passes adds two log entries and a blocked one adds none.
TEST_F(AudioControlTest, SwitchesDropEffectsOrMusicButNotDirectFades) {
  auto clip = test::sineClip(1, kClipHz, "carried");
  struct Case {
    bool soundOn, musicOn;
    Type type;
    bool plays;
  };
  const Case cases[] = {
      {true, true, Type::SFX, true},   {false, true, Type::SFX, false},   {true, false, Type::SFX, true},
      {true, true, Type::Music, true}, {true, false, Type::Music, false}, {false, true, Type::Music, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type == Type::SFX ? "effect" : "music") + ", sound " + (c.soundOn ? "on" : "off") +
                 ", music " + (c.musicOn ? "on" : "off"));
    GameConfig::SoundOn = c.soundOn;
    GameConfig::MusicOn = c.musicOn;
    AudioDevice::clearPlayedLog();
    raise(SoundEvent::WithClip(clip, c.type, false));
    raise(SoundEvent(c.type == Type::SFX ? "tone" : "theme", c.type, nullptr, 1, 1, false));
    EXPECT_EQ(AudioDevice::playedLog().size(), c.plays ? 2u : 0u);
    // Stopping both sources keeps a clip from one case from sounding on into the next.
    fixed("Sound").stop();
    fixed("Music").stop();
  }
  GameConfig::SoundOn = false;
  GameConfig::MusicOn = false;
  // Fade is called on the controller directly instead of through an event, so the two switches
  // turned off above do not hold it back.
  control->Fade(clip, true, 1);
  EXPECT_TRUE(fader->CurrentSource()->isPlaying()) << "the level music asks directly";
}

// Levels are compared with the same clip played at full volume, so the result does not depend on
// the clip's own loudness.
TEST_F(AudioControlTest, ANamedEffectPlaysAtTheEventVolumeAndACarriedClipAtItTwice) {
  GameConfig::GlobalVolume = 0.5f;
  auto clip = test::sineClip(1, kClipHz, "carried");
  const double toneFull = referenceLevel(Engine::current().resources().loadClip("Audio/SFX/tone"), kToneHz);
  const double clipFull = referenceLevel(clip, kClipHz);
  ASSERT_GT(toneFull, 0.05);

  raise(SoundEvent("tone", Type::SFX, nullptr, 1, 1, false));
  EXPECT_FLOAT_EQ(fixed("Sound").volume(), 0.5f);
  EXPECT_NEAR(level(kToneHz) / toneFull, 0.5, 0.05);
  // The tone lasts 0.5 s, so it has ended before the next event and the carried clip is measured
  // alone.
  h.run(0.5);

  raise(SoundEvent::WithClip(clip, Type::SFX, false));
  EXPECT_EQ(control->player.get(), &fixed("Sound"));
  // The global volume of 0.5 counts twice for a carried clip: 0.5 * 0.5 = 0.25 of the full level,
  // against 0.5 for the named effect above.
  EXPECT_NEAR(level(kClipHz) / clipFull, 0.25, 0.03);
}

TEST_F(AudioControlTest, EffectsOverlapAndNamedMusicReplacesWhatTheMusicSourcePlayed) {
  auto clip = test::sineClip(1, kClipHz, "carried");
  raise(SoundEvent("tone", Type::SFX, nullptr, 1, 1, false));
  raise(SoundEvent::WithClip(clip, Type::SFX, false));
  const int rate = AudioDevice::current()->sampleRate();
  std::vector<float> mix = test::renderFrames(h, 6);
  EXPECT_GT(test::toneLevel(mix, kToneHz, rate), 0.05);
  EXPECT_GT(test::toneLevel(mix, kClipHz, rate), 0.05);

  raise(SoundEvent("theme", Type::Music, nullptr, 1, 1, false));
  raise(SoundEvent("theme", Type::Music, nullptr, 1, 1, false));
  AudioSource& music = fixed("Music");
  // Named music becomes the clip of the source itself, which is what allows it to loop; a second
  // event with the same name starts it again, hence two "theme" entries in the log.
  EXPECT_EQ(music.clip(), control->cachedClip("Audio/Music/theme"));
  EXPECT_TRUE(music.isPlaying());
  EXPECT_TRUE(music.loop());
  EXPECT_EQ(AudioDevice::playedLog(), (std::vector<std::string>{"tone", "carried", "theme", "theme"}));
}

TEST_F(AudioControlTest, ANameIsLoadedOnceAndAMissingOneIsRememberedAsSilence) {
  raise(SoundEvent("tone", Type::SFX, nullptr, 1, 1, false));
  std::shared_ptr<AudioClip> first = control->cachedClip("Audio/SFX/tone");
  ASSERT_NE(first, nullptr);
  // Gone from the library and from the resources' memory: only the controller's cache can play it.
  fs::remove(dir / "audio/SFX/tone.ogg");
  // Both the file and the resource cache have to go. With either left, a second load could succeed
  // and the test would not show that the controller kept the clip.
  Engine::current().resources().clearCache();
  raise(SoundEvent("tone", Type::SFX, nullptr, 1, 1, false));
  EXPECT_EQ(control->cachedClip("Audio/SFX/tone"), first);
  EXPECT_EQ(AudioDevice::playedLog().size(), 2u);
  EXPECT_EQ(h.warnings(), 0);

  raise(SoundEvent("no-such-sound", Type::SFX, nullptr, 1, 1, false));
  raise(SoundEvent("no-such-sound", Type::SFX, nullptr, 1, 1, false));
  EXPECT_EQ(h.warnings(), 1) << "one warning for the missing clip";
  EXPECT_TRUE(h.log().contains("Audio/SFX/no-such-sound"));
  // The two entries are "tone" and the missing name. The empty entry is what keeps the second
  // request from loading, and warning, again.
  EXPECT_EQ(control->cachedClipCount(), 2u);
  EXPECT_EQ(AudioDevice::playedLog().size(), 2u);
}

// Cache keys hold the folder as well as the name, so "Audio/SFX/theme" and "Audio/Music/theme" do
// not collide.
TEST_F(AudioControlTest, AnEffectAndAMusicClipOfOneNameAreSeparateEntries) {
  // There is no effect called "theme": its empty entry must not hide the music.
  raise(SoundEvent("theme", Type::SFX, nullptr, 1, 1, false));
  EXPECT_EQ(h.warnings(), 1);
  raise(SoundEvent("theme", Type::Music, nullptr, 1, 1, false));
  EXPECT_NE(control->cachedClip("Audio/Music/theme"), nullptr);
  EXPECT_EQ(control->cachedClip("Audio/SFX/theme"), nullptr);
  EXPECT_TRUE(fixed("Music").isPlaying());
  EXPECT_GT(level(kThemeHz), 0.05);
}

// A pitched sound gets its own source because pitch belongs to the source: changing it on "Sound"
// would bend the other effects playing there.
TEST_F(AudioControlTest, APitchedEventPlaysOnItsOwnSourceUntilItsClipHasPlayedOut) {
  auto star = test::sineClip(0.6, kClipHz, "star");
  struct Case {
    const char* what;
    SoundEvent event;
    float seconds;  // the clip's length at that pitch
  };
  // Seconds are the clip's length divided by the pitch: 0.6 / 1.5 = 0.4, 0.6 / 0.75 = 0.8, and for
  // the 0.5 s library tone 0.5 / 2 = 0.25.
  const Case cases[] = {
      {"carried clip, higher", SoundEvent(std::string(), Type::SFX, star, 1, 1.5f, false), 0.4f},
      {"carried clip, lower", SoundEvent(std::string(), Type::SFX, star, 1, 0.75f, false), 0.8f},
      {"library clip", SoundEvent("tone", Type::SFX, nullptr, 1, 2, false), 0.25f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    raise(c.event);
    SceneObject* temp = control->audioPlayer.get();
    ASSERT_NE(temp, nullptr);
    AudioSource* own = temp->component<AudioSource>();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(control->player.get(), own);
    EXPECT_FLOAT_EQ(own->pitch(), c.event.SoundPitch);
    EXPECT_FLOAT_EQ(fixed("Sound").pitch(), 1.f) << "no other sound changes pitch";
    EXPECT_TRUE(own->isPlaying());
    // While the temporary source exists it is the answer here, in place of the "Music" source, so
    // a caller that wants the music itself has to use CurrentMusicSource.
    EXPECT_EQ(control->WhichMusicPlayer(), own);
    // Stops 0.05 s before the expected end; the 0.1 s run further down then passes it by the same
    // margin, which brackets the moment of removal.
    h.run(c.seconds - 0.05f);
    EXPECT_NE(control->audioPlayer.get(), nullptr);
    EXPECT_TRUE(own->isPlaying()) << "not cut off";
    h.run(0.1);
    EXPECT_EQ(control->audioPlayer.get(), nullptr) << "removed after the clip";
    EXPECT_EQ(control->WhichMusicPlayer(), &fixed("Music"));
  }
  // A pitched library effect keeps the global volume, as an unpitched one does.
  GameConfig::GlobalVolume = 0.5f;
  raise(SoundEvent("tone", Type::SFX, nullptr, 1, 1.25f, false));
  EXPECT_FLOAT_EQ(control->player->volume(), 0.5f);

  // The next event clears the field even when the temporary source still plays.
  raise(SoundEvent(std::string(), Type::SFX, star, 1, 1.25f, false));
  raise(SoundEvent::WithClip(star, Type::SFX, false));
  EXPECT_EQ(control->audioPlayer.get(), nullptr);
}

TEST_F(AudioControlTest, AFadedEffectReplacesTheMusicWithoutLooping) {
  auto level = test::sineClip(2, kLevelHz, "level");
  auto death = test::sineClip(0.5, kClipHz, "boss-death");
  control->Fade(level, true, 1);
  // The fade in takes 1 s, so at 1.2 s the level music stands at its full volume when the effect
  // arrives.
  h.run(1.2);
  raise(SoundEvent(std::string(), Type::SFX, death, 1, 1, true));
  AudioSource* current = fader->CurrentSource();
  EXPECT_EQ(current->clip(), death);
  EXPECT_FALSE(current->loop());
  EXPECT_FALSE(fixed("Sound").isPlaying());
  h.run(1.2);
  EXPECT_FALSE(current->isPlaying()) << "played once";
  // Whichever source is not current holds the level music, and its fade out must have finished at
  // 0.
  EXPECT_FLOAT_EQ(fader->source0() == current ? fader->source1()->volume() : fader->source0()->volume(), 0.f);
}

TEST_F(AudioControlTest, MusicEventsWithFadingCrossFadeAudiblyFromTheLevelMusic) {
  auto levelMusic = test::sineClip(2, kLevelHz, "level");
  auto boss = test::sineClip(2, kClipHz, "boss");
  control->Fade(levelMusic, true, 1);
  h.run(1.1);
  const double full = level(kLevelHz);
  ASSERT_GT(full, 0.05);
  raise(SoundEvent::WithClip(boss, Type::Music, true));
  std::vector<double> old, now;
  // Twelve windows of 0.1 s cover the one-second fade and 0.2 s after it. Window 4 is centred on
  // 0.45 s, so the old music should be near 1 - 0.45 = 0.55 and the new near 0.45.
  for (int w = 0; w < 12; ++w) {
    std::vector<float> mix = test::renderFrames(h, 6);
    const int rate = AudioDevice::current()->sampleRate();
    old.push_back(test::toneLevel(mix, kLevelHz, rate) / full);
    now.push_back(test::toneLevel(mix, kClipHz, rate) / full);
  }
  EXPECT_GT(old[0], 0.85);
  EXPECT_LT(now[0], 0.15);
  EXPECT_NEAR(old[4], 0.55, 0.1);
  EXPECT_NEAR(now[4], 0.45, 0.1);
  EXPECT_LT(old[11], 0.01);
  EXPECT_GT(now[11], 0.95);
  EXPECT_TRUE(fader->CurrentSource()->loop());
}

TEST_F(AudioControlTest, PausingHalvesTheMusicReallyHeardAndResumingRestoresIt) {
  auto levelMusic = test::sineClip(2, kLevelHz, "level");
  control->Fade(levelMusic, true, 1);
  h.run(1.1);
  // A star pop a moment before: its pitched source is what WhichMusicPlayer answers.
  raise(SoundEvent(std::string(), Type::SFX, test::sineClip(0.3, kClipHz, "star"), 1, 1.2f, false));
  ASSERT_NE(control->WhichMusicPlayer(), fader->CurrentSource());
  AudioSource* music = control->CurrentMusicSource();
  ASSERT_EQ(music, fader->CurrentSource());
  // At pitch 1.2 the 0.3 s star lasts 0.25 s, so the music is alone again when the full level is
  // taken.
  h.run(0.5);
  const double full = level(kLevelHz);

  music->setVolume(music->volume() / 2);
  // One frame passes before the measurement, so the measured window does not straddle the change
  // of volume.
  h.step();
  EXPECT_NEAR(level(kLevelHz) / full, 0.5, 0.03);
  music->setVolume(music->volume() * 2);
  h.step();
  EXPECT_NEAR(level(kLevelHz) / full, 1, 0.03);

  // Music that never went through the cross-fading player is found on the "Music" source.
  control->Fade(nullptr, false, 1);
  raise(SoundEvent("theme", Type::Music, nullptr, 1, 1, false));
  EXPECT_EQ(control->CurrentMusicSource(), &fixed("Music"));
}

// The volume reaches the fixed sources and the current cross-fading one, while muting touches just
// the cross-fading pair; that is why effects are still heard during a mute.
TEST_F(AudioControlTest, VolumeAndMuteReachTheirSources) {
  auto levelMusic = test::sineClip(2, kLevelHz, "level");
  control->Fade(levelMusic, true, 1);
  h.run(1.1);
  control->UpdateVolume(0.3f);
  EXPECT_FLOAT_EQ(fixed("Music").volume(), 0.3f);
  EXPECT_FLOAT_EQ(fixed("Sound").volume(), 0.3f);
  EXPECT_FLOAT_EQ(fader->CurrentSource()->volume(), 0.3f);

  control->MuteMusicOnOff(true);
  EXPECT_TRUE(fader->source0()->mute());
  EXPECT_TRUE(fader->source1()->mute());
  EXPECT_FALSE(fixed("Music").mute());
  EXPECT_FALSE(fixed("Sound").mute());
  h.step();
  EXPECT_LT(level(kLevelHz), 1e-4);
  raise(SoundEvent("tone", Type::SFX, nullptr, 1, 1, false));
  EXPECT_GT(level(kToneHz), 0.05) << "effects still play";
  control->MuteMusicOnOff(false);
  h.step();
  EXPECT_GT(level(kLevelHz), 0.05);
}

// The object has "Music" but no "Sound", and one missing child is enough to make the controller
// ignore events. The checks read the broken controller's own fields because the fixture's intact
// one is alive as well.
TEST_F(AudioControlTest, WithoutItsFixedSourcesEventsAreDropped) {
  SceneObject& bare = h.make("Bare");
  bare.addChild("Music").addComponent<AudioSource>();
  auto& broken = bare.addComponent<AudioControl>();
  EXPECT_EQ(h.warnings(), 1);
  EXPECT_TRUE(h.log().contains("no child \"Sound\""));
  raise(SoundEvent("tone", Type::SFX, nullptr, 1, 1, false));
  raise(SoundEvent::WithClip(test::sineClip(0.2, kClipHz, "carried"), Type::Music, true));
  EXPECT_EQ(h.warnings(), 1) << "dropped without a word";
  EXPECT_EQ(broken.player.get(), nullptr);
  EXPECT_EQ(broken.cachedClipCount(), 0u);
}

}  // namespace
}  // namespace bw
