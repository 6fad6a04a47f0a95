/*
 * Moves the hero after the touch and fires on a timer while play runs, and handles score, spell
 * and level-end events from the bus. OnSpellEvent keeps the level counters, and from them follow
 * the bubble scale, strength, fan width and shot interval that firing uses. A hit runs PlayerHit
 * and then PlayerLifeLoss, which either calls OnSpellEvent to take a level or starts the fall and
 * raises a GameEndEvent. OnDeathEvent then hides the hero, shows the result and reports it. The
 * pause flags, game-over flag and shot interval live in GameConfig and are shared beyond this
 * object.
 */
#include "gameplay/ArchetypePlayer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "actors/RedBlink.h"
#include "audio/AudioControl.h"
#include "core/Events.h"
#include "core/GameConfig.h"
#include "core/GameEndEvent.h"
#include "core/ScoreEvent.h"
#include "core/SoundEvent.h"
#include "core/SpellEvent.h"
#include "core/Utilities.h"
#include "gameplay/ArchetypeProjectile.h"
#include "gameplay/GameManager.h"
#include "hud/GUIManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/content/Resources.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/input/Input.h"
#include "platform/io/Analytics.h"
#include "platform/io/Log.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Tween.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/SceneObject.h"
#include "spells/PowerUpUnderlay.h"

namespace bw {

namespace {

constexpr const char* kUnderlayTemplate = "PowerUpUnderlay";
// Blinks of a hit (0.8 s).
constexpr int kHitBlinks = 4;
// How far below the hero the fatal fall ends, out of any view.
constexpr float kFallDepth = 500.f;

}  // namespace

void ArchetypePlayer::onCreate() {
  _mainCamera = Camera::mainCamera();
  AddListeners();
  _bubbleScale = kBubbleDefaultScale;
  _bubbleDefault = kBubbleDefaultScale;

  Transform& t = transform();
  Vector3 p = t.position();
  // Only the depth is forced; x and y stay as the scene placed them.
  p.z = kHeroZ;
  t.setPosition(p);

  // A Strength set in the scene is overwritten here, so the starting value has to be given through
  // BubbleInitialStrength.
  Strength = BubbleInitialStrength;
  _playerAnimator = object().component<Animator>();
  _sprite = object().component<SpriteRenderer>();

  if (ObjectTemplate rings = engine().resources().loadTemplate(kUnderlayTemplate)) {
    if (SceneObject* underlay = engine().instantiate(rings, Vector3::zero(), Quaternion::identity())) {
      // The parent comes first because the local position set next is relative to it; zero then
      // centres the rings on the hero.
      underlay->setParent(&object());
      underlay->transform().setLocalPosition(Vector3::zero());
      _underlay = underlay->component<PowerUpUnderlay>();
      if (_underlay == nullptr)
        Log::warning(std::string("The template \"") + kUnderlayTemplate + "\" has no PowerUpUnderlay");
    }
  }

  // Finding nothing here is not final, since OnDeathEvent looks for the manager again.
  if (Camera* camera = _mainCamera.get()) _gameManager = camera->object().component<GameManager>();
}

void ArchetypePlayer::onEnable() { AddListeners(); }

void ArchetypePlayer::onDisable() { RemoveListeners(); }

void ArchetypePlayer::onDestroy() { RemoveListeners(); }

// The bus is handed this object itself, so a listener added here must also be listed in
// RemoveListeners or it could be called after the hero is gone.
void ArchetypePlayer::AddListeners() {
  Events& bus = Events::instance();
  bus.AddListener<&ArchetypePlayer::OnDeathEvent>(this);
  bus.AddListener<&ArchetypePlayer::OnSpellEvent>(this);
  bus.AddListener<&ArchetypePlayer::OnScoreEvent>(this);
}

void ArchetypePlayer::RemoveListeners() {
  Events& bus = Events::instance();
  bus.RemoveListener<&ArchetypePlayer::OnDeathEvent>(this);
  bus.RemoveListener<&ArchetypePlayer::OnSpellEvent>(this);
  bus.RemoveListener<&ArchetypePlayer::OnScoreEvent>(this);
}

Camera* ArchetypePlayer::MainCamera() {
  // The remembered camera is tried first, so the scene lookup runs only while that reference is
  // empty.
  if (Camera* camera = _mainCamera.get()) return camera;
  // The camera may have come into the scene after the hero, or been replaced.
  _mainCamera = Camera::mainCamera();
  if (_mainCamera == nullptr && !_cameraWarned) {
    Log::warning("The hero \"" + object().name() + "\" finds no main camera; it cannot follow the finger");
    _cameraWarned = true;
  }
  return _mainCamera.get();
}

void ArchetypePlayer::onFrame() {
  if (Killed || GameConfig::GameOver) return;
  // Both states stop following and firing, and the shot timer keeps what it has gathered. Only a
  // pause also freezes the animation; the next frame of play sets its speed back to 1.
  if (GameConfig::SlowMo || GameConfig::GamePaused) {
    if (GameConfig::GamePaused)
      if (Animator* animator = _playerAnimator.get()) animator->speed = 0;
    return;
  }
  if (Animator* animator = _playerAnimator.get()) animator->speed = 1;
  // The frame the finger is lifted, before slow motion sets in: the hero waits where it is.
  if (Input::touchCount() == 0) return;
  Camera* camera = MainCamera();
  if (!camera) return;

  const Vector2 touch = Input::touchPosition();
  const Vector3 finger = camera->screenToWorld({touch.x, touch.y, 0});
  const Vector3 target{finger.x, finger.y + GameConfig::BubbleOffset, kHeroZ};
  const float dt = engine().time().frameTime();
  // _velocity carries the spring's speed from one frame to the next, so it must not be reset
  // between calls.
  const Vector3 next = Utilities::SmoothFollow(transform().position(), target, _velocity, SmoothTime, dt);
  // Clamping comes after the smoothing, so a finger near the edge cannot pull the hero off the
  // screen.
  transform().setPosition(Utilities::ClampToScreen(next, *camera));

  // The frame that fires adds no time, so shots are one interval plus one frame apart.
  if (_intervalTime >= GameConfig::NumBubblesInterval) {
    // Time beyond the interval is dropped, not carried over. With an interval of 0.5 and frames of
    // 0.125 s, four frames fill the timer and the fifth fires, so shots are 0.625 s apart.
    _intervalTime = 0;
    Fire();
  } else {
    _intervalTime += dt;
  }
}

void ArchetypePlayer::Fire() {
  if (!Bubble) {
    // The flag is shared with FireBubble, so one hero logs at most one of the two Bubble warnings.
    if (!_bubbleWarned) Log::warning("The hero \"" + object().name() + "\" has no Bubble template to fire");
    _bubbleWarned = true;
    return;
  }
  const Vector3 here = transform().position();
  const Vector3 spawn{here.x, here.y, 0};
  if (!_scatterShootOn) {
    FireBubble(spawn, {0, BubbleSpeed, 0});
    return;
  }
  // ScatterDirs appends, so the directions of the previous shot have to go first.
  _dirs.clear();
  ScatterDirs(float(_scatterShoot));
  for (int i = 0; i <= 2 * _scatterShoot && std::size_t(i) < _dirs.size(); ++i) {
    // Normalizing gives every bubble of the fan the same speed. With one level and a speed of 15,
    // a side bubble has direction (0.5, 1), which becomes about (0.447, 0.894), so it climbs at
    // about 13.4 while the middle one climbs at 15.
    const Vector3 direction = Vector3{_dirs[std::size_t(i)], 1, 0}.normalized();
    FireBubble(spawn, direction * BubbleSpeed);
  }
}

void ArchetypePlayer::FireBubble(Vector3 at, Vector3 velocity) {
  SceneObject* bubble = engine().instantiate(Bubble, at, Quaternion::identity());
  if (!bubble) return;
  if (ArchetypeProjectile* projectile = bubble->component<ArchetypeProjectile>()) {
    // The scale is passed by value at the moment of firing, so a level gained or lost later
    // changes only the bubbles fired after it.
    projectile->Initialize(_bubbleScale, velocity);
    return;
  }
  // A copy that cannot fly would only pile up under the hero.
  if (!_bubbleWarned)
    Log::warning("The Bubble template \"" + Bubble.name() + "\" of the hero has no ArchetypeProjectile");
  _bubbleWarned = true;
  engine().destroy(bubble);
}

// For n = 2, c is 3 and k runs from 1 to 5, which gives 1/3, 2/3, 0, -1/3, -2/3. The values are
// not sorted from side to side. For n = 0 the only value is 0, a straight shot.
void ArchetypePlayer::ScatterDirs(float n) {
  const float c = n + 1.f;
  for (float k = 1.f; k <= 2.f * n + 1.f; k += 1.f) {
    // Comparing floats for equality works because k and c are whole numbers whenever n is one.
    if (k == c) {
      _dirs.push_back(0.f);
    } else if (k < c) {
      _dirs.push_back(k / c);
    } else {
      _dirs.push_back(-(k / c - 1.f));
    }
  }
}

void ArchetypePlayer::ResetLevel() {
  _scatterShoot = 0;
  _speedShoot = 0;
  _bigShoot = 0;
  _powerUpState = 0;
  // The same 0.5 is restored in OnSpellEvent when the last speed level goes, so the two must be
  // changed together.
  GameConfig::NumBubblesInterval = 0.5f;
  Strength = BubbleInitialStrength;
}

int ArchetypePlayer::levelsOf(Spells spell) const {
  switch (spell) {
    case Spells::BigShoot:
      return _bigShoot;
    case Spells::ScatterShoot:
      return _scatterShoot;
    case Spells::SpeedShoot:
      return _speedShoot;
    case Spells::None:
      break;
  }
  return 0;
}

// The fallback order is big, scatter, speed. With nothing held the result is SpellsType itself,
// possibly None; OnSpellEvent copes with both, as a counter below 2 just goes to 0 and None
// returns early.
Spells ArchetypePlayer::SpellToLose() const {
  if (levelsOf(SpellsType) > 0) return SpellsType;
  for (Spells spell : {Spells::BigShoot, Spells::ScatterShoot, Spells::SpeedShoot})
    if (levelsOf(spell) > 0) return spell;
  return SpellsType;
}

void ArchetypePlayer::OnScoreEvent(const ScoreEvent& e) { GameConfig::UpdateScore(e.scoreAmount); }

void ArchetypePlayer::OnSpellEvent(const SpellEvent& e) {
  // Written for losses too, so after a hit it names the spell that lost a level, and SpellToLose
  // tries that one first next time.
  SpellsType = e.powerType;
  PowerUpUnderlay* underlay = _underlay.get();
  if (e.powerUp) {
    SpellComplete(SpellsType);
    // A new set of rings only for a spell not held yet: more levels of it add rings to the set.
    const bool first = levelsOf(SpellsType) <= 0;
    // The counters change from here on, which is why first had to be read before the switch.
    switch (SpellsType) {
      case Spells::BigShoot:
        _bubbleScale += Vector3{BubbleSizeIncrease, BubbleSizeIncrease, 0};
        Strength += BubbleStrengthIncrease;
        _bigShoot += 1;
        break;
      case Spells::ScatterShoot:
        if (first) _scatterShootOn = true;
        _scatterShoot += 1;
        break;
      case Spells::SpeedShoot:
        // With the default divisor of 2 the interval goes from 0.5 to 0.25 to 0.125.
        GameConfig::NumBubblesInterval /= BubbleSpeedIncrease;
        _speedShoot += 1;
        break;
      case Spells::None:
        return;
    }
    // Setup has to precede Add when the spell is new; Add then runs for every level gained.
    if (underlay) {
      if (first) underlay->Setup(SpellsType);
      underlay->Add();
    }
    _powerUpState += 1;
    return;
  }

  switch (e.powerType) {
    case Spells::BigShoot:
      // Below 2 means the last level or none, so the starting values are written outright and a
      // loss with nothing held cannot go under them. From two levels, the defaults take strength
      // from 3 to 2 and x and y scale from 0.32 to 0.22.
      if (_bigShoot < 2) {
        _bigShoot = 0;
        _bubbleScale = _bubbleDefault;
        Strength = BubbleInitialStrength;
      } else {
        _bigShoot -= 1;
        _bubbleScale -= Vector3{BubbleSizeIncrease, BubbleSizeIncrease, 0};
        Strength -= BubbleStrengthIncrease;
      }
      break;
    case Spells::ScatterShoot:
      // Two levels fire five bubbles and one level fires three; losing the last returns Fire to
      // its single straight shot.
      if (_scatterShoot < 2) {
        _scatterShootOn = false;
        _scatterShoot = 0;
      } else {
        _scatterShoot -= 1;
      }
      break;
    case Spells::SpeedShoot:
      if (_speedShoot < 2) {
        // Written outright rather than multiplied back, so an interval set on the tuning panel is
        // also replaced by 0.5 here.
        GameConfig::NumBubblesInterval = 0.5f;
        _speedShoot = 0;
      } else {
        GameConfig::NumBubblesInterval *= BubbleSpeedIncrease;
        _speedShoot -= 1;
      }
      break;
    case Spells::None:
      return;
  }
  // Counted over every spell, so a level of another spell still held keeps the hero powered up.
  _powerUpState = _bigShoot + _scatterShoot + _speedShoot;
}

void ArchetypePlayer::SpellComplete(Spells) {
  // The banner stops play for its first step only. A meter filling up behind the open pause menu
  // leaves the game paused.
  const bool paused = GameConfig::GamePaused;
  GameConfig::GamePaused = true;
  GameConfig::GameSpeedModifier = 0;
  startRoutine(GUIManager::Instance().ShowSpellActivated());
  GameConfig::GamePaused = paused;
  GameConfig::GameSpeedModifier = 15;
}

// The name is moved into a by-value parameter, so the routine owns it across its waits and the
// caller's string may go away.
void ArchetypePlayer::BeginPlayerHit(bool killed, std::string killerName) {
  startRoutine(PlayerHit(killed, std::move(killerName)));
}

Routine ArchetypePlayer::PlayerHit(bool killed, std::string killerName) {
  // The ring goes now, but the level is taken only after the blinks. OnSpellEvent leaves the rings
  // alone on a loss, so this is where they are reduced.
  if (!killed)
    if (PowerUpUnderlay* underlay = _underlay.get()) underlay->Subtract();
  if (LifeLossRunning) co_await nextFrame();
  LifeLossRunning = true;
  co_await RedBlink::Run(_sprite, kHitBlinks);
  // Started, not awaited, so LifeLossRunning covers the blinks but not the fall or the one-second
  // delay after it.
  startRoutine(PlayerLifeLoss(killed, killerName));
  LifeLossRunning = false;
}

Routine ArchetypePlayer::PlayerLifeLoss(bool die, std::string killerName) {
  if (Killed) co_await nextFrame();
  if (!die) {
    // Called directly and not raised on the bus, so other listeners hear nothing of this loss.
    OnSpellEvent(SpellEvent(SpellToLose(), false));
    co_await wait(0.1);
    co_return;
  }
  // Both flags are set before the fall starts, because onFrame stops on either and would otherwise
  // keep pulling the hero toward the finger.
  Killed = true;
  GameConfig::GameOver = true;
  // The fall moves the parent, so a hero without one stays in place, but the level still ends.
  if (SceneObject* parent = object().parent()) {
    const Vector3 here = transform().position();
    const Vector3 target{here.x, here.y - kFallDepth, 0};
    Tween::stopTweens(object());
    // At the default speed of 15 the 500 units take about 33 s, far longer than the second before
    // the level ends. The lower bound on DieSpeed prevents a division by zero.
    Tween::moveTo(
        *parent,
        {.to = target, .time = Vector3::distance(here, target) / std::max(DieSpeed, 1e-4f), .ease = Ease::Linear});
  }
  Events::instance().Raise(SoundEvent::WithClip(ObstacleSound, SoundEvent::SoundType::SFX, false));
  co_await wait(1.0);
  // This reaches OnDeathEvent through the bus, where the hero listens for it, and the end is
  // handled there.
  Events::instance().Raise(GameEndEvent(false, killerName));
}

void ArchetypePlayer::OnDeathEvent(const GameEndEvent& e) {
  // One level end per level: a win arriving while the hero falls after a fatal hit does not undo
  // the loss already on its way, and neither gives a second end screen or report.
  if (_levelEnded || (Killed && e.wonGame)) return;
  _levelEnded = true;
  WonGame = e.wonGame;
  AudioControl* audio = nullptr;
  // The hero may have come into the scene before the camera carrying the game manager.
  if (_gameManager == nullptr)
    if (Camera* camera = MainCamera()) _gameManager = camera->object().component<GameManager>();
  if (GameManager* manager = _gameManager.get()) audio = manager->AudioController.get();
  if (audio) audio->Fade(WonGame ? WinClip : DeathClip, false, 1);
  object().setActive(false);
  GameConfig::GameWon = WonGame;
  if (audio) audio->Fade(nullptr, false, 1);
  GUIManager::Instance().GameEnd(WonGame);

  std::map<std::string, AnalyticsValue> values{
      {"finishedLevel", WonGame},
      {"time", float(engine().time().timeSinceSceneLoad())},
      {"level", GameConfig::CurrentScene},
  };
  if (!WonGame) values["killerName"] = e.killerName;
  const std::string& scene = GameConfig::CurrentScene;
  // With no scene name there is no key to count under, and the report carries neither count.
  if (!scene.empty()) {
    // The end being reported counts: a scene's first win (or loss) is reported as 1.
    ++(WonGame ? GameConfig::DictWonCount : GameConfig::DictLostCount)[scene];
    // Looks up with find because indexing would insert a zero entry. After a first win the report
    // says 1 won and 0 lost, and the lost map gains no entry.
    const auto countOf = [&](const std::map<std::string, int>& counts) {
      const auto it = counts.find(scene);
      return it == counts.end() ? 0 : it->second;
    };
    values["wonCount"] = countOf(GameConfig::DictWonCount);
    values["lostCount"] = countOf(GameConfig::DictLostCount);
  }
  Analytics::send("levelEnd", values);
  // The shot interval is in GameConfig and outlasts this hero, so it is put back once the level is
  // over.
  ResetLevel();
}

BW_COMPONENT(ArchetypePlayer) {
  d.base<Behaviour>();
  d.field("SmoothTime", &ArchetypePlayer::SmoothTime).range(0, 60);
  d.field("BubbleSpeed", &ArchetypePlayer::BubbleSpeed).range(0, 1000);
  d.field("SpellStepCount", &ArchetypePlayer::SpellStepCount).range(0, 1000);
  d.field("Bubble", &ArchetypePlayer::Bubble);
  d.field("BubbleInitialStrength", &ArchetypePlayer::BubbleInitialStrength).range(0, 1000);
  d.field("BubbleStrengthIncrease", &ArchetypePlayer::BubbleStrengthIncrease).range(0, 1000);
  // The lower limit stays above zero because the shot interval is divided by this value.
  d.field("BubbleSpeedIncrease", &ArchetypePlayer::BubbleSpeedIncrease).range(0.01, 100);
  d.field("BubbleSizeIncrease", &ArchetypePlayer::BubbleSizeIncrease).range(0, 100);
  d.field("DieSpeed", &ArchetypePlayer::DieSpeed).range(0.01, 1000);
  d.field("BubblePopSounds", &ArchetypePlayer::BubblePopSounds);
  d.field("VillagerHitSounds", &ArchetypePlayer::VillagerHitSounds);
  d.field("UnhypnotizeSound", &ArchetypePlayer::UnhypnotizeSound);
  d.field("ObstacleSound", &ArchetypePlayer::ObstacleSound);
  d.field("DeathClip", &ArchetypePlayer::DeathClip);
  d.field("WinClip", &ArchetypePlayer::WinClip);
  d.field("Strength", &ArchetypePlayer::Strength);
  d.field("SpellsType", &ArchetypePlayer::SpellsType);
  d.field("Killed", &ArchetypePlayer::Killed);
  d.field("WonGame", &ArchetypePlayer::WonGame);
  d.field("LifeLossRunning", &ArchetypePlayer::LifeLossRunning);
  d.op("ResetLevel", &ArchetypePlayer::ResetLevel);
  d.op("SpellComplete", &ArchetypePlayer::SpellComplete);
  d.op("ScatterDirs", &ArchetypePlayer::ScatterDirs);
}

}  // namespace bw
