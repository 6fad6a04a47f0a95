#include "gameplay/GameManager.h"

#include <string>

#include "actors/ArchetypeMove.h"
#include "audio/AudioControl.h"
#include "core/GameConfig.h"
#include "gameplay/ArchetypePlayer.h"
#include "gameplay/GameLevel.h"
#include "hud/GUIManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/Resources.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/input/Input.h"
#include "platform/io/Analytics.h"
#include "platform/io/Application.h"
#include "platform/io/Log.h"
#include "platform/loop/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/Letterbox.h"
#include "platform/scene/SceneObject.h"

namespace bw {

namespace {

constexpr Vector3 kBorderCameraAt{1000, 1000, 0};

}  // namespace

SceneObject* GameManager::player() const { return _player.get(); }

ArchetypePlayer* GameManager::playerArchetype() const { return _playerArchetype.get(); }

void GameManager::onCreate() {
  Engine& e = engine();
  if (ObjectTemplate hud = engine().resources().loadTemplate(kHudTemplate)) {
    if (SceneObject* ui = e.instantiate(hud, Vector3::zero(), Quaternion::identity())) {
      Log::info("The level's HUD is \"" + ui->name() + "\"");
      ui->setName(kHudTemplate);
      if (GameLevel::PanelWanted) addTuningPanel(*ui);
    }
  }
  GUIManager::Instance().Initialize();

  GameConfig::InitializePrefs();
  GameConfig::GameOver = false;
  GameConfig::Reset();

  // The scene's own pointer dispatch is the object "EventSystem"; its canvas starts the engine's
  // dispatch of touches to the HUD even in a scene that has no other canvas yet.
  if (e.find(kEventSystemTemplate, true) == nullptr) {
    if (ObjectTemplate events = engine().resources().loadTemplate(kEventSystemTemplate))
      e.instantiate(events, Vector3::zero(), Quaternion::identity());
  }

  if (ObjectTemplate border = engine().resources().loadTemplate(kBorderCameraTemplate)) {
    if (SceneObject* borderObject = e.instantiate(border, kBorderCameraAt, Quaternion::identity())) {
      Camera* camera = borderObject->component<Camera>();
      Letterbox* letterbox = object().component<Letterbox>();
      if (camera == nullptr)
        Log::warning(std::string("The template \"") + kBorderCameraTemplate + "\" has no Camera");
      else if (letterbox == nullptr)
        Log::warning("The game manager's object \"" + object().name() + "\" has no Letterbox for the border camera");
      else
        letterbox->setBorderCamera(camera);
    }
  }

  Analytics::send("levelStart", {{"level", GameConfig::CurrentScene}, {"playCount", GameConfig::LevelPlayCount}});

  AudioController = AudioControl::FindOrCreate();

  Ref<GameManager> self(this);
  _appListener = engine().application().addListener([self](Application::Change c) {
    if (c != Application::Change::FocusLost && c != Application::Change::EnteredBackground) return;
    if (GameManager* m = self.get()) m->PauseForAbsence();
  });
}

void GameManager::addTuningPanel(SceneObject& hud) {
  ObjectTemplate panel = engine().resources().loadTemplate(GameLevel::kPanelTemplate);
  if (!panel) return;
  engine().instantiate(panel, &hud);
}

// The player has gone elsewhere: the level must not play on without them, and the finger they had
// down is gone. The pause menu stays until they choose to resume.
void GameManager::PauseForAbsence() {
  Input::releaseAll();
  if (GameConfig::GameOver || _pauseOpen) return;
  if (!object().isActiveInTree()) return;
  Pause();
}

void GameManager::onFirstFrame() {
  if (AudioControl* audio = AudioController.get()) audio->Fade(clip, true, GameConfig::GlobalVolume);
  if (SceneObject* hero = engine().findWithTag("Player")) {
    _player = hero;
    _playerArchetype = hero->component<ArchetypePlayer>();
  }
}

void GameManager::onFrame() {
  if (GameConfig::GameOver) return;
  ArchetypePlayer* hero = _playerArchetype.get();
  // A won level stays over even once the end screen's retry has reset the game state for the next
  // try: slow motion now would stop the clock the level's loader waits on.
  if (_player == nullptr || hero == nullptr || hero->Killed || hero->WonGame) return;
  // A finger still down when the back key opened the menu must not start play behind it.
  if (_slowMo || _pauseOpen) return;
  if (Input::touchCount() > 0) {
    GameConfig::GamePaused = false;
    GameConfig::SlowMo = false;
  } else {
    SlowMo();
  }
}

void GameManager::SlowMo() {
  if (GameConfig::GameOver) return;
  GUIManager::Instance().ShowSloMo();
  GameConfig::SlowMo = true;
  _slowMo = true;
  engine().time().setTimeScale(0);
}

void GameManager::HideSlowMo() {
  GUIManager::Instance().HideSloMo();
  GameConfig::SlowMo = false;
  _slowMo = false;
  engine().time().setTimeScale(1);
}

AudioSource* GameManager::DuckedMusic() const {
  // The cross-fading player carries the level music; the source of the latest pitched effect or
  // the idle "Music" source would leave the music at full volume behind the pause menu.
  AudioControl* audio = AudioController.get();
  return audio ? audio->CurrentMusicSource() : nullptr;
}

void GameManager::Pause() {
  GameConfig::GamePaused = true;
  _pauseOpen = true;
  GUIManager& hud = GUIManager::Instance();
  hud.HideSloMo();
  hud.ShowPause();
  // A second press before the menu closes must not duck the music further than resume restores.
  if (_ducked != nullptr) return;
  if (AudioSource* music = DuckedMusic()) {
    music->setVolume(music->volume() / 2);
    _ducked = music;
  }
}

Routine GameManager::UnPause() {
  GUIManager& hud = GUIManager::Instance();
  hud.ShowSloMo();
  hud.HidePause();
  if (AudioSource* music = _ducked.get()) music->setVolume(music->volume() * 2);
  _ducked = nullptr;
  _pauseOpen = false;
  GameConfig::GamePaused = false;
  co_return;
}

void GameManager::onDestroy() {
  engine().application().removeListener(_appListener);
  _appListener = 0;
  // Time stopped for this level's overlay must not hold the next scene still.
  if (_slowMo) engine().time().setTimeScale(1);
}

void GameManager::onOverlapBegin(Collider& other) {
  if (ArchetypeMove* actor = other.object().component<ArchetypeMove>()) actor->IsInView = true;
}

BW_COMPONENT(GameManager) {
  d.base<Behaviour>();
  d.field("clip", &GameManager::clip);
  d.field("AudioController", &GameManager::AudioController);
  d.op("SlowMo", &GameManager::SlowMo);
  d.op("HideSlowMo", &GameManager::HideSlowMo);
  d.op("Pause", &GameManager::Pause);
}

}  // namespace bw
