#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/Events.h"
#include "core/GameConfig.h"
#include "core/SpellEvent.h"
#include "gameplay/ArchetypePlayer.h"
#include "hud/GUIManager.h"
#include "platform/content/Content.h"
#include "platform/content/Resources.h"
#include "platform/io/Application.h"
#include "platform/loop/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UiFixture.h"
#include "platform/ui/UiLayout.h"
#include "support/Harness.h"

namespace bw {
namespace {

// The game's first level started directly, as `--scene Level1.1` starts it, with a language saved,
// and played by a finger resting low on the screen.
class LevelHud {
 public:
  explicit LevelHud(int language = 0) {
    GameConfig::RestoreStartValuesForTesting();
    GUIManager::ResetForTesting();
    Events::resetInstance();
    ui.h().prefs().setInt(GameConfig::kLanguageKey, language);
    Content::install(ui.engine(), {BW_CONTENT_DIR});
    EXPECT_TRUE(ui.engine().scenes().load("Level1.1"));
    ui.h().step(2);
    ui.h().touch({540, 300});
    ui.h().step(2);
  }
  ~LevelHud() {
    ui.h().release();
    Events::resetInstance();
    GUIManager::ResetForTesting();
    GameConfig::RestoreStartValuesForTesting();
    Engine::current().resources().setRoots({});
  }

  SceneObject& hud(const std::string& path) {
    SceneObject* root = ui.engine().find("GameUI");
    SceneObject* o = root ? root->findChild(path) : nullptr;
    if (!o) throw std::runtime_error("no GameUI/" + path);
    return *o;
  }
  ArchetypePlayer& hero() { return *ui.engine().findWithTag("Player")->component<ArchetypePlayer>(); }
  float levelY() { return ui.engine().findWithTag("Parent")->transform().position().y; }
  void run(double seconds) { ui.h().run(seconds); }
  // A press and release in the middle of a HUD control, as a finger makes it.
  void tap(const std::string& path) {
    const auto c = UiLayout::worldCorners(hud(path));
    ui.h().release();
    ui.h().step();
    ui.tap({(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2});
  }
  // Screen rectangles of two HUD objects overlap.
  bool overlap(const std::string& a, const std::string& b) {
    const auto p = UiLayout::worldCorners(hud(a)), q = UiLayout::worldCorners(hud(b));
    return p[0].x < q[2].x && q[0].x < p[2].x && p[0].y < q[2].y && q[0].y < p[2].y;
  }

  test::UiFixture ui;
};

// Lost, the level stands still behind its end screen; pressing retry, which resets the level's
// state for the next start, does not set the world moving again under the board.
TEST(LevelHud, TheWorldBehindTheEndScreenStaysStillWhenRetryIsPressed) {
  LevelHud s;
  s.run(2);
  const float playing = s.levelY();
  s.run(0.5);
  ASSERT_LT(s.levelY(), playing - 0.5f) << "the level scrolls in play";
  s.hero().BeginPlayerHit(true, "Thorn Bush");
  s.run(5);
  ASSERT_TRUE(s.hud("GameEndUI").isActiveInTree());
  const float ended = s.levelY();
  s.run(1);
  EXPECT_FLOAT_EQ(s.levelY(), ended) << "settled behind the board";
  s.tap("GameEndUI/Wrapper/Buttons/Retry");
  ASSERT_FALSE(s.hud("GameEndUI/Wrapper/Buttons").component<CanvasGroup>()->interactable) << "retry was pressed";
  s.run(0.5);
  EXPECT_FLOAT_EQ(s.levelY(), ended) << "still settled after retry was pressed";
}

// Started directly in a saved language, the spell banner speaks it; it shows below the score and
// the pause button, and once it has risen away it is put away rather than left over the score.
TEST(LevelHud, TheSpellBannerSpeaksTheSavedLanguageAndLeavesTheScoreInView) {
  const char* labels[] = {"English", "Tamil", "Hindi"};
  for (int language = 0; language < 3; ++language) {
    SCOPED_TRACE(labels[language]);
    LevelHud s(language);
    Events::instance().Raise(SpellEvent(Spells::SpeedShoot, true));
    s.run(1.2);
    ASSERT_TRUE(s.hud("SpellActivated").isActiveInTree());
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(s.hud(std::string("SpellActivated/BannerImage/") + labels[i]).isActive(), i == language) << labels[i];
    EXPECT_FALSE(s.overlap("SpellActivated", "Score")) << "shown";
    EXPECT_FALSE(s.overlap("SpellActivated", "PauseButton")) << "shown";
    s.run(3);
    EXPECT_FALSE(s.hud("SpellActivated").isActiveInTree()) << "risen, it goes rather than rest over the score";
  }
}

// The slow-motion overlay is one even veil over the whole screen: the part of it that a touch
// resumes from has no fill of its own, so no edge shows where it ends.
TEST(SlowMotionOverlay, ReadsAsOneSurfaceWithNoEdgeAboveThePlayArea) {
  test::UiFixture ui(540, 960, true);
  Content::install(ui.engine(), {BW_CONTENT_DIR});
  SceneObject* hud = ui.engine().instantiate(Engine::current().resources().loadTemplate("GameUI"), Vector3::zero(),
                                             Quaternion::identity());
  ASSERT_NE(hud, nullptr);
  SceneObject* overlay = hud->findChild("SlowMoWrap");
  ASSERT_NE(overlay, nullptr);
  overlay->setActive(true);
  for (const char* hidden : {"SpellActivated", "PauseUI", "GameEndUI", "Interstitial", "Interstitials"})
    if (SceneObject* o = hud->findChild(hidden)) o->setActive(false);
  ui.h().step();
  // The touch zone's top edge, in pixels from the bottom of the 960-pixel screen.
  const auto zone = UiLayout::worldCorners(*overlay->findChild("TouchZone"));
  const int edge = int(zone[1].y);
  ASSERT_GT(edge, 400);
  ASSERT_LT(edge, 800);
  for (int x : {200, 330, 480}) {
    SCOPED_TRACE(x);
    const Color above = ui.pixel(x, edge + 12), below = ui.pixel(x, edge - 12);
    EXPECT_NEAR(above.r, below.r, 0.01f);
    EXPECT_NEAR(above.g, below.g, 0.01f);
    EXPECT_NEAR(above.b, below.b, 0.01f);
  }
  Engine::current().resources().setRoots({});
}

}  // namespace
}  // namespace bw
