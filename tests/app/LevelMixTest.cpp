// The sound a player hears through a whole level: the bot plays every level of the game headless
// while the mix is written out, and the written mix is measured as a sound engineer would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/Program.h"
#include "app/bot/Bot.h"
#include "core/GameConfig.h"
#include "support/Files.h"
#include "support/GameRun.h"
#include "support/Json.h"
#include "support/SoundFiles.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using test::Json;

// Long enough for the bot to reach the boss, beat it and hear the end screen's sounds.
constexpr std::int64_t kFrames = 10200;
// Loudness of a level's whole mix, in dB of full scale: quieter and the music is lost under a
// phone's speaker noise, louder and the effects have no room above it.
constexpr double kQuietestRms = -30;
constexpr double kLoudestRms = -16;
// The loudest sample may come this close to full scale and no closer.
constexpr double kPeakCeiling = -1;
// A stretch of the mix is measured a second at a time: the music runs under the whole level, so
// no second of play before the boss falls silent.
constexpr double kSilentSecond = -45;

double decibels(double amplitude) { return amplitude > 0 ? 20 * std::log10(amplitude) : -200; }

std::vector<std::string> levelScenes() {
  const Json index = Json::parse(test::readFile(fs::path(BW_CONTENT_DIR) / "scenes/index.json"));
  std::vector<std::string> levels;
  if (!index.isObject() || !index.contains("scenes")) return levels;
  for (const auto& name : index["scenes"])
    if (name.isString() && name.string().rfind("Level", 0) == 0) levels.push_back(name.string());
  return levels;
}

struct LevelMix {
  int exitCode = -1;
  std::string err;
  bool won = false;
  double peakDb = -200, rmsDb = -200;
  // The quietest second of the first minute, and where the loudest sample fell.
  double quietestEarlySecondDb = 0;
  double loudestAt = 0;
  std::set<std::string> heard;
  int rate = 0, channels = 0;
  std::size_t samples = 0;
};

// The bot plays the level unless `input` names another way to play it.
LevelMix playAndListen(const std::string& level, std::vector<std::string> input = {}) {
  LevelMix mix;
  const fs::path root = fs::temp_directory_path() / ("bw-level-mix-" + level + "-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  const fs::path wav = root / "mix.wav";
  GameConfig::RestoreStartValuesForTesting();
  ProgramSetup setup;
  setup.makeBot = [] { return std::make_unique<Bot>(1); };
  if (input.empty()) input = {"--bot", "--seed", "1", "--frames", std::to_string(kFrames)};
  std::vector<std::string> args = {"--headless", "--content", BW_CONTENT_DIR, "--data-dir", (root / "data").string(),
                                   "--scene",    level,       "--audio-out",  wav.string(), "--dump-state"};
  args.insert(args.end(), input.begin(), input.end());
  const test::GameRun run = test::runGame(args, setup);
  GameConfig::RestoreStartValuesForTesting();
  mix.exitCode = run.exitCode;
  mix.err = run.err;
  const Json dump = Json::parse(run.out);
  if (dump.isObject()) {
    mix.won = dump["GameConfig"].value("GameWon", false);
    for (const auto& name : dump["sounds"])
      if (name.isString()) mix.heard.insert(name.string());
  }

  const test::SoundSamples sound = test::readSoundFile(wav);
  mix.rate = sound.rate;
  mix.channels = sound.channels;
  mix.samples = sound.samples.size();
  if (sound.rate > 0 && sound.channels > 0 && !sound.samples.empty()) {
    double sum = 0, peak = 0;
    std::size_t loudest = 0;
    for (std::size_t i = 0; i < sound.samples.size(); ++i) {
      const double s = sound.samples[i];
      sum += s * s;
      if (std::fabs(s) > peak) {
        peak = std::fabs(s);
        loudest = i;
      }
    }
    mix.peakDb = decibels(peak);
    mix.rmsDb = decibels(std::sqrt(sum / double(sound.samples.size())));
    mix.loudestAt = double(loudest / std::size_t(sound.channels)) / sound.rate;
    const std::size_t second = std::size_t(sound.rate) * std::size_t(sound.channels);
    for (std::size_t start = 0; start + second <= std::min(sound.samples.size(), 60 * second); start += second) {
      double part = 0;
      for (std::size_t i = start; i < start + second; ++i) part += double(sound.samples[i]) * sound.samples[i];
      mix.quietestEarlySecondDb = std::min(mix.quietestEarlySecondDb, decibels(std::sqrt(part / double(second))));
    }
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  return mix;
}

// Each level is played once per test process, by the first test that needs it.
const LevelMix& mixOf(const std::string& level) {
  static std::map<std::string, LevelMix> mixes;
  auto it = mixes.find(level);
  if (it == mixes.end()) it = mixes.emplace(level, playAndListen(level)).first;
  return it->second;
}

class LevelMixTest : public ::testing::TestWithParam<std::string> {};

TEST_P(LevelMixTest, TheBotsRunIsHeardWithoutClippingAtASteadyLoudness) {
  const LevelMix& mix = mixOf(GetParam());
  ASSERT_EQ(mix.exitCode, 0) << mix.err;
  ASSERT_EQ(mix.rate, 44100);
  ASSERT_EQ(mix.channels, 2);
  ASSERT_GE(mix.samples, std::size_t(kFrames / 60 - 1) * 44100 * 2) << "the mix is shorter than the run";
  // Only a finished level has played its boss fight, where the most sounds come together.
  EXPECT_TRUE(mix.won);
  EXPECT_LT(mix.peakDb, kPeakCeiling) << "loudest sample at " << mix.loudestAt << " s";
  EXPECT_GT(mix.rmsDb, kQuietestRms);
  EXPECT_LT(mix.rmsDb, kLoudestRms);
  EXPECT_GT(mix.quietestEarlySecondDb, kSilentSecond) << "the music stops during play";
  std::cout << "[ mix      ] " << GetParam() << ": peak " << mix.peakDb << " dBFS, RMS " << mix.rmsDb << " dBFS\n";
}

// A lost level ends in the death jingle and the lost sound over the level's music: a recorded
// finger runs the hero into the first level's thorn bush.
TEST(LevelMix, ALostLevelsEndIsHeardWithoutClipping) {
  const fs::path recording = fs::path(BW_SOURCE_DIR) / "tests/fixtures/level/level1-1-obstacles.rec";
  ASSERT_TRUE(fs::exists(recording));
  const LevelMix mix = playAndListen("Level1.1", {"--replay", recording.string(), "--frames", "3000"});
  ASSERT_EQ(mix.exitCode, 0) << mix.err;
  ASSERT_TRUE(mix.heard.count("death-jingle")) << "the recording no longer loses the level";
  EXPECT_TRUE(mix.heard.count("level-lost"));
  EXPECT_LT(mix.peakDb, kPeakCeiling) << "loudest sample at " << mix.loudestAt << " s";
  EXPECT_GT(mix.rmsDb, kQuietestRms);
  EXPECT_LT(mix.rmsDb, kLoudestRms);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelMixTest, ::testing::ValuesIn(levelScenes()),
                         [](const ::testing::TestParamInfo<std::string>& each) {
                           return std::regex_replace(each.param, std::regex("[^A-Za-z0-9]"), "_");
                         });

// Hit sounds are picked from a list by how many bubbles a villager has taken and at random among
// all but the last of the boss's, so a list can hold clips no play ever reaches; across the levels
// every villager and boss hit sound of the game is heard.
TEST(LevelSounds, EveryHitSoundIsHeardSomewhereInTheLevels) {
  const std::vector<std::string> levels = levelScenes();
  ASSERT_FALSE(levels.empty());
  std::set<std::string> heard;
  for (const std::string& level : levels) heard.merge(std::set<std::string>(mixOf(level).heard));
  std::vector<std::string> hitSounds;
  for (const auto& entry : fs::directory_iterator(fs::path(BW_SOURCE_DIR) / "content/audio/SFX")) {
    const std::string name = entry.path().stem().string();
    if (name.rfind("villager-hit-", 0) == 0 || name.rfind("boss-hit-", 0) == 0) hitSounds.push_back(name);
  }
  ASSERT_GE(hitSounds.size(), 2u);
  for (const std::string& name : hitSounds) EXPECT_TRUE(heard.count(name)) << name << " is never played";
}

// Every score and recipe in the game's content is named by a scene or a template, or is one of
// the names the game raises by itself; the test theme is the tests' own.
TEST(LevelSounds, EveryClipInTheContentIsNamedWhereItPlays) {
  const std::set<std::string> raisedByName = {"soap-pickup-1", "soap-pickup-2", "spell-activate", "level-won",
                                              "level-lost",    "level-won-end", "level-lost-end"};
  const std::set<std::string> testsOwn = {"test-theme"};
  const std::vector<std::string> levels = levelScenes();
  std::string named;
  for (const char* folder : {"content/scenes", "content/templates"})
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(BW_SOURCE_DIR) / folder))
      if (entry.is_regular_file() && entry.path().extension() == ".json") {
        std::ifstream in(entry.path());
        named.append(std::istreambuf_iterator<char>(in), {});
      }
  int clips = 0;
  for (const char* kind : {"Music", "SFX"})
    for (const auto& entry : fs::directory_iterator(fs::path(BW_SOURCE_DIR) / "content/audio" / kind)) {
      const std::string name = entry.path().stem().string();
      ++clips;
      if (raisedByName.count(name) || testsOwn.count(name)) continue;
      // A chapter's tune waits for the chapter's first level.
      if (std::smatch m; std::regex_match(name, m, std::regex("chapter-([0-9]+)")) &&
                         !std::any_of(levels.begin(), levels.end(), [&](const std::string& level) {
                           return level.rfind("Level" + m[1].str() + ".", 0) == 0;
                         }))
        continue;
      const std::string reference = std::string(kind) + "/" + name + "\"";
      EXPECT_NE(named.find(reference), std::string::npos) << reference << " is in the content but nothing plays it";
    }
  EXPECT_GT(clips, 10);
}

}  // namespace
}  // namespace bw
