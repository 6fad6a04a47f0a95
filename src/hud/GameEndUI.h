#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace bw {

class AudioClip;
class SceneObject;

// The level end screen: plays the end sound, brings its header, board and buttons in, celebrates a
// win with bubbles and stars, says farewell with the hero picture on the game's last level, and
// counts the score, the villagers saved and the stars on its board. It waits, hidden, inside the
// HUD; showing it starts the whole sequence.
class GameEndUI : public Behaviour {
 public:
  // The star pictures on the board come in pairs: the frame that is punched, then its filling.
  static constexpr int kImagesPerStar = 2;
  // The game's last level, the one with the farewell.
  static constexpr int kFinalChapter = 2;
  static constexpr int kFinalLevel = 1;
  // Seconds the score takes to count up (the count runs at half speed of the frame time).
  static constexpr float kScoreCountRate = 0.5f;
  static constexpr float kVillagerFirstStep = 1.f;
  static constexpr float kVillagerStep = 0.04f;
  static constexpr float kStarFillTime = 0.7f;
  static constexpr float kFadeInTime = 0.7f;
  // Farewell of the hero picture, in the final container's local units.
  static constexpr float kFarewellRiseY = -260.4f;
  static constexpr float kFarewellLeaveY = -768.42f;

  std::shared_ptr<AudioClip> StarPopSound;
  std::shared_ptr<AudioClip> VictoryMusic;

  // Fills the villagers label with its starting count and hides what the result does not show.
  // Called right after the screen is shown.
  void SetContent(bool win);
  // Picks the score and villagers labels of the current language.
  void LanguageSetup();
  Routine AnimateBubbles();
  void FadeButtons(float alpha);
  void FadeTextIn(float alpha);

  // Button operations. LoadLevel asks the level loader for the current chapter and level; Restart
  // starts the score afresh. Once a button has led away, the buttons take no more presses.
  void LoadLevel();
  void Restart();
  void ScoreCount();

  // The counting on the board, in the order it runs: the score after the board has grown in, then
  // the villagers with the stars filling beside them.
  void ScoreMultiplier();
  void VillagerCount();
  void SetVillagersText();
  void StarsCount();
  void FillInStar(float fillAmt);
  void OnStarFilled();
  Routine ScoreCounter(float score, int start, Ref<Text> text);

  // Reading the state, for the HUD and for tests.
  SceneObject* headerContainer() const { return _headerContainer.get(); }
  SceneObject* boardContainer() const { return _boardContainer.get(); }
  SceneObject* buttonsContainer() const { return _buttonsContainer.get(); }
  SceneObject* finalContainer() const { return _finalContainer.get(); }
  const std::vector<Ref<SceneObject>>& lowerButtons() const { return _lowerButtons; }
  const std::vector<Ref<SceneObject>>& bubbles() const { return _bubbles; }
  const std::vector<Ref<SceneObject>>& bubbleStars() const { return _bubbleStars; }
  const std::vector<Ref<Image>>& stars() const { return _stars; }
  Text* scoreText() const { return _scoreText.get(); }
  Text* villagersText() const { return _villagers.get(); }
  const std::string& sfxFile() const { return _sfxFile; }
  bool finalLevel() const { return _finalLevel; }
  bool animatingScore() const { return _animateScore; }
  float countedScore() const { return _score; }
  float totalScore() const { return _totalScore; }
  int villagerCount() const { return _villagerCount; }
  int currentStar() const { return _currentStar; }
  float starAudioPitch() const { return _starAudioPitch; }
  bool leaving() const { return _leaving; }

  std::string_view typeName() const override { return "GameEndUI"; }

 protected:
  void onEnable() override;
  void onFrame() override;

 private:
  void ShowVillagers();
  void StartStarFill();
  // The label's parent slides up from `fromY` and fades in.
  void BringInLabel(Text* label, float fromY);
  SceneObject* lowerButton(std::size_t i) const;
  Image* star(int index) const;
  void LockButtons();

  Ref<SceneObject> _headerContainer;
  Ref<SceneObject> _boardContainer;
  Ref<SceneObject> _buttonsContainer;
  Ref<SceneObject> _finalContainer;
  Ref<SceneObject> _gameOverImg;
  Ref<SceneObject> _superImg;
  Ref<SceneObject> _objToFadeIn;
  Ref<Text> _scoreText;
  Ref<Text> _villagers;
  std::vector<Ref<SceneObject>> _lowerButtons;
  std::vector<Ref<SceneObject>> _bubbles;
  std::vector<Ref<SceneObject>> _bubbleStars;
  std::vector<Ref<Image>> _stars;
  float _score = 0;
  float _totalScore = 0;
  int _villagerCount = 0;
  int _totalVillagers = 0;
  int _goToStar = 0;
  int _currentStar = 1;
  float _starAudioPitch = 1;
  float _animationTime = 0;
  bool _animateScore = false;
  bool _finalLevel = false;
  bool _leaving = false;
  std::string _sfxFile;
};

}  // namespace bw
