#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"

namespace bw {

class Button;
class CanvasGroup;
class Image;
class SceneObject;
class Sprite;

// The story pages shown before a level: the previous screen slides away, then the chapter's
// pictures in the player's language cross-fade one after the other at each press of next, and the
// last one brings up the play control. The object carries a canvas group and the children
// "FirstImage/Image" and "SecondImage/Image" (each picture parent with a canvas group),
// "NextButton" and "PlayButton". What back and play do belongs to the screen that opened it.
class InterstitialUI : public Behaviour {
 public:
  static constexpr float kSlideTime = 1.f;
  static constexpr float kFadeTime = 0.7f;
  static constexpr float kPaddingFadeTime = 1.f;
  static constexpr float kButtonPopTime = 1.f;
  // Screens at least this large (in pixels) get the top and bottom bars as well.
  static constexpr int kTallScreenWidth = 1125;
  static constexpr int kTallScreenHeight = 2436;
  // A picture without a language in its name, such as "02-forest", is shown in every language.
  static constexpr std::size_t kSharedPictureNameLength = 9;

  Ref<SceneObject> PreviousScreen;
  Ref<Button> BackButton;
  Ref<CanvasGroup> paddingLeft;
  Ref<CanvasGroup> paddingRight;
  Ref<CanvasGroup> paddingTop;
  Ref<CanvasGroup> paddingBottom;

  // Sets the level to be played and opens the current chapter's story; back stays hidden when
  // there is nowhere to go back to.
  void OpenLevelInterstitial(int level, bool hideBack);
  void OpenInterstitial(int level);
  // Cross-fades to the next picture; nothing during a cross-fade or on the last picture.
  void NextInterstitial();

  // The folder of pictures to show instead of the current chapter's, for a story that belongs to no
  // chapter (the closing pages after the last level); set by the screen that shows it. Empty: the
  // chapter's own.
  void setPicturesFolder(std::string folder) { _picturesFolder = std::move(folder); }

  // "ChapOneInterstitials" for chapter 0 and so on; "ChapInterstitials" for a chapter without one.
  static std::string PicturesFolder(int chapter);
  // "en-us", "in-ta" or "in-hi"; English for any number that is not a language.
  static std::string LanguageAffix(int language);
  // The pictures of `all` that belong to the language, in their order.
  static std::vector<std::shared_ptr<Sprite>> PicturesFor(const std::vector<std::shared_ptr<Sprite>>& all,
                                                          int language);

  int screenCount() const { return _interstitialScreenCount; }
  const std::vector<std::shared_ptr<Sprite>>& pictures() const { return _interstitialImages; }
  bool animating() const { return _animating; }
  bool showBack() const { return _showBack; }

 private:
  void PreviousFinished();
  void FadeFirstImage(float alpha);
  void FadeImage(float alpha);
  void FadePadding(float alpha);
  void EndAnimation();

  bool findParts();
  void loadPictures();
  void showPlay();
  void setButtonsInteractable(bool interactable);

  Ref<SceneObject> _firstImgParent;
  Ref<SceneObject> _secondImgParent;
  Ref<Image> _thisScreen;
  Ref<Image> _nextScreen;
  int _interstitialScreenCount = 0;
  std::vector<std::shared_ptr<Sprite>> _interstitialImages;
  Ref<Button> _nextButton;
  Ref<Button> _playButton;
  bool _animating = false;
  bool _showBack = true;
  Ref<SceneObject> _oldBack;
  std::string _picturesFolder;
};

}  // namespace bw
