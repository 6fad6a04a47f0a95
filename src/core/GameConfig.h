#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/scene/Behaviour.h"

namespace bw {

// The game's shared state, held at class level for the whole run: settings loaded from the saved
// preferences, where the player is, the running score and villager counts, and the flags every
// moving behaviour reads each frame. The four preference keys below are all the game stores.
//
// As a behaviour it only keeps its own scene object across scene loads.
class GameConfig : public Behaviour {
 public:
  // Saved-preference keys.
  static constexpr const char* kSoundKey = "sound";
  static constexpr const char* kMusicKey = "music";
  static constexpr const char* kVolumeKey = "volume";
  static constexpr const char* kLanguageKey = "language";

  // Seconds between two shots of the hero.
  static inline float NumBubblesInterval = 0.5f;
  static inline float NumBubblesSpeedGained = 0.05f;
  static inline float GameSpeedModifier = 15.f;
  // World units the hero stays above the touch point.
  static inline float BubbleOffset = 1.5f;
  // True from program start until the first touch of play.
  static inline bool GamePaused = true;
  static inline bool SlowMo = false;
  static inline bool GameOver = false;
  static inline bool GameWon = false;
  // Chapter 0..2, level within the chapter 0..1.
  static inline int CurrentChapter = 0;
  static inline int CurrentLevel = 0;
  // Scene name of the level being played; empty until the level loader sets it.
  static inline std::string CurrentScene;
  // Starts of the current level in a row.
  static inline int LevelPlayCount = 0;
  // Wins and losses per level scene name.
  static inline std::map<std::string, int> DictWonCount;
  static inline std::map<std::string, int> DictLostCount;
  // Master volume 0..1; 0 and both switches off until the preferences are loaded.
  static inline float GlobalVolume = 0.f;
  static inline bool SoundOn = false;
  static inline bool MusicOn = false;
  // 0 English, 1 Tamil, 2 Hindi.
  static inline int CurrentLanguage = 0;
  static inline int Score = 0;
  static inline int VillagersSaved = 0;
  // Villagers of this level, counted as they are placed or planned.
  static inline int Multiplier = 0;

  // Called with the new score after every UpdateScore; the HUD manager installs it to refresh its
  // score label. Null while there is no HUD.
  static inline void (*ScoreChanged)(int score) = nullptr;

  // Loads the settings from the saved preferences, writing the defaults of missing keys
  // ("language" excepted: it stays absent until the player chooses one).
  static void InitializePrefs();
  // Overwrites an existing key with the first value given (int before float before text); never
  // creates a key.
  static void UpdatePrefs(const std::string& key, std::optional<int> num = std::nullopt,
                          std::optional<float> floater = std::nullopt, std::optional<std::string> text = std::nullopt);
  // Adds to the score and has the HUD show it.
  static void UpdateScore(int worth);
  // Stars earned by the level just ended, 0..3.
  static int StarCount();
  // Clears the per-level state before a level starts. The score carries over; callers that start
  // afresh clear it themselves.
  static void Reset();

  // Puts every field back to its value at program start. Tests only: the game never does this.
  static void RestoreStartValuesForTesting();


 protected:
  void onCreate() override;
};

}  // namespace bw
