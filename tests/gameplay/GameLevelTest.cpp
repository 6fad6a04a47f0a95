/*
 * Runs the tester's tuning panel through hand-stepped engine frames: what its labels and sliders
 * show at start, how a moved slider writes through to the static GameConfig fields, and whether a
 * level's HUD holds the panel at all. Some tests instantiate the panel from the game's own
 * content, others assemble one in code, and the last two build a whole level and look inside its
 * HUD. GameConfig, GUIManager and GameLevel::PanelWanted are process-wide state, so the fixture
 * puts them back both before and after a test.
 */
#include "gameplay/GameLevel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/GameConfig.h"
#include "gameplay/ArchetypePlayer.h"
#include "gameplay/GameManager.h"
#include "hud/GUIManager.h"
#include "platform/content/Content.h"
#include "platform/content/Resources.h"
#include "platform/io/Screen.h"
#include "platform/loop/Engine.h"
#include "platform/physics/Body.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Letterbox.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "support/Harness.h"
#include "support/LevelRig.h"
#include "support/PlayField.h"

namespace bw {
namespace {

// A binary fraction, so that the frames of a wait add up without rounding.
constexpr float kDt = 1.f / 64;

class GameLevelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameConfig::RestoreStartValuesForTesting();
    GUIManager::ResetForTesting();
    GameLevel::PanelWanted = false;
    h.engine().screen().setSize(1080, 1920);
    Content::install(h.engine(), {BW_CONTENT_DIR});
  }
  void TearDown() override {
    GameLevel::PanelWanted = false;
    GUIManager::ResetForTesting();
    GameConfig::RestoreStartValuesForTesting();
    // The harness is a member and is destroyed only after TearDown returns, so the engine is still
    // there to have its content roots emptied.
    Engine::current().resources().setRoots({});
  }

  // The game's own panel, as the level's HUD gets it.
  GameLevel& makePanel() {
    ObjectTemplate tmpl = Engine::current().resources().loadTemplate(GameLevel::kPanelTemplate);
    // EXPECT, not ASSERT: a failing ASSERT returns without a value, which does not compile in a
    // function that returns a reference.
    EXPECT_TRUE(tmpl);
    SceneObject* panel = h.engine().instantiate(tmpl);
    EXPECT_NE(panel, nullptr);
    return *panel->component<GameLevel>();
  }

  // A hero, and a level's main camera with its manager, which builds the HUD.
  void makeLevel() {
    // The hero is made before the rig, so that it already exists when the manager sets up the HUD.
    SceneObject& hero = h.make("Hero");
    hero.setTag("Player");
    hero.addComponent<ArchetypePlayer>().SpellStepCount = 3;
    GameConfig::RestoreStartValuesForTesting();
    // Set after the restore, which could otherwise overwrite it.
    GameConfig::GamePaused = true;  // as a level starts: waiting for the first touch
    test::makeLevelRig(h);
  }

  test::Harness h;
};

std::string label(const Ref<Text>& t) { return t->text; }

TEST_F(GameLevelTest, ThePanelShowsTheGamesTuningAtStart) {
  GameLevel& panel = makePanel();
  h.step();
  EXPECT_EQ(label(panel.speedGainText), "0.05");
  EXPECT_EQ(label(panel.intervalText), "0.5");
  EXPECT_EQ(label(panel.gameSpeedText), "15");
  EXPECT_EQ(label(panel.bubbleOffsetText), "1.5");
  EXPECT_FLOAT_EQ(panel.speedGainSlider->value(), 0.05f);
  EXPECT_FLOAT_EQ(panel.intervalSlider->value(), 0.5f);
  EXPECT_FLOAT_EQ(panel.gameSpeedSlider->value(), 15.f);
  EXPECT_FLOAT_EQ(panel.bubbleOffsetSlider->value(), 1.5f);
  // Showing the start values is not a change by the tester.
  EXPECT_FLOAT_EQ(GameConfig::GameSpeedModifier, 15.f);
  EXPECT_EQ(h.warnings(), 0);
}

// Each row ties one slider to its label and to the GameConfig field it must write. The values have
// to lie within the slider's range, or they would be clamped and the comparison would fail.
TEST_F(GameLevelTest, EachSliderSetsItsValueForTheGameAndItsLabel) {
  GameLevel& panel = makePanel();
  h.step();
  struct Case {
    Ref<Slider> slider;
    Ref<Text> text;
    float* field;
    float value;
    const char* shown;
  };
  const Case cases[] = {
      {panel.speedGainSlider, panel.speedGainText, &GameConfig::NumBubblesSpeedGained, 0.125f, "0.125"},
      {panel.intervalSlider, panel.intervalText, &GameConfig::NumBubblesInterval, 0.2f, "0.2"},
      {panel.gameSpeedSlider, panel.gameSpeedText, &GameConfig::GameSpeedModifier, 22.f, "22"},
      {panel.bubbleOffsetSlider, panel.bubbleOffsetText, &GameConfig::BubbleOffset, 2.25f, "2.25"},
  };
  for (const Case& c : cases) {
    // No frame is stepped before the checks, so the field and the label must both be updated
    // inside setValue itself.
    c.slider->setValue(c.value);
    EXPECT_FLOAT_EQ(*c.field, c.value) << c.shown;
    EXPECT_EQ(label(c.text), c.shown);
  }
  // The ranges are the panel's: a value past the end stops at it.
  panel.intervalSlider->setValue(100);
  // Compared with the slider's own maximum rather than a number, so the panel's range can be
  // retuned without touching this test.
  EXPECT_FLOAT_EQ(GameConfig::NumBubblesInterval, panel.intervalSlider->maxValue);
}

// Seven digits hide the float's rounding error: 0.05f is really about 0.0500000007 and still shows
// as 0.05, with the trailing zeros dropped. A third has no short form and fills all seven digits.
TEST_F(GameLevelTest, NumbersShowWithUpToSevenSignificantDigits) {
  EXPECT_EQ(GameLevel::Shown(0.05f), "0.05");
  EXPECT_EQ(GameLevel::Shown(15.f), "15");
  EXPECT_EQ(GameLevel::Shown(1.5f), "1.5");
  EXPECT_EQ(GameLevel::Shown(1.f / 3), "0.3333333");
  EXPECT_EQ(GameLevel::Shown(0), "0");
}

// Builds a panel with an interval label and slider but leaves speedGainText unset. The slider's
// 0.9 differs from the configured 0.5, so a copy in either direction, from the config to the
// slider or back, would show up.
TEST_F(GameLevelTest, WithoutTheSpeedGainLabelNothingIsTouched) {
  SceneObject& o = h.make("Panel");
  o.makeRect();
  SceneObject& labelObject = h.make("Interval", &o);
  labelObject.makeRect();
  Text& interval = labelObject.addComponent<Text>();
  interval.text = "as made";
  SceneObject& sliderObject = h.make("Slider", &o);
  sliderObject.makeRect();
  Slider& slider = sliderObject.addComponent<Slider>();
  slider.setValueWithoutNotify(0.9f);
  GameLevel& panel = o.addComponent<GameLevel>();
  panel.intervalText = &interval;
  panel.intervalSlider = &slider;
  h.step(3);
  EXPECT_EQ(interval.text, "as made");
  EXPECT_FLOAT_EQ(slider.value(), 0.9f);
  EXPECT_FLOAT_EQ(GameConfig::NumBubblesInterval, 0.5f);
}

TEST_F(GameLevelTest, AnUnsetGameSpeedTakesThePanelsOwn) {
  // Made as a scene makes it: the field is set before the panel is created.
  ObjectTemplate panel("Panel", [] {
    auto o = std::make_unique<SceneObject>("Panel");
    o->addComponent<GameLevel>().gameSpeed = 3;
    return o;
  });
  GameConfig::GameSpeedModifier = 0;
  // The speed is checked without a step, so the panel must apply its own while it is being
  // instantiated. Zero counts as unset and becomes 3; the 7 further down is kept although this
  // panel also carries 3.
  h.engine().instantiate(panel);
  EXPECT_FLOAT_EQ(GameConfig::GameSpeedModifier, 3.f);
  // A speed already set stays.
  GameConfig::GameSpeedModifier = 7;
  h.engine().instantiate(panel);
  EXPECT_FLOAT_EQ(GameConfig::GameSpeedModifier, 7.f);
}

TEST_F(GameLevelTest, TheIntervalSliderChangesTheHerosRateOfFireFromTheNextShot) {
  test::startPlayField(h);
  std::vector<std::int64_t> fired;
  SceneObject& root = h.make("Hero Root");
  SceneObject& hero = h.engine().createObject("Hero", &root);
  hero.setTag("Player");
  hero.transform().setPosition({0, -5, 0});
  auto& player = hero.addComponent<ArchetypePlayer>();
  // The builder runs once for each bubble made, so noting the frame number in it records the
  // moment of the shot. It captures locals by reference and must not be called after the test
  // returns.
  player.Bubble = ObjectTemplate("Bubble", [&] {
    auto o = std::make_unique<SceneObject>("Bubble");
    o->setTag("Bubble");
    o->addComponent<Body>();
    fired.push_back(h.engine().time().frameCount());
    return o;
  });
  GameLevel& panel = makePanel();
  h.touch({540, 810});  // the hero holds still 1.5 units above the finger
  // Half a second is 32 frames of 1/64 s, and one more frame fires the shot.
  h.step(33, kDt);
  ASSERT_EQ(fired.size(), 1u) << "half a second and a frame at the start";

  panel.intervalSlider->setValue(0.2f);
  fired.clear();
  // 0.2 s is 12.8 frames, rounded up to 13, plus one, so a shot comes every 14 frames. Five shots
  // fit into 70 frames only if the first comes by frame 14, which shows that the new interval
  // already governs the wait for the next shot.
  h.step(14 * 5, kDt);
  const auto gap = std::int64_t(std::ceil(0.2 * 64)) + 1;
  ASSERT_EQ(fired.size(), 5u);
  for (std::size_t i = 1; i < fired.size(); ++i) EXPECT_EQ(fired[i] - fired[i - 1], gap) << i;
}

TEST_F(GameLevelTest, APlayersLevelHasNoPanel) {
  makeLevel();
  h.step();
  // The HUD must exist first; otherwise the missing panel below would prove nothing.
  ASSERT_NE(h.engine().find("GameUI"), nullptr);
  EXPECT_EQ(h.engine().find(GameLevel::kPanelTemplate, true), nullptr);
  EXPECT_EQ(h.engine().findComponent<GameLevel>(true), nullptr);
}

TEST_F(GameLevelTest, ATestersLevelShowsThePanelInItsHud) {
  // Set before the level is made, because the HUD is built along with it. TearDown switches it off
  // again.
  GameLevel::PanelWanted = true;
  makeLevel();
  h.step();
  SceneObject* hud = h.engine().find("GameUI");
  ASSERT_NE(hud, nullptr);
  SceneObject* panel = hud->findChild(GameLevel::kPanelTemplate);
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isActiveInTree());
  GameLevel* tuning = panel->component<GameLevel>();
  ASSERT_NE(tuning, nullptr);
  EXPECT_EQ(label(tuning->intervalText), "0.5");
  // Reports the text of each warning instead of a bare count, so a failure names its cause.
  for (const auto& m : h.log().messages(LogLevel::Warning)) ADD_FAILURE() << m;
}

}  // namespace
}  // namespace bw
