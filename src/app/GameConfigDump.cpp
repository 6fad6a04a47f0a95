/*
 * Writes GameConfig's static fields as one object of the state dump. A constant set at start-up
 * registers the writer with StateDump under the name "GameConfig", so linking this code in is what
 * makes the section appear.
 */
#include "app/GameConfigDump.h"

#include <map>
#include <string>

#include "app/StateDump.h"
#include "core/GameConfig.h"
#include "platform/describe/ComponentTypes.h"

namespace bw {

namespace {

// The map is walked in key order, so equal counts give the same output however the scenes were
// played.
void writeCounts(ValueWriter out, const std::map<std::string, int>& counts) {
  out.object();
  for (const auto& [scene, n] : counts) out.member(scene).integer(n);
}

}  // namespace

// Member names and their order are part of the output. Adding, renaming or moving one can change
// the state's checksum, and with it whether older recordings still pass their checks.
void GameConfigDump::write(ValueWriter& w) {
  w.object();
  w.member("NumBubblesInterval").number(GameConfig::NumBubblesInterval);
  w.member("NumBubblesSpeedGained").number(GameConfig::NumBubblesSpeedGained);
  w.member("GameSpeedModifier").number(GameConfig::GameSpeedModifier);
  w.member("BubbleOffset").number(GameConfig::BubbleOffset);
  w.member("GamePaused").boolean(GameConfig::GamePaused);
  w.member("SlowMo").boolean(GameConfig::SlowMo);
  w.member("GameOver").boolean(GameConfig::GameOver);
  w.member("GameWon").boolean(GameConfig::GameWon);
  w.member("CurrentChapter").integer(GameConfig::CurrentChapter);
  w.member("CurrentLevel").integer(GameConfig::CurrentLevel);
  w.member("CurrentScene").string(GameConfig::CurrentScene);
  w.member("LevelPlayCount").integer(GameConfig::LevelPlayCount);
  writeCounts(w.member("DictWonCount"), GameConfig::DictWonCount);
  writeCounts(w.member("DictLostCount"), GameConfig::DictLostCount);
  w.member("GlobalVolume").number(GameConfig::GlobalVolume);
  w.member("SoundOn").boolean(GameConfig::SoundOn);
  w.member("MusicOn").boolean(GameConfig::MusicOn);
  w.member("CurrentLanguage").integer(GameConfig::CurrentLanguage);
  w.member("Score").integer(GameConfig::Score);
  w.member("VillagersSaved").integer(GameConfig::VillagersSaved);
  w.member("Multiplier").integer(GameConfig::Multiplier);
}

namespace {

// Every program of the game (the game itself, its tests and tools) dumps the same state, so that a
// replay's checks agree wherever it is played.
const bool registered = (StateDump::addSection("GameConfig", &GameConfigDump::write), true);

}  // namespace

}  // namespace bw
