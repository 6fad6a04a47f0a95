/*
 * Takes the player from the closing pages through the credits to the menu. At creation it hands
 * the story its picture folder, binds the play button and hides the credits. The play button then
 * leads to ShowCredits, and the back key to BackToMenu at any time. Two flags guard these steps:
 * the credits come in once, and not at all after a scene load has returned true.
 */
#include "frontend/EndingUI.h"

#include "core/GameConfig.h"
#include "frontend/InterstitialUI.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/input/Input.h"
#include "platform/io/Log.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Tween.h"
#include "platform/math/Vector3.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"

namespace bw {

namespace {

constexpr float kCreditsPopTime = 1.f;

}  // namespace

bool EndingUI::LeadsToEnding(const std::string& level) {
  // At chapter 2, level 1, "next" gives true whether or not the level was won, while "Menu" needs
  // GameWon. At chapter 2, level 0, both give false.
  if (GameConfig::CurrentChapter != kLastChapter || GameConfig::CurrentLevel != kLastLevel) return false;
  return level == "next" || (level == kMenuScene && GameConfig::GameWon);
}

void EndingUI::onCreate() {
  InterstitialUI* story = Story.get();
  if (story) story->setPicturesFolder(StoryFolder);
  SceneObject* found = story ? story->object().findChild("PlayButton") : nullptr;
  Button* play = found ? found->component<Button>() : nullptr;
  if (!play) {
    Log::warning("The ending \"" + object().name() + "\" has no story with a \"PlayButton\"");
  } else if (play->onClick.empty()) {
    // The handler keeps a Ref and resolves it at each press, so a press does nothing once the
    // ending is gone.
    Ref<EndingUI> self(this);
    play->onClick.listen([self](const ActionValue&) {
      if (EndingUI* ending = self.get()) ending->ShowCredits();
    });
  }
  if (SceneObject* credits = Credits.get()) {
    credits->setActive(false);
  } else {
    Log::warning("The ending \"" + object().name() + "\" has no Credits");
  }
}

void EndingUI::ShowCredits() {
  if (_creditsShown || _leaving) return;
  SceneObject* credits = Credits.get();
  if (!credits) return;
  _creditsShown = true;
  if (InterstitialUI* story = Story.get()) story->object().setActive(false);
  credits->setActive(true);
  // The tween grows from zero to the scale it finds, so the resting size is set first.
  credits->transform().setLocalScale(Vector3::one());
  Tween::scaleFrom(*credits,
                   {.from = Vector3::zero(), .time = kCreditsPopTime, .ease = Tween::entranceEase(Ease::EaseOutBack)});
}

void EndingUI::BackToMenu() {
  if (_leaving) return;
  // If the load returns false the flag stays clear, and a later press can try again.
  _leaving = engine().scenes().load(kMenuScene);
}

void EndingUI::onFrame() {
  if (Input::backPressed()) BackToMenu();
}

BW_COMPONENT(EndingUI) {
  d.base<Behaviour>();
  d.field("Story", &EndingUI::Story);
  d.field("StoryFolder", &EndingUI::StoryFolder);
  d.field("Credits", &EndingUI::Credits);
  d.op("ShowCredits", &EndingUI::ShowCredits);
  d.op("BackToMenu", &EndingUI::BackToMenu);
}

}  // namespace bw
