#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/math/Vector3.h"

namespace bw {

class Camera;
class Engine;
class SceneObject;

// One thing on the screen the bot cares about, where it is and where it is going.
struct SeenThing {
  enum class Kind {
    Villager,    // hypnotised: bubbles free it
    Enemy,       // hurts on contact, bubbles pop it
    Obstacle,    // hurts on contact, bubbles do nothing
    Projectile,  // shot at the hero: hurts on contact
    Juice,       // spell juice: touch it to fill a meter
    Boss,        // the wizard: bubbles wear it down
  };
  Kind kind = Kind::Enemy;
  Vector3 position;  // world units, now
  Vector3 velocity;  // world units per frame of the game's current frame time, over its last frames
  float radius = 0;  // world units of what it touches with
  bool harmful() const { return kind == Kind::Enemy || kind == Kind::Obstacle || kind == Kind::Projectile; }
  bool target() const { return kind == Kind::Villager || kind == Kind::Enemy || kind == Kind::Boss; }
};

// What the screen shows in one frame, as a player reads it.
struct Sight {
  bool hero = false;
  Vector3 heroPosition;
  Vector3 heroVelocity;  // world units per frame
  float heroRadius = 0;
  std::vector<SeenThing> things;
  // World units a bubble rises in one frame, as the last bubbles were seen to.
  float bubbleStep = 0;
  float bubbleRadius = 0;
  // Seconds of game time the last frame that ran took (the scaled frame time): the bot sees the
  // game's clock only, never the machine's.
  float frameTime = 1.f / 60.f;
  // The view in world units.
  float left = 0, right = 0, bottom = 0, top = 0;
  // The slow-motion overlay, the pause menu and the end screen.
  bool overlay = false;
  bool pauseMenu = false;
  bool endScreen = false;
  // The game is moving: positions seen now tell where things go.
  bool running() const { return hero && !overlay && !pauseMenu && !endScreen; }
};

// Looks at the scene each frame the way a player looks at the screen: the hero, villagers,
// enemies, obstacles, projectiles, juice and the boss by their tags, names and outlines, and the
// HUD's overlays. It keeps each thing's last positions, stamped with the game clock, so that
// motion can be told from them by game time alone: how long a frame took on the machine plays no
// part. It only ever reads the scene.
class BotSight {
 public:
  static constexpr int kTrackLength = 6;

  Sight look(Engine& engine, const Camera& camera);
  // Forgets every track (a new scene).
  void forget() { tracks_.clear(); }

 private:
  struct Track {
    std::vector<Vector3> positions;  // oldest first, at most kTrackLength
    std::vector<double> times;       // the game clock at each position
    std::uint64_t lastSeen = 0;
  };

  // Adds this frame's position (while the game runs and its clock moves) and gives the motion per
  // frame of the current frame time.
  Vector3 follow(std::uint64_t key, Vector3 position, bool running);
  void classify(const SceneObject& object, Sight& sight, bool running);

  std::unordered_map<std::uint64_t, Track> tracks_;
  std::uint64_t look_ = 0;
  float bubbleStep_ = 0;
  double now_ = 0;                // the game clock of this look
  float frameTime_ = 1.f / 60.f;  // the last frame time that was not zero
};

}  // namespace bw
