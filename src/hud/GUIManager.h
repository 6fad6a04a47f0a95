#pragma once

#include <vector>

#include "core/Spells.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Routine.h"
#include "platform/scene/SceneObject.h"

namespace bw {

class Animator;
class ArchetypeSpell;
class Text;

// The one owner of the in-level HUD: score label, pause menu, slow-motion overlay, the spell meters
// and their pause copies, the "spell activated" banner and the end screen. It is not a behaviour:
// it lives for the whole run and is bound again to each level's HUD by Initialize, right after the
// game manager has created the "GameUI" object. Its banner routine runs on a behaviour that asks
// for it (the hero's).
class GUIManager {
 public:
  static GUIManager& Instance();

  // The HUD meters (objects tagged "SpellBar" that were active at level start).
  std::vector<Ref<SceneObject>> SpellBars;

  void Initialize();
  // Shows the meter of a newly picked spell and hides the one shown before, without emptying it.
  void NewSpell(SceneObject& spellBar);
  // A juice pickup: the burst flies to the meter and the meter grows one step.
  void AddSpellJuice(Spells type, SceneObject& fill, SceneObject& particlesObj);
  void EmptySpells();
  // Sizes the pause copies of `type` from the steps collected; `amount` (the animated fill) is not
  // used.
  void UpdatePauseMenu(Spells type, float amount);
  void UpdateScore(int num);
  Routine ShowSpellActivated();
  void ShowPause();
  void HidePause();
  void ShowSloMo();
  void HideSloMo();
  void GameEnd(bool win);

  int steps() const { return _steps; }
  int spellCount() const { return _spellCount; }
  float spellSize() const { return _spellSize; }
  float pauseSpellSize() const { return _pauseSpellSize; }

  // Forgets the bound HUD and the step count. Tests only.
  static void ResetForTesting();

 private:
  GUIManager() = default;

  static GUIManager* _instanceInternal;

  Ref<SceneObject> _gameUI;
  Ref<SceneObject> _gameEndScreen;
  Ref<SceneObject> _pauseUi;
  Ref<Animator> _pauseAnimator;
  std::vector<Ref<ArchetypeSpell>> _pauseSpells;
  float _pauseSpellSize = 0;
  Ref<SceneObject> _slowMoWrapper;
  Ref<Text> _score;
  Ref<SceneObject> _spellActivatedUi;
  Ref<SceneObject> _spellActivatedBanner;
  int _steps = 0;
  // Banners shown so far; only the latest one puts the banner away.
  int _bannersShown = 0;
  float _spellSize = 0;
  int _spellCount = 0;
  Ref<SceneObject> _bar;
};

}  // namespace bw
