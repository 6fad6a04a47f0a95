/*
 * Shows a story as pages cross-faded between two image layers. Opening resets the state, finds the
 * child parts, loads the pictures for the language and slides the previous screen away; the end of
 * that slide fades the first page in. Each accepted press of next moves the page index on and
 * fades the front layer out while the back one fades in. When the fade ends, the front layer takes
 * over the new picture and the back one receives the following page. On the last page the play
 * button replaces next.
 */
#include "frontend/InterstitialUI.h"

#include <cmath>

#include "core/GameConfig.h"
#include "frontend/LocalizedSprite.h"
#include "platform/content/Resources.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/io/Log.h"
#include "platform/io/Screen.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Tween.h"
#include "platform/render/Sprite.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiLayout.h"

namespace bw {

namespace {

constexpr const char* kFirstFadeName = "FadeFirstImage";

void setActive(SceneObject* o, bool active) {
  if (o) o->setActive(active);
}

// Goes from a component reference to its object, passing null through; setActive and popIn both
// accept that null.
template <class T>
SceneObject* objectOf(const Ref<T>& ref) {
  T* t = ref.get();
  return t ? &t->object() : nullptr;
}

void setAlpha(const Ref<SceneObject>& parent, float alpha) {
  if (SceneObject* o = parent.get())
    if (auto* group = o->component<CanvasGroup>()) group->alpha = alpha;
}

// Grows a control from nothing to its resting size of one, also after a pop that was cut short.
void popIn(SceneObject* o, float time) {
  if (!o) return;
  o->transform().setLocalScale(Vector3::one());
  Tween::scaleFrom(*o, {.from = Vector3::zero(), .time = time, .ease = Tween::entranceEase(Ease::EaseOutElastic)});
}

}  // namespace

// Chapter 1 gives "ChapTwoInterstitials"; a chapter outside 0..2 adds no word and gives
// "ChapInterstitials".
std::string InterstitialUI::PicturesFolder(int chapter) {
  const char* word = "";
  if (chapter == 0) word = "One";
  if (chapter == 1) word = "Two";
  if (chapter == 2) word = "Three";
  return std::string("Chap") + word + "Interstitials";
}

std::string InterstitialUI::LanguageAffix(int language) {
  switch (LocalizedSprite::LanguageOf(language)) {
    case LocalizedSprite::Languages::Tamil:
      return "in-ta";
    case LocalizedSprite::Languages::Hindi:
      return "in-hi";
    case LocalizedSprite::Languages::English:
      break;
  }
  return "en-us";
}

std::vector<std::shared_ptr<Sprite>> InterstitialUI::PicturesFor(const std::vector<std::shared_ptr<Sprite>>& all,
                                                                 int language) {
  const std::string marker = "-" + LanguageAffix(language);
  std::vector<std::shared_ptr<Sprite>> kept;
  for (const auto& picture : all) {
    if (!picture) continue;
    const std::string& name = picture->name();
    // For Tamil the marker is "-in-ta". A name of exactly the shared length is kept in every
    // language, so a picture meant for one language needs a name of another length. The order of
    // the input is kept and becomes the page order.
    if (name.find(marker) != std::string::npos || name.size() == kSharedPictureNameLength) kept.push_back(picture);
  }
  return kept;
}

void InterstitialUI::OpenInterstitial(int level) { OpenLevelInterstitial(level, false); }

void InterstitialUI::OpenLevelInterstitial(int level, bool hideBack) {
  const Screen& screen = engine().screen();
  const int w = screen.width();
  if (CanvasGroup* right = paddingRight.get()) {
    const auto corners = UiLayout::worldCorners(right->object());
    if (corners[1].x > float(w)) setActive(objectOf(paddingLeft), false);
  }
  // Both limits must be met. The bars are only switched on here; in a smaller window they stay as
  // they were.
  if (w >= kTallScreenWidth && screen.height() >= kTallScreenHeight) {
    setActive(objectOf(paddingTop), true);
    setActive(objectOf(paddingBottom), true);
  }

  GameConfig::CurrentLevel = level;
  _showBack = !hideBack;
  _interstitialScreenCount = 0;
  // Opened again before the last opening settled (a second press of a level button): whatever the
  // first one started on this screen would otherwise finish into the fresh state.
  Tween::stopTweens(object());
  // EndAnimation normally clears this, but its tween may just have been stopped. Left set, the
  // flag would make NextInterstitial ignore every press.
  _animating = false;

  // Leaves before the previous screen is moved, so a screen with a part missing does not take the
  // player off the one they are on. CurrentLevel has already changed by then.
  if (!findParts()) return;
  setActive(objectOf(BackButton), false);
  setActive(objectOf(_nextButton), false);
  setActive(objectOf(_playButton), false);
  // A cross-fade stopped above would have left the buttons disabled. This has to follow findParts,
  // which fills in the next and play buttons.
  setButtonsInteractable(true);

  SceneObject* menu = engine().find("MenuUI");
  // Stays null in a scene without "MenuUI" or that button, and the call below then does nothing.
  _oldBack = menu ? menu->findChild("ChaptersLevels/Buttons/Back") : nullptr;
  setActive(_oldBack.get(), false);

  loadPictures();
  const std::size_t count = _interstitialImages.size();
  // The front layer gets page 0 and the back layer page 1, ready for the first cross-fade.
  _thisScreen->sprite = count > 0 ? _interstitialImages[0] : nullptr;
  _nextScreen->sprite = count > 1 ? _interstitialImages[1] : nullptr;
  // Both layers start transparent, because this object is activated before the slide begins and
  // the first page fades in only after it ends.
  setAlpha(_firstImgParent, 0);
  setAlpha(_secondImgParent, 0);

  object().setActive(true);

  SceneObject* previous = PreviousScreen.get();
  if (!previous) {
    // Nothing to slide away: show the story at once rather than never.
    Log::warning("InterstitialUI on \"" + object().name() + "\" has no PreviousScreen");
    PreviousFinished();
    return;
  }
  // The previous screen moves in its canvas's units, which are the window's pixels only at the
  // reference size: in a smaller window a slide by pixels would leave it half in view.
  const Canvas* canvas = UiLayout::canvasOf(*previous);
  // The target is one and a half widths along x: 1920 units give 1920 + 960 = 2880. The halving is
  // integer division, so 1281 gives 1281 + 640 = 1921.
  const int units = canvas ? int(std::lround(canvas->size().x)) : w;
  Tween::moveTo(*previous, {.to = {float(units + units / 2), 0, 0},
                            .time = kSlideTime,
                            .ease = Tween::entranceEase(Ease::EaseInBack),
                            .local = true,
                            .onComplete = TweenCallback::bind(this, &InterstitialUI::PreviousFinished)});
}

// Runs when the slide completes, or directly from OpenLevelInterstitial when there is no previous
// screen. The first page's fade has a name so that NextInterstitial can stop it without also
// stopping the padding's fade.
void InterstitialUI::PreviousFinished() {
  SceneObject* next = objectOf(_nextButton);
  if (next) {
    next->setActive(true);
    next->transform().setLocalScale(Vector3::one());
  }
  if (auto* group = object().component<CanvasGroup>()) group->alpha = 1;

  if (SceneObject* back = objectOf(BackButton)) {
    back->setActive(_showBack);
    popIn(back, kButtonPopTime);
  }
  // Without a picture the image would show as a plain white page; the screen's own ground stays.
  if (!_interstitialImages.empty())
    Tween::valueTo(object(), {.from = 0, .to = 1, .time = kFadeTime, .name = kFirstFadeName}, this,
                   &InterstitialUI::FadeFirstImage);
  popIn(next, kButtonPopTime);

  // Applied at once, so the bars do not keep their old alpha until the tween's first step.
  FadePadding(0);
  Tween::valueTo(object(), {.from = 0, .to = 1, .time = kPaddingFadeTime}, this, &InterstitialUI::FadePadding);

  // A chapter short of pictures in this language: the one page there is is also the last.
  if (std::size_t(_interstitialScreenCount) + 1 >= _interstitialImages.size()) showPlay();
}

void InterstitialUI::NextInterstitial() {
  // With three pictures, presses are accepted at index 0 and 1; at index 2 the test is 3 >= 3 and
  // the press is ignored. An empty list is refused too.
  if (_animating || std::size_t(_interstitialScreenCount) + 1 >= _interstitialImages.size()) return;
  _animating = true;
  setButtonsInteractable(false);
  ++_interstitialScreenCount;
  // Pressed while the first page still fades in: the cross-fade takes the page over from there.
  Tween::stopTweens(object(), kFirstFadeName);
  Tween::valueTo(
      object(),
      {.from = 1, .to = 0, .time = kFadeTime, .onComplete = TweenCallback::bind(this, &InterstitialUI::EndAnimation)},
      this, &InterstitialUI::FadeImage);
}

void InterstitialUI::FadeFirstImage(float alpha) { setAlpha(_firstImgParent, alpha); }

// The two alphas add up to 1: at 0.25 the outgoing page has 0.25 and the incoming one 0.75.
void InterstitialUI::FadeImage(float alpha) {
  setAlpha(_firstImgParent, alpha);
  setAlpha(_secondImgParent, 1 - alpha);
}

void InterstitialUI::FadePadding(float alpha) {
  for (const Ref<CanvasGroup>* bar : {&paddingLeft, &paddingRight, &paddingTop, &paddingBottom})
    if (CanvasGroup* group = bar->get()) group->alpha = alpha;
}

void InterstitialUI::EndAnimation() {
  _animating = false;
  setButtonsInteractable(true);
  Image* shown = _thisScreen.get();
  Image* coming = _nextScreen.get();
  // The back layer now shows the current page. Copying its picture to the front before swapping
  // the alphas keeps the view unchanged and frees the back layer. It must happen before the back
  // layer's sprite is replaced below.
  if (shown && coming) shown->sprite = coming->sprite;
  setAlpha(_firstImgParent, 1);
  setAlpha(_secondImgParent, 0);
  // With three pictures, the first press ends with following = 2, so page 2 is put on the back
  // layer; the second ends with 3, and play appears.
  const std::size_t following = std::size_t(_interstitialScreenCount) + 1;
  if (following < _interstitialImages.size()) {
    if (coming) coming->sprite = _interstitialImages[following];
    return;
  }
  showPlay();
}

// Looks the parts up afresh at each opening. OpenLevelInterstitial uses both images without a
// check of its own, so it may go on only when this returns true.
bool InterstitialUI::findParts() {
  SceneObject& self = object();
  _firstImgParent = self.findChild("FirstImage");
  _secondImgParent = self.findChild("SecondImage");
  auto imageAt = [&](const char* path) -> Image* {
    SceneObject* o = self.findChild(path);
    return o ? o->component<Image>() : nullptr;
  };
  auto buttonAt = [&](const char* path) -> Button* {
    SceneObject* o = self.findChild(path);
    return o ? o->component<Button>() : nullptr;
  };
  _thisScreen = imageAt("FirstImage/Image");
  _nextScreen = imageAt("SecondImage/Image");
  _nextButton = buttonAt("NextButton");
  _playButton = buttonAt("PlayButton");

  // The tests stop at the first part that fails, so one warning names one part even when several
  // are absent.
  const char* missing = nullptr;
  if (!_firstImgParent || !_firstImgParent->component<CanvasGroup>())
    missing = "a \"FirstImage\" with a canvas group";
  else if (!_secondImgParent || !_secondImgParent->component<CanvasGroup>())
    missing = "a \"SecondImage\" with a canvas group";
  else if (!_thisScreen)
    missing = "an image \"FirstImage/Image\"";
  else if (!_nextScreen)
    missing = "an image \"SecondImage/Image\"";
  else if (!_nextButton)
    missing = "a button \"NextButton\"";
  else if (!_playButton)
    missing = "a button \"PlayButton\"";
  if (!missing) return true;
  Log::warning("InterstitialUI on \"" + self.name() + "\" has no " + missing);
  return false;
}

void InterstitialUI::loadPictures() {
  // A folder set on this screen takes precedence over the chapter's, which is how the ending shows
  // its own pages.
  const std::string folder = _picturesFolder.empty() ? PicturesFolder(GameConfig::CurrentChapter) : _picturesFolder;
  std::string problem;
  const auto all = engine().resources().findSprites(folder, problem);
  _interstitialImages = PicturesFor(all, GameConfig::CurrentLanguage);
  // A lookup problem is reported in place of the count warning. Neither stops the opening, which
  // goes on with whatever pictures were kept.
  if (!problem.empty()) {
    Log::warning("Story pictures: " + problem);
  } else if (_interstitialImages.size() < 2) {
    Log::warning("Picture folder \"" + folder + "\" has " + std::to_string(_interstitialImages.size()) +
                 " pictures in " + LanguageAffix(GameConfig::CurrentLanguage) + "; a story needs two");
  }
}

// Reached from PreviousFinished when the story has at most one page, otherwise from EndAnimation
// on the last page.
void InterstitialUI::showPlay() {
  setActive(objectOf(_nextButton), false);
  SceneObject* play = objectOf(_playButton);
  if (!play) return;
  play->setActive(true);
  popIn(play, kFadeTime);
}

// Back is locked together with next and play during a cross-fade; EndAnimation or a fresh opening
// unlocks them.
void InterstitialUI::setButtonsInteractable(bool interactable) {
  for (const Ref<Button>* b : {&_nextButton, &_playButton, &BackButton})
    if (Button* button = b->get()) button->interactable = interactable;
}

BW_COMPONENT(InterstitialUI) {
  d.base<Behaviour>();
  d.field("PreviousScreen", &InterstitialUI::PreviousScreen);
  d.field("BackButton", &InterstitialUI::BackButton);
  d.field("paddingLeft", &InterstitialUI::paddingLeft);
  d.field("paddingRight", &InterstitialUI::paddingRight);
  d.field("paddingTop", &InterstitialUI::paddingTop);
  d.field("paddingBottom", &InterstitialUI::paddingBottom);
  // This form always allows the back button; hiding it takes OpenLevelInterstitial, which is
  // called from code.
  d.op("OpenInterstitial", &InterstitialUI::OpenInterstitial);
  d.op("NextInterstitial", &InterstitialUI::NextInterstitial);
}

}  // namespace bw
