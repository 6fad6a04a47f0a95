/*
 * Builds a small HUD scene by hand for tests of the HUD manager and records the sounds and spells
 * raised while they run. SetUp resets the shared game values and the manager, installs the content
 * and subscribes to the event bus; TearDown removes the listeners and resets the shared state
 * again for the next test. A test calls makeHud before it uses part, meter or the stored pointers,
 * because makeHud is what fills them. The recorders need no such call, as they listen from SetUp
 * on.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Events.h"
#include "core/GameConfig.h"
#include "core/SoundEvent.h"
#include "core/SpellEvent.h"
#include "gameplay/ArchetypePlayer.h"
#include "hud/ArchetypeSpell.h"
#include "hud/GUIManager.h"
#include "platform/content/Content.h"
#include "platform/content/Resources.h"
#include "platform/io/Screen.h"
#include "platform/loop/Engine.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/Drawing.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "support/Harness.h"

namespace bw::test {

// A small HUD of the shape the HUD manager expects, a hero with its step count, a main camera, and
// a note of every sound and spell event raised.
class HudFixture : public ::testing::Test {
 protected:
  static constexpr float kMeterHeight = 300.f;
  // Differs from the meters' height, so a size worked out from the wrong full height shows: half
  // is 150 on a meter but 60 on a copy.
  static constexpr float kCopyHeight = 120.f;

  struct Heard {
    std::string name;
    float volume;
  };

  void SetUp() override {
    GameConfig::RestoreStartValuesForTesting();
    GUIManager::ResetForTesting();
    h.engine().screen().setSize(1080, 1920);
    Content::install(h.engine(), {BW_CONTENT_DIR});
    // Animators move in the drawing pass, as in a headless run of the game.
    h.engine().addSystem(std::make_unique<Drawing>());
    SceneObject& cam = h.make("Main Camera");
    cam.transform().setPosition({0, 0, -10});
    Camera& camera = cam.addComponent<Camera>();
    camera.main = true;
    camera.orthographicSize = 9.6f;
    // The two listeners are registered under different owners, the fixture and its spells vector,
    // so TearDown has to remove both. The lambdas capture the fixture, and one left behind would
    // write into a destroyed object.
    Events::instance().AddListener<SoundEvent>(this, [this](const SoundEvent& e) {
      sounds.push_back({e.SoundFileName, e.SoundVolume});
    });
    Events::instance().AddListener<SpellEvent>(&spells, [this](const SpellEvent& e) {
      spells.push_back(e.powerType);
      // An event with powerUp false is still recorded, but it fails the test.
      EXPECT_TRUE(e.powerUp);
    });
  }
  void TearDown() override {
    Events::instance().RemoveListener(this);
    Events::instance().RemoveListener(&spells);
    GUIManager::ResetForTesting();
    GameConfig::RestoreStartValuesForTesting();
    Engine::current().resources().setRoots({});
  }

  SceneObject& makeHero(int steps) {
    SceneObject& hero = h.make("Hero");
    hero.setTag("Player");
    hero.addComponent<ArchetypePlayer>().SpellStepCount = steps;
    return hero;
  }

  SceneObject& uiObject(const std::string& name, SceneObject& parent, float height = 100) {
    SceneObject& o = h.make(name, &parent);
    o.makeRect().sizeDelta = {60, height};
    return o;
  }

  // Meters of speed and big shot on the HUD, and their copies in the pause menu; with an end screen
  // when asked.
  void makeHud(bool withEndScreen = false) {
    SceneObject& root = h.make("GameUI");
    root.makeRect();
    root.addComponent<Canvas>();
    uiObject("Score", root);
    scoreLabel = &uiObject("ScoreCount", *root.findChild("Score")).addComponent<Text>();
    SceneObject& frame = uiObject("SpellMeter", root);
    meterFrame = &frame;
    // The order here fixes the indexes: 0 is SpeedShoot and 1 is BigShoot, in bars and in copies.
    // Both lists are appended to, so call makeHud once per test; after a second call meter(0)
    // would still be on the first HUD.
    for (Spells type : {Spells::SpeedShoot, Spells::BigShoot}) {
      SceneObject& bar = uiObject(type == Spells::SpeedShoot ? "Speed" : "Big", frame, kMeterHeight);
      bar.setTag("SpellBar");
      bar.addComponent<ArchetypeSpell>().Type = type;
      bars.push_back(&bar);
    }
    SceneObject& pause = uiObject("PauseUI", root);
    pauseAnimator = &pause.addComponent<Animator>();
    pauseAnimator->updateMode = AnimatorUpdateMode::Unscaled;
    pauseAnimator->addState({"ShowPause", {}, 12, false});
    pauseAnimator->addState({"HidePause", {}, 12, false});
    for (Spells type : {Spells::SpeedShoot, Spells::BigShoot}) {
      // Both copies have the same name and no SpellBar tag, so the copies list is what tells them
      // apart.
      SceneObject& copy = uiObject("Copy", pause, kCopyHeight);
      copy.addComponent<ArchetypeSpell>().Type = type;
      copies.push_back(&copy);
    }
    uiObject("SlowMoWrap", root);
    SceneObject& banner = uiObject("SpellActivated", root);
    banner.transform().setLocalPosition({0, 200, 0});
    uiObject("BannerImage", banner);
    if (withEndScreen) {
      ObjectTemplate tmpl = Engine::current().resources().loadTemplate("GameEndUI");
      ASSERT_TRUE(tmpl);
      endScreen = h.engine().instantiate(tmpl, &root);
      ASSERT_NE(endScreen, nullptr);
    }
    // Set last: a failed ASSERT above returns from makeHud alone and leaves hud null, and part()
    // dereferences hud unchecked.
    hud = &root;
  }

  GUIManager& gui() { return GUIManager::Instance(); }
  SceneObject& part(const std::string& path) { return *hud->findChild(path); }
  static float height(const SceneObject* o) { return o->rect()->sizeDelta.y; }
  ArchetypeSpell& meter(int i) { return *bars[std::size_t(i)]->component<ArchetypeSpell>(); }

  std::vector<std::string> soundNames() const {
    std::vector<std::string> names;
    for (const auto& s : sounds) names.push_back(s.name);
    return names;
  }

  Harness h;
  SceneObject* hud = nullptr;
  SceneObject* meterFrame = nullptr;
  SceneObject* endScreen = nullptr;
  Text* scoreLabel = nullptr;
  Animator* pauseAnimator = nullptr;
  std::vector<SceneObject*> bars;
  std::vector<SceneObject*> copies;
  std::vector<Heard> sounds;
  std::vector<Spells> spells;
};

}  // namespace bw::test
