#include "frontend/CreditsRoll.h"

#include <gtest/gtest.h>

#include "platform/ui/ScrollView.h"
#include "platform/ui/UiFixture.h"
#include "support/Harness.h"

namespace bw {
namespace {

// A credits view with content five times its height, the roll on it, shown from the first frame.
class Roll {
 public:
  Roll() {
    Canvas& canvas = ui.canvas();
    holder = &ui.ui("Board", canvas, {0, 0}, {900, 1200});
    // The holder stays inactive until the content, the movement type and the roll are in place, so
    // the roll first shows with a complete view.
    holder->setActive(false);
    view = &ui.ui("Scroll View", *holder, {0, 0}, {800, 1000});
    scroll = &view->addComponent<ScrollView>();
    SceneObject& content = ui.ui("Content", *view, {0, 0}, {0, 5000}, {0, 1}, {1, 1}, {0.5f, 1});
    scroll->content = Ref<SceneObject>(&content);
    scroll->movementType = ScrollMovement::Clamped;
    roll = &view->addComponent<CreditsRoll>();
    holder->setActive(true);
  }

  float position() { return scroll->verticalNormalizedPosition(); }
  void run(double seconds) { ui.h().run(seconds); }
  // Runs until the roll has reached the bottom; the seconds it took.
  double runToBottom() {
    // The limit of 60 simulated seconds ends the loop if the bottom is never reached; a full
    // descent needs only about 18.3.
    double t = 0;
    while (position() > 0 && t < 60) {
      ui.h().step();
      t += test::Harness::kFrame;
    }
    return t;
  }

  test::UiFixture ui;
  SceneObject* holder = nullptr;
  SceneObject* view = nullptr;
  ScrollView* scroll = nullptr;
  CreditsRoll* roll = nullptr;
};

TEST(CreditsRoll, RestsFourSecondsThenScrollsDownSlowly) {
  Roll r;
  EXPECT_NEAR(r.position(), 1.f, 1e-4f);
  r.run(3.9);
  EXPECT_NEAR(r.position(), 1.f, 1e-4f) << "still resting";
  // Five seconds in all, four of them at rest, leave one second of scrolling.
  r.run(1.1);
  EXPECT_NEAR(r.position(), 1.f - 0.07f, 0.01f);
  r.run(5);
  EXPECT_NEAR(r.position(), 1.f - 0.07f * 6, 0.01f);
  EXPECT_EQ(r.ui.h().warnings(), 0);
}

TEST(CreditsRoll, ElasticOneSecondAfterItShowsAndUnrestrictedWhenItIsShutDown) {
  Roll r;
  EXPECT_EQ(r.scroll->movementType, ScrollMovement::Clamped) << "the view's own setting for the first second";
  r.run(1.05);
  EXPECT_EQ(r.scroll->movementType, ScrollMovement::Elastic);
  r.roll->DisableScroll();
  EXPECT_EQ(r.scroll->movementType, ScrollMovement::Unrestricted);
  // The view hides about a second after the shutdown: still active at 0.9 s, gone by 1.1 s.
  r.run(0.9);
  EXPECT_TRUE(r.view->isActive());
  r.run(0.2);
  EXPECT_FALSE(r.view->isActive());
}

TEST(CreditsRoll, WaitsAtTheBottomClimbsBackRestsAndRollsAgain) {
  Roll r;
  const double down = r.runToBottom();
  // Four seconds of rest plus 1 / 0.07 = 14.29 s for the whole way down, about 18.29 s.
  EXPECT_NEAR(down, 4 + 1 / 0.07, 0.1);
  r.run(2.9);
  EXPECT_LE(r.position(), 0.f);
  EXPECT_FALSE(r.roll->reverse());
  r.run(0.2);
  EXPECT_TRUE(r.roll->reverse());
  // The climb takes about 3.3 s; the calls asked for during the wait at the bottom keep arriving
  // meanwhile and must not cut the rest at the top short.
  r.run(3.4);
  EXPECT_NEAR(r.position(), 1.f, 0.01f);
  // The turn came about 3 s after the bottom and the climb took 3.33 s, so the rest began roughly
  // 0.17 s ago. Another 3.8 s brings it to about 3.97 s, just short of four.
  r.run(3.8);
  EXPECT_GE(r.position(), 0.999f) << "resting the full four seconds at the top";
  r.run(1.2);
  EXPECT_LT(r.position(), 0.99f);
  // About 1.17 s past the rest at 0.07 per second gives a position near 0.92. A reading well below
  // that would mean the rest had been cut short.
  EXPECT_GT(r.position(), 0.9f);
  EXPECT_FALSE(r.roll->reverse());
}

TEST(CreditsRoll, ADragHoldsItAndTwoSecondsAfterTheDragItScrollsOn) {
  Roll r;
  r.run(6);
  const float before = r.position();
  ASSERT_LT(before, 1.f);
  r.roll->OnBeginDrag();
  r.run(5);
  EXPECT_FLOAT_EQ(r.position(), before);
  EXPECT_TRUE(r.roll->dragging());
  r.roll->OnEndDrag();
  r.run(1.9);
  EXPECT_FLOAT_EQ(r.position(), before);
  // Three seconds after the drag ended, two went to the pause and one to scrolling.
  r.run(1.1);
  EXPECT_NEAR(r.position(), before - 0.07f, 0.01f);
}

TEST(CreditsRoll, ADragWhileClimbingLetsItClimbOnAtOnceWhenItEnds) {
  Roll r;
  r.runToBottom();
  // Three seconds of waiting and about one of climbing put the roll near 0.3, well clear of both
  // ends, so neither can stop it during the test.
  r.run(4);
  ASSERT_TRUE(r.roll->reverse());
  r.roll->OnBeginDrag();
  const float held = r.position();
  r.run(1);
  EXPECT_FLOAT_EQ(r.position(), held);
  r.roll->OnEndDrag();
  r.run(0.5);
  EXPECT_NEAR(r.position(), held + 0.3f * 0.5f, 0.01f);
}

TEST(CreditsRoll, ReopenedItCarriesOnFromWhereItWasLeft) {
  Roll r;
  r.run(7);
  r.roll->DisableScroll();
  r.run(1.1);
  ASSERT_FALSE(r.view->isActive());
  const float left = r.position();
  // The rest already served is state of the roll itself. It has to survive hiding, or the reopened
  // credits would rest for another four seconds.
  const float elapsed = r.roll->delayElapsed;
  r.run(10);
  r.view->setActive(true);
  EXPECT_FLOAT_EQ(r.position(), left);
  EXPECT_FLOAT_EQ(r.roll->delayElapsed, elapsed);
  r.run(1);
  EXPECT_NEAR(r.position(), left - 0.07f, 0.01f) << "no new rest: it was scrolling when it was closed";
  r.run(0.1);
  // The shutdown left the movement unrestricted, so the elastic setting has to be made again one
  // second after each showing.
  EXPECT_EQ(r.scroll->movementType, ScrollMovement::Elastic);
}

// Its board scaled to nothing, the view has no size: it reports the position it last had, setting
// one does nothing, and the roll waits where it is instead of taking it for the bottom.
TEST(CreditsRoll, ABoardWithoutSizeKeepsTheLastPositionAndTheRollWaits) {
  Roll r;
  r.run(7);
  const float rolling = r.position();
  ASSERT_LT(rolling, 0.9f);
  ASSERT_GT(rolling, 0.f);
  r.holder->transform().setLocalScale(Vector3::zero());
  EXPECT_FALSE(r.scroll->hasExtent());
  EXPECT_FLOAT_EQ(r.position(), rolling);
  r.scroll->setVerticalNormalizedPosition(0);
  EXPECT_FLOAT_EQ(r.position(), rolling);
  r.run(4);
  r.holder->transform().setLocalScale(Vector3::one());
  EXPECT_TRUE(r.scroll->hasExtent());
  EXPECT_NEAR(r.position(), rolling, 1e-4f);
  EXPECT_FALSE(r.roll->reverse());
  r.run(1);
  EXPECT_NEAR(r.position(), rolling - 0.07f, 0.01f) << "rolling on down";
}

TEST(CreditsRoll, WithoutAScrollViewItWarnsOnceAndDoesNothing) {
  test::UiFixture ui;
  SceneObject& bare = ui.ui("Scroll View", ui.canvas(), {0, 0}, {100, 100});
  CreditsRoll& roll = bare.addComponent<CreditsRoll>();
  ui.h().run(6);
  // Shutting down must still hide the object, and must not add a second warning.
  roll.DisableScroll();
  ui.h().run(2);
  EXPECT_EQ(ui.h().warnings(), 1);
  EXPECT_FALSE(bare.isActive());
}

}  // namespace
}  // namespace bw
