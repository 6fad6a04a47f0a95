/*
 * Checks that an animator picks the right sprite frame from elapsed time, speed, time scale and
 * loop mode, and that switching, repeating or reactivating states starts over or goes on as
 * expected. The fixture owns a harness, four distinct sprites and a pointer to the renderer of the
 * newest object. Tests start a state, step the engine in slices of 1/20 s, then compare the
 * animator's own frame number with the sprite the renderer really holds.
 */
#include <gtest/gtest.h>

#include "platform/render/Animator.h"
#include "platform/render/Drawing.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "support/Harness.h"

namespace bw {
namespace {

class AnimatorTest : public ::testing::Test {
 protected:
  AnimatorTest() {
    h.engine().addSystem(std::make_unique<Drawing>());
    for (int i = 0; i < 4; ++i) frames.push_back(Sprite::solid(2, 2, Color::white(), "f" + std::to_string(i)));
  }

  // "idle" goes in first, so it is the state that plays until a test asks for "fly". Each call
  // also points `renderer` at the new object, so `shown()` always reads the latest one.
  Animator& make(float fps = 10, bool loop = true) {
    SceneObject& o = h.make("hero");
    renderer = &o.addComponent<SpriteRenderer>();
    Animator& a = o.addComponent<Animator>();
    a.addState({"idle", {frames[0]}, 1, true});
    a.addState({"fly", frames, fps, loop});
    return a;
  }

  // Finds the frame by pointer identity, not by pixels, as all four sprites look alike. "idle"
  // shares frames[0], so 0 alone does not tell the two states apart.
  int shown() const {
    for (std::size_t i = 0; i < frames.size(); ++i)
      if (renderer->sprite == frames[i]) return int(i);
    return -1;
  }

  test::Harness h;
  std::vector<std::shared_ptr<Sprite>> frames;
  SpriteRenderer* renderer = nullptr;
};

struct AdvanceCase {
  float speed;
  float timeScale;
  AnimatorUpdateMode mode;
  bool loop;
  int frames;  // of 1/20 s
  int expected;
};

TEST_F(AnimatorTest, FrameFollowsTimeSpeedAndUpdateMode) {
  const AdvanceCase cases[] = {
      {1, 1, AnimatorUpdateMode::Scaled, true, 2, 1},     // 0.1 s at 10 fps
      {1, 1, AnimatorUpdateMode::Scaled, true, 7, 3},     // 0.35 s
      {1, 1, AnimatorUpdateMode::Scaled, true, 9, 0},     // 0.45 s wraps round
      {2, 1, AnimatorUpdateMode::Scaled, true, 2, 2},     // twice as fast
      {2, 1, AnimatorUpdateMode::Scaled, true, 5, 1},     // 0.25 s x 2 = frame 5, wrapped
      {0.5f, 1, AnimatorUpdateMode::Scaled, true, 4, 1},  // half speed
      {1, 1, AnimatorUpdateMode::Scaled, false, 20, 3},   // holds the last frame
      {1, 0, AnimatorUpdateMode::Scaled, true, 7, 0},     // stands still with the game
      {1, 0, AnimatorUpdateMode::Unscaled, true, 7, 3},   // the pause overlay keeps moving
      {2, 0.5f, AnimatorUpdateMode::Scaled, true, 4, 2},  // 0.2 s x 0.5 x 2
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "speed " << c.speed << " scale " << c.timeScale << " frames " << c.frames);
    Animator& a = make(10, c.loop);
    a.speed = c.speed;
    a.updateMode = c.mode;
    EXPECT_EQ(a.currentState(), "idle") << "the first state plays on activation";
    ASSERT_TRUE(a.play("fly"));
    EXPECT_EQ(shown(), 0);
    h.engine().time().setTimeScale(c.timeScale);
    h.step(c.frames, 1.f / 20);
    EXPECT_EQ(a.currentFrame(), c.expected);
    EXPECT_EQ(shown(), c.expected);
    // Only a state that does not loop can finish: 20 steps are 1 s, or frame 10, held at 3.
    EXPECT_EQ(a.finished(), !c.loop && c.expected == 3);
    // The harness is shared by all cases, so the scale goes back to 1; the zero-length step then
    // runs the engine after the destroy without advancing time.
    h.engine().time().setTimeScale(1);
    h.engine().destroy(&a.object());
    h.step(1, 0);
  }
}

TEST_F(AnimatorTest, PlayingTheSameStateGoesOnUnlessRestarted) {
  Animator& a = make();
  a.play("fly");
  h.step(2, 1.f / 20);
  EXPECT_EQ(a.currentFrame(), 1);
  a.play("fly");
  EXPECT_EQ(a.currentFrame(), 1);
  a.play("fly", true);
  EXPECT_EQ(a.currentFrame(), 0);
  EXPECT_EQ(shown(), 0);
  a.play("idle");
  EXPECT_TRUE(a.isPlaying("idle"));
  EXPECT_EQ(h.warnings(), 0);
}

TEST_F(AnimatorTest, UnknownStateWarnsAndKeepsPlaying) {
  Animator& a = make();
  a.play("fly");
  h.step(2, 1.f / 20);
  EXPECT_FALSE(a.play("dance"));
  EXPECT_EQ(h.warnings(), 1);
  EXPECT_EQ(a.currentState(), "fly");
  EXPECT_EQ(a.currentFrame(), 1);
}

TEST_F(AnimatorTest, DefaultStateAndReactivationStartOver) {
  SceneObject& o = h.make("villager");
  o.setActive(false);
  renderer = &o.addComponent<SpriteRenderer>();
  Animator& a = o.addComponent<Animator>();
  a.addState({"idle", {frames[0]}, 1, true});
  a.addState({"fly", frames, 10, true});
  // Set while the object is inactive, because the choice is made on activation; otherwise "idle",
  // added first, would play.
  a.defaultState = "fly";
  o.setActive(true);
  EXPECT_EQ(a.currentState(), "fly");
  h.step(3, 1.f / 20);
  EXPECT_EQ(a.currentFrame(), 1);
  o.setActive(false);
  h.step(3, 1.f / 20);
  o.setActive(true);
  // Resuming would give frame 1, and a clock running on while inactive would give frame 3 (0.3 s),
  // so 0 proves a restart.
  EXPECT_EQ(a.currentFrame(), 0);
  EXPECT_EQ(shown(), 0);
}

}  // namespace
}  // namespace bw
