/*
 * Checks the entrance of the title screen: parts grow from nothing at staggered times, the sign
 * swings, and bubbles pop up in shuffled order. Title builds a panel by hand with a fixed random
 * seed, and Animate starts the entrance, which can be started again while it is running. The tests
 * then move the harness clock to just before and just after the expected moments and read the
 * scales.
 */
#include "frontend/MainMenu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/io/Random.h"
#include "platform/ui/UiFixture.h"
#include "support/Harness.h"

namespace bw {
namespace {

// A main menu panel with its sign, logo, three buttons and some bubbles, built inactive and shown
// so the title sees its parts from creation.
class Title {
 public:
  // The seed is set before anything else so that the shuffle can be repeated. Parts are stored in
  // the order the tests index them: 0 sign, 1 logo, 2 play, 3 settings, 4 info.
  explicit Title(int bubbleCount = 6, unsigned seed = 11) {
    Random::seed(seed);
    Canvas& canvas = ui.canvas();
    panel = &ui.ui("MainMenu", canvas, {0, 0}, {1080, 1920});
    panel->setActive(false);
    for (const char* name : {"Sign", "Logo", "Play", "Settings", "Info"})
      parts.push_back(&ui.ui(name, *panel, {0, 0}, {300, 100}));
    for (int i = 0; i < bubbleCount; ++i) {
      SceneObject& b = ui.ui("Bubble " + std::to_string(i), *panel, {float(i) * 40, 0}, {40, 40});
      // No field is set for the bubbles, so the tag is how the title finds them. Their 0.8 scale
      // tells an untouched bubble from one that is hidden (0) or fully grown (1).
      b.setTag(MainMenu::kBubbleTag);
      b.transform().setLocalScale({0.8f, 0.8f, 0.8f});
      bubbles.push_back(&b);
    }
    title = &panel->addComponent<MainMenu>();
    title->SignObject = parts[0];
    title->LogoObject = parts[1];
    title->PlayObject = parts[2];
    title->SettingsObject = parts[3];
    title->InfoObject = parts[4];
    panel->setActive(true);
  }

  float scale(SceneObject* o) { return o->transform().localScale().x; }
  // Names are compared instead of pointers, so that the orders of two separate titles can be
  // matched.
  std::vector<std::string> order() {
    std::vector<std::string> names;
    for (const auto& b : title->bubbles()) names.push_back(b->name());
    return names;
  }

  test::UiFixture ui;
  SceneObject* panel = nullptr;
  std::vector<SceneObject*> parts;
  std::vector<SceneObject*> bubbles;
  MainMenu* title = nullptr;
};

TEST(MainMenu, EverythingButTheBubblesWaitsAtNothingUntilAnimate) {
  Title t;
  t.ui.h().run(5);
  for (SceneObject* part : t.parts) EXPECT_FLOAT_EQ(t.scale(part), 0.f) << part->name();
  for (SceneObject* bubble : t.bubbles) EXPECT_FLOAT_EQ(t.scale(bubble), 0.8f) << "the scene's own size";
  EXPECT_EQ(t.title->bubbles().size(), t.bubbles.size());
  EXPECT_EQ(t.ui.h().warnings(), 0);
}

TEST(MainMenu, EachPartStartsGrowingAtItsOwnTimeAndAllComeToRestAtFullSize) {
  Title t;
  t.title->Animate();
  // Each part is still at nothing just before its delay and growing just after it.
  const struct {
    int part;
    double start;
  } kStarts[] = {{0, 0}, {1, 0.7}, {2, 2.1}, {3, 2.7}, {4, 2.9}};
  // Time already run. For the logo it stands at 0.1 after the sign, so the loop runs 0.55 s to
  // reach 0.65, then 0.15 s to reach 0.8. Starts must lie at least 0.15 s apart, or the first run
  // would be negative; the closest pair, 2.7 and 2.9, leaves 0.05 s.
  double now = 0;
  for (const auto& c : kStarts) {
    SCOPED_TRACE(t.parts[c.part]->name());
    if (c.start > 0) {
      t.ui.h().run(c.start - 0.05 - now);
      EXPECT_FLOAT_EQ(t.scale(t.parts[c.part]), 0.f);
      now = c.start - 0.05;
    }
    t.ui.h().run(c.start + 0.1 - now);
    now = c.start + 0.1;
    EXPECT_GT(t.scale(t.parts[c.part]), 0.f);
  }
  t.ui.h().run(4);
  for (SceneObject* part : t.parts) EXPECT_NEAR(t.scale(part), 1.f, 1e-3f) << part->name();
  for (SceneObject* bubble : t.bubbles) EXPECT_NEAR(t.scale(bubble), 1.f, 1e-3f) << bubble->name();
}

TEST(MainMenu, TheSignSwingsInFromUpsideDownAndComesBackToItsRest) {
  Title t;
  // Brings the angle into 0 to 360, then turns values just below 360 into small negatives: -0.05
  // becomes 359.95 and then -0.05 again. Without this a sign almost at rest could read as nearly a
  // full turn away.
  auto turn = [&] {
    const float z = std::fmod(t.parts[0]->transform().localRotationDegrees().z + 360.f, 360.f);
    return z > 359.9f ? z - 360.f : z;
  };
  t.title->Animate();
  EXPECT_NEAR(turn(), 190.f, 0.5f);
  t.ui.h().run(1.5);
  EXPECT_GT(std::abs(turn()), 1.f) << "mid-swing";
  // Restarted in mid-swing on purpose. The sign must jump back to 190 and still know its original
  // rest angle.
  t.title->Animate();
  EXPECT_NEAR(turn(), 190.f, 0.5f);
  t.ui.h().run(3);
  EXPECT_NEAR(turn(), 0.f, 0.1f)
      << "a second entrance swings back to the rest, not to where the first swing had got to";
}

TEST(MainMenu, TheFirstBubbleOfTheShuffledOrderPopsExactlyAfterTheWait) {
  Title t(8);
  t.title->Animate();
  // One frame is enough for the bubbles to drop from their scene size of 0.8 to nothing.
  t.ui.h().step();
  for (SceneObject* bubble : t.bubbles) EXPECT_FLOAT_EQ(t.scale(bubble), 0.f);
  t.ui.h().run(MainMenu::kBubbleWait - 0.05);
  for (SceneObject* bubble : t.bubbles) EXPECT_FLOAT_EQ(t.scale(bubble), 0.f);
  // This ends about 0.05 s plus one frame after the wait, enough for the first bubble to appear
  // and well short of the 0.15 s gap before the second.
  t.ui.h().run(0.1);
  const auto& order = t.title->bubbles();
  EXPECT_GT(order[0]->transform().localScale().x, 0.f);
  // The next one waits at least 0.15 s more.
  EXPECT_FLOAT_EQ(order[1]->transform().localScale().x, 0.f);
}

TEST(MainMenu, EveryAnimateShufflesAgainAndTheSameSeedGivesTheSameOrder) {
  Title t(10, 5);
  t.title->Animate();
  const auto first = t.order();
  t.ui.h().run(0.5);
  t.title->Animate();
  const auto second = t.order();
  // Two shuffles of ten could agree by chance, but the seeds are fixed, so the result is the same
  // on each run.
  EXPECT_NE(first, second);

  // Building a title seeds the generator again, so this first shuffle starts from the same state
  // as the first one above.
  Title replay(10, 5);
  replay.title->Animate();
  EXPECT_EQ(replay.order(), first) << "the same seed, the same order";
  Title other(10, 6);
  other.title->Animate();
  EXPECT_NE(other.order(), first);
}

TEST(MainMenu, WithoutBubblesOrPartsTheRestStillPlaysAndOneWarningNamesWhatIsMissing) {
  Title t(0);
  t.title->Animate();
  t.ui.h().run(4);
  // Info is the last part to start, at 2.9 s, so its arrival shows that the sequence ran to the
  // end without bubbles.
  EXPECT_NEAR(t.scale(t.parts[4]), 1.f, 1e-3f);
  EXPECT_EQ(t.ui.h().warnings(), 0);

  test::UiFixture ui;
  SceneObject& panel = ui.ui("Bare", ui.canvas(), {0, 0}, {100, 100});
  // Kept inactive until the logo is set, because the check for missing parts happens when the
  // panel is activated.
  panel.setActive(false);
  SceneObject& logo = ui.ui("Logo", panel, {0, 0}, {10, 10});
  auto& bare = panel.addComponent<MainMenu>();
  bare.LogoObject = &logo;
  panel.setActive(true);
  // Must be an ASSERT: the next line reads the first warning and needs it to exist.
  ASSERT_EQ(ui.h().warnings(), 1);
  EXPECT_NE(ui.h().log().messages(LogLevel::Warning)[0].find("SignObject, PlayObject, SettingsObject, InfoObject"),
            std::string::npos);
  bare.Animate();
  ui.h().run(3);
  EXPECT_NEAR(logo.transform().localScale().x, 1.f, 0.05f);
  // Animate skips the missing parts quietly, so the single warning from activation is not
  // repeated.
  EXPECT_EQ(ui.h().warnings(), 1);
}

}  // namespace
}  // namespace bw
