/*
 * Prepares a play field with real content before each test and undoes the program-wide parts
 * afterwards. Tests add a hero and bubbles as they need them, step the harness, and check the
 * sounds and scores that two event listeners collect. Objects are built as detached trees and
 * handed to the engine only when complete.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/Events.h"
#include "core/GameConfig.h"
#include "core/ScoreEvent.h"
#include "core/SoundEvent.h"
#include "gameplay/ArchetypePlayer.h"
#include "platform/audio/AudioClip.h"
#include "platform/content/Content.h"
#include "platform/content/Resources.h"
#include "platform/io/Random.h"
#include "platform/loop/Engine.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/SceneObject.h"
#include "support/Harness.h"
#include "support/PlayField.h"

namespace bw::test {

// A field in play for hits: the game's content, a scrolling level root tagged "Parent", the hero
// low on the screen with a collider, and a note of every sound clip and score raised.
class HitField : public ::testing::Test {
 protected:
  // 1/64 is exact in binary, so 64 frames add up to exactly one second, which 1/60 would not.
  static constexpr float kDt = 1.f / 64;

  void SetUp() override {
    startPlayField(h);
    // A fixed seed makes random choices repeat from run to run.
    Random::seed(7);
    Content::install(h.engine(), {BW_CONTENT_DIR});
    level = &h.make("Level");
    level->setTag("Parent");
    // The two listeners are registered under different owners, this and &scores, so each needs its
    // own removal in TearDown. Both write into the fixture and must not outlive it.
    Events::instance().AddListener<SoundEvent>(this, [this](const SoundEvent& e) { sounds.push_back(e.SoundClip); });
    Events::instance().AddListener<ScoreEvent>(&scores,
                                               [this](const ScoreEvent& e) { scores.push_back(e.scoreAmount); });
  }
  void TearDown() override {
    Events::instance().RemoveListener(this);
    Events::instance().RemoveListener(&scores);
    GameConfig::RestoreStartValuesForTesting();
    Engine::current().resources().setRoots({});
  }

  // count() compares pointers, not names, so it finds a sound only if the event carries the very
  // same clip object.
  static std::shared_ptr<AudioClip> clip(const std::string& name) {
    return Engine::current().resources().loadClip("SFX/" + name);
  }

  ArchetypePlayer& makeHero(Vector3 at = {0, -6, 0}) {
    auto tree = std::make_unique<SceneObject>("Hero");
    tree->setTag("Player");
    tree->transform().setLocalPosition(at);
    tree->addComponent<SphereCollider>(0.5f).setTrigger(true);
    auto& hero = tree->addComponent<ArchetypePlayer>();
    hero.ObstacleSound = clip("obstacle");
    hero.BubblePopSounds = {clip("pop-1"), clip("pop-2")};
    hero.VillagerHitSounds = {clip("villager-hit-1"), clip("villager-hit-2"), clip("villager-hit-3")};
    hero.UnhypnotizeSound = clip("unhypnotize");
    // The move passes on ownership without moving the object, so the hero reference stays valid;
    // the engine owns it from here.
    h.engine().adopt(std::move(tree));
    return hero;
  }

  // A bubble (only what actors look at: the tag and a trigger) at `at`.
  SceneObject& bubble(Vector3 at, const std::string& name = "Bubble") {
    auto tree = std::make_unique<SceneObject>(name);
    tree->setTag("Bubble");
    tree->transform().setLocalPosition(at);
    tree->addComponent<SphereCollider>(0.3f).setTrigger(true);
    return h.engine().adopt(std::move(tree));
  }

  bool exists(const std::string& name) { return h.engine().find(name, true) != nullptr; }
  int count(const std::shared_ptr<AudioClip>& c) const { return int(std::count(sounds.begin(), sounds.end(), c)); }

  Harness h;
  SceneObject* level = nullptr;
  std::vector<std::shared_ptr<AudioClip>> sounds;
  std::vector<int> scores;
};

}  // namespace bw::test
