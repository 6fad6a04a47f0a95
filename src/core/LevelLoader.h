#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Routine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Scenes.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"

namespace bw {

class LoadLevelEvent;

// Loads the level of the current chapter and level when asked to, in the background, behind a
// loading screen: the backdrop image on this object, a progress bar, an animated logo and a
// caption, all hidden until the load starts. Once a load has started the scene is on its way out;
// a newer request meanwhile takes over, so the level last asked for is the one that comes. A level
// that does not exist is warned about and nothing else happens.
class LevelLoader : public Behaviour {
 public:
  // Progress bar, 0..1.
  Ref<bw::Slider> Slider;
  // UI object that pops in as the load starts.
  Ref<SceneObject> Logo;
  // Picture of the loading caption.
  Ref<Image> Text;

  // Scene of a chapter (0..2) and a level within it (1 is the chapter's second level, anything
  // else its first): "Level1.1" ... "Level3.2"; a chapter outside 0..2 gives "Level1" or "Level2".
  static std::string LevelSceneName(int chapter, int level);

  // Listens for LoadLevelEvent. The record's level name is not read: the chapter and level come
  // from the game state.
  void LoadLevel(const LoadLevelEvent& e);

  // True from the moment a load starts.
  bool loading() const { return _loading; }


 protected:
  void onFirstFrame() override;
  void onDestroy() override;

 private:
  Routine LoadingSceneRealProgress(std::string sceneName);
  void showLoadingScreen();
  // Back to the screen the load was asked from, for a level that cannot be played.
  void hideLoadingScreen();
  void setProgress(float value);

  std::shared_ptr<SceneLoad> _sceneAo;
  RoutineId _routine;
  std::optional<Vector3> _logoScale;
  bool _loading = false;
};

}  // namespace bw
