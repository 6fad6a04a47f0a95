#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"

namespace bw {

class Camera;
class GameEndUI;
class InterstitialUI;
class LevelPlay;
class SceneObject;

// What the HUD's buttons do: pause and resume, leave slow motion, and leave the level for the
// next one, a named scene or another try. It also moves the pause menu in and out as its
// animator's states play.
class GameUI : public Behaviour {
 public:
  // Unscaled seconds the pause menu takes to slide in or out.
  static constexpr float kPauseSlideTime = 0.35f;
  // Canvas units below its resting place that the pause panel starts from and leaves to.
  static constexpr float kPauseSlideDistance = 1920.f;

  // Where the end screen's menu button leads.
  static constexpr const char* kMenuScene = "Menu";

  Ref<GameEndUI> GameEnd;
  Ref<InterstitialUI> Interstitials;

  void PauseUnpause(bool pause);
  void HideSlowMo(bool gameOver);
  // "next", a scene name, or empty for another try of this level.
  void LoadLevel(std::string level);

  // The back key (Escape, a phone's back): the pause menu in and out, or off the end screen.
  void Back();

  // The story's play control: loads the level the story led to.
  void PlayStory();

  bool leaving() const { return _leaving; }

 protected:
  void onCreate() override;
  void onFrame() override;
  void afterFrame() override;

 private:
  LevelPlay* Game();
  void placePauseMenu();
  bool pauseMenuOpen() const;
  void bindButton(const std::string& path, std::function<void()> press);

  Ref<Camera> camera;
  Ref<LevelPlay> game;
  // Set by the first press that leads away, so a second press of retry or next does nothing.
  bool _leaving = false;
  bool _touchedLastFrame = false;
  bool _storyPlayed = false;
};

}  // namespace bw
