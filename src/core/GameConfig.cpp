#include "core/GameConfig.h"

#include "platform/describe/ComponentTypes.h"
#include "platform/io/Log.h"
#include "platform/io/Prefs.h"
#include "platform/loop/Engine.h"
#include "platform/scene/SceneObject.h"

namespace bw {

void GameConfig::onCreate() { engine().keepAcrossScenes(&object()); }

void GameConfig::InitializePrefs() {
  Prefs* prefs = Prefs::active();
  if (prefs == nullptr) {
    Log::warning("No saved preferences to load the settings from; the settings stay as they are");
    return;
  }
  // Only 1 means on; anything else a file may hold reads as off.
  auto loadSwitch = [prefs](const char* key, bool& field) {
    if (prefs->hasKey(key)) {
      field = prefs->getInt(key) == 1;
    } else {
      prefs->setInt(key, 1);
      field = true;
    }
  };
  loadSwitch(kSoundKey, SoundOn);
  loadSwitch(kMusicKey, MusicOn);
  if (prefs->hasKey(kVolumeKey)) {
    GlobalVolume = prefs->getFloat(kVolumeKey);
  } else {
    GlobalVolume = 1.f;
    prefs->setFloat(kVolumeKey, GlobalVolume);
  }
  // The key's absence is what tells the menu that the first-launch language choice is still due.
  if (prefs->hasKey(kLanguageKey)) CurrentLanguage = prefs->getInt(kLanguageKey);
}

void GameConfig::UpdatePrefs(const std::string& key, std::optional<int> num, std::optional<float> floater,
                             std::optional<std::string> text) {
  Prefs* prefs = Prefs::active();
  if (prefs == nullptr) {
    Log::warning("No saved preferences to store \"" + key + "\" in");
    return;
  }
  if (!prefs->hasKey(key)) return;
  if (num) {
    prefs->setInt(key, *num);
  } else if (floater) {
    prefs->setFloat(key, *floater);
  } else if (text) {
    prefs->setString(key, *text);
  }
}

void GameConfig::UpdateScore(int worth) {
  Score += worth;
  if (ScoreChanged != nullptr) ScoreChanged(Score);
}

int GameConfig::StarCount() {
  if (!GameWon) return 0;
  // Also covers a level without counted villagers in which one was freed.
  if (VillagersSaved > Multiplier) return 3;
  if (VillagersSaved < 1) return 0;
  // In 32-bit floats, truncated toward zero: 2 of 3 must give exactly 2.
  const float share = static_cast<float>(VillagersSaved) / static_cast<float>(Multiplier);
  const float stars = share * 3.f;
  return static_cast<int>(stars);
}

void GameConfig::Reset() {
  GameOver = false;
  GameWon = false;
  NumBubblesInterval = 0.5f;
  VillagersSaved = 0;
  Multiplier = 0;
}

void GameConfig::RestoreStartValuesForTesting() {
  NumBubblesInterval = 0.5f;
  NumBubblesSpeedGained = 0.05f;
  GameSpeedModifier = 15.f;
  BubbleOffset = 1.5f;
  GamePaused = true;
  SlowMo = false;
  GameOver = false;
  GameWon = false;
  CurrentChapter = 0;
  CurrentLevel = 0;
  CurrentScene.clear();
  LevelPlayCount = 0;
  DictWonCount.clear();
  DictLostCount.clear();
  GlobalVolume = 0.f;
  SoundOn = false;
  MusicOn = false;
  CurrentLanguage = 0;
  Score = 0;
  VillagersSaved = 0;
  Multiplier = 0;
  ScoreChanged = nullptr;
}

// The state itself is class-level, so a scene file only places the component.
BW_COMPONENT(GameConfig) { d.base<Behaviour>(); }

}  // namespace bw
