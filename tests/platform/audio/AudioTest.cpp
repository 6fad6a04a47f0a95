/*
 * Plays generated sine clips through AudioSource components and judges them mainly by the loudness
 * of the mixed output. The fixture holds a Harness whose steps mix sound into a loopback device,
 * so a typical test makes a source, starts it, steps some frames and then reads isPlaying or the
 * level of the last frame. Master volume and the played log are reached through static calls on
 * AudioDevice, so the fixture resets them between tests. Later tests write sound files and clip
 * lists into a temporary folder, or read the baked content.
 */
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <sstream>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/content/Content.h"
#include "platform/content/Resources.h"
#include "platform/io/Application.h"
#include "platform/loop/Engine.h"
#include "support/Harness.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
constexpr int kRate = 44100;

// Seconds are rounded to whole frames, so 0.5 s gives 22050 frames, or 44100 samples in stereo,
// with the same value in each channel. An amplitude of 0.5 peaks near 16384; one above 1 would not
// fit 16 bits.
std::vector<std::int16_t> sine(double seconds, int channels = 1, double hz = 440, double amplitude = 0.5) {
  auto frames = std::size_t(std::lround(seconds * kRate));
  std::vector<std::int16_t> out(frames * channels);
  for (std::size_t f = 0; f < frames; ++f) {
    // The phase starts at zero in every clip, so equal clips started in the same frame add peak on
    // peak and never cancel.
    auto v = std::int16_t(std::lround(32767 * amplitude * std::sin(2 * std::numbers::pi * hz * double(f) / kRate)));
    for (int c = 0; c < channels; ++c) out[f * channels + c] = v;
  }
  return out;
}

std::shared_ptr<AudioClip> sineClip(double seconds, std::string name = "sine") {
  return AudioClip::fromSamples(sine(seconds), 1, kRate, std::move(name));
}

// Writes a sound file through libsndfile, as the content bake would.
void writeSound(const fs::path& path, int format, int channels, const std::vector<std::int16_t>& samples) {
  // For writing, libsndfile takes the rate, channel count and format from the caller.
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = channels;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  // A failed assertion leaves only this function; the calling test runs on.
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  // The count is in frames, not samples: 0.75 s in 4 channels holds 132300 samples but 33075
  // frames.
  sf_writef_short(f, samples.data(), sf_count_t(samples.size() / channels));
  sf_close(f);
}

// The harness is a member, so it exists before SetUp looks up the current device and is still
// there during TearDown. The device pointer is only borrowed: a test that closes the device has to
// fetch it again.
class Audio : public ::testing::Test {
 protected:
  void SetUp() override {
    // The harness mixes sound into its loopback device in step with the frames.
    device = AudioDevice::current();
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(device->isLoopback());
    AudioDevice::setMasterVolume(1);
    AudioDevice::clearPlayedLog();
    // The process id keeps test programs that run side by side out of each other's files. Tests
    // within one process share the name, which works because TearDown removes the folder.
    dir = fs::temp_directory_path() / ("bw-audio-" + std::to_string(getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    // Runs after a failed assertion too, so a test that ends early with the master volume at 0
    // does not mute the next one.
    AudioDevice::setMasterVolume(1);
    fs::remove_all(dir);
  }

  // Makes a new object on each call. A null clip suits a source that plays only one-shots.
  AudioSource& source(std::shared_ptr<AudioClip> clip) {
    auto& s = h.make("speaker").addComponent<AudioSource>();
    s.setClip(std::move(clip));
    return s;
  }
  // RMS of the mix over the next frame.
  float nextFrameRms() {
    // The step comes first, so a change made just before the call is heard in the value. Reading
    // lastRms alone tells of the frame already mixed.
    h.step();
    return device->lastRms();
  }

  test::Harness h;
  AudioDevice* device = nullptr;
  fs::path dir;
};

TEST_F(Audio, ClipPlaysForItsLengthDividedByPitchWhateverTheTimeScale) {
  struct Case {
    float pitch;
    float timeScale;
    double seconds;  // how long it sounds
  };
  // Half a second at pitch 2 lasts 0.5 / 2 = 0.25 s, and at pitch 0.5 it lasts 1 s. Time scales of
  // 0 and 0.25 leave the 0.5 s alone, so sound must not follow game time.
  const Case cases[] = {{1, 1, 0.5}, {2, 1, 0.25}, {0.5f, 1, 1.0}, {1, 0, 0.5}, {1, 0.25f, 0.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE("pitch " + std::to_string(c.pitch) + ", time scale " + std::to_string(c.timeScale));
    auto& s = source(sineClip(0.5));
    s.setPitch(c.pitch);
    h.engine().time().setTimeScale(c.timeScale);
    s.play();
    int frames = int(std::lround(c.seconds / test::Harness::kFrame));
    // Stops two frames short of the expected end, then goes three further to one frame past it,
    // which leaves room for rounding to whole frames.
    h.step(frames - 2);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_GT(device->lastRms(), 0.1f);
    h.step(3);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(nextFrameRms(), 0.f);
    h.engine().destroy(&s.object());
  }
}

TEST_F(Audio, VolumeScalesTheSignalAndSilenceKeepsPlaying) {
  // What is already sounding follows each change, whether it was played or played once.
  const bool oneShot[] = {false, true};
  for (bool once : oneShot) {
    SCOPED_TRACE(once ? "one-shot" : "clip");
    // The clip has to outlast the first frame and six cases of two frames each, or a case would
    // measure the end of the sound instead of its volume.
    auto& s = source(sineClip(2));
    once ? s.playOneShot(s.clip()) : s.play();
    // Each case is compared with this level as a ratio, so the test does not depend on how loud
    // the mixer makes a full-volume sine.
    const float full = nextFrameRms();
    ASSERT_GT(full, 0.1f);

    struct Case {
      const char* what;
      std::function<void()> set;
      float ratio;
    };
    // The lambdas hold s by reference, so the table is built anew for each source.
    const Case cases[] = {
        {"half volume", [&] { s.setVolume(0.5f); }, 0.5f},
        {"volume 0", [&] { s.setVolume(0); }, 0},
        {"volume above 1 is 1", [&] { s.setVolume(3); }, 1},
        {"mute", [&] { s.setMute(true); }, 0},
        {"master volume 0", [] { AudioDevice::setMasterVolume(0); }, 0},
        {"master volume 0.25", [] { AudioDevice::setMasterVolume(0.25f); }, 0.25f},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      c.set();
      h.step();  // the gain glides to its new value within a frame
      EXPECT_NEAR(nextFrameRms(), full * c.ratio, full * 0.02f);
      EXPECT_TRUE(s.isPlaying());
      // All three settings go back to full, whichever one the case changed, so no case depends on
      // the one before it.
      s.setVolume(1);
      s.setMute(false);
      AudioDevice::setMasterVolume(1);
    }
    h.engine().destroy(&s.object());
    // Gives the destroyed source a frame to leave the mix before the next pass measures its full
    // level.
    h.step();
  }
}

TEST_F(Audio, SettingsMadeBeforePlayingApplyFromTheFirstFrame) {
  auto& s = source(sineClip(1));
  s.setVolume(0);
  s.play();
  // Compared with exactly 0: a start that glided down from full gain would leave sound in this
  // frame.
  EXPECT_EQ(nextFrameRms(), 0.f);
  EXPECT_TRUE(s.isPlaying());
}

TEST_F(Audio, LoopPlaysOnPastTheLengthUntilSwitchedOff) {
  auto& s = source(sineClip(0.5));
  s.setLoop(true);
  s.play();
  h.run(1.6);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_GT(device->lastRms(), 0.1f);
  s.setLoop(false);  // the current pass is the last
  // After 1.6 s the 0.5 s clip has finished three passes and is 0.1 s into the fourth. The 0.4 s
  // left of it fits within 0.55 s.
  h.run(0.55);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(nextFrameRms(), 0.f);
}

TEST_F(Audio, StopSilencesTheClipAndTheOneShots) {
  auto& s = source(sineClip(2));
  s.play();
  // A one-shot of the same length runs beside the clip, so the silence after stop shows that both
  // were ended and neither ran out.
  s.playOneShot(sineClip(2), 1);
  h.step(2);
  ASSERT_TRUE(s.isPlaying());
  s.stop();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(nextFrameRms(), 0.f);
  EXPECT_EQ(device->oneShotCount(), 0);
}

TEST_F(Audio, PlayRestartsFromTheBeginningAndAnEmptyClipFallsSilent) {
  auto& s = source(sineClip(0.5));
  s.play();
  h.run(0.4);
  s.play();  // full length again from here
  // Now 0.8 s after the first start, which would have ended at 0.5 s. The second start lasts until
  // 0.9 s, so the source can only be playing if it began again.
  h.run(0.4);
  EXPECT_TRUE(s.isPlaying());
  // Taking the clip away must end the sound at once, before another frame is mixed, and play
  // without a clip must then do nothing.
  s.setClip(nullptr);
  EXPECT_FALSE(s.isPlaying());
  s.play();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(nextFrameRms(), 0.f);
}

TEST_F(Audio, OneShotsOverlapAndAddUp) {
  // Started in the same frame, equal sines are in phase: the mix adds their amplitudes.
  struct Case {
    float volume;
    float scale;
    int count;
    float ratio;  // to one one-shot at full volume
  };
  // The expected ratio is volume times scale times count: 0.5 * 0.5 * 1 = 0.25 in the last case.
  const Case cases[] = {{1, 1, 2, 2}, {1, 1, 3, 3}, {1, 0.5f, 1, 0.5f}, {0.5f, 0.5f, 1, 0.25f}};
  auto clip = sineClip(0.5, "pop");
  auto& s = source(nullptr);
  s.playOneShot(clip);
  const float one = nextFrameRms();
  ASSERT_GT(one, 0.05f);
  // Longer than the 0.5 s pop, so the baseline sound is over before the first case is measured.
  h.run(0.6);
  ASSERT_FALSE(s.isPlaying());
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " at volume " + std::to_string(c.volume) + " x " + std::to_string(c.scale));
    s.setVolume(c.volume);
    for (int i = 0; i < c.count; ++i) s.playOneShot(clip, c.scale);
    EXPECT_NEAR(nextFrameRms(), one * c.ratio, one * 0.02f);
    EXPECT_TRUE(s.isPlaying());
    h.run(0.6);
    EXPECT_FALSE(s.isPlaying());
  }
  h.step();
  EXPECT_EQ(device->oneShotCount(), 0);  // voices handed back once finished
}

TEST_F(Audio, OneShotDoesNotInterruptTheClip) {
  auto& s = source(sineClip(1, "music"));
  s.play();
  h.run(0.2);
  s.playOneShot(sineClip(0.1, "pop"));
  // The pop ended 0.3 s in, so at 0.5 s only the music can keep the source playing. The next 0.55
  // s brings it to 1.05 s, just past the music's end.
  h.run(0.3);
  EXPECT_TRUE(s.isPlaying());
  h.run(0.55);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(AudioDevice::playedLog(), (std::vector<std::string>{"music", "pop"}));
}

TEST_F(Audio, DeactivatingOrDestroyingTheObjectStopsItsSound) {
  auto& parent = h.make("parent");
  // The source sits on a child, so deactivating and destroying the parent must both reach it down
  // the tree. The 5 s sounds cannot run out within these few frames.
  auto& s = h.make("speaker", &parent).addComponent<AudioSource>();
  s.setClip(sineClip(5));
  s.play();
  s.playOneShot(sineClip(5));
  h.step();
  parent.setActive(false);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(nextFrameRms(), 0.f);
  s.play();  // an inactive source stays silent
  EXPECT_EQ(nextFrameRms(), 0.f);

  parent.setActive(true);
  EXPECT_FALSE(s.isPlaying());  // without play-on-activation nothing resumes
  s.play();
  EXPECT_GT(nextFrameRms(), 0.1f);
  h.engine().destroy(&parent);
  h.step();
  EXPECT_EQ(nextFrameRms(), 0.f);
  EXPECT_EQ(device->oneShotCount(), 0);
}

TEST_F(Audio, PlayOnActivationStartsTheClipEachTimeTheObjectBecomesActive) {
  // Built outside the engine, so that becoming active happens at adopt and not while the source is
  // still being set up.
  auto tree = std::make_unique<SceneObject>("jingle");
  auto& s = tree->addComponent<AudioSource>();
  s.setClip(sineClip(1, "jingle"));
  s.setPlayOnCreate(true);
  s.play();  // not in a scene yet: nothing
  EXPECT_TRUE(AudioDevice::playedLog().empty());
  auto& o = h.engine().adopt(std::move(tree));
  EXPECT_TRUE(s.isPlaying());
  h.run(0.5);
  o.setActive(false);
  o.setActive(true);
  // At 1.3 s the first start would have ended, at 1.0 s; the second, made at 0.5 s, runs until 1.5
  // s.
  h.run(0.8);  // started again on reactivation, so still sounding past the first start's end
  EXPECT_TRUE(s.isPlaying());
  EXPECT_EQ(AudioDevice::playedLog(), (std::vector<std::string>{"jingle", "jingle"}));
}

TEST_F(Audio, UnreadableFilesGiveNoClipAndOneWarningNamingThem) {
  std::ofstream(dir / "notes.ogg") << "not a sound";
  // A file that is not there, one that holds no sound, and a folder: the three must fail alike,
  // with a null clip and a single warning.
  const fs::path cases[] = {dir / "missing.ogg", dir / "notes.ogg", dir};
  for (const auto& path : cases) {
    SCOPED_TRACE(path.string());
    h.log().clear();
    EXPECT_EQ(AudioClip::load(path), nullptr);
    EXPECT_EQ(h.warnings(), 1);
    EXPECT_TRUE(h.log().contains(path.string()));
  }
}

TEST_F(Audio, SamplesThatAreNotASoundGiveNoClip) {
  // 0.1 s is 4410 samples, which divide evenly by 3, so it is the channel count itself that is
  // refused and not a leftover sample.
  EXPECT_EQ(AudioClip::fromSamples(sine(0.1), 3, kRate), nullptr);
  EXPECT_EQ(AudioClip::fromSamples(sine(0.1), 1, 0), nullptr);
  // Three samples do not fill whole stereo frames.
  EXPECT_EQ(AudioClip::fromSamples({1, 2, 3}, 2, kRate), nullptr);
  EXPECT_EQ(h.warnings(), 3);
  auto stereo = AudioClip::fromSamples(sine(0.25, 2), 2, kRate);
  ASSERT_NE(stereo, nullptr);
  EXPECT_FLOAT_EQ(stereo->length(), 0.25f);
  EXPECT_EQ(stereo->channels(), 2);
}

TEST_F(Audio, FilesDecodeToTheirLengthAndPlay) {
  struct Case {
    const char* file;
    int format;
    int channels;
    int expectChannels;
  };
  const Case cases[] = {
      {"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 1},
      {"tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 2},
      {"surround.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 4, 1},  // mixed down
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // All channels carry the same sine, so mixing four down to one cannot cancel it and the level
    // check below still holds.
    writeSound(dir / c.file, c.format, c.channels, sine(0.75, c.channels));
    auto clip = AudioClip::load(dir / c.file);
    ASSERT_NE(clip, nullptr);
    // A millisecond allows for about 44 frames of difference.
    EXPECT_NEAR(clip->length(), 0.75f, 0.001f);
    EXPECT_EQ(clip->channels(), c.expectChannels);
    EXPECT_EQ(clip->name(), fs::path(c.file).stem().string());
    auto& s = source(clip);
    s.play();
    EXPECT_GT(nextFrameRms(), 0.1f);
    h.run(0.8);
    EXPECT_FALSE(s.isPlaying());
  }
  EXPECT_EQ(h.warnings(), 0);
}

TEST_F(Audio, ClipsAndSourcesCarryOverToAReopenedDevice) {
  writeSound(dir / "tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, sine(1));
  auto fromFile = AudioClip::load(dir / "tone.wav");
  auto& s = source(fromFile);
  s.play();
  ASSERT_GT(nextFrameRms(), 0.1f);

  AudioDevice::close();
  EXPECT_FALSE(s.isPlaying());
  AudioDevice::open(AudioDevice::Mode::Loopback);
  // nextFrameRms reads through this pointer, which would otherwise still point to the closed
  // device.
  device = AudioDevice::current();
  s.play();  // the clip gave up its samples to the old device and reads its file again
  EXPECT_GT(nextFrameRms(), 0.1f);
  s.playOneShot(sineClip(0.2));
  // The 0.2 s one-shot is over by now, so it is the 1 s clip from the file that keeps the source
  // playing.
  h.run(0.5);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_EQ(h.warnings(), 0);
}

TEST_F(Audio, BakedEffectLoadsAndPlays) {
  const fs::path pop = fs::path(BW_CONTENT_DIR) / "audio/SFX/pop-1.ogg";
  ASSERT_TRUE(fs::exists(pop)) << "the build bakes this effect: " << pop;
  auto clip = AudioClip::load(pop);
  ASSERT_NE(clip, nullptr);
  EXPECT_GT(clip->length(), 0.01f);
  EXPECT_LT(clip->length(), 10.f);
  EXPECT_EQ(clip->name(), "pop-1");
  auto& s = source(nullptr);
  s.playOneShot(clip);
  float loudest = 0;
  // Takes the loudest of five frames, since a real effect, unlike the sine, may begin quietly or
  // fade within a frame or two.
  for (int i = 0; i < 5; ++i) loudest = std::max(loudest, nextFrameRms());
  EXPECT_GT(loudest, 0.001f);
  h.run(clip->length() + 0.1);
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(Audio, GoingToTheBackgroundHoldsTheSoundUntilTheGameComesBack) {
  ASSERT_FALSE(h.engine().application().inBackground());
  EXPECT_FALSE(device->isPaused());
  h.engine().application().report(Application::Change::FocusLost);
  EXPECT_FALSE(device->isPaused()) << "a window without the focus still plays";
  h.engine().application().report(Application::Change::EnteredBackground);
  EXPECT_TRUE(device->isPaused());
  h.engine().application().report(Application::Change::EnteredForeground);
  // The device is checked only after both reports, so the test does not settle which of the two
  // resumes the sound.
  h.engine().application().report(Application::Change::FocusGained);
  EXPECT_FALSE(device->isPaused());
}

// Templates such as the audio controller carry their sources in the file.
TEST_F(Audio, ASourceFromAContentFilePlaysOnActivationWithItsSettings) {
  // The roots are set only while the scene is parsed and built, then emptied again, so the clip
  // must be found by the end of buildScene.
  Engine::current().resources().setRoots({BW_CONTENT_DIR});
  // The scene says Audio/SFX/pop-1 while the baked file is audio/SFX/pop-1.ogg, so the lookup has
  // to bridge both the letter case and the extension.
  constexpr const char* kScene = R"({"objects": [
    {"name": "Speaker", "components": [{"type": "AudioSource", "clip": {"clip": "Audio/SFX/pop-1"},
      "volume": 0.5, "pitch": 2, "loop": true, "mute": true, "playOnCreate": true}]},
    {"name": "Broken", "components": [{"type": "AudioSource", "clip": {"clip": "Audio/SFX/no-such"}, "volume": 0.25}]}]})";
  auto roots = Content::parse("scenes/Speakers.json", kScene)->buildScene();
  Engine::current().resources().setRoots({});
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_EQ(h.warnings(), 1) << "the missing clip";
  EXPECT_TRUE(h.log().contains("no-such"));
  SceneObject& speaker = h.engine().adopt(std::move(roots[0]));
  SceneObject& broken = h.engine().adopt(std::move(roots[1]));
  AudioSource* s = speaker.component<AudioSource>();
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->clip(), nullptr);
  EXPECT_EQ(s->clip()->name(), "pop-1");
  EXPECT_FLOAT_EQ(s->volume(), 0.5f);
  EXPECT_FLOAT_EQ(s->pitch(), 2.f);
  EXPECT_TRUE(s->loop());
  EXPECT_TRUE(s->mute());
  EXPECT_TRUE(s->isPlaying()) << "played when it became active";
  EXPECT_LT(nextFrameRms(), 1e-6f) << "muted";
  s->setMute(false);
  // At pitch 2 the clip's length in real time covers two passes, so a source that ignored the loop
  // setting would have stopped halfway.
  h.run(s->clip()->length());
  EXPECT_TRUE(s->isPlaying()) << "looping";
  EXPECT_GT(nextFrameRms(), 1e-4f);

  AudioSource* b = broken.component<AudioSource>();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->clip(), nullptr);
  EXPECT_FLOAT_EQ(b->volume(), 0.25f) << "the rest of the source is kept";
  EXPECT_FALSE(b->isPlaying());
}

}  // namespace
}  // namespace bw

namespace bw {
namespace {

// Whether a library whose file name starts with `name` is mapped into this process.
bool mapped(const std::string& name) {
  // Linux lists the mappings of the process here, with the file's path at the end of a line. Where
  // the list cannot be opened, the loop does not run and the answer is false.
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    const auto slash = line.rfind('/');
    // Comparing right after the last slash matches libasound.so.2 for libasound, but not a folder
    // of that name. Lines without a slash name no file.
    if (slash != std::string::npos && line.compare(slash + 1, name.size(), name) == 0) return true;
  }
  return false;
}

// A sound server's client library, once mapped, may start threads, read shared memory or leak
// whatever state the machine's servers are in (JACK's loads Berkeley DB): a headless run or a test
// maps none of them, neither through SDL nor through OpenAL, which only a shown window opens.
TEST_F(Audio, HeadlessSoundLoadsNoSoundServerLibrary) {
  // This program uses libsndfile itself, so it must show up. Without this check an unreadable list
  // would make the libraries below look absent.
  ASSERT_TRUE(mapped("libsndfile")) << "the check reads the maps of this process";
  for (const char* library :
       {"libasound", "libpulse", "libjack", "libdb-", "libpipewire", "libportaudio", "libsndio", "libopenal"})
    EXPECT_FALSE(mapped(library)) << library;
}

TEST_F(Audio, AFrameOfAnyLengthIsMixedInChunksOfBoundedSize) {
  auto& s = source(sineClip(1));
  s.setLoop(true);
  s.play();
  const std::int64_t before = device->renderedFrames();
  h.step(1, 100000.f);
  // The long frame is cut to the render limit. The last block then holds at most one chunk, times
  // 2 for its two channels.
  EXPECT_EQ(device->renderedFrames() - before, std::int64_t(AudioDevice::kMaxRenderSeconds * kRate));
  EXPECT_LE(device->lastBlock().size(), std::size_t(AudioDevice::kRenderChunkFrames * 2));
  EXPECT_GT(device->lastRms(), 0.1f) << "the whole of the long frame was mixed";
  // Multiplied by the rate, this length would be far beyond a 64-bit frame count, so the limit has
  // to apply before the conversion. The call adds a second full limit to the count, hence the 2
  // below.
  device->renderSeconds(1e300);
  EXPECT_EQ(device->renderedFrames() - before, std::int64_t(2 * AudioDevice::kMaxRenderSeconds * kRate));
}

}  // namespace
}  // namespace bw

namespace bw {
namespace {

TEST(BakedClips, TheBakesListTellsEveryClipAsItsFileDoes) {
  const fs::path audio = fs::path(BW_CONTENT_DIR) / "audio";
  std::ifstream in(audio / "clips.json");
  ASSERT_TRUE(in) << "the bake lists its clips";
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  int checked = 0;
  for (const auto& entry : fs::recursive_directory_iterator(audio)) {
    if (entry.path().extension() != ".ogg") continue;
    // Names a clip by its folder and stem, so audio/SFX/pop-1.ogg becomes SFX/pop-1.
    const std::string name = entry.path().parent_path().filename().string() + "/" + entry.path().stem().string();
    SCOPED_TRACE(name);
    SF_INFO info{};
    SNDFILE* f = sf_open(entry.path().c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    sf_close(f);
    // Searched for as plain text, so the order of the keys and the spaces between them count too,
    // and another key must follow the rate.
    const std::string line = "\"" + name + "\": {\"frames\": " + std::to_string(info.frames) +
                             ", \"channels\": " + std::to_string(info.channels) +
                             ", \"rate\": " + std::to_string(info.samplerate) + ", ";
    EXPECT_NE(all.find(line), std::string::npos) << "listed as the file's header says: " << line;
    auto clip = AudioClip::load(entry.path());
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->frames(), info.frames);
    EXPECT_EQ(clip->sampleRate(), info.samplerate);
    ++checked;
  }
  // Keeps the test from passing on a folder with few clips or none, where the loop would have
  // little to check.
  EXPECT_GT(checked, 10);
}

TEST_F(Audio, AListedClipIsKnownWithoutReadingItsFileUnlessTheFileChanged) {
  // Not a sound at all: only the list can tell its length.
  const fs::path clip = dir / "audio" / "SFX" / "chime.ogg";
  fs::create_directories(clip.parent_path());
  // Exactly 1000 bytes, the size that the matching list entry gives.
  std::ofstream(clip) << std::string(1000, 'x');
  struct Case {
    const char* what;
    std::string list;
    bool known;
    int warnings;
  };
  // An entry counts only if its size matches the file: 22050 frames at 44100 a second then give
  // 0.5 s. Otherwise the file itself is read and, holding no sound, costs one warning. A faulty
  // list adds a second.
  const Case cases[] = {
      {"listed", R"({"clips": {"SFX/chime": {"frames": 22050, "channels": 1, "rate": 44100, "bytes": 1000}}})", true,
       0},
      {"listed at another size",
       R"({"clips": {"SFX/chime": {"frames": 22050, "channels": 1, "rate": 44100, "bytes": 999}}})", false, 1},
      {"not listed", R"({"clips": {}})", false, 1},
      {"a list with a bad entry",
       R"({"clips": {"SFX/chime": {"frames": -1, "channels": 1, "rate": 44100, "bytes": 1000}}})", false, 2},
      {"a list that is not one", "[1, 2", false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    h.log().clear();
    // A list written again is read again, even within the same second.
    fs::remove(dir / "audio" / "clips.json");
    std::ofstream(dir / "audio" / "clips.json") << c.list << std::string(std::size_t(&c - cases), ' ');
    auto loaded = AudioClip::load(clip);
    EXPECT_EQ(loaded != nullptr, c.known);
    if (loaded) {
      EXPECT_FLOAT_EQ(loaded->length(), 0.5f);
      EXPECT_EQ(loaded->channels(), 1);
    }
    EXPECT_EQ(h.warnings(), c.warnings) << ::testing::PrintToString(h.log().messages(LogLevel::Warning));
  }
}

}  // namespace
}  // namespace bw
