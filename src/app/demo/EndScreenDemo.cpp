/*
 * The sample result reaches the screen through GameConfig's static members; only the win flag is
 * also handed straight to GameEndUI.
 */
#include "app/demo/EndScreenDemo.h"

#include "core/GameConfig.h"
#include "hud/GameEndUI.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/io/Log.h"
#include "platform/scene/SceneObject.h"

namespace bw {

void EndScreenDemo::onFirstFrame() {
  SceneObject* shown = screen.get();
  // Looked up before anything is written, so a scene without a usable end screen leaves GameConfig
  // as it was.
  GameEndUI* endScreen = shown ? shown->findInSubtree<GameEndUI>(true) : nullptr;
  if (!endScreen) {
    Log::warning("The end screen demo has no end screen to show");
    return;
  }
  // The result goes in before the screen is activated and filled, so that code reading GameConfig
  // during either step finds this level's numbers, not earlier ones.
  GameConfig::Score = score;
  GameConfig::VillagersSaved = villagersSaved;
  GameConfig::Multiplier = villagers;
  GameConfig::CurrentChapter = chapter;
  GameConfig::CurrentLevel = level;
  GameConfig::CurrentLanguage = language;
  GameConfig::GameWon = won;
  GameConfig::GameOver = true;
  shown->setActive(true);
  endScreen->SetContent(won);
}

BW_COMPONENT(EndScreenDemo) {
  d.base<Behaviour>();
  d.field("screen", &EndScreenDemo::screen);
  d.field("won", &EndScreenDemo::won);
  d.field("score", &EndScreenDemo::score);
  d.field("villagersSaved", &EndScreenDemo::villagersSaved);
  d.field("villagers", &EndScreenDemo::villagers);
  d.field("chapter", &EndScreenDemo::chapter);
  d.field("level", &EndScreenDemo::level);
  d.field("language", &EndScreenDemo::language);
}

}  // namespace bw
