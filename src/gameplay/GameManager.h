#pragma once

#include <memory>
#include <string_view>

#include "hud/LevelPlay.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Routine.h"

namespace bw {

class ArchetypePlayer;
class AudioClip;
class AudioControl;
class AudioSource;
class Collider;
class SceneObject;

// Runs one level, from the main camera's object. It builds the level's HUD, UI event system,
// border camera and sound player, and reports the level start. Play runs only while a finger is
// on the screen: lifting it stops game time and shows the slow-motion overlay until the player
// touches the overlay again. The pause menu opens from here too. The object's trigger covers the
// visible play area, and every actor entering it counts as seen.
class GameManager : public LevelPlay {
 public:
  static constexpr const char* kHudTemplate = "GameUI";
  static constexpr const char* kEventSystemTemplate = "EventSystem";
  static constexpr const char* kBorderCameraTemplate = "BorderCamera";

  // The level's music.
  std::shared_ptr<AudioClip> clip;
  // The run's sound player, found or made on creation.
  Ref<AudioControl> AudioController;

  // Stops game time and shows the slow-motion overlay; nothing once the game is over.
  void SlowMo();
  // Hides the overlay and lets game time run again; the next touch restarts play.
  void HideSlowMo() override;
  // Opens the pause menu and ducks the music to half.
  void Pause() override;
  // Closes the pause menu back to the slow-motion overlay and brings the music back up. The
  // level controls run it on their own behaviour.
  Routine UnPause() override;

  // Pauses a level in play when the window loses the focus or the game goes to the background.
  void PauseForAbsence();

  bool slowMoOn() const { return _slowMo; }
  bool pauseOpen() const override { return _pauseOpen; }
  SceneObject* player() const;
  ArchetypePlayer* playerArchetype() const;

 protected:
  void onCreate() override;
  void onFirstFrame() override;
  void onFrame() override;
  void onDestroy() override;
  void onOverlapBegin(Collider& other) override;

 private:
  // The music that pause ducks and resume restores: the one really heard.
  AudioSource* DuckedMusic() const;
  void addTuningPanel(SceneObject& hud);

  Ref<SceneObject> _player;
  Ref<ArchetypePlayer> _playerArchetype;
  // While true, touches do not resume play: only the overlay does.
  bool _slowMo = false;
  // The music source the open pause menu halved, to bring back up on resume.
  Ref<AudioSource> _ducked;
  bool _pauseOpen = false;
  int _appListener = 0;
};

}  // namespace bw
