#pragma once

#include <string>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"

namespace bw {

class InterstitialUI;
class SceneObject;

// The end of the story, earned by winning the game's last level: the closing story pages, then the
// credits, then back to the menu. It is a scene of its own, so winning the last level again leads
// to the same ending. The story's play control (bound here unless the scene wired it) brings the
// credits in; the credits' menu control and the back key lead to the menu.
class EndingUI : public Behaviour {
 public:
  static constexpr const char* kScene = "Ending";
  static constexpr const char* kMenuScene = "Menu";
  // The game's last level: its chapter and its level within the chapter.
  static constexpr int kLastChapter = 2;
  static constexpr int kLastLevel = 1;

  // The closing pages, and the folder of their pictures.
  Ref<InterstitialUI> Story;
  std::string StoryFolder = "Ending";
  // The credits board, hidden until the last page is played on.
  Ref<SceneObject> Credits;

  // Whether leaving a level for `level` (a scene name or "next") leads to the ending instead: from
  // the game's last level, "next" (there is no chapter after it) and, once that level is won, the
  // way back to the menu.
  static bool LeadsToEnding(const std::string& level);

  void ShowCredits();
  void BackToMenu();

  bool creditsShown() const { return _creditsShown; }

 protected:
  void onCreate() override;
  void onFrame() override;

 private:
  bool _creditsShown = false;
  bool _leaving = false;
};

}  // namespace bw
