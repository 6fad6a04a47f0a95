/*
 * Moves the player between the main, settings, info, chapter and level panels and the story over
 * the levels, and applies the settings. _screen names the destination as soon as a slide starts,
 * while _animating stays set during chapter and level transitions until a timer or a tween's end
 * clears it. onFrame turns that flag into inert buttons and plays back presses that had to wait.
 * The first frame looks up the parts before anything uses them, and _ready keeps the chapter and
 * level screens shut if one is missing. Settings handlers carry a control's state into GameConfig,
 * the saved preferences and the audio.
 */
#include "frontend/MenuUI.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "audio/AudioControl.h"
#include "core/Events.h"
#include "core/GameConfig.h"
#include "core/LanguageChangeEvent.h"
#include "core/LevelLoader.h"
#include "core/LoadLevelEvent.h"
#include "frontend/CreditsRoll.h"
#include "frontend/InterstitialUI.h"
#include "frontend/LocalizedSprite.h"
#include "platform/audio/AudioSource.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/input/Input.h"
#include "platform/io/Application.h"
#include "platform/io/Comfort.h"
#include "platform/io/Log.h"
#include "platform/io/Prefs.h"
#include "platform/io/Screen.h"
#include "platform/io/StatisticsUploader.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Tween.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/UiRect.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/HorizontalLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiLayout.h"

namespace bw {

namespace {

// SaveLevelToLoad casts a name's index straight to bw::Levels, so the order here has to follow
// that enum.
constexpr const char* kLevelNames[] = {"LevelOne", "LevelOneB", "LevelTwo", "LevelTwoB", "LevelThree", "LevelThreeB"};
// The name lets doneAnimatingAfter stop its own earlier timer without touching other tweens on the
// same object, such as "MoveLanguage".
constexpr const char* kDoneTimer = "DoneAnimating";

// Accepts null, so the ref of an optional part can be passed on without a check.
void setActive(SceneObject* o, bool active) {
  if (o) o->setActive(active);
}

void setInteractable(SceneObject* o, bool interactable) {
  if (!o) return;
  if (auto* button = o->component<Button>()) button->interactable = interactable;
}

// Gives null when the parent, the path or the component is missing. Optional parts can be looked
// up in one step, but the result has to be tested before use.
template <class T>
T* componentAt(SceneObject* parent, const char* path) {
  SceneObject* o = parent ? parent->findChild(path) : nullptr;
  return o ? o->component<T>() : nullptr;
}

// Scale-from-zero entrance of a panel's part, delayed after the panel starts to move.
void popIn(SceneObject* o, float delay) {
  if (!o) return;
  Tween::scaleFrom(*o, {.from = Vector3::zero(), .delay = delay, .ease = Tween::entranceEase(Ease::EaseOutElastic)});
}

// The menu's panels swing in past their place and back; with reduced motion they glide straight there.
void moveLocal(SceneObject* o, Vector3 to, float time, float delay, Ease ease, TweenCallback done = {}) {
  // With no object the call returns without running done, so a caller whose next step hangs on
  // that callback must know that the object exists.
  if (!o) return;
  if (Comfort::reducedMotion()) ease = calmEase(ease);
  Tween::moveTo(*o,
                {.to = to, .time = time, .delay = delay, .ease = ease, .local = true, .onComplete = std::move(done)});
}

// The sign of degrees picks the direction of the first swing. The 1.5 s here is the 1.5f that
// OpenChapters and OpenLevelSelect add when they work out how long to stay locked; change them
// together.
void punch(SceneObject* o, float degrees, float delay) {
  if (!o) return;
  Tween::punchRotation(*o, {.amount = {0, 0, degrees}, .time = 1.5f, .delay = delay});
}

}  // namespace

Vector2 MenuUI::screenSize() const {
  // Panels move in their canvas's units, which are the window's pixels only at the reference size.
  if (const Canvas* canvas = UiLayout::canvasOf(object())) {
    const Vector2 size = canvas->size();
    return {std::round(size.x), std::round(size.y)};
  }
  // Spelled with bw:: because inside this class plain Screen means the enum of menu screens.
  const bw::Screen& screen = engine().screen();
  return {float(screen.width()), float(screen.height())};
}

HorizontalLayout* MenuUI::languageStrip() const { return _settingsLanguage.get(); }

void MenuUI::onCreate() {
  // A level left from slow motion or the pause menu may hand over a stopped clock, and every panel
  // of the menu moves on game time.
  engine().time().setTimeScale(1);
  GameConfig::SlowMo = false;
}

void MenuUI::onFirstFrame() {
  // Comes before restoreSettings, whose Music and Volume calls pass the saved mute and volume on
  // to _audioControl and would skip it while it is unset.
  if (AudioControl* audio = AudioControl::FindOrCreate()) {
    _audioControl = audio;
    audio->Fade(MenuMusic, true, GameConfig::GlobalVolume);
  } else {
    Log::warning("The menu \"" + object().name() + "\" finds no audio controller; it plays no music");
  }
  _ready = findParts();
  // Held back when a part is missing because it uses the sound and music toggles and the slider
  // without checking them. The steps below cope with absent parts by themselves.
  if (_ready) restoreSettings();
  _buttonsDisabled = false;
  // Starts at nothing; OpenChapters grows it when the player comes from the main menu.
  if (SceneObject* back = _chaptersBack.get()) back->transform().setLocalScale(Vector3::zero());
  setActive(QuitConfirm.get(), false);
  bindTemplateButtons();
  lockMissingChapters();
  bindLocks();
  // Has to stay after bindTemplateButtons and bindLocks: both take a button that already has a
  // listener as wired and leave it alone, so a tap sound added earlier would keep them from
  // binding the real action.
  addTapSounds();
  GameConfig::Score = 0;
  GameConfig::Reset();
}

// Works in two passes: first the panels themselves, then the parts inside them, which are looked
// up only once every panel is known to exist. In each pass a later failed check overwrites
// missing, so the warning names one part even when several are absent. A false result leaves
// _ready false.
bool MenuUI::findParts() {
  SceneObject* settings = Settings.get();
  SceneObject* info = Info.get();
  SceneObject* chapters = Chapters.get();
  SceneObject* parent = ChaptersParent.get();
  SceneObject* levels = Levels.get();
  const char* missing = nullptr;
  if (!MainMenu) missing = "MainMenu";
  if (!settings) missing = "Settings";
  if (!info) missing = "Info";
  if (!parent) missing = "ChaptersParent";
  if (!chapters) missing = "Chapters";
  if (!levels) missing = "Levels";
  if (!InterstitialsParent) missing = "InterstitialsParent";
  if (missing) {
    Log::warning("The menu \"" + object().name() + "\" has no " + missing + "; its screens stay as they are");
    return false;
  }

  _settingsBoard = settings->findChild("Board");
  _settingsTitle = settings->findChild("Title");
  _settingsBack = settings->findChild("Buttons/Back");
  SceneObject* board = _settingsBoard.get();
  _settingsLanguage = componentAt<HorizontalLayout>(board, "Language/Selector/Mask/Image");
  _settingsLangBack = componentAt<Button>(board, "Language/Selector/BtnLeft");
  _settingsLangFwd = componentAt<Button>(board, "Language/Selector/BtnRight");
  _soundToggle = componentAt<Toggle>(board, "Sound/Toggle");
  _musicToggle = componentAt<Toggle>(board, "Music/Toggle");
  _volumeSlider = componentAt<Slider>(board, "Volume/Slider");
  // Optional rows: a menu without them has the game's four settings only.
  _motionToggle = componentAt<Toggle>(board, "Motion/Toggle");
  _statisticsToggle = componentAt<Toggle>(board, "Statistics/Toggle");
  _statisticsPreview = settings->findChild("StatisticsPreview");

  _infoBoard = info->findChild("Board");
  _infoVersion = _infoBoard ? _infoBoard->findChild("Version") : nullptr;
  if (Text* version = _infoVersion ? _infoVersion->component<Text>() : nullptr)
    version->text = "v" + std::string(Application::version());
  _infoBack = info->findChild("Buttons/Back");

  _chaptersTitle = chapters->findChild("Text");
  _chapterSelect = chapters->findChild("Select");
  _chaptersBack = parent->findChild("Buttons/Back");
  _levelsTitle = levels->findChild("Header");
  // OpenLevelSelect shows title i for chapter i, so the images under the header must stand in
  // chapter order. Clearing first keeps a repeated call from doubling the list.
  _levelsChapterTitles.clear();
  if (SceneObject* header = _levelsTitle.get())
    for (Image* title : header->findAllInSubtree<Image>(true)) _levelsChapterTitles.emplace_back(title);
  // The first two buttons collected stand for levels 0 and 1 of the chosen chapter, in
  // setInterlock as well as in lockMissingLevels.
  _levelButtons.clear();
  if (SceneObject* select = levels->findChild("Select"))
    // The level screen waits inactive until a chapter opens it: "active" is the buttons' own flag.
    for (Button* button : select->findAllInSubtree<Button>(true))
      if (button->object().isActive()) _levelButtons.emplace_back(button);
  _interstitialsBack = InterstitialsParent->findChild("BackButton");

  // Second pass. Parts not tested here, such as the info board or the optional rows, may be
  // absent, and the code that uses them checks for null.
  missing = nullptr;
  if (!_settingsLanguage) missing = "language strip \"Board/Language/Selector/Mask/Image\" in Settings";
  if (!_settingsLangBack || !_settingsLangFwd) missing = "language arrows in Settings";
  if (!_soundToggle || !_musicToggle) missing = "sound and music toggles in Settings";
  if (!_volumeSlider) missing = "volume slider in Settings";
  if (!_chapterSelect || !_chaptersTitle) missing = "chapter title and \"Select\" row";
  if (!_chaptersBack) missing = "back button \"Buttons/Back\" in ChaptersParent";
  // OpenLevelSelect reads the first two buttons directly and relies on this count through _ready.
  if (_levelButtons.size() < 2) missing = "two level buttons under Levels/Select";
  if (_levelsChapterTitles.size() < 3) missing = "three chapter titles under Levels/Header";
  if (missing) {
    Log::warning("The menu \"" + object().name() + "\" has no " + missing);
    return false;
  }
  return true;
}

// The controls show the saved values, and their handlers run with them: what the settings show is
// what the game does, also when the stored value matches the control's own starting state.
void MenuUI::restoreSettings() {
  const Prefs* prefs = Prefs::active();
  // Only a stored 1 means on; 0, 2 or any other number means off. The fallback counts just when
  // there are no preferences or the key does not exist.
  auto savedOn = [prefs](const char* key, bool fallback) {
    return prefs && prefs->hasKey(key) ? prefs->getInt(key) == 1 : fallback;
  };
  Toggle* sound = _soundToggle.get();
  Toggle* music = _musicToggle.get();
  sound->setIsOnWithoutNotify(savedOn(GameConfig::kSoundKey, GameConfig::SoundOn));
  music->setIsOnWithoutNotify(savedOn(GameConfig::kMusicKey, GameConfig::MusicOn));
  const float volume = prefs && prefs->hasKey(GameConfig::kVolumeKey) ? prefs->getFloat(GameConfig::kVolumeKey)
                                                                      : GameConfig::GlobalVolume;
  _volumeSlider->setValueWithoutNotify(volume);
  // Shows the state Comfort already holds instead of reading the key again.
  if (Toggle* motion = _motionToggle.get()) motion->setIsOnWithoutNotify(Comfort::reducedMotion());
  if (Toggle* statistics = _statisticsToggle.get())
    statistics->setIsOnWithoutNotify(savedOn(StatisticsUploader::kConsentKey, false));
  // Puts both into the state ShowStatistics toggles from: preview closed, board in view.
  if (_statisticsPreview) {
    setActive(_statisticsPreview.get(), false);
    setActive(_settingsBoard.get(), true);
  }
  // The values above were set without notifying, so no handler has run yet. These calls do that
  // work by hand and bring GameConfig and the audio in line with the controls.
  Sound();
  Music();
  Volume(_volumeSlider->value());
}

void MenuUI::onFrame() {
  // Comparing the two flags makes setInterlock run only when the state changes. _animating may be
  // set or cleared anywhere, and the buttons follow here on the next pass.
  if (_animating && !_buttonsDisabled) {
    setInterlock(true);
  } else if (!_animating && _buttonsDisabled) {
    setInterlock(false);
  }
  // The labels have to follow the scroll position, so they are placed again in each frame in which
  // the page is in view.
  if (SceneObject* page = _statisticsPreview.get(); page && page->isActiveInTree()) PlacePreviewLabels();
  if (Input::backPressed()) {
    ++_backPresses;
  }
  // A press made while a screen slides is kept until the slide is over, then acts: one step
  // back per press.
  if (_backPresses > 0 && !backMustWait()) {
    // Taken off before the call because GoBack may put the press back, or drop all waiting ones by
    // setting the count to zero. One waiting press is used per frame at most.
    --_backPresses;
    GoBack();
  }
}

// _animating covers only the chapter and level transitions. Slides of the main, settings and info
// panels show up as tweens on those panels, and the story's fade as a tween on the menu's own
// object. The language strip's slide runs there too, so it also holds back a press.
bool MenuUI::backMustWait() const {
  if (_animating || Tween::isTweening(object())) return true;
  for (const Ref<SceneObject>* panel : {&MainMenu, &Settings, &Info, &ChaptersParent, &Chapters, &Levels})
    if (SceneObject* p = panel->get(); p && Tween::isTweening(*p)) return true;
  return false;
}

void MenuUI::setInterlock(bool disabled) {
  // Lifting the interlock does not free everything: with _levelLocked[1] set, button 0 becomes
  // live and button 1 stays inert. Chapter buttons are not touched here; OpenLevelSelect itself
  // turns their presses away while _animating is set.
  for (std::size_t i = 0; i < _levelButtons.size(); ++i)
    if (Button* b = _levelButtons[i].get()) b->interactable = !disabled && !(i < 2 && _levelLocked[i]);
  for (const Ref<SceneObject>* back : {&_chaptersBack, &_infoBack, &_settingsBack, &_interstitialsBack})
    setInteractable(back->get(), !disabled);
  _buttonsDisabled = disabled;
}

void MenuUI::CloseMainMenu(std::string uiToLoad) {
  // One slide at a time: a second press while the menu is already leaving would open two screens.
  if (_screen != Screen::Main || (QuitConfirm && QuitConfirm->isActive())) return;
  // The name picks both the method to run after the slide and the screen to record. An unknown
  // name ends below with a warning, before _screen or any panel has changed.
  void (MenuUI::*open)() = nullptr;
  Screen next = Screen::Main;
  if (uiToLoad == "Settings") {
    open = &MenuUI::OpenSettings;
    next = Screen::Settings;
  } else if (uiToLoad == "Info") {
    open = &MenuUI::OpenInfo;
    next = Screen::Info;
  } else if (uiToLoad == "Chapters") {
    open = &MenuUI::OpenChapters;
    next = Screen::Chapters;
  }
  if (!open) {
    Log::warning("The menu has no screen \"" + uiToLoad + "\" to open");
    return;
  }
  SceneObject* main = MainMenu.get();
  if (!main) return;
  // Set only once the panel is known to exist, because the callback of its slide is what opens the
  // next screen. From here on the check at the top rejects further presses.
  _screen = next;
  const float w = screenSize().x;
  // Settings sends the main menu off to the right, info and chapters to the left. On a canvas 1080
  // wide that is 1080 plus the margin, or the negative of it.
  const float x = uiToLoad == "Settings" ? w + kOffscreenMargin : -w - kOffscreenMargin;
  moveLocal(main, {x, 0, 0}, 1, 0, Ease::EaseInBack, TweenCallback::bind(this, open));
}

void MenuUI::OpenSettings() {
  SceneObject* settings = Settings.get();
  if (!settings) return;
  settings->setActive(true);
  moveLocal(settings, Vector3::zero(), 1, 0, Ease::EaseOutBack);
  popIn(_settingsTitle.get(), 0.1f);
  popIn(_settingsBoard.get(), 0.2f);
  popIn(_settingsBack.get(), 0.3f);
  // Puts the strip in place directly, without a slide, so the board arrives with the current
  // language already showing.
  showLanguage(GameConfig::CurrentLanguage);
}

void MenuUI::OpenInfo() {
  SceneObject* info = Info.get();
  if (!info) return;
  info->setActive(true);
  setActive(info->findChild("Board/Scroll View"), true);
  moveLocal(info, Vector3::zero(), 1, 0, Ease::EaseOutBack);
  popIn(_infoBoard.get(), 0.2f);
  popIn(_infoBack.get(), 0.3f);
}

// Half a screen aside would leave a full-width panel half in view on our 1080-unit canvas, so
// settings and info leave by a full screen width and a margin, like the main menu.
void MenuUI::CloseSettings() {
  if (_screen != Screen::Settings) return;
  _screen = Screen::Main;
  // An open statistics page is toggled shut first, which also brings the board back for the next
  // visit.
  if (SceneObject* page = _statisticsPreview.get(); page && page->isActive()) ShowStatistics();
  moveLocal(Settings.get(), {-screenSize().x - kOffscreenMargin, 0, 0}, 1, 0, Ease::EaseInBack);
  // The delay of 1.1 s lets the settings panel finish its one-second slide before the main menu
  // starts to return.
  moveLocal(MainMenu.get(), Vector3::zero(), 1, 1.1f, Ease::EaseOutBack);
}

void MenuUI::CloseInfo() {
  if (_screen != Screen::Info) return;
  _screen = Screen::Main;
  // Leaves to the right because the main menu waits on the left after opening info; CloseSettings
  // mirrors this.
  moveLocal(Info.get(), {screenSize().x + kOffscreenMargin, 0, 0}, 1, 0, Ease::EaseInBack);
  moveLocal(MainMenu.get(), Vector3::zero(), 1, 1.1f, Ease::EaseOutBack);
  if (SceneObject* info = Info.get())
    if (CreditsRoll* roll = componentAt<CreditsRoll>(info, "Board/Scroll View")) roll->DisableScroll();
}

// Runs as the toggle's handler and from restoreSettings. The toggle is the source: its state goes
// to GameConfig, then to the preferences, and reversed to the mute flag, since on means not muted.
void MenuUI::Sound() {
  Toggle* toggle = _soundToggle.get();
  if (!toggle) return;
  GameConfig::SoundOn = toggle->isOn();
  GameConfig::UpdatePrefs(GameConfig::kSoundKey, GameConfig::SoundOn ? 1 : 0);
  if (AudioSource* sound = GameSound.get()) sound->setMute(!GameConfig::SoundOn);
}

void MenuUI::Music() {
  Toggle* toggle = _musicToggle.get();
  if (!toggle) return;
  GameConfig::MusicOn = toggle->isOn();
  GameConfig::UpdatePrefs(GameConfig::kMusicKey, GameConfig::MusicOn ? 1 : 0);
  // Music is muted through the audio controller, while Sound mutes the GameSound source itself.
  if (AudioControl* audio = _audioControl.get()) audio->MuteMusicOnOff(!GameConfig::MusicOn);
}

void MenuUI::ReducedMotion() {
  Toggle* toggle = _motionToggle.get();
  if (!toggle) return;
  Comfort::setReducedMotion(toggle->isOn());
  // Written directly and not through GameConfig::UpdatePrefs, so the key comes into being with the
  // player's first choice.
  if (Prefs* prefs = Prefs::active()) prefs->setInt(Comfort::kReducedMotionKey, toggle->isOn() ? 1 : 0);
}

// Off by default: nothing leaves the machine until the player turns this on.
void MenuUI::Statistics() {
  Toggle* toggle = _statisticsToggle.get();
  if (!toggle) return;
  // Turning it off stores 0 and does not remove the key; restoreSettings reads anything but 1 as
  // no consent.
  if (Prefs* prefs = Prefs::active()) prefs->setInt(StatisticsUploader::kConsentKey, toggle->isOn() ? 1 : 0);
}

void MenuUI::ShowStatistics() {
  SceneObject* page = _statisticsPreview.get();
  if (!page) return;
  // The page's own active flag is the only record of whether the preview is open, so each call
  // flips it. CloseSettings therefore calls this only when the page is active.
  const bool show = !page->isActive();
  page->setActive(show);
  // Built anew at each opening, so the page shows the request as it stands at that moment.
  if (show) FillStatisticsPreview();
  // The page takes the board's place: the controls would show through it.
  setActive(_settingsBoard.get(), !show);
}

// Lays the next request out down the preview's scroll view and scrolls to its top. The request is
// cut into runs of lines, each measured once; a few labels show the runs in view as it scrolls, so
// a long request never keeps more than those few pictures.
void MenuUI::FillStatisticsPreview() {
  // Emptied before the checks below, so a fill that stops early leaves PlacePreviewLabels nothing
  // to place and it returns at once.
  _previewParts.clear();
  _previewTops.clear();
  SceneObject* page = _statisticsPreview.get();
  SceneObject* lines = page ? page->findChild("Scroll/Lines") : nullptr;
  Text* first = componentAt<Text>(lines, "Text");
  if (!lines || !first || !lines->rect() || !first->object().rect()) {
    Log::warning("The statistics preview \"" + (page ? page->name() : std::string("StatisticsPreview")) +
                 "\" has no \"Scroll/Lines/Text\"");
    return;
  }
  // The scene supplies the first label and this makes the other kPreviewLabels - 1, copying its
  // look and rect. They are kept, so at a later opening the condition is already false and nothing
  // is created.
  while (_previewLabels.size() + 1 < kPreviewLabels) {
    SceneObject& o = engine().createObject("Text " + std::to_string(_previewLabels.size() + 2), lines);
    Text& text = o.addComponent<Text>();
    text.font = first->font;
    text.fontSize = first->fontSize;
    text.alignment = first->alignment;
    text.lineSpacing = first->lineSpacing;
    text.color = first->color;
    text.raycastTarget = false;
    o.makeRect() = *first->object().rect();
    _previewLabels.emplace_back(&o);
  }

  // The whole body, one batch of events at most: no line limit of its own.
  const std::string request = StatisticsUploader::preview(std::numeric_limits<int>::max());
  std::size_t at = 0;
  float top = 0;
  std::string was = first->text;
  // The second condition gives an empty request one empty part, so after the loop there is at
  // least one part with a top.
  while (at < request.size() || _previewParts.empty()) {
    std::size_t end = at;
    // Moves end past up to kPreviewLinesPerLabel line breaks. With two lines per label, "a\nb\nc"
    // gives the part "a\nb" from 0 to 4 and then "c" from 4 to 5; running out of breaks means the
    // rest is the last part.
    for (int line = 0; line < kPreviewLinesPerLabel && end != std::string::npos; ++line) {
      end = request.find('\n', end);
      if (end != std::string::npos) ++end;
    }
    if (end == std::string::npos) end = request.size();
    // Each label ends on its last line's text: the next one carries on from the following line.
    std::string part = request.substr(at, end - at);
    if (!part.empty() && part.back() == '\n') part.pop_back();
    // The first label serves as the ruler: it takes each part in turn so that its height can be
    // read, and gets its old text back after the loop.
    first->text = part;
    _previewTops.push_back(top);
    // Rounded up so each part starts on a whole unit: heights of 100.2 and 50 give the tops 0 and
    // 101 and a total of 151.
    top += std::ceil(first->preferredSize().y);
    _previewParts.push_back(std::move(part));
    at = end;
  }
  // One entry more than there are parts. It makes _previewTops[i + 1] - _previewTops[i] the height
  // of every part, the last included, and back() the total height.
  _previewTops.push_back(top);
  first->text = was;
  lines->rect()->sizeDelta.y = top;
  UiLayout::setAnchoredPosition(*lines, {0, 0});
  // Ends any scrolling still under way, which could carry the content off the top position just
  // set.
  if (auto* scroll = componentAt<ScrollView>(page, "Scroll")) scroll->stopMovement();
  PlacePreviewLabels();
}

// Puts the preview's labels on the runs of lines that are in view.
void MenuUI::PlacePreviewLabels() {
  SceneObject* page = _statisticsPreview.get();
  SceneObject* view = page ? page->findChild("Scroll") : nullptr;
  SceneObject* lines = view ? view->findChild("Lines") : nullptr;
  SceneObject* first = lines ? lines->findChild("Text") : nullptr;
  // A top is stored with each part, so past this check back() has an entry to return.
  if (!first || _previewParts.empty()) return;
  const float total = _previewTops.back();
  // How far down the request the view's top edge is, in the content's own units.
  float offset = 0;
  const auto viewCorners = UiLayout::worldCorners(*view);
  const auto contentCorners = UiLayout::worldCorners(*lines);
  const float span = contentCorners[1].y - contentCorners[0].y;
  // The corners are in world units, and the ratio turns them into content units: with a content
  // height of 4, a total of 2000 and the view's top 1 below the content's top, offset is 500. A
  // span of zero keeps offset at 0 and avoids the division.
  if (span > 0) offset = (contentCorners[1].y - viewCorners[1].y) / span * total;
  // Ends on the last part that starts at or above the view's top edge: with tops 0, 101 and 151 an
  // offset of 120 gives 1. Content pulled down past its start has a negative offset and stays at
  // 0.
  std::size_t from = 0;
  while (from + 1 < _previewParts.size() && _previewTops[from + 1] <= offset) ++from;
  for (std::size_t slot = 0; slot < kPreviewLabels; ++slot) {
    // Slot 0 is the scene's own label, so the created ones are found one index lower. Slots beyond
    // the last part are hidden below.
    SceneObject* label = slot == 0 ? first : _previewLabels[slot - 1].get();
    Text* text = label ? label->component<Text>() : nullptr;
    if (!text || !label->rect()) continue;
    const std::size_t part = from + slot;
    const bool used = part < _previewParts.size();
    label->setActive(used);
    if (!used) continue;
    // This runs every frame while the page is open, so the text is assigned only when a label
    // moves on to another part.
    if (text->text != _previewParts[part]) text->text = _previewParts[part];
    label->rect()->sizeDelta.y = _previewTops[part + 1] - _previewTops[part];
    UiLayout::setAnchoredPosition(*label, {0, -_previewTops[part]});
  }
}

void MenuUI::Volume(float volume) {
  // A value that is not a number would be saved and then read back as silence forever.
  if (std::isnan(volume)) return;
  // A value of 1.4 is stored and played as 1.
  const float v = std::min(volume, 1.f);
  GameConfig::GlobalVolume = v;
  // The empty second argument is the place of a whole number; volume is saved as a float through
  // the third.
  GameConfig::UpdatePrefs(GameConfig::kVolumeKey, std::nullopt, v);
  if (AudioControl* audio = _audioControl.get()) audio->UpdateVolume(v);
}

void MenuUI::ChangeLanguage(bool forward) {
  // From language 1 a forward press gives 2: the strip slides to -2 * kLanguageStep and setArrows
  // makes the forward arrow inert.
  const int n = GameConfig::CurrentLanguage + (forward ? 1 : -1);
  // An arrow at the end of the strip is inert, but a press that got through anyway (or a
  // language that was never one of ours) must not carry the strip past its names.
  if (!LocalizedSprite::IsLanguage(n)) {
    setArrows(GameConfig::CurrentLanguage);
    return;
  }
  setArrows(n);
  if (HorizontalLayout* strip = _settingsLanguage.get()) {
    // A quick second press would otherwise leave two tweens pulling at the same padding. The new
    // one starts from wherever the strip has got to, so it does not jump.
    Tween::stopTweens(object(), "MoveLanguage");
    Tween::valueTo(object(),
                   {.from = float(strip->padding.left),
                    .to = float(-kLanguageStep * n),
                    .time = kLanguageSlideTime,
                    .name = "MoveLanguage"},
                   this, &MenuUI::MoveLanguage);
  }
  // Must be set before the event is raised: LocalizedSprite reads CurrentLanguage in its listener
  // to choose the picture.
  GameConfig::CurrentLanguage = n;
  GameConfig::UpdatePrefs(GameConfig::kLanguageKey, n);
  Events::instance().Raise(LanguageChangeEvent{});
}

void MenuUI::MoveLanguage(float paddingLeft) {
  if (HorizontalLayout* strip = _settingsLanguage.get()) strip->padding.left = int(std::lround(paddingLeft));
}

void MenuUI::showLanguage(int language) {
  // A number that is not a language shows the first name, but CurrentLanguage itself is left as it
  // is.
  const int shown = LocalizedSprite::IsLanguage(language) ? language : 0;
  if (HorizontalLayout* strip = _settingsLanguage.get()) strip->padding.left = -kLanguageStep * shown;
  setArrows(shown);
}

void MenuUI::setArrows(int language) {
  // The limits 0 and 2 match LocalizedSprite::IsLanguage. Another language means changing both,
  // and the label list in PressLocked as well.
  if (Button* back = _settingsLangBack.get()) back->interactable = language > 0;
  if (Button* fwd = _settingsLangFwd.get()) fwd->interactable = language < 2;
}

void MenuUI::HideButton(SceneObject* button) { setActive(button, false); }

// Runs after the main menu has slid away and again after the level screen has. _levelsOpen still
// tells the two apart: from the main menu the whole ChaptersParent slides in, from the levels only
// Chapters does, since its parent never left.
void MenuUI::OpenChapters() {
  SceneObject* parent = ChaptersParent.get();
  SceneObject* chapters = Chapters.get();
  if (!_ready || !parent || !chapters) return;
  // The entrance is a transition like the others: a chapter pressed while the row still rises
  // would start the level screen in the middle of it.
  _animating = true;
  _screen = Screen::Chapters;
  parent->setActive(true);
  chapters->setActive(true);
  setActive(_levelsTitle.get(), false);
  // Collected only now that the panels are active, because the search by tag does not reach the
  // row while it waits inactive.
  _chapterButtons.clear();
  for (SceneObject* b : engine().findAllWithTag(kChapterButtonTag)) _chapterButtons.emplace_back(b);
  if (_chapterButtons.size() < 3)
    Log::warning("The menu has " + std::to_string(_chapterButtons.size()) + " objects tagged \"" + kChapterButtonTag +
                 "\"; its chapter screen needs three");
  auto chapterButton = [this](std::size_t i) {
    return i < _chapterButtons.size() ? _chapterButtons[i].get() : nullptr;
  };

  const Vector2 size = screenSize();
  SceneObject* select = _chapterSelect.get();
  // At 0.01 s this is a jump, not a visible move: it puts the row below the canvas so that the
  // delayed move further down can raise it to -50.
  moveLocal(select, {0, -(size.y + kOffscreenMargin), 0}, 0.01f, 0, Ease::EaseOutExpo);
  moveLocal(_levelsOpen ? chapters : parent, Vector3::zero(), 1, 0, Ease::EaseOutBack);
  popIn(_chaptersTitle.get(), 0.1f);
  punch(chapterButton(0), 90, 1.1f);
  if (select) Tween::moveTo(*select, {.to = {0, -50, 0}, .delay = 1.1f, .ease = Ease::EaseOutBack, .local = true});
  punch(chapterButton(1), -90, 1.15f);
  punch(chapterButton(2), 90, 1.2f);
  // The last punch starts at 1.2 s and takes 1.5 s, so the screen unlocks after 2.7 s.
  doneAnimatingAfter(1.2f + 1.5f);
  if (!_levelsOpen)
    if (SceneObject* back = _chaptersBack.get())
      Tween::scaleTo(*back, {.to = Vector3::one(), .delay = 1.2f, .ease = Ease::EaseOutElastic});
  _levelsOpen = false;
}

// Opened by a chapter button, or by OpenSelectedChapter on the way back from a story. A negative
// chapter skips the selection and keeps the titles and locks of the one shown before.
void MenuUI::OpenLevelSelect(int chapter) {
  if (_animating || !_ready) return;
  _animating = true;
  // Inert from this very frame, not only from the next interlock pass.
  setInterlock(true);
  _screen = Screen::Levels;
  if (chapter >= 0) {
    GameConfig::CurrentChapter = chapter;
    // Holds the chapter, not a level: OpenSelectedChapter passes it back in here when the story
    // closes.
    _selectedLevel = chapter;
    for (std::size_t i = 0; i < _levelsChapterTitles.size(); ++i)
      if (Image* title = _levelsChapterTitles[i].get()) title->object().setActive(int(i) == chapter);
    lockMissingLevels(chapter);
  }
  SceneObject* levels = Levels.get();
  levels->setActive(true);
  setActive(_levelsTitle.get(), true);

  const bool fromChapters = !_interstitialsOpen;
  // Base delay for the title and the level buttons. From the chapters it is 2.1 s, after the old
  // panel has left at 0.7 + 1 = 1.7 s; from the story nothing has to leave first.
  const float a = fromChapters ? 2.1f : 0.f;
  const Vector2 size = screenSize();
  moveLocal(_chapterSelect.get(), {0, -(size.y + kOffscreenMargin), 0}, 1, 0, Ease::EaseInBack);
  if (fromChapters) {
    auto chapterButton = [this](std::size_t i) {
      return i < _chapterButtons.size() ? _chapterButtons[i].get() : nullptr;
    };
    punch(chapterButton(0), -90, 0.5f);
    punch(chapterButton(1), 90, 0.55f);
    punch(chapterButton(2), -90, 0.6f);
    const float w = size.x;
    // One and a half widths to the left, so 1080 gives -1620.
    moveLocal(Chapters.get(), {-(w + std::floor(w / 2)), 0, 0}, 1, 0.7f, Ease::EaseInBack);
  }
  moveLocal(levels, Vector3::zero(), 1, 0, fromChapters ? Ease::EaseInBack : Ease::EaseOutBack);
  popIn(_levelsTitle.get(), a);
  for (std::size_t i = 0; i < 2; ++i) {
    SceneObject& button = _levelButtons[i]->object();
    const float delay = a + 0.4f * float(i);
    Tween::moveFrom(button, {.from = {0, 850, 0}, .delay = delay, .ease = Ease::EaseOutBack, .local = true});
    punch(&button, i == 0 ? 90 : -90, delay);
  }
  // Covers the second button's punch, the last to start: 2.1 + 0.4 + 1.5 = 4 s from the chapters,
  // 1.9 s from the story.
  doneAnimatingAfter(a + 0.4f + 1.5f);

  // Only a return from the story gives the back button a fresh entrance; from the chapters it is
  // already in place.
  if (_interstitialsOpen)
    if (SceneObject* back = _chaptersBack.get()) {
      back->setActive(true);
      back->transform().setLocalScale(Vector3::zero());
      Tween::scaleTo(*back, {.to = Vector3::one(), .delay = 1.2f, .ease = Ease::EaseOutElastic});
    }
  // Changed last because the code above still reads _interstitialsOpen. From now on _levelsOpen
  // sends ChaptersGoBack to the chapters and not to the main menu.
  _levelsOpen = true;
  _interstitialsOpen = false;
}

// Chapters whose levels are not built yet show their buttons locked rather than leading to a
// story whose play control could go nowhere.
void MenuUI::lockMissingLevels(int chapter) {
  for (std::size_t i = 0; i < 2; ++i) {
    // Only recorded here. The buttons are inert during the transition, and when onFrame lifts the
    // interlock, setInterlock reads these flags and leaves the locked ones inert.
    _levelLocked[i] = !engine().scenes().exists(LevelLoader::LevelSceneName(chapter, int(i)));
    if (i < _levelButtons.size())
      if (Button* button = _levelButtons[i].get()) setActive(button->object().findChild("Lock"), _levelLocked[i]);
  }
}

// One existing level is enough to open a chapter: with only its second scene present the chapter
// is open, and lockMissingLevels locks the first button.
bool MenuUI::chapterLocked(int chapter) const {
  const Scenes& scenes = engine().scenes();
  return !scenes.exists(LevelLoader::LevelSceneName(chapter, 0)) &&
         !scenes.exists(LevelLoader::LevelSceneName(chapter, 1));
}

// A chapter none of whose levels is built shows its lock and opens nothing.
std::vector<SceneObject*> MenuUI::chapterButtonsInRow() const {
  // The chapter screen waits inactive until it opens: its row is walked, not searched by tag.
  std::vector<SceneObject*> out;
  if (SceneObject* row = _chapterSelect.get())
    for (const auto& child : row->children())
      if (child->hasTag(kChapterButtonTag)) out.push_back(child.get());
  return out;
}

void MenuUI::lockMissingChapters() {
  const std::vector<SceneObject*> chapters = chapterButtonsInRow();
  // The position in the row is taken as the chapter number, so reordering the buttons in the scene
  // changes which chapter each lock stands for.
  for (std::size_t i = 0; i < chapters.size() && i < 3; ++i) {
    const bool locked = chapterLocked(int(i));
    setInteractable(chapters[i], !locked);
    setActive(chapters[i]->findChild("Lock"), locked);
  }
}

// Every lock of the chapter and level buttons answers a press itself: it lies over its button,
// which stays inert meanwhile.
void MenuUI::bindLocks() {
  std::vector<SceneObject*> holders = chapterButtonsInRow();
  for (const Ref<Button>& b : _levelButtons)
    if (Button* button = b.get()) holders.push_back(&button->object());
  // The handler reaches the menu through this ref and does nothing when it comes back null,
  // instead of relying on a bare this.
  Ref<MenuUI> self(this);
  for (SceneObject* holder : holders) {
    SceneObject* lock = holder->findChild("Lock");
    Button* press = lock ? lock->component<Button>() : nullptr;
    // A lock that already has a listener is left as it is, which also keeps a second run from
    // binding it twice.
    if (!press || !press->onClick.empty()) continue;
    Ref<SceneObject> at(lock);
    press->onClick.listen([self, at](const ActionValue&) {
      if (MenuUI* menu = self.get()) menu->PressLocked(at.get());
    });
  }
}

void MenuUI::PressLocked(SceneObject* lock) {
  if (!lock) return;
  // A press during an earlier wobble would start from a tilted lock, so the running tween is
  // stopped and the lock set upright first.
  Tween::stopTweens(*lock);
  lock->transform().setLocalRotation(Quaternion::identity());
  Tween::punchRotation(*lock, {.amount = {0, 0, 25}, .time = 0.6f});
  if (AudioSource* source = GameSound.get(); source && LockedSound) source->playOneShot(LockedSound);
  if (SceneObject* reason = lock->findChild("Soon")) {
    const char* labels[] = {"English", "Tamil", "Hindi"};
    const int language = LocalizedSprite::IsLanguage(GameConfig::CurrentLanguage) ? GameConfig::CurrentLanguage : 0;
    // Exactly one label is switched on, English when the current number is not a language.
    for (int i = 0; i < 3; ++i) setActive(reason->findChild(labels[i]), i == language);
    reason->setActive(true);
    Tween::stopTweens(*reason);
    reason->transform().setLocalScale(Vector3::one());
    Tween::scaleFrom(*reason, {.from = Vector3::zero(), .time = 0.4f, .ease = Ease::EaseOutBack});
    _lockReasons.emplace_back(reason);
    // All reasons share one timer and every press restarts it: with one lock pressed at 0 s and
    // another at 1 s, both texts vanish at 2.8 s.
    cancelCalls(&MenuUI::HideLockReasons);
    callAfter(&MenuUI::HideLockReasons, 1.8);
  }
}

void MenuUI::HideLockReasons() {
  for (const Ref<SceneObject>& r : _lockReasons) setActive(r.get(), false);
  _lockReasons.clear();
}

void MenuUI::SaveLevelToLoad(std::string level) {
  for (std::size_t i = 0; i < std::size(kLevelNames); ++i) {
    if (level == kLevelNames[i]) {
      LevelToLoad = static_cast<bw::Levels>(i);
      return;
    }
  }
  // Names have to match exactly, case included, or LevelToLoad keeps its value.
  Log::error("\"" + level + "\" is not a level the menu knows; the level to load stays as it was");
}

// Steps back one screen, from levels to chapters or from chapters to the main menu. _levelsOpen
// decides which, and it stays set on the first path because OpenChapters needs it and clears it
// itself.
void MenuUI::ChaptersGoBack() {
  if (_animating || !_ready) return;
  _animating = true;
  setInterlock(true);
  const float w = screenSize().x;
  if (_levelsOpen) {
    _screen = Screen::Chapters;
    // _animating stays set when this slide ends: OpenChapters takes over and its own timer clears
    // the flag.
    moveLocal(Levels.get(), {w + kOffscreenMargin, 0, 0}, 1, 0, Ease::EaseInBack,
              TweenCallback::bind(this, &MenuUI::OpenChapters));
    return;
  }
  _screen = Screen::Main;
  moveLocal(ChaptersParent.get(), {w + kOffscreenMargin, 0, 0}, 1, 0, Ease::EaseInBack);
  // The main menu waits for the chapters to leave and is in place after 1.1 + 1 = 2.1 s, which is
  // when the lock is lifted.
  moveLocal(MainMenu.get(), Vector3::zero(), 1, 1.1f, Ease::EaseOutBack,
            TweenCallback::bind(this, &MenuUI::DoneAnimating));
}

void MenuUI::CloseInterstitials() {
  if (!interstitialShown()) return;
  _screen = Screen::Levels;
  // The panel stays active until the fade is complete and OpenSelectedChapter switches it off. The
  // tween runs on the menu's own object, so backMustWait holds back presses meanwhile.
  Tween::valueTo(object(), {.from = 1, .to = 0, .onComplete = TweenCallback::bind(this, &MenuUI::OpenSelectedChapter)},
                 this, &MenuUI::FadeInterstitials);
}

void MenuUI::FadeInterstitials(float alpha) {
  if (SceneObject* parent = InterstitialsParent.get())
    if (auto* group = parent->component<CanvasGroup>()) group->alpha = alpha;
}

void MenuUI::OpenSelectedChapter() {
  // Set before the call so that OpenLevelSelect takes its short entrance, without moving the
  // chapter panel out; it clears the flag again.
  _interstitialsOpen = true;
  setActive(InterstitialsParent.get(), false);
  OpenLevelSelect(_selectedLevel);
}

void MenuUI::OpenLevel() {
  // Comes before the event, so whatever answers it already finds the reset values.
  GameConfig::Reset();
  Events::instance().Raise(LoadLevelEvent(""));
}

// Clears the flag only; onFrame sees the change and makes the buttons live again.
void MenuUI::DoneAnimating() { _animating = false; }

void MenuUI::doneAnimatingAfter(float seconds) {
  // An earlier timer still running would clear _animating in the middle of the newer transition.
  Tween::stopTweens(object(), kDoneTimer);
  Tween::valueTo(object(),
                 {.time = seconds, .name = kDoneTimer, .onComplete = TweenCallback::bind(this, &MenuUI::DoneAnimating)},
                 TweenUpdate{});
}

// The story is opened by the level buttons themselves and sits over the level screen.
MenuUI::Screen MenuUI::screen() const {
  // The methods here never store Interstitial in _screen. It is worked out from whether the
  // story's panel is visible, so it needs no notice when the level buttons open the story.
  if (_screen == Screen::Levels && interstitialShown()) return Screen::Interstitial;
  return _screen;
}

bool MenuUI::interstitialShown() const {
  const SceneObject* parent = InterstitialsParent.get();
  return parent && parent->isActiveInTree();
}

// The order of the checks is the order of priority: a loading level swallows the press, an open
// quit panel is closed by it, a running slide postpones it, and only then does the current screen
// decide.
void MenuUI::GoBack() {
  // The level is on its way: there is no screen left to step back to.
  if (const LevelLoader* loader = engine().findComponent<LevelLoader>(); loader && loader->loading()) {
    _backPresses = 0;
    return;
  }
  SceneObject* confirm = QuitConfirm.get();
  if (confirm && confirm->isActive()) {
    CancelQuit();
    return;
  }
  // Mid-slide the screen being left is not yet the one to step back from: the press waits for the
  // slide to end.
  if (backMustWait()) {
    ++_backPresses;
    return;
  }
  switch (screen()) {
    case Screen::Main:
      AskQuit();
      return;
    case Screen::Settings:
      CloseSettings();
      return;
    case Screen::Info:
      CloseInfo();
      return;
    case Screen::Chapters:
    // Both share one call because ChaptersGoBack tells them apart by _levelsOpen.
    case Screen::Levels:
      ChaptersGoBack();
      return;
    case Screen::Interstitial:
      CloseInterstitials();
      return;
  }
}

void MenuUI::AskQuit() {
  SceneObject* confirm = QuitConfirm.get();
  if (!confirm) {
    Log::warning("The menu \"" + object().name() + "\" has no QuitConfirm panel to ask before quitting");
    return;
  }
  confirm->setActive(true);
  // The pop grows from zero to the scale the panel has when it starts, so a pop cut short earlier
  // would otherwise leave the panel too small.
  confirm->transform().setLocalScale(Vector3::one());
  Tween::scaleFrom(*confirm, {.from = Vector3::zero(), .time = 0.5f, .ease = Ease::EaseOutBack});
}

void MenuUI::ConfirmQuit() { engine().application().quit(); }

void MenuUI::CancelQuit() { setActive(QuitConfirm.get(), false); }

// The title and the story screen come as copies of their own templates, which cannot reach this
// behaviour: their buttons are bound here, unless the scene wired them itself.
void MenuUI::bindTemplateButtons() {
  auto bind = [this](SceneObject* root, const char* path, std::function<void(MenuUI&)> press) {
    Button* button = componentAt<Button>(root, path);
    if (!button) {
      Log::warning("The menu \"" + object().name() + "\" finds no button \"" + path + "\"");
      return;
    }
    if (!button->onClick.empty()) return;
    Ref<MenuUI> menu(this);
    button->onClick.listen([menu, press = std::move(press)](const ActionValue&) {
      if (MenuUI* m = menu.get()) press(*m);
    });
  };
  if (SceneObject* main = MainMenu.get()) {
    // The strings given to CloseMainMenu must be the ones it compares against; any other only logs
    // a warning.
    bind(main, "Play", [](MenuUI& m) { m.CloseMainMenu("Chapters"); });
    bind(main, "Settings", [](MenuUI& m) { m.CloseMainMenu("Settings"); });
    bind(main, "Info", [](MenuUI& m) { m.CloseMainMenu("Info"); });
  }
  if (SceneObject* story = InterstitialsParent.get()) {
    bind(story, "PlayButton", [](MenuUI& m) { m.OpenLevel(); });
    bind(story, "BackButton", [](MenuUI& m) { m.CloseInterstitials(); });
  }
}

void MenuUI::addTapSounds() {
  // Without a sound no listener is added at all. With one, only the buttons and toggles that exist
  // at this moment get it, not those created later.
  if (!TapSound) return;
  Ref<MenuUI> self(this);
  auto tap = [self](const ActionValue&) {
    MenuUI* menu = self.get();
    if (!menu) return;
    if (AudioSource* source = menu->GameSound.get()) source->playOneShot(menu->TapSound);
  };
  // A lock has its own sound.
  for (Button* button : engine().findComponents<Button>(true))
    if (button->object().name() != "Lock") button->onClick.listen(tap);
  for (Toggle* toggle : engine().findComponents<Toggle>(true)) toggle->onValueChanged.listen(tap);
}

BW_COMPONENT(MenuUI) {
  d.base<Behaviour>();
  // These names repeat kLevelNames, so a new level has to be added in both places.
  d.enumValues<bw::Levels>({{"LevelOne", bw::Levels::LevelOne},
                            {"LevelOneB", bw::Levels::LevelOneB},
                            {"LevelTwo", bw::Levels::LevelTwo},
                            {"LevelTwoB", bw::Levels::LevelTwoB},
                            {"LevelThree", bw::Levels::LevelThree},
                            {"LevelThreeB", bw::Levels::LevelThreeB}});
  d.field("MainMenu", &MenuUI::MainMenu);
  d.field("Settings", &MenuUI::Settings);
  d.field("Info", &MenuUI::Info);
  d.field("ChaptersParent", &MenuUI::ChaptersParent);
  d.field("Chapters", &MenuUI::Chapters);
  d.field("Levels", &MenuUI::Levels);
  d.field("InterstitialsParent", &MenuUI::InterstitialsParent);
  d.field("MenuMusic", &MenuUI::MenuMusic);
  d.field("GameSound", &MenuUI::GameSound);
  d.field("TapSound", &MenuUI::TapSound);
  d.field("LockedSound", &MenuUI::LockedSound);
  d.field("QuitConfirm", &MenuUI::QuitConfirm);
  d.field("LevelToLoad", &MenuUI::LevelToLoad);
  // OpenSettings, OpenInfo and OpenChapters are not registered: they run when a slide ends, not
  // straight from a press.
  d.op("CloseMainMenu", &MenuUI::CloseMainMenu);
  d.op("CloseSettings", &MenuUI::CloseSettings);
  d.op("CloseInfo", &MenuUI::CloseInfo);
  d.op("Sound", &MenuUI::Sound);
  d.op("Music", &MenuUI::Music);
  d.op("Volume", &MenuUI::Volume);
  d.op("ReducedMotion", &MenuUI::ReducedMotion);
  d.op("Statistics", &MenuUI::Statistics);
  d.op("ShowStatistics", &MenuUI::ShowStatistics);
  d.op("ChangeLanguage", &MenuUI::ChangeLanguage);
  d.op("OpenLevelSelect", &MenuUI::OpenLevelSelect);
  d.op("SaveLevelToLoad", &MenuUI::SaveLevelToLoad);
  d.op("ChaptersGoBack", &MenuUI::ChaptersGoBack);
  d.op("CloseInterstitials", &MenuUI::CloseInterstitials);
  d.op("OpenLevel", &MenuUI::OpenLevel);
  d.op("AskQuit", &MenuUI::AskQuit);
  d.op("ConfirmQuit", &MenuUI::ConfirmQuit);
  d.op("CancelQuit", &MenuUI::CancelQuit);
}

}  // namespace bw
