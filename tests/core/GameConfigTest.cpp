/*
 * Checks the game's static settings and level state: their start values, their exchange with the
 * preference store, the star rating, the reset between levels and the score callback. Since that
 * state belongs to the program and not to an object, the fixture restores it around each test and
 * installs its own store as the active one. Tests with tables of cases run many rows inside one
 * test and so reset what they need for each row themselves. The last test adds the class to a
 * scene object and checks that this object survives a scene change.
 */
#include "core/GameConfig.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/io/Log.h"
#include "platform/io/Prefs.h"
#include "support/Harness.h"

namespace bw {
namespace {

// Every case starts from the program-start state with an empty in-memory store.
class GameConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameConfig::RestoreStartValuesForTesting();
    Prefs::setActive(&prefs);
  }
  // The active store points at a member of this fixture, so it is cleared before that member is
  // destroyed.
  void TearDown() override {
    Prefs::setActive(nullptr);
    GameConfig::RestoreStartValuesForTesting();
  }
  Prefs prefs{std::filesystem::path{}};
};

// The scalar fields as the program started, read during static initialisation, before any test
// runs; their initial values are constants, so they are already in place then.
struct ScalarState {
  float interval, speedGained, speedModifier, offset, volume;
  bool paused, slowMo, over, won, soundOn, musicOn;
  int chapter, level, playCount, language, score, saved, multiplier;
  std::string scene;

  // The values are matched to the fields by position. Many neighbours share a type, so two entries
  // in the wrong order would still compile and put a value under the wrong field; a new field
  // needs its entry at the same place here.
  static ScalarState now() {
    using G = GameConfig;
    return {G::NumBubblesInterval,
            G::NumBubblesSpeedGained,
            G::GameSpeedModifier,
            G::BubbleOffset,
            G::GlobalVolume,
            G::GamePaused,
            G::SlowMo,
            G::GameOver,
            G::GameWon,
            G::SoundOn,
            G::MusicOn,
            G::CurrentChapter,
            G::CurrentLevel,
            G::LevelPlayCount,
            G::CurrentLanguage,
            G::Score,
            G::VillagersSaved,
            G::Multiplier,
            G::CurrentScene};
  }
};
const ScalarState gAtProgramStart = ScalarState::now();

// Serves both the snapshot taken at program start and one taken after a restore; the caller's
// trace tells which of them failed. The floats are compared exactly because they are plain
// constants with no arithmetic behind them.
void expectStartValues(const ScalarState& s) {
  EXPECT_EQ(s.interval, 0.5f);
  EXPECT_EQ(s.speedGained, 0.05f);
  EXPECT_EQ(s.speedModifier, 15.f);
  EXPECT_EQ(s.offset, 1.5f);
  EXPECT_TRUE(s.paused);
  EXPECT_FALSE(s.slowMo);
  EXPECT_FALSE(s.over);
  EXPECT_FALSE(s.won);
  EXPECT_EQ(s.chapter, 0);
  EXPECT_EQ(s.level, 0);
  EXPECT_EQ(s.scene, "");
  EXPECT_EQ(s.playCount, 0);
  EXPECT_EQ(s.volume, 0.f);
  EXPECT_FALSE(s.soundOn);
  EXPECT_FALSE(s.musicOn);
  EXPECT_EQ(s.language, 0);
  EXPECT_EQ(s.score, 0);
  EXPECT_EQ(s.saved, 0);
  EXPECT_EQ(s.multiplier, 0);
}

TEST_F(GameConfigTest, StartValues) {
  {
    SCOPED_TRACE("at program start");
    expectStartValues(gAtProgramStart);
  }
  // Some fields and both dictionaries are moved off their start values first; otherwise the
  // restore could do nothing and still pass for them.
  GameConfig::NumBubblesInterval = 9.f;
  GameConfig::GamePaused = false;
  GameConfig::CurrentScene = "Level2.1";
  GameConfig::DictWonCount["Level2.1"] = 4;
  GameConfig::DictLostCount["Level2.1"] = 1;
  GameConfig::Score = 77;
  GameConfig::RestoreStartValuesForTesting();
  SCOPED_TRACE("after restoring them");
  expectStartValues(ScalarState::now());
  EXPECT_TRUE(GameConfig::DictWonCount.empty());
  EXPECT_TRUE(GameConfig::DictLostCount.empty());
}

// One row: the entries put into the store, then the settings expected after reading them. A row
// that stores no language expects 0, the start value, because an absent key leaves the language
// alone.
struct StoredCase {
  std::string name;
  std::function<void(Prefs&)> store;  // what the store holds before start-up
  bool soundOn, musicOn;
  float volume;
  int language;
};

TEST_F(GameConfigTest, InitializePrefsReadsWhatIsStored) {
  const std::vector<StoredCase> cases = {
      {"all set",
       [](Prefs& p) {
         p.setInt("sound", 1);
         p.setInt("music", 0);
         p.setFloat("volume", 0.25f);
         p.setInt("language", 2);
       },
       true, false, 0.25f, 2},
      {"sound 2 reads as off",
       [](Prefs& p) {
         p.setInt("sound", 2);
         p.setInt("music", 1);
         // A stored volume of 0 is a real setting and must stay 0, not be taken for a missing key
         // and replaced by the default of 1.
         p.setFloat("volume", 0.f);
       },
       false, true, 0.f, 0},
      {"sound -1 reads as off",
       [](Prefs& p) {
         p.setInt("sound", -1);
         // Only 1 switches music on; 7 reads as off, just as 2 and -1 do for sound.
         p.setInt("music", 7);
         p.setFloat("volume", 1.f);
       },
       false, false, 1.f, 0},
      // Entries are typed: a switch stored as text or as a float is not an int 1.
      {"wrong kinds read as off",
       [](Prefs& p) {
         p.setString("sound", "1");
         p.setFloat("music", 1.f);
         p.setFloat("volume", 0.5f);
       },
       false, false, 0.5f, 0},
      {"Tamil",
       [](Prefs& p) {
         p.setInt("sound", 0);
         p.setInt("music", 1);
         p.setFloat("volume", 0.75f);
         p.setInt("language", 1);
       },
       false, true, 0.75f, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once for the whole table, so both the settings and the store are cleared here, or
    // one row's values would leak into the next.
    GameConfig::RestoreStartValuesForTesting();
    prefs.deleteAll();
    c.store(prefs);
    // The whole map is compared afterwards, so a changed value, a changed kind or an added key
    // would show.
    const auto before = prefs.entries();
    GameConfig::InitializePrefs();
    EXPECT_EQ(GameConfig::SoundOn, c.soundOn);
    EXPECT_EQ(GameConfig::MusicOn, c.musicOn);
    EXPECT_EQ(GameConfig::GlobalVolume, c.volume);
    EXPECT_EQ(GameConfig::CurrentLanguage, c.language);
    EXPECT_EQ(prefs.entries(), before) << "keys that exist are read, never rewritten";
  }
}

TEST_F(GameConfigTest, FirstStartWritesDefaultsButNoLanguage) {
  GameConfig::CurrentLanguage = 2;  // chosen earlier in this run; an absent key must not undo it
  GameConfig::InitializePrefs();
  EXPECT_TRUE(GameConfig::SoundOn);
  EXPECT_TRUE(GameConfig::MusicOn);
  EXPECT_EQ(GameConfig::GlobalVolume, 1.f);
  EXPECT_EQ(GameConfig::CurrentLanguage, 2);
  // The comparison covers the kind of each entry too: the switches are written as int and the
  // volume as float. No language entry may appear.
  EXPECT_EQ(prefs.entries(),
            (std::map<std::string, Prefs::Value>{
                {"sound", Prefs::Value(1)}, {"music", Prefs::Value(1)}, {"volume", Prefs::Value(1.f)}}));

  // Only the missing ones are filled in.
  prefs.deleteAll();
  prefs.setInt("music", 0);
  GameConfig::InitializePrefs();
  EXPECT_TRUE(GameConfig::SoundOn);
  // MusicOn was true after the first half of this test, so false here shows that the stored 0 was
  // read and not overwritten by the default.
  EXPECT_FALSE(GameConfig::MusicOn);
  EXPECT_EQ(prefs.getInt("music"), 0);
  EXPECT_EQ(prefs.getInt("sound"), 1);
  EXPECT_FALSE(prefs.hasKey("language"));
}

// The three optional inputs are tried in the order int, float, text, and the first one present is
// written.
struct UpdateCase {
  std::string name;
  std::optional<int> num;
  std::optional<float> floater;
  std::optional<std::string> text;
  std::optional<Prefs::Value> expected;  // what "volume" holds afterwards; nullopt: left as it was
};

TEST_F(GameConfigTest, UpdatePrefsWritesTheFirstValueGivenToAnExistingKey) {
  const std::vector<UpdateCase> cases = {
      {"int beats float and text", 3, 0.5f, "x", Prefs::Value(3)},
      {"float beats text", std::nullopt, 0.5f, "x", Prefs::Value(0.5f)},
      {"text alone", std::nullopt, std::nullopt, "loud", Prefs::Value(std::string("loud"))},
      {"an empty text is still a text", std::nullopt, std::nullopt, "", Prefs::Value(std::string())},
      {"nothing given", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    prefs.deleteAll();
    prefs.setFloat("volume", 0.8f);
    GameConfig::UpdatePrefs("volume", c.num, c.floater, c.text);
    // The new value may change the kind of the entry: volume starts as the float 0.8 and becomes
    // the int 3 in the first row. With nothing given, 0.8 must remain.
    EXPECT_EQ(prefs.entries().at("volume"), c.expected.value_or(Prefs::Value(0.8f)));
    EXPECT_EQ(prefs.entries().size(), 1u);
  }
}

TEST_F(GameConfigTest, UpdatePrefsNeverCreatesAKey) {
  // Captured to show that skipping an absent key is silent, unlike a call made with no store at
  // all.
  Log::Capture log;
  GameConfig::UpdatePrefs("language", 2);
  GameConfig::UpdatePrefs("volume", std::nullopt, 0.3f);
  GameConfig::UpdatePrefs("name", std::nullopt, std::nullopt, "x");
  EXPECT_TRUE(prefs.entries().empty());
  EXPECT_EQ(log.count(LogLevel::Warning), 0);
}

TEST_F(GameConfigTest, WithoutAStoreSettingsStayAndOneWarningIsLogged) {
  Prefs::setActive(nullptr);
  GameConfig::SoundOn = true;
  GameConfig::GlobalVolume = 0.6f;
  Log::Capture log;
  GameConfig::InitializePrefs();
  EXPECT_EQ(log.count(LogLevel::Warning), 1);
  EXPECT_TRUE(GameConfig::SoundOn);
  // Still the start value. A first start with a store would have switched music on, so this shows
  // that no defaults are applied without one.
  EXPECT_FALSE(GameConfig::MusicOn);
  EXPECT_EQ(GameConfig::GlobalVolume, 0.6f);

  // Cleared so that the next count covers UpdatePrefs alone.
  log.clear();
  GameConfig::UpdatePrefs("sound", 0);
  EXPECT_EQ(log.count(LogLevel::Warning), 1);
}

// Input and result of one rating; counted is what the test puts into Multiplier.
struct StarCase {
  bool won;
  int saved, counted, stars;
};

// A won level earns one star for each full third of the counted villagers that was saved: 2 of 4
// is a half and gives 1, 3 of 4 gives 2, and 6 of 9 is exactly two thirds and gives 2. Saving more
// than were counted gives 3, even with a count of 0, while 0 of 0 gives none.
TEST_F(GameConfigTest, StarCount) {
  const std::vector<StarCase> cases = {
      {false, 4, 4, 0}, {false, 5, 0, 0},                   // lost: nothing
      {true, 0, 0, 0},  {true, 1, 0, 3},  {true, 7, 3, 3},  // more freed than counted
      {true, 0, 4, 0},  {true, 1, 4, 0},  {true, 2, 4, 1}, {true, 3, 4, 2},  {true, 4, 4, 3},
      {true, 1, 3, 1},  {true, 2, 3, 2},  {true, 3, 3, 3},  // thirds land exactly
      {true, 2, 6, 1},  {true, 4, 6, 2},  {true, 6, 9, 2}, {true, 9, 10, 2}, {true, 1, 1, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.saved) + " of " + std::to_string(c.counted) + (c.won ? " won" : " lost"));
    GameConfig::GameWon = c.won;
    GameConfig::VillagersSaved = c.saved;
    GameConfig::Multiplier = c.counted;
    EXPECT_EQ(GameConfig::StarCount(), c.stars);
  }
}

TEST_F(GameConfigTest, ResetClearsTheLevelButKeepsScoreFlagsAndPlace) {
  // Every field set here differs from its start value, so the checks below can tell a field that
  // was cleared from one that was kept. GamePaused, for example, starts as true and must stay
  // false.
  GameConfig::GameOver = GameConfig::GameWon = true;
  GameConfig::NumBubblesInterval = 0.125f;
  GameConfig::VillagersSaved = 3;
  GameConfig::Multiplier = 5;
  GameConfig::Score = 1200;
  GameConfig::GamePaused = false;
  GameConfig::SlowMo = true;
  GameConfig::CurrentChapter = 2;
  GameConfig::CurrentLevel = 1;
  GameConfig::CurrentScene = "Level3.2";
  GameConfig::LevelPlayCount = 4;
  GameConfig::Reset();
  EXPECT_FALSE(GameConfig::GameOver);
  EXPECT_FALSE(GameConfig::GameWon);
  EXPECT_EQ(GameConfig::NumBubblesInterval, 0.5f);
  EXPECT_EQ(GameConfig::VillagersSaved, 0);
  EXPECT_EQ(GameConfig::Multiplier, 0);
  EXPECT_EQ(GameConfig::Score, 1200);
  EXPECT_FALSE(GameConfig::GamePaused);
  EXPECT_TRUE(GameConfig::SlowMo);
  EXPECT_EQ(GameConfig::CurrentChapter, 2);
  EXPECT_EQ(GameConfig::CurrentLevel, 1);
  EXPECT_EQ(GameConfig::CurrentScene, "Level3.2");
  EXPECT_EQ(GameConfig::LevelPlayCount, 4);
}

// showScore has no object to write to, so it records in this shared vector, which the test empties
// before use.
std::vector<int> gShown;
void showScore(int score) { gShown.push_back(score); }

TEST_F(GameConfigTest, UpdateScoreAddsAndHasTheHudShowIt) {
  GameConfig::UpdateScore(5);  // no HUD yet: the score still counts
  gShown.clear();
  GameConfig::ScoreChanged = &showScore;
  GameConfig::UpdateScore(5);
  GameConfig::UpdateScore(-2);
  EXPECT_EQ(GameConfig::Score, 8);
  // The callback receives the new total, not the amount added: 5 was already counted, so adding 5
  // shows 10 and taking 2 away shows 8.
  EXPECT_EQ(gShown, (std::vector<int>{10, 8}));
}

TEST_F(GameConfigTest, ItsSceneObjectOutlivesSceneLoads) {
  test::Harness h;
  SceneObject& holder = h.make("GameState");
  holder.addComponent<GameConfig>();
  SceneObject& other = h.make("Scenery");
  // A Ref compares equal to null once its object is gone. The plain reference to other must not be
  // used after the load, so the outcome is read through these.
  Ref<SceneObject> holderRef(holder), otherRef(other);
  EXPECT_TRUE(holder.keepAcrossScenes());
  EXPECT_FALSE(other.keepAcrossScenes());

  // The next scene brings no objects of its own, so what is left after the load can only have been
  // kept.
  h.engine().scenes().add(
      "Next", std::make_shared<FunctionSceneSource>([] { return std::vector<std::unique_ptr<SceneObject>>{}; }));
  h.engine().scenes().load("Next");
  h.step();
  EXPECT_TRUE(holderRef != nullptr);
  EXPECT_TRUE(otherRef == nullptr);
}

}  // namespace
}  // namespace bw
