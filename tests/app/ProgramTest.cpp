#include "app/Program.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <ostream>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "app/StateDump.h"
#include "core/GameConfig.h"
#include "platform/audio/AudioDevice.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/input/InputRecording.h"
#include "platform/input/InputSource.h"
#include "platform/io/Log.h"
#include "support/CaseName.h"
#include "support/Files.h"
#include "support/Json.h"
#include "support/NoDisplay.h"
#include "support/SoundFiles.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using test::Json;
using test::readFile;
using test::writeFile;

// Touches from a script, standing in for the bot.
class Scripted : public InputSource {
 public:
  FrameInput sample(std::int64_t frame) override {
    if (frame % 3 == 0) return {};
    return {{{float(frame) * 10.5f, 1000.f - float(frame)}}, frame == 4};
  }
};

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest() {
    root_ = fs::temp_directory_path() / ("bw-program-test-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    content_ = root_ / "content";
    writeFile(content_ / "scenes/index.json", R"({"scenes": ["Boot", "Other"]})");
    writeFile(content_ / "scenes/Boot.json", R"({"objects": [
      {"name": "Hero", "tag": "Player", "transform": {"position": [1, 2, 0]},
       "children": [{"name": "Hat", "active": false, "transform": {"position": [0, 1, 0]}}]}]})");
    writeFile(content_ / "scenes/Other.json", R"({"objects": [{"name": "Elsewhere"}]})");
  }
  ~ProgramTest() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // Runs the program as `bubblewake args...` with this test's content and data folders.
  int run(std::vector<std::string> args, bool withFolders = true) {
    if (withFolders) {
      args.insert(args.begin(), {"--content", content_.string(), "--data-dir", (root_ / "data").string()});
    }
    std::vector<const char*> argv{"bubblewake"};
    for (auto& a : args) argv.push_back(a.c_str());
    out_.str({});
    err_.str({});
    ProgramSetup setup;
    setup.out = &out_;
    setup.err = &err_;
    setup.searchInstalledContent = false;  // only this test's content
    setup.makeBot = makeBot;
    setup.afterFrame = afterFrame;
    return Program::main(int(argv.size()), argv.data(), setup);
  }

  Json dump() const { return Json::parse(out_.str()); }

  static const Json* findObject(const Json& list, const std::string& name) {
    for (const auto& o : list)
      if (o["name"] == name) return &o;
    return nullptr;
  }

  Log::Capture log_;
  fs::path root_;
  fs::path content_;
  std::ostringstream out_, err_;
  std::function<std::unique_ptr<InputSource>()> makeBot;
  std::function<void(std::int64_t)> afterFrame;
};

TEST_F(ProgramTest, AHeadlessRunStepsTheFramesAndDumpsTheWholeState) {
  StateDump::addSection("Game", [](ValueWriter& w) {
    w.object();
    w.member("Score").integer(12);
  });
  ASSERT_EQ(run({"--headless", "--frames", "30", "--dt", "0.02", "--dump-state"}), 0) << err_.str();
  StateDump::removeSection("Game");
  const Json d = dump();
  for (const char* key :
       {"run", "Game", "timeScale", "time", "analytics", "sounds", "warnings", "input", "scene", "objects"})
    EXPECT_TRUE(d.contains(key)) << key;
  EXPECT_EQ(d["Game"]["Score"], 12);
  EXPECT_EQ(d["run"]["frames"], 30);
  EXPECT_EQ(d["run"]["headless"], true);
  EXPECT_EQ(d["run"]["firstScene"], "Boot");
  EXPECT_EQ(d["scene"], "Boot");
  EXPECT_NEAR(d["time"]["time"].number(), 0.6, 1e-5);
  EXPECT_EQ(d["timeScale"], 1.0);
  EXPECT_EQ(d["input"]["framesSampled"], 30);
  EXPECT_TRUE(d["analytics"].isArray());
  EXPECT_TRUE(d["sounds"].isArray());
  EXPECT_TRUE(d["warnings"].isArray());

  const Json* hero = findObject(d["objects"], "Hero");
  ASSERT_NE(hero, nullptr) << d["objects"].text();
  EXPECT_EQ((*hero)["tag"], "Player");
  EXPECT_EQ((*hero)["active"], true);
  EXPECT_EQ((*hero)["position"], Json::parse("[1.0, 2.0, 0.0]"));
  const Json* hat = findObject((*hero)["children"], "Hat");
  ASSERT_NE(hat, nullptr);
  EXPECT_EQ((*hat)["active"], false);
  EXPECT_EQ((*hat)["position"], Json::parse("[1.0, 3.0, 0.0]")) << "world positions";
}

TEST_F(ProgramTest, TheNamedSceneIsTheFirst) {
  ASSERT_EQ(run({"--headless", "--frames", "1", "--scene", "Other", "--dump-state"}), 0) << err_.str();
  EXPECT_EQ(dump()["scene"], "Other");
  EXPECT_NE(findObject(dump()["objects"], "Elsewhere"), nullptr);
}

TEST_F(ProgramTest, WithoutABootSceneTheFirstOfTheIndexIsPlayedWithAWarning) {
  writeFile(content_ / "scenes/index.json", R"({"scenes": ["Other"]})");
  fs::remove(content_ / "scenes/Boot.json");
  ASSERT_EQ(run({"--headless", "--frames", "1", "--dump-state"}), 0) << err_.str();
  EXPECT_EQ(dump()["scene"], "Other");
  EXPECT_TRUE(log_.contains("The content has no Boot scene; starting with Other"));
}

struct Failure {
  std::vector<std::string> args;
  int code;
  const char* message;
};

// The case as the test list prints it.
void PrintTo(const Failure& c, std::ostream* os) { *os << c.message; }

class ProgramFailure : public ProgramTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(ProgramFailure, ExitsWithTheCodeAndSaysWhy) {
  const Failure& f = GetParam();
  std::vector<std::string> args = f.args;
  for (auto& a : args) {
    if (a == "$ROOT/bad.txt") {
      a = (root_ / "bad.txt").string();
      writeFile(a, "bubblewake-input 1\n1 1 5\n");
    }
  }
  EXPECT_EQ(run(args), f.code);
  EXPECT_NE(err_.str().find(f.message), std::string::npos) << err_.str();
  EXPECT_TRUE(out_.str().empty()) << "nothing on standard output: " << out_.str();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramFailure,
    ::testing::Values(
        Failure{{"--bogus"}, 2, "unknown option \"--bogus\""}, Failure{{"--bogus"}, 2, "Usage: bubblewake"},
        Failure{{"--headless", "--frames", "x"}, 2, "--frames expects"},
        Failure{{"--headless", "--scene", "Nowhere"}, 2, "--scene Nowhere: no such scene (scenes: Boot Other)"},
        Failure{{"--headless", "--content", "/no/such/folder"}, 2, "/no/such/folder: no such folder"},
        Failure{{"--headless", "--replay", "$ROOT/bad.txt"}, 2, "bad.txt:2: frame 1 has 1 touches but 0 positions"},
        Failure{{"--headless", "--replay", "/no/such.rec"}, 2, "/no/such.rec: cannot read"}),
    [](const auto& each) { return test::caseName(each.param.message); });

TEST_F(ProgramTest, HelpAndVersionGoToStandardOutput) {
  EXPECT_EQ(run({"--help"}, false), 0);
  EXPECT_NE(out_.str().find("--screenshot FILE@N"), std::string::npos);
  EXPECT_EQ(run({"--version"}, false), 0);
  EXPECT_EQ(out_.str().rfind("bubblewake ", 0), 0u) << out_.str();
}

TEST_F(ProgramTest, ARecordedRunReplaysTheSameTouchesFrameByFrame) {
  makeBot = [] { return std::make_unique<Scripted>(); };
  const fs::path rec = root_ / "run.rec";
  ASSERT_EQ(run({"--headless", "--bot", "--frames", "8", "--seed", "77", "--dt", "0.025", "--record", rec.string(),
                 "--dump-state"}),
            0)
      << err_.str();
  const Json recorded = dump();
  makeBot = nullptr;

  std::string error;
  auto parsed = InputRecording::read(rec, error);
  ASSERT_TRUE(parsed) << error;
  EXPECT_EQ(parsed->seed, 77u);
  EXPECT_EQ(parsed->frameTime, 0.025f);
  ASSERT_EQ(parsed->frames.size(), 8u);
  Scripted script;
  for (const auto& f : parsed->frames) EXPECT_EQ(f.input, script.sample(f.number)) << "frame " << f.number;

  // The replay takes its length, frame time and seed from the recording.
  ASSERT_EQ(run({"--headless", "--replay", rec.string(), "--dump-state"}), 0) << err_.str();
  const Json replayed = dump();
  EXPECT_EQ(replayed["run"]["frames"], 8);
  EXPECT_EQ(replayed["run"]["seed"], 77);
  EXPECT_EQ(replayed["run"]["dt"], recorded["run"]["dt"]);
  EXPECT_EQ(replayed["input"], recorded["input"]);
  EXPECT_EQ(replayed["time"], recorded["time"]);
}

TEST_F(ProgramTest, BotWithoutABotInTheBuildWarnsAndPlaysOn) {
  ASSERT_EQ(run({"--headless", "--bot", "--frames", "2"}), 0) << err_.str();
  EXPECT_TRUE(log_.contains("no bot"));
}

TEST_F(ProgramTest, ScreenshotsOfHeadlessFramesArePngFiles) {
  const fs::path a = root_ / "shots/a.png", b = root_ / "b.png";
  ASSERT_EQ(run({"--headless", "--frames", "3", "--screenshot", a.string() + "@1", "--screenshot", b.string() + "@3"}),
            0)
      << err_.str();
  for (const fs::path& p : {a, b}) {
    ASSERT_TRUE(fs::exists(p)) << p;
    EXPECT_EQ(readFile(p).substr(1, 3), "PNG") << p;
  }
}

// The silent mix of a headless run can be written out to be listened to: one stereo sample frame for
// every frame's share of the sound card's rate, from the first frame to the last.
TEST_F(ProgramTest, TheSoundMixOfAHeadlessRunIsWrittenToAWaveFile) {
  const fs::path mix = root_ / "mix.wav";
  ASSERT_EQ(run({"--headless", "--frames", "30", "--dt", "0.02", "--audio-out", mix.string()}), 0) << err_.str();
  const test::SoundSamples sound = test::readSoundFile(mix);
  ASSERT_GT(sound.rate, 0) << "a readable sound file";
  EXPECT_EQ(readFile(mix).substr(0, 4), "RIFF");
  EXPECT_EQ(readFile(mix).substr(8, 4), "WAVE");
  EXPECT_EQ(sound.channels, 2);
  // Within two samples: each frame mixes its whole samples and carries the rest to the next.
  const double frames = double(sound.samples.size()) / sound.channels;
  EXPECT_NEAR(frames / sound.rate, 30 * 0.02, 2.0 / sound.rate);

  EXPECT_EQ(run({"--headless", "--frames", "3", "--audio-out", (root_ / "no/such/folder/mix.wav").string()}), 2);
  EXPECT_NE(err_.str().find("--audio-out: cannot write"), std::string::npos) << err_.str();
}

// A mix that grows past what a WAV file's 32-bit sizes can say ends the file there, readable and
// whole up to that point, and the run says so and fails (a small limit stands in for 4 GiB).
TEST_F(ProgramTest, AMixPastTheWaveFilesLimitEndsTheFileAndFailsTheRun) {
  const fs::path mix = root_ / "long.wav";
  constexpr std::uint64_t kLimit = 4 * 4800;  // a tenth of a second of 16-bit stereo at 48 kHz
  AudioDevice::setMixFileLimit(kLimit);
  EXPECT_EQ(run({"--headless", "--frames", "30", "--audio-out", mix.string()}), 1);
  EXPECT_NE(err_.str().find("--audio-out " + mix.string() + ": the mix grew past the 19200 bytes"), std::string::npos)
      << err_.str();
  const test::SoundSamples sound = test::readSoundFile(mix);
  ASSERT_GT(sound.rate, 0) << "a readable sound file";
  EXPECT_EQ(std::uint64_t(sound.samples.size()) * 2, kLimit);
  EXPECT_EQ(fs::file_size(mix), 44 + kLimit) << "the header's sizes match what is there";
}

// The root of the file system is no data folder: the game runs with its settings in memory.
TEST_F(ProgramTest, TheRootOfTheFileSystemIsNoDataFolder) {
  Log::Capture log;
  EXPECT_EQ(run({"--headless", "--frames", "3", "--content", content_.string(), "--data-dir", "/"}, false), 0)
      << err_.str();
  EXPECT_TRUE(log.contains("The game keeps no files in the root of the file system"));
  EXPECT_FALSE(fs::exists("/prefs.json.lock"));
}

// A screenshot onto a full disk is no screenshot: the run says why and fails.
TEST_F(ProgramTest, AScreenshotThatCannotBeWrittenFailsTheRun) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "needs a device that is always full";
  Log::Capture log;
  EXPECT_EQ(run({"--headless", "--frames", "5", "--screenshot", "/dev/full@2"}), 1);
  EXPECT_FALSE(log.contains("saved"));
  EXPECT_TRUE(log.contains("Screenshot /dev/full could not be written: No space left on device"));
}

TEST_F(ProgramTest, AScreenshotOfAFrameNeverReachedIsAFailure) {
  // Without --frames the headless run's length comes later, so the option is accepted.
  const fs::path shot = root_ / "late.png";
  writeFile(root_ / "short.rec", "bubblewake-input 1\n1 0\n2 0\n");
  EXPECT_EQ(run({"--headless", "--replay", (root_ / "short.rec").string(), "--screenshot", shot.string() + "@5"}), 1);
  EXPECT_FALSE(fs::exists(shot));
  EXPECT_TRUE(log_.contains("was not taken"));
}

// SDL's dummy video driver gives a real window with no display.
class WindowedProgramTest : public ProgramTest {
 protected:
  test::DummyVideo video_;
};

TEST_F(WindowedProgramTest, AWindowedRunTakesClicksAsTouches) {
  // Pressed after frame 1 is shown: frames 2 and 3 see the finger.
  bool silent = false;
  afterFrame = [&silent](std::int64_t frame) {
    silent = AudioDevice::current() && AudioDevice::current()->isLoopback();
    if (frame != 1) return;
    test::pushLeftButtonDown(100, 160);
  };
  const fs::path rec = root_ / "clicks.rec";
  ASSERT_EQ(run({"--frames", "3", "--dt", "0.02", "--record", rec.string(), "--dump-state"}), 0) << err_.str();
  const Json d = dump();
  EXPECT_EQ(d["run"]["headless"], false);
  EXPECT_EQ(d["run"]["frames"], 3);
  EXPECT_EQ(d["input"]["framesTouched"], 2);
  EXPECT_TRUE(silent) << "a window nobody sees gets no real sound output";
  // A 540 x 960 window: the click's point centre, from the bottom-left.
  EXPECT_EQ(d["input"]["touches"], Json::parse("[[100.5, 799.5]]"));
  // The recording keeps it in the game's reference units, twice the half-size window's pixels.
  const std::string text = readFile(rec);
  const std::string seed = std::to_string(d["run"]["seed"].integer());
  const std::string expected =
      "bubblewake-input 2\ndt 0.02\nseed " + seed + "\n1 0\n2 1 201 1599\n3 1 201 1599\ncheck 3 ";
  EXPECT_EQ(text.substr(0, expected.size()), expected);
  EXPECT_EQ(text.substr(text.size() - 4), "end\n") << text;
  afterFrame = nullptr;

  // Played back without a window, on the full-size screen: the finger is where it was on the
  // window, and every checked state matches.
  ASSERT_EQ(run({"--headless", "--replay", rec.string(), "--dump-state"}), 0) << err_.str();
  const Json replayed = dump();
  EXPECT_EQ(replayed["input"]["touches"], Json::parse("[[201.0, 1599.0]]"));
  EXPECT_EQ(replayed["run"]["frames"], 3);
  EXPECT_EQ(replayed["time"], d["time"]);
  EXPECT_EQ(replayed["objects"], d["objects"]);
}

TEST_F(WindowedProgramTest, AReplayInAWindowEndsWithTheRecording) {
  const fs::path rec = root_ / "short.rec";
  writeFile(rec, "bubblewake-input 2\ndt 0.02\n1 1 540 960\n2 0\n3 0\nend\n");
  ASSERT_EQ(run({"--replay", rec.string(), "--dump-state"}), 0) << err_.str();
  EXPECT_EQ(dump()["run"]["frames"], 3);
  EXPECT_TRUE(log_.contains("The replay ended after frame 3"));
}

// A tampered recording: the state checks no longer match from some frame on.
TEST_F(ProgramTest, AReplayThatGoesItsOwnWayStopsAtTheFirstCheckThatDiffers) {
  const fs::path rec = root_ / "checked.rec";
  ASSERT_EQ(run({"--headless", "--frames", "130", "--record", rec.string()}), 0) << err_.str();
  std::string text = readFile(rec);
  ASSERT_NE(text.find("\ncheck 60 "), std::string::npos) << text;
  ASSERT_NE(text.find("\ncheck 120 "), std::string::npos);
  ASSERT_NE(text.find("\ncheck 130 "), std::string::npos) << "the last frame is checked";
  ASSERT_EQ(run({"--headless", "--replay", rec.string()}), 0) << err_.str();

  // The clocks run on from frame 61 at another pace, so the check of frame 120 is the first to differ.
  const std::string frame61 = "\n61 0\n";
  text.replace(text.find(frame61), frame61.size(), "\n61 0 dt=0.5\n");
  writeFile(rec, text);
  EXPECT_EQ(run({"--headless", "--replay", rec.string(), "--dump-state"}), 3);
  EXPECT_NE(err_.str().find("the replay differs from the recording at frame 120: state checksum expected "),
            std::string::npos)
      << err_.str();
  EXPECT_EQ(dump()["run"]["frames"], 120) << "the run stops there";
}

// The game's own demo recording, on the game's own content, plays as it was recorded.
TEST_F(ProgramTest, TheDemoRecordingReplaysWithEveryCheckMatching) {
  const fs::path rec = fs::path(BW_SOURCE_DIR) / "tests/fixtures/demo/finger-left-right.rec";
  std::string error;
  auto parsed = InputRecording::read(rec, error);
  ASSERT_TRUE(parsed) << error;
  EXPECT_EQ(parsed->checks.size(), 10u);
  GameConfig::RestoreStartValuesForTesting();
  // A data folder of its own: the saved language is part of the state the checks cover.
  EXPECT_EQ(run({"--headless", "--content", BW_DEMO_CONTENT_DIR, "--content", BW_CONTENT_DIR, "--data-dir",
                 (root_ / "data").string(), "--scene", "HeroDemo", "--replay", rec.string()},
                false),
            0)
      << err_.str();
  EXPECT_EQ(err_.str(), "");
  GameConfig::RestoreStartValuesForTesting();
}

TEST_F(ProgramTest, RecordingAReplayAgainWritesTodaysChecksInsteadOfCheckingTheOldOnes) {
  const fs::path rec = fs::path(BW_SOURCE_DIR) / "tests/fixtures/demo/finger-left-right.rec";
  std::string error;
  auto original = InputRecording::read(rec, error);
  ASSERT_TRUE(original) << error;

  // The same touches with every check gone wrong, as after a change to the scene they play.
  std::ifstream in(rec);
  std::string text, line;
  while (std::getline(in, line))
    text += (line.rfind("check ", 0) == 0 ? line.substr(0, line.rfind(' ')) + " 0" : line) + "\n";
  const fs::path stale = root_ / "stale.rec", fresh = root_ / "fresh.rec";
  writeFile(stale, text);
  const std::vector<std::string> base{"--headless",   "--content",  BW_DEMO_CONTENT_DIR,       "--content",
                                      BW_CONTENT_DIR, "--data-dir", (root_ / "data").string(), "--scene",
                                      "HeroDemo"};
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = base;
    args.insert(args.end(), extra.begin(), extra.end());
    GameConfig::RestoreStartValuesForTesting();
    return run(args, false);
  };
  EXPECT_EQ(with({"--replay", stale.string()}), 3);
  err_.str("");
  ASSERT_EQ(with({"--replay", stale.string(), "--record", fresh.string()}), 0) << err_.str();

  auto again = InputRecording::read(fresh, error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(again->frames, original->frames);
  EXPECT_EQ(again->checks, original->checks);
  EXPECT_EQ(with({"--replay", fresh.string()}), 0) << err_.str();
  GameConfig::RestoreStartValuesForTesting();
}

TEST_F(ProgramTest, AFrameTimeLongerThanAFrameMayBeIsCutWithOneWarning) {
  ASSERT_EQ(run({"--headless", "--frames", "3", "--dt", "100000", "--dump-state"}), 0) << err_.str();
  const Json d = dump();
  EXPECT_NEAR(d["time"]["frameTime"].number(), 1.0 / 3.0, 1e-6);
  EXPECT_NEAR(d["time"]["time"].number(), 1.0, 1e-5);
  EXPECT_EQ(log_.count(LogLevel::Warning), 1) << log_.messages(LogLevel::Warning).front();
  EXPECT_TRUE(log_.contains("--dt 100000"));

  // A recording's own frame times are held to the same bound.
  const fs::path rec = root_ / "slow.rec";
  writeFile(rec, "bubblewake-input 2\n1 0 dt=50\n2 0 dt=60\nend\n");
  log_.clear();
  ASSERT_EQ(run({"--headless", "--replay", rec.string(), "--dump-state"}), 0) << err_.str();
  EXPECT_NEAR(dump()["time"]["time"].number(), 2.0 / 3.0, 1e-5);
  EXPECT_EQ(log_.count(LogLevel::Warning), 1);
}

TEST_F(ProgramTest, ARecordingThatCannotBeWrittenIsABadOptionSaidOnce) {
  fs::create_directories(root_ / "taken");
  EXPECT_EQ(run({"--headless", "--frames", "1", "--record", (root_ / "taken").string()}), 2);
  const std::string err = err_.str();
  const std::string said = "cannot write the recording";
  ASSERT_NE(err.find(said), std::string::npos) << err;
  EXPECT_EQ(err.find(said), err.rfind(said)) << err;
  EXPECT_FALSE(log_.contains(said));
}

TEST_F(ProgramTest, NamesFromOutsideAreEchoedQuotedAndCut) {
  const std::string huge(5'000'000, 'n');
  EXPECT_EQ(run({"--headless", "--scene", huge}), 2);
  EXPECT_LT(err_.str().size(), 1000u);
  EXPECT_NE(err_.str().find("--scene \"nnnn"), std::string::npos) << err_.str().substr(0, 300);
  EXPECT_NE(err_.str().find("n\"...: no such scene"), std::string::npos);

  EXPECT_EQ(run({"--headless", "--replay", (root_ / "two\nlines.rec").string()}), 2);
  const std::string err = err_.str();
  EXPECT_NE(err.find("two\\nlines.rec\""), std::string::npos) << err;
  EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
}

TEST_F(ProgramTest, OnlyARegularFileIsReplayed) {
  EXPECT_EQ(run({"--headless", "--replay", "/dev/zero"}), 2);
  EXPECT_NE(err_.str().find("/dev/zero: not a regular file"), std::string::npos) << err_.str();
}

// Reads what the process writes to its standard error while it lives.
class StderrCapture {
 public:
  StderrCapture() : file_(std::tmpfile()) {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    ::dup2(::fileno(file_), STDERR_FILENO);
  }
  ~StderrCapture() {
    restore();
    std::fclose(file_);
  }
  std::string text() {
    restore();
    std::string s;
    std::rewind(file_);
    for (int c; (c = std::fgetc(file_)) != EOF;) s += char(c);
    return s;
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
  }
  std::FILE* file_;
  int saved_ = -1;
};

class ProgramNoDisplay : public ::testing::TestWithParam<const char*> {};

TEST_P(ProgramNoDisplay, IsAClearErrorThatSuggestsHeadless) {
  Log::Capture quiet;
  int code = 0;
  CommandLine options;
  options.dataDir = fs::temp_directory_path() / ("bw-program-nodisplay-" + std::to_string(::getpid()));
  std::ostringstream out, err;
  std::string stray;
  {
    test::NoDisplay none(GetParam());
    // Without it, a display library that is tried anyway complains on standard error.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::optional<std::string> savedRuntime = runtime ? std::optional<std::string>(runtime) : std::nullopt;
    ::unsetenv("XDG_RUNTIME_DIR");
    ProgramSetup setup;
    setup.out = &out;
    setup.err = &err;
    StderrCapture stderrText;
    code = Program::run(options, setup);
    stray = stderrText.text();
    if (savedRuntime) ::setenv("XDG_RUNTIME_DIR", savedRuntime->c_str(), 1);
  }
  fs::remove_all(options.dataDir);
  EXPECT_EQ(code, 1);
  EXPECT_NE(err.str().find("--headless"), std::string::npos) << err.str();
  EXPECT_EQ(out.str(), "");
  // When SDL is left to choose, nothing is tried, so our message is the only one.
  if (!*GetParam()) {
    EXPECT_EQ(stray, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Program, ProgramNoDisplay, ::testing::Values("x11", ""), [](const auto& each) {
  return *each.param ? std::string(each.param) : std::string("SdlChooses");
});

}  // namespace
}  // namespace bw
