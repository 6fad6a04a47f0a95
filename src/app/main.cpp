#include "app/Program.h"
#include "app/StateDump.h"
#include "core/GameConfig.h"
#include "platform/content/ComponentTypes.h"

namespace {

void writeCounts(bw::ValueWriter out, const std::map<std::string, int>& counts) {
  out.object();
  for (const auto& [scene, n] : counts) out.member(scene).integer(n);
}

// The game's class-level state, for --dump-state.
void writeGameConfig(bw::ValueWriter& w) {
  using bw::GameConfig;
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

}  // namespace

int main(int argc, char** argv) {
  bw::StateDump::addSection("GameConfig", writeGameConfig);
  bw::ProgramSetup setup;
#ifdef BW_CONTENT_DIR
  setup.builtInContent = BW_CONTENT_DIR;
#endif
  return bw::Program::main(argc, argv, setup);
}
