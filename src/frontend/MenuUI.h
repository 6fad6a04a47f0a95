#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"

namespace bw {

class AudioClip;
class AudioControl;
class AudioSource;
class Button;
class HorizontalLayout;
class Image;
class SceneObject;
class Slider;
class Toggle;

// The six levels as the menu names them, chapter by chapter. Not nested: the menu's level panel
// already carries the name.
enum class Levels { LevelOne = 0, LevelOneB = 1, LevelTwo = 2, LevelTwoB = 3, LevelThree = 4, LevelThreeB = 5 };

// The menu scene: main menu, settings, info with the credits, chapter and level selection and the
// hand-over to a level's story and the level itself. Panels slide in and out with tweens; while a
// chapter or level transition runs, the level and back buttons stay inert. Settings take effect
// and are saved the moment a control changes. The back key steps back one screen, and on the main
// menu asks before quitting.
class MenuUI : public Behaviour {
 public:
  // Which screen the player is on, as far as the back key is concerned.
  enum class Screen { Main, Settings, Info, Chapters, Levels, Interstitial };

  static constexpr const char* kChapterButtonTag = "ChapterButton";
  // Canvas units between neighbouring names of the language strip.
  static constexpr int kLanguageStep = 240;
  static constexpr float kLanguageSlideTime = 0.3f;
  // How far beyond the screen's edge a panel goes when it leaves, in canvas units.
  static constexpr float kOffscreenMargin = 100;
  // The preview page scrolls through the whole next request (one batch at most), a label for each
  // run of this many lines so no label's picture grows past what a label draws.
  static constexpr int kPreviewLinesPerLabel = 40;
  // Labels the preview shows those runs with, reused as it scrolls: enough to fill its view.
  static constexpr std::size_t kPreviewLabels = 3;

  Ref<SceneObject> MainMenu;
  Ref<SceneObject> Settings;
  Ref<SceneObject> Info;
  Ref<SceneObject> ChaptersParent;
  Ref<SceneObject> Chapters;
  Ref<SceneObject> Levels;
  Ref<SceneObject> InterstitialsParent;
  std::shared_ptr<AudioClip> MenuMusic;
  Ref<AudioSource> GameSound;
  // Played on GameSound by every button and toggle of the menu.
  std::shared_ptr<AudioClip> TapSound;
  // Played when a locked chapter or level is pressed.
  std::shared_ptr<AudioClip> LockedSound;
  // The small "really quit?" panel the back key brings up on the main menu.
  Ref<SceneObject> QuitConfirm;
  bw::Levels LevelToLoad = bw::Levels::LevelOne;

  void CloseMainMenu(std::string uiToLoad);
  void CloseSettings();
  void CloseInfo();
  void Sound();
  void Music();
  void Volume(float volume);
  // The comfort and privacy settings, saved under their own keys beside the game's four.
  void ReducedMotion();
  void Statistics();
  // Opens (or closes again) the page over the settings that shows the play statistics' next request.
  void ShowStatistics();
  void ChangeLanguage(bool forward);
  void HideButton(SceneObject* button);

  void OpenLevelSelect(int chapter);
  void SaveLevelToLoad(std::string level);
  void ChaptersGoBack();
  void CloseInterstitials();
  void OpenLevel();

  // A locked chapter or level was pressed: its lock shakes with a sound and says why.
  void PressLocked(SceneObject* lock);
  bool chapterLocked(int chapter) const;

  // What the back key does on the current screen; while a screen slides, it waits for the slide.
  void GoBack();
  void AskQuit();
  void ConfirmQuit();
  void CancelQuit();

  // The screen's size in the canvas units the panels move in: the tween offsets are in these.
  Vector2 screenSize() const;
  Screen screen() const;
  bool animating() const { return _animating; }
  bool buttonsDisabled() const { return _buttonsDisabled; }
  bool levelsOpen() const { return _levelsOpen; }
  int selectedLevel() const { return _selectedLevel; }
  bool levelLocked(int level) const { return level >= 0 && level < 2 && _levelLocked[std::size_t(level)]; }
  const std::vector<Ref<Button>>& levelButtons() const { return _levelButtons; }
  HorizontalLayout* languageStrip() const;

 protected:
  void onCreate() override;
  void onFirstFrame() override;
  void onFrame() override;

 private:
  void OpenSettings();
  void FillStatisticsPreview();
  void PlacePreviewLabels();
  void OpenInfo();
  void OpenChapters();
  void OpenSelectedChapter();
  void MoveLanguage(float paddingLeft);
  void FadeInterstitials(float alpha);
  void DoneAnimating();

  bool findParts();
  void restoreSettings();
  void showLanguage(int language);
  void setArrows(int language);
  void setInterlock(bool disabled);
  void lockMissingLevels(int chapter);
  void lockMissingChapters();
  std::vector<SceneObject*> chapterButtonsInRow() const;
  void bindLocks();
  void HideLockReasons();
  void bindTemplateButtons();
  void addTapSounds();
  bool interstitialShown() const;
  // A screen is on its way in or out: the back key's press waits for it.
  bool backMustWait() const;
  // A completion of DoneAnimating after `seconds` on this object: the end of a transition.
  void doneAnimatingAfter(float seconds);

  Ref<Toggle> _soundToggle;
  Ref<Toggle> _musicToggle;
  Ref<Slider> _volumeSlider;
  Ref<Toggle> _motionToggle;
  Ref<Toggle> _statisticsToggle;
  Ref<SceneObject> _statisticsPreview;
  // The preview's labels beside its first, made when it first shows; the request's runs of lines
  // and where each starts down the page (one more entry: where the last ends).
  std::vector<Ref<SceneObject>> _previewLabels;
  std::vector<std::string> _previewParts;
  std::vector<float> _previewTops;
  Ref<SceneObject> _settingsTitle;
  Ref<SceneObject> _settingsBoard;
  Ref<SceneObject> _settingsBack;
  Ref<HorizontalLayout> _settingsLanguage;
  Ref<Button> _settingsLangBack;
  Ref<Button> _settingsLangFwd;
  Ref<SceneObject> _infoBoard;
  Ref<SceneObject> _infoVersion;
  Ref<SceneObject> _infoBack;
  Ref<SceneObject> _chaptersTitle;
  Ref<SceneObject> _chapterSelect;
  Ref<SceneObject> _chaptersBack;
  std::vector<Ref<SceneObject>> _chapterButtons;
  Ref<SceneObject> _levelsTitle;
  std::vector<Ref<Image>> _levelsChapterTitles;
  std::vector<Ref<Button>> _levelButtons;
  Ref<SceneObject> _interstitialsBack;
  Ref<AudioControl> _audioControl;
  bool _levelsOpen = false;
  bool _interstitialsOpen = false;
  int _selectedLevel = 0;
  bool _animating = false;
  bool _buttonsDisabled = false;
  bool _ready = false;
  Screen _screen = Screen::Main;
  // Back presses not yet acted on, kept while a screen slides.
  int _backPresses = 0;
  // Levels of the open chapter that have no scene yet: their buttons stay inert.
  std::array<bool, 2> _levelLocked{};
  // The reasons shown under pressed locks, hidden again a moment later.
  std::vector<Ref<SceneObject>> _lockReasons;
};

}  // namespace bw
