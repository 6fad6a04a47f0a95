#include "hud/GameUI.h"

#include <algorithm>
#include "core/Events.h"
#include "core/GameConfig.h"
#include "core/LoadLevelEvent.h"
#include "frontend/EndingUI.h"
#include "frontend/InterstitialUI.h"
#include "hud/GameEndUI.h"
#include "hud/LevelPlay.h"

#include "platform/describe/ComponentTypes.h"
#include "platform/input/Input.h"
#include "platform/io/Comfort.h"
#include "platform/io/Log.h"
#include "platform/loop/Engine.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Ease.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UiLayout.h"

namespace bw {

void GameUI::onCreate() {
  Camera* main = Camera::mainCamera();
  camera = main;
  if (main) game = main->object().component<LevelPlay>();

  // The end screen and the story come as copies of their own templates, which cannot reach this
  // behaviour: their buttons that lead on are bound here, unless the template wired them itself.
  Ref<GameUI> self(this);
  bindButton("GameEndUI/Wrapper/Buttons/Menu", [self] {
    if (GameUI* ui = self.get()) ui->LoadLevel(kMenuScene);
  });
  bindButton("GameEndUI/Wrapper/Buttons/Next", [self] {
    if (GameUI* ui = self.get()) ui->LoadLevel("next");
  });
  bindButton("Interstitials/PlayButton", [self] {
    if (GameUI* ui = self.get()) ui->PlayStory();
  });
}

void GameUI::bindButton(const std::string& path, std::function<void()> press) {
  SceneObject* found = object().findChild(path);
  Button* button = found ? found->component<Button>() : nullptr;
  if (!button) {
    Log::warning("The HUD \"" + object().name() + "\" has no button \"" + path + "\"");
    return;
  }
  if (button->onClick.empty()) button->onClick.listen([press = std::move(press)](const ActionValue&) { press(); });
}

// The story shown after a chapter's last level set the chapter and level to play; its play control
// asks the loader for them, once.
void GameUI::PlayStory() {
  if (_storyPlayed) return;
  _storyPlayed = true;
  Events::instance().Raise(LoadLevelEvent(""));
}

LevelPlay* GameUI::Game() {
  if (LevelPlay* g = game.get()) return g;
  if (Camera* main = Camera::mainCamera()) game = main->object().component<LevelPlay>();
  if (game == nullptr) Log::warning("The HUD's controls find no GameManager on the main camera");
  return game.get();
}

void GameUI::PauseUnpause(bool pause) {
  LevelPlay* g = Game();
  if (!g) return;
  if (pause) {
    g->Pause();
  } else {
    startRoutine(g->UnPause());
  }
}

void GameUI::HideSlowMo(bool gameOver) {
  if (gameOver) GameConfig::GameOver = true;
  if (LevelPlay* g = Game()) g->HideSlowMo();
}

void GameUI::LoadLevel(std::string level) {
  if (_leaving) return;
  _leaving = true;
  GameConfig::SlowMo = false;
  // Pressed from slow motion or the pause menu the game clock stands at 0, and the next scene's
  // loader waits on that clock.
  engine().time().setTimeScale(1);

  // After the game's last level the story ends: no next chapter, and a won game leads through its
  // ending before the menu.
  if (EndingUI::LeadsToEnding(level)) level = EndingUI::kScene;

  if (level == "next") {
    if (GameConfig::CurrentLevel != 0) {
      GameConfig::CurrentLevel = 0;
      if (GameConfig::CurrentChapter <= 1) GameConfig::CurrentChapter += 1;
      InterstitialUI* story = Interstitials.get();
      if (!story) {
        Log::warning("The HUD's controls have no story screen to open");
        return;
      }
      GameEndUI* end = GameEnd.get();
      SceneObject* wrapper = end ? end->object().findChild("Wrapper") : nullptr;
      story->PreviousScreen = wrapper;
      story->OpenLevelInterstitial(0, true);
      return;
    }
    GameConfig::LevelPlayCount = 1;
    GameConfig::CurrentLevel = 1;
    Events::instance().Raise(LoadLevelEvent(""));
    return;
  }
  if (!level.empty()) {
    // A scene that does not exist leaves the player where they are, with the buttons still working.
    _leaving = engine().scenes().load(level);
    return;
  }
  GameConfig::LevelPlayCount += 1;
  engine().scenes().load(engine().scenes().currentIndex());
}

// The overlay answers the finger as it lands, not as it lifts like a button: play runs only while a
// finger is down, so a resume on release would fall straight back into slow motion.
void GameUI::onFrame() {
  // Behind the end screen the level is over and stays over: a retry resets the level's state for
  // the next start, but the world shown behind the board must not take up play again meanwhile.
  if (GameEndUI* end = GameEnd.get(); end && end->object().isActiveInTree()) GameConfig::GameOver = true;
  if (Input::backPressed()) Back();
  const bool touching = Input::touchCount() > 0;
  const bool landed = touching && !_touchedLastFrame;
  _touchedLastFrame = touching;
  if (!landed) return;
  SceneObject* overlay = object().findChild("SlowMoWrap");
  if (!overlay || !overlay->isActiveInTree() || pauseMenuOpen()) return;
  // Only the play area below resumes; a touch up among the HUD's controls does not.
  SceneObject* zone = overlay->findChild("TouchZone");
  Vector2 local;
  if (!zone || !UiLayout::screenToLocal(*zone, Input::touchPosition(), local) ||
      !UiLayout::localRect(*zone).contains(local))
    return;
  HideSlowMo(false);
}

// Back on the end screen leads where its menu button does; during play it opens the pause menu, and
// closes it again when it is open.
void GameUI::Back() {
  if (_leaving) return;
  GameEndUI* end = GameEnd.get();
  if (end && end->object().isActiveInTree()) {
    LoadLevel(kMenuScene);
    return;
  }
  if (GameConfig::GameOver) return;
  LevelPlay* g = Game();
  if (!g) return;
  PauseUnpause(!g->pauseOpen());
}

bool GameUI::pauseMenuOpen() const {
  SceneObject* pause = object().findChild("PauseUI");
  if (!pause || !pause->isActiveInTree()) return false;
  auto* animator = pause->component<Animator>();
  return !animator || !animator->isPlaying("HidePause");
}

// The pause menu slides on unscaled time: the game clock stands at 0 while it is open. Its
// animator (set to unscaled time in the HUD template) says which way and how far along.
void GameUI::afterFrame() { placePauseMenu(); }

void GameUI::placePauseMenu() {
  SceneObject* pause = object().findChild("PauseUI");
  if (!pause || !pause->isActiveInTree()) return;
  auto* animator = pause->component<Animator>();
  SceneObject* panel = pause->findChild("Panel");
  if (!animator || !panel) return;
  const bool showing = animator->isPlaying("ShowPause");
  if (!showing && !animator->isPlaying("HidePause")) return;

  const float t = animator->stateTime() / kPauseSlideTime;
  const bool calm = Comfort::reducedMotion();
  const float in = showing ? easeProgress(calm ? calmEase(Ease::EaseOutBack) : Ease::EaseOutBack, t)
                           : 1.f - easeProgress(calm ? calmEase(Ease::EaseInBack) : Ease::EaseInBack, t);
  UiLayout::setAnchoredPosition(*panel, {0, -kPauseSlideDistance * (1.f - in)});
  if (auto* group = pause->component<CanvasGroup>()) {
    group->alpha = std::min(1.f, std::max(0.f, in));
    // Once it has left, the menu no longer catches the touches meant for the overlay below it.
    group->interactable = showing;
    group->blocksRaycasts = showing || t < 1.f;
  }
}

BW_COMPONENT(GameUI) {
  d.base<Behaviour>();
  d.field("GameEnd", &GameUI::GameEnd);
  d.field("Interstitials", &GameUI::Interstitials);
  d.op("PauseUnpause", &GameUI::PauseUnpause);
  d.op("HideSlowMo", &GameUI::HideSlowMo);
  d.op("LoadLevel", &GameUI::LoadLevel);
  d.op("PlayStory", &GameUI::PlayStory);
}

}  // namespace bw
