#include "hud/GUIManager.h"

namespace bw {

GUIManager* GUIManager::_instanceInternal = nullptr;

GUIManager& GUIManager::Instance() {
  if (_instanceInternal == nullptr) _instanceInternal = new GUIManager();
  return *_instanceInternal;
}

void GUIManager::ResetForTesting() {
  if (_instanceInternal != nullptr) *_instanceInternal = GUIManager();
}

void GUIManager::Initialize() {}
void GUIManager::NewSpell(SceneObject&) {}
void GUIManager::AddSpellJuice(Spells, SceneObject&, SceneObject&) {}
void GUIManager::EmptySpells() { _spellCount = 0; }
void GUIManager::UpdatePauseMenu(Spells, float) {}
void GUIManager::UpdateScore(int) {}
Routine GUIManager::ShowSpellActivated() { co_return; }
void GUIManager::ShowPause() {}
void GUIManager::HidePause() {}
void GUIManager::ShowSloMo() {}
void GUIManager::HideSloMo() {}
void GUIManager::GameEnd(bool) {}

}  // namespace bw
