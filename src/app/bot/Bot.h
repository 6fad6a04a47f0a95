#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "app/bot/BotSight.h"
#include "platform/input/InputSource.h"
#include "platform/math/Vector3.h"

namespace bw {

class Camera;
class Engine;

// Plays a level by itself with one finger, through the touches a player gives: it looks at the
// screen each frame (BotSight), picks where the hero should hover — under villagers, enemies and
// the boss so that its bubbles reach them, over spell juice, clear of whatever hurts, judged a few
// frames ahead — and puts its finger that far below it. It keeps the finger down, except once a
// level, at a moment its seed picks, when it lifts it briefly to see slow motion and lands on the
// overlay again. At the end screen it lets go, or taps the button it was asked to.
//
// Its choices depend only on the scene and its own seeded numbers, never on the game's: a
// recording of its touches replays the same game without it.
//
// Its skill, 0 to 1, says how well it plays: at 1 it acts on what it sees at once and puts the
// hero where it wants it; below, it acts on what it saw a moment ago (up to a quarter of a second
// at 0), aims to one side of where it wants the hero by an error its seed draws afresh every
// second or so (up to a unit and a half at 0), and looks less far ahead and keeps less clearance
// from harm.
class Bot : public InputSource {
 public:
  // `endButton`: the end screen's button to tap (its name under "Wrapper/Buttons", as "Retry");
  // empty: the bot stays at the end screen. `skill` is clamped to 0..1.
  explicit Bot(std::uint32_t seed, std::string endButton = {}, float skill = 1);

  FrameInput sample(std::int64_t frame) override;

  // Where the bot wants the hero, as it decided last (world units).
  Vector3 heroTarget() const { return target_; }

  // Fraction of the screen's height, from the bottom, that the finger keeps below: the play area,
  // clear of the HUD's controls at the top.
  static constexpr float kFingerTop = 0.55f;

 private:
  FrameInput press(Vector2 screen);
  FrameInput lift();
  // A finger landing: moved to a place where it meets no button.
  FrameInput land(Engine& engine, const Camera& camera, Vector2 screen);
  FrameInput atEndScreen(Engine& engine);
  void noticeLevel(Engine& engine);

  Vector3 choose(const Sight& sight) const;
  struct Approach;
  float cost(const Sight& sight, const Approach& approach, Vector3 candidate, float home) const;
  Vector2 fingerFor(const Camera& camera, Vector3 heroTarget) const;

  std::uint32_t next();
  // The sight the bot acts on: this frame's, or at lower skill one a few frames old.
  const Sight& reacting(Sight now);
  // Where the bot aims: its choice, off by its aiming error at lower skill.
  Vector3 aimed(Vector3 choice);

  std::uint64_t random_;
  std::string endButton_;
  BotSight sight_;

  std::uint64_t heroKey_ = 0;
  bool down_ = false;
  Vector3 choice_;  // where it wants the hero
  Vector3 target_;  // where it puts it: the choice as its aim gets it
  bool targetSet_ = false;

  // Frames of play in this level; the slow-motion test starts on frame liftAt_ for liftFrames_.
  std::int64_t played_ = 0;
  std::int64_t liftAt_ = 0;
  int liftFrames_ = 0;
  int liftLeft_ = 0;
  int landings_ = 0;  // landings on the overlay that have not resumed play yet

  std::int64_t endFrames_ = 0;  // frames the end screen has been shown
  int tapFrames_ = 0;

  float skill_ = 1;
  int reactionFrames_ = 0;  // how old the sight it acts on is
  float aimError_ = 0;      // world units at most
  float clearance_ = 0;     // world units kept from harm
  int lookFrames_ = 0;      // frames ahead it judges danger
  std::deque<Sight> seen_;  // the last sights, oldest first, while it reacts late
  Vector3 aimOffset_;
  int aimLeft_ = 0;  // frames until the aiming error is drawn again
};

}  // namespace bw
