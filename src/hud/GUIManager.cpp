/*
 * Binds the HUD objects of the current level and turns game events into changes on them.
 * Initialize has to run once "GameUI" exists: it finds the parts, measures the meters and then
 * hides what play should not show yet. Juice pickups come in through AddSpellJuice, which counts
 * them and asks the ArchetypeSpell meter to grow; the meter's animation calls back into
 * UpdatePauseMenu and, once full, EmptySpells. A part that was not found stays an empty Ref, and
 * the methods using it skip it.
 */
#include "hud/GUIManager.h"

#include <string>

#include "actors/Hero.h"
#include "core/Events.h"
#include "core/GameConfig.h"
#include "core/SoundEvent.h"
#include "hud/ArchetypeSpell.h"
#include "hud/GameEndUI.h"
#include "platform/io/Log.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Tween.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"

namespace bw {

GUIManager* GUIManager::_instanceInternal = nullptr;

namespace {

void setActive(const Ref<SceneObject>& o, bool active) {
  if (SceneObject* obj = o.get()) obj->setActive(active);
}

float heightOf(const SceneObject& o) { return o.rect() ? o.rect()->sizeDelta.y : 0.f; }

void setHeight(SceneObject& o, float height) {
  if (UiRect* r = o.rect()) r->sizeDelta.y = height;
}

// A HUD part the template lacks: the operations that need it do nothing.
SceneObject* hudPart(SceneObject& gameUI, const std::string& path) {
  SceneObject* found = gameUI.findChild(path);
  if (!found) Log::warning("The HUD \"GameUI\" has no \"" + path + "\"");
  return found;
}

void sound(const char* name, float volume) {
  Events::instance().Raise(SoundEvent(name, SoundEvent::SoundType::SFX, nullptr, volume, 1.f, false));
}

void scoreChanged(int score) { GUIManager::Instance().UpdateScore(score); }

}  // namespace

GUIManager& GUIManager::Instance() {
  if (_instanceInternal == nullptr) _instanceInternal = new GUIManager();
  // The score hook is set again on each call, so it is in place once anyone has asked for the
  // manager.
  GameConfig::ScoreChanged = &scoreChanged;
  return *_instanceInternal;
}

void GUIManager::ResetForTesting() {
  // Assigning over the object instead of deleting it keeps references handed out by Instance()
  // valid.
  if (_instanceInternal != nullptr) *_instanceInternal = GUIManager();
}

void GUIManager::Initialize() {
  Engine& engine = Engine::current();
  if (SceneObject* hero = engine.findWithTag("Player")) {
    // Without a hero in the scene, _steps keeps the value it had before.
    if (auto* player = hero->component<Hero>()) _steps = player->SpellStepCount;
  }
  // Every step would be infinitely tall and no pickup would ever complete a meter: a meter then
  // fills with one pickup instead.
  if (_steps < 1) {
    Log::warning("The spell step count is " + std::to_string(_steps) + "; spell meters fill in one step");
    _steps = 1;
  }

  SpellBars.clear();
  for (SceneObject* bar : engine.findAllWithTag("SpellBar")) SpellBars.emplace_back(bar);

  // The old bindings go before the lookup, so the early return for a missing HUD leaves no part
  // bound to the previous level.
  _gameEndScreen = nullptr;
  _pauseUi = nullptr;
  _pauseAnimator = nullptr;
  _pauseSpells.clear();
  _slowMoWrapper = nullptr;
  _score = nullptr;
  _spellActivatedUi = nullptr;
  _spellActivatedBanner = nullptr;
  _bar = nullptr;
  _spellCount = 0;

  SceneObject* gameUI = engine.find("GameUI");
  _gameUI = gameUI;
  if (!gameUI) {
    Log::warning("No HUD object \"GameUI\" in the scene; the HUD shows nothing");
    return;
  }

  if (auto* end = gameUI->findInSubtree<GameEndUI>(true)) {
    _gameEndScreen = &end->object();
    end->object().setActive(false);
  } else {
    Log::warning("The HUD \"GameUI\" has no end screen");
  }

  if (SceneObject* pause = hudPart(*gameUI, "PauseUI")) {
    _pauseUi = pause;
    pause->setActive(false);
    _pauseAnimator = pause->component<Animator>();
    for (ArchetypeSpell* copy : pause->findAllInSubtree<ArchetypeSpell>(true)) _pauseSpells.emplace_back(copy);
    // A step is the designed height divided by the step count: 200 units over 4 steps make 50. It
    // has to be measured before the loop below sets the heights to 0. The first copy's height
    // serves for all of them.
    if (!_pauseSpells.empty()) _pauseSpellSize = heightOf(_pauseSpells.front()->object()) / float(_steps);
    for (const auto& copy : _pauseSpells) {
      copy->object().setActive(false);
      setHeight(copy->object(), 0);
    }
  }

  _slowMoWrapper = hudPart(*gameUI, "SlowMoWrap");
  setActive(_slowMoWrapper, false);

  if (SceneObject* label = hudPart(*gameUI, "Score/ScoreCount")) _score = label->component<Text>();

  // The same order holds for the HUD meters: measure first, then flatten and hide.
  if (!SpellBars.empty()) _spellSize = heightOf(*SpellBars.front()) / float(_steps);
  for (const auto& bar : SpellBars) {
    bar->setActive(false);
    setHeight(*bar, 0);
  }

  if (SceneObject* banner = hudPart(*gameUI, "SpellActivated")) {
    _spellActivatedUi = banner;
    _spellActivatedBanner = hudPart(*banner, "BannerImage");
    banner->setActive(false);
  }

  UpdateScore(GameConfig::Score);
}

void GUIManager::NewSpell(SceneObject& spellBar) {
  Engine* engine = spellBar.engine();
  // The lookup comes before the new bar is switched on, so that it finds the bar shown until now.
  // If both are the same bar, it is hidden and shown again and ends up visible.
  if (SceneObject* shown = engine ? engine->findWithTag("SpellBar") : nullptr) {
    _bar = shown;
    shown->setActive(false);
  }
  spellBar.setActive(true);
  _spellCount = 0;
}

void GUIManager::AddSpellJuice(Spells /*type*/, SceneObject& fill, SceneObject& particlesObj) {
  if (Camera* camera = Camera::mainCamera()) {
    const Vector3 target = camera->screenToWorld(fill.transform().position());
    Tween::moveTo(particlesObj, {.to = target, .time = 2.f, .ease = Ease::EaseOutBack, .local = true});
  }
  // Counted before the fill is requested, so the comparison below includes this pickup: with 4
  // steps, the fourth one passes isFull as true.
  _spellCount += 1;
  sound(_spellCount == 1 ? "soap-pickup-1" : "soap-pickup-2", 1.f);
  if (auto* meter = fill.component<ArchetypeSpell>()) {
    meter->Fill(_spellSize, _steps == _spellCount);
  } else {
    Log::warning("The spell meter \"" + fill.name() + "\" has no ArchetypeSpell");
  }
}

// The meter calls this when its full fill has landed, not at the pickup, so until then the pause
// copies are still sized for the full count.
void GUIManager::EmptySpells() { _spellCount = 0; }

void GUIManager::UpdatePauseMenu(Spells type, float /*amount*/) {
  for (const auto& ref : _pauseSpells) {
    ArchetypeSpell* copy = ref.get();
    if (!copy || copy->Type != type) continue;
    copy->object().setActive(true);
    // Runs on each step of the meter's animation, yet the height depends on the count alone: 3
    // pickups at 40 units a step give 120 from the first step on.
    setHeight(copy->object(), _pauseSpellSize * float(_spellCount));
  }
}

void GUIManager::UpdateScore(int num) {
  if (Text* label = _score.get()) label->text = std::to_string(num);
}

Routine GUIManager::ShowSpellActivated() {
  sound("spell-activate", 0.4f);
  // The banner speaks the player's language, as it is when the banner shows: a level started
  // directly learns the saved language only after its HUD was made.
  if (SceneObject* banner = _spellActivatedBanner.get()) {
    // The order matches the CurrentLanguage numbers 0, 1 and 2; a number outside that range shows
    // English.
    const char* labels[] = {"English", "Tamil", "Hindi"};
    const int language =
        GameConfig::CurrentLanguage >= 0 && GameConfig::CurrentLanguage <= 2 ? GameConfig::CurrentLanguage : 0;
    for (int i = 0; i < 3; ++i)
      if (SceneObject* label = banner->findChild(labels[i])) label->setActive(i == language);
  }
  if (SceneObject* ui = _spellActivatedUi.get()) {
    ui->setActive(true);
    Tween::moveTo(*ui, {.to = {0, 0, 0}, .time = 1.f, .ease = Ease::EaseOutElastic, .local = true});
  }
  if (SceneObject* banner = _spellActivatedBanner.get())
    Tween::punchScale(*banner, {.amount = {1.2f, 1.2f, 1.2f}, .time = 1.3f});
  // Each run remembers its own number. If a second banner starts while the first is waiting, the
  // counter reads 2 when run 1 wakes, and run 1 leaves the banner on.
  const int shown = ++_bannersShown;
  co_await wait(1.5);
  // The HUD may have been replaced by a new level's meanwhile.
  if (SceneObject* ui = _spellActivatedUi.get())
    Tween::moveTo(*ui, {.to = {0, 200, 0}, .time = 1.f, .ease = Ease::EaseInBack, .local = true});
  // Risen, the banner would rest over the score at the top of the screen: it goes once it is up,
  // unless a newer banner has come meanwhile.
  co_await wait(1.1);
  if (shown == _bannersShown) setActive(_spellActivatedUi, false);
}

void GUIManager::ShowPause() {
  // Initialize left the menu switched off, so it is switched on before its animation starts.
  if (SceneObject* pause = _pauseUi.get()) pause->setActive(true);
  if (Animator* animator = _pauseAnimator.get()) animator->play("ShowPause", true);
}

void GUIManager::HidePause() {
  if (Animator* animator = _pauseAnimator.get()) animator->play("HidePause", true);
}

void GUIManager::ShowSloMo() { setActive(_slowMoWrapper, true); }

void GUIManager::HideSloMo() { setActive(_slowMoWrapper, false); }

void GUIManager::GameEnd(bool win) {
  SceneObject* screen = _gameEndScreen.get();
  if (!screen) return;
  // Switching the screen on comes first: its onEnable finds the labels and pictures that
  // SetContent changes. onEnable reads the result from GameConfig::GameWon, not from `win`, so
  // that has to be set before this call.
  screen->setActive(true);
  if (auto* end = screen->component<GameEndUI>()) end->SetContent(win);
}

}  // namespace bw
