#include "core/LevelLoader.h"

#include "core/Events.h"
#include "core/GameConfig.h"
#include "core/LoadLevelEvent.h"
#include "platform/io/ComponentTypes.h"
#include "platform/io/Log.h"
#include "platform/loop/Engine.h"
#include "platform/tween/Tween.h"

namespace bw {

namespace {

// With activation held the engine reports this much once the scene is ready to switch.
constexpr float kReadyProgress = 0.9f;
// Seconds the logo takes to pop in, before the load starts.
constexpr float kLogoSeconds = 1.f;

}  // namespace

std::string LevelLoader::LevelSceneName(int chapter, int level) {
  std::string name = "Level";
  switch (chapter) {
    case 0:
      name += "1.";
      break;
    case 1:
      name += "2.";
      break;
    case 2:
      name += "3.";
      break;
    default:
      break;
  }
  name += level == 1 ? "2" : "1";
  return name;
}

void LevelLoader::onFirstFrame() { Events::instance().AddListener<&LevelLoader::LoadLevel>(this); }

void LevelLoader::onDestroy() { Events::instance().RemoveListener<&LevelLoader::LoadLevel>(this); }

void LevelLoader::LoadLevel(const LoadLevelEvent& /*e*/) {
  // Two taps on a play button, or two senders in one frame: the first load goes on and the game
  // state keeps describing the scene that is actually coming.
  if (_loading) return;
  _loading = true;

  const std::string sceneName = LevelSceneName(GameConfig::CurrentChapter, GameConfig::CurrentLevel);
  GameConfig::CurrentScene = sceneName;
  GameConfig::LevelPlayCount = 1;
  // A level seen for the first time starts at no wins and no losses; the counts of the other
  // levels stay.
  GameConfig::DictWonCount.try_emplace(sceneName, 0);
  GameConfig::DictLostCount.try_emplace(sceneName, 0);

  startRoutine(LoadingSceneRealProgress(sceneName));
}

void LevelLoader::showLoadingScreen() {
  if (Image* backdrop = object().getComponent<Image>()) {
    backdrop->enabled = true;
  } else {
    Log::warning("LevelLoader on \"" + object().name() + "\" has no backdrop image");
  }
  if (bw::Slider* slider = Slider.get()) {
    slider->object().setActive(true);
  } else {
    Log::warning("LevelLoader on \"" + object().name() + "\" has no Slider");
  }
  if (SceneObject* logo = Logo.get()) {
    logo->setActive(true);
    Tween::scaleFrom(*logo, {.from = Vector3::zero(), .time = kLogoSeconds, .ease = Ease::EaseOutBack});
  } else {
    Log::warning("LevelLoader on \"" + object().name() + "\" has no Logo");
  }
  if (Image* caption = Text.get()) {
    caption->object().setActive(true);
  } else {
    Log::warning("LevelLoader on \"" + object().name() + "\" has no Text");
  }
}

void LevelLoader::setProgress(float value) {
  if (bw::Slider* slider = Slider.get()) slider->setValue(value);
}

Routine LevelLoader::LoadingSceneRealProgress(std::string sceneName) {
  showLoadingScreen();
  co_await wait(kLogoSeconds);

  _sceneAo = engine().scenes().loadAsync(sceneName);
  _sceneAo->allowActivation = false;
  while (true) {
    if (_sceneAo->done) co_return;
    if (_sceneAo->superseded) {
      // The scene does not exist (the engine has warned), or another switch took over; nothing
      // is coming for this request, so a later one may try again.
      _sceneAo.reset();
      _loading = false;
      co_return;
    }
    const float progress = _sceneAo->progress;
    setProgress(progress);
    if (progress >= kReadyProgress) {
      // Ready and waiting: the bar shows full rather than stopping short of it.
      setProgress(1.f);
      _sceneAo->allowActivation = true;
    }
    co_await nextFrame();
  }
}

BW_COMPONENT(LevelLoader) {
  d.field("Slider", &LevelLoader::Slider);
  d.field("Logo", &LevelLoader::Logo);
  d.field("Text", &LevelLoader::Text);
}

}  // namespace bw
