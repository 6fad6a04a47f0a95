#pragma once

#include <cstdint>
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
class Bot : public InputSource {
 public:
  // `endButton`: the end screen's button to tap (its name under "Wrapper/Buttons", as "Retry");
  // empty: the bot stays at the end screen.
  explicit Bot(std::uint32_t seed, std::string endButton = {});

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

  std::uint64_t random_;
  std::string endButton_;
  BotSight sight_;

  std::uint64_t heroKey_ = 0;
  bool down_ = false;
  Vector3 target_;
  bool targetSet_ = false;

  // Frames of play in this level; the slow-motion test starts on frame liftAt_ for liftFrames_.
  std::int64_t played_ = 0;
  std::int64_t liftAt_ = 0;
  int liftFrames_ = 0;
  int liftLeft_ = 0;
  int landings_ = 0;  // landings on the overlay that have not resumed play yet

  std::int64_t endFrames_ = 0;  // frames the end screen has been shown
  int tapFrames_ = 0;
};

}  // namespace bw
