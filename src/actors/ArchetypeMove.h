#pragma once

#include <string_view>
#include <vector>

#include "core/Spells.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

namespace bw {

class Camera;
class Collider;
class Hero;

// Everything that travels through the play field: enemies and obstacles, villagers, the boss,
// followers, and the scrolling level root itself, which carries the actors placed under it. An
// actor may drift by itself in one of four directions, and the camera decides when it starts
// moving, when it lets go of the scrolling root, and when it may be thrown away off screen.
//
// Subclasses replace the engine steps they define and call these where they need them.
class ArchetypeMove : public Behaviour {
 public:
  enum class Dirs { Left = 0, Right = 1, Up = 2, Down = 3 };
  // What a path does at its last waypoint.
  enum class AnimType { Once = 0, LoopFromStart = 1, PingPong = 2 };

  // Actors on this layer are backgrounds: never thrown away off screen, and held still once their
  // picture's top edge shows.
  static constexpr int kBackgroundLayer = 8;

  // Score for destroying, freeing or defeating the actor.
  int pointsWorth = 1;
  // While set the actor is never removed for leaving the screen. A plain actor clears it itself
  // once it has been seen.
  bool DontAutoDestroy = true;
  bool MoveEnabled = true;
  // The path starts only when the actor first comes into view.
  bool AnimateOnlyInCamera = true;
  bool KillsPlayer = false;
  bool SpellRandom = false;
  bool PlayerCanKill = false;
  // With MoveEnabled off: start moving once in view, after MoveDelay.
  bool MoveOnceInCamera = false;
  // Once in view, let go of the parent (the scrolling level) and stay where it is in the world.
  bool LeaveParentInCamera = false;
  bool DestroyOnEnd = false;
  bool UseParentSpeed = false;
  bool RotateOnWaypoints = true;
  int HitPoints = 0;
  // World units per second.
  float MoveSpeed = 0;
  // Seconds between coming into view and starting to move.
  float MoveDelay = 0;
  // Path speed factor; on creation it becomes 10 / the value set.
  float AnimationDuration = 1;
  float AnimationUpwardSpeed = 1;
  float AnimationDownwardSpeed = 1;
  Spells SpellGiven = Spells::None;
  Dirs MovementDir = Dirs::Down;
  AnimType AnimationType = AnimType::PingPong;

  // Set by the view trigger when the actor's collider enters it; never cleared.
  bool IsInView = false;
  // The actor is on its way out; no more path moves.
  bool IsDestroyed = false;

  // True while the local parent made for the actor's path exists.
  bool HasLocalParent() const { return _localParent != nullptr; }
  // Removes the actor together with the local parent of its path, when one was made.
  void DestroyObject();
  // Whether the actor's children describe a path: active "Waypoint" children, plus every child of
  // an active "WaypointsPattern" child.
  bool HasWaypoints() const;
  // Waypoints report to the actor they belong to; the actor needs nothing from them.
  void AddWaypoint() {}

 protected:
  void onCreate() override;
  void onFirstFrame() override;
  void onFrame() override;
  // A path actor taken away by anything but DestroyObject (bubbles, the edge of the screen) takes
  // its local parent and waypoints with it, so they do not linger in the level.
  void onDestroy() override;
  // Contact with the hero and with bubbles is handled with the hit rules.
  void onOverlapBegin(Collider& other) override;
  // Drops spell juice where the actor is, riding with the scrolling level.
  void SpawnSpellComponent();
  // A bubble that may still count: a bubble already spent on another actor in the same step is
  // gone for everyone else.
  static bool IsLiveBubble(const SceneObject& other);

  // Path following: building the path from the waypoint children (on the first frame), issuing
  // the move to the next waypoint, and turning to face along the way. An actor without waypoint
  // children keeps its own transform and has no path.
  void SetupWaypoints();
  void Animate();
  void TurnAlongPath();

  // The straight movement of one frame: false (with the error reported) when MovementDir is none
  // of the four directions.
  bool MoveStraight(float frameTime);
  // The main camera, looked up again if it was not there on creation.
  Camera* ViewCamera();

  Ref<SceneObject> _player;
  Ref<Hero> _playerScript;
  Ref<Camera> MainCamera;
  // The object whose transform straight movement moves: the actor's own, or the local parent
  // carrying its path.
  Ref<SceneObject> _movingTransform;
  Ref<ArchetypeMove> _parentMove;
  // For background actors: the first UI rectangle on the actor or below it.
  Ref<SceneObject> _bgRectTransform;
  Quaternion _startingRotation;
  float _moveWaitingTime = 0;
  // Current path speed, world units per second.
  float _targetAnimSpeed = 0;
  Spells _powerUpGiven = Spells::None;
  // Bubble strength received so far.
  int _bubblesHit = 0;

  // Path state.
  std::vector<Ref<SceneObject>> _waypoints;
  Ref<SceneObject> _waypointsParent;
  Ref<SceneObject> _localParent;
  // A local parent was made for the path (it may be gone since).
  bool _localParentMade = false;
  std::vector<Ref<SceneObject>> _waypointPositions;
  bool _hasWaypoints = false;
  int _nextPoint = 1;
  bool _reverseAnim = false;
  bool _queueAnimation = false;
  Vector3 _lastPoint{};
  Vector3 _toPoint{};
  Vector3 _lerpPoint{};
  // A path move has been issued, so _lastPoint and _toPoint describe a real segment to face along.
  bool _pathStarted = false;

 private:
  friend struct ArchetypeMoveProbe;

  // Each path move's completion: picks the next waypoint by the end mode and moves on.
  void Complete();
  // A harmless touch: the phone rumbles and the hero's obstacle sound plays.
  static void Bump(Hero& hero);

  // Content problems are reported once, not every frame.
  bool _cameraWarned = false;
  bool _levelWarned = false;
};

}  // namespace bw
