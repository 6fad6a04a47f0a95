/*
 * Checks how the game gets going: settings loaded from the preferences, the boot scene handing
 * over to the splash, the splash waiting before the menu, and a content file placing the core
 * behaviours by type name. The scenes are mostly small ones built in code, and a harness advances
 * the engine frame by frame. Loading a scene only asks for it; the switch is made in the next
 * step, and a behaviour in the new scene has its first frame in the step after that. GameConfig
 * holds static values shared between tests, so the fixture puts them back before and after each of
 * its tests.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/AppManager.h"
#include "core/AspectRatio.h"
#include "core/GameConfig.h"
#include "core/LevelLoader.h"
#include "core/LoadGame.h"
#include "core/Splash.h"
#include "core/Utilities.h"
#include "platform/content/Content.h"
#include "platform/content/Resources.h"
#include "platform/loop/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "support/Harness.h"

namespace bw {
namespace {

// A scene of one root object carrying a component of type T (or nothing, for T = void).
template <class T = void>
std::shared_ptr<FunctionSceneSource> sceneWith(const std::string& rootName) {
  // The name is captured by value because the source runs this function later, after the caller's
  // string may be gone. Each run builds new objects, so the same scene can be loaded again.
  return std::make_shared<FunctionSceneSource>([rootName] {
    std::vector<std::unique_ptr<SceneObject>> roots;
    roots.push_back(std::make_unique<SceneObject>(rootName));
    // For T = void this branch is discarded at compile time; an ordinary if would still have to
    // compile addComponent<void>().
    if constexpr (!std::is_void_v<T>) roots.back()->addComponent<T>();
    return roots;
  });
}

class StartupTest : public ::testing::Test {
 protected:
  // Run before as well as after, since a test outside this fixture may have left other values
  // behind.
  void SetUp() override { GameConfig::RestoreStartValuesForTesting(); }
  void TearDown() override { GameConfig::RestoreStartValuesForTesting(); }

  // Loads a scene and steps the frame that switches to it.
  void enter(const std::string& name) {
    // load() returns whether the request was taken, while currentName() changes only after the
    // step. A failed ASSERT leaves just this helper, so the calling test still runs on.
    ASSERT_TRUE(h.engine().scenes().load(name));
    h.step();
    ASSERT_EQ(h.engine().scenes().currentName(), name);
  }

  test::Harness h;
};

TEST_F(StartupTest, AppManagerLoadsTheSettingsAsItIsCreated) {
  // The preferences have to be filled before the component is added, because it reads them while
  // it is being created.
  h.prefs().setInt("sound", 0);
  h.prefs().setInt("music", 2);
  h.prefs().setFloat("volume", 0.25f);
  h.prefs().setInt("language", 1);
  h.make("App").addComponent<AppManager>();
  // Already on creation, before any first frame: the settings must be in place before a sound plays.
  EXPECT_FALSE(GameConfig::SoundOn);
  // The stored 2 counts as off, as 0 does for the sound; on is stored as 1.
  EXPECT_FALSE(GameConfig::MusicOn);
  EXPECT_EQ(GameConfig::GlobalVolume, 0.25f);
  EXPECT_EQ(GameConfig::CurrentLanguage, 1);
}

TEST_F(StartupTest, AppManagerOnAFirstStartWritesTheDefaults) {
  // No preference is set beforehand, so what is found below comes from the component: it sets the
  // defaults and writes them back.
  h.make("App").addComponent<AppManager>();
  EXPECT_TRUE(GameConfig::SoundOn);
  EXPECT_TRUE(GameConfig::MusicOn);
  EXPECT_EQ(GameConfig::GlobalVolume, 1.f);
  EXPECT_EQ(h.prefs().getInt("sound"), 1);
  EXPECT_EQ(h.prefs().getInt("music"), 1);
  EXPECT_EQ(h.prefs().getFloat("volume"), 1.f);
  // The language is the exception: no key is stored for it on a first start.
  EXPECT_FALSE(h.prefs().hasKey("language"));
}

// The wait is counted in game time, so the time scale stretches it: five game seconds take ten
// real ones at scale 0.5 and two and a half at scale 2. At scale 0 the game clock never advances
// and the menu must not come.
TEST(Splash, OpensTheMenuAfterFiveSecondsOfGameTime) {
  const struct {
    float timeScale;
    bool leaves;
  } kCases[] = {{1.f, true}, {0.5f, true}, {2.f, true}, {0.f, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.timeScale);
    test::Harness hh;
    hh.engine().scenes().add("PeloricScene", sceneWith<Splash>("Splash"));
    hh.engine().scenes().add("Menu", sceneWith("Menu root"));
    hh.engine().scenes().load("PeloricScene");
    hh.step();
    ASSERT_EQ(hh.engine().scenes().currentName(), "PeloricScene");
    // Set once the splash is the current scene but before its first frame, so the whole wait runs
    // at this scale.
    hh.engine().time().setTimeScale(c.timeScale);

    // Game seconds that had passed in the splash when the menu took over.
    double gameSeconds = -1;
    // 1800 frames, which at 60 frames a second is 30 real seconds, well over the ten that the
    // half-speed case needs.
    for (int frame = 0; frame < 60 * 30; ++frame) {
      // Read before the step, because after a switch this clock counts from the menu's load. The
      // length of the switching frame is added below to make up the splash's total.
      const double before = hh.engine().time().timeSinceSceneLoad();
      hh.step();
      if (hh.engine().scenes().currentName() == "Menu") {
        gameSeconds = before + hh.engine().time().frameTime();
        break;
      }
    }
    if (c.leaves) {
      // The wait starts on the splash's first frame, one frame after the switch.
      EXPECT_GE(gameSeconds, 5.0);
      // Two and a half frames of slack for the late start and for rounding up to a whole frame. A
      // frame's game time grows with the scale, so at scale 2 the slack is five unscaled frames.
      EXPECT_LE(gameSeconds, 5.0 + 2.5 * test::Harness::kFrame * c.timeScale);
      EXPECT_NE(hh.engine().find("Menu root"), nullptr);
      EXPECT_EQ(hh.engine().find("Splash"), nullptr);
    } else {
      // Still the starting value -1, so the loop ran through all its frames without seeing the
      // menu.
      EXPECT_EQ(gameSeconds, -1) << "with the game standing still the splash stays";
      EXPECT_EQ(hh.engine().scenes().currentName(), "PeloricScene");
    }
    EXPECT_EQ(hh.warnings(), 0);
  }
}

TEST_F(StartupTest, LoadGameOpensTheSplashOnItsFirstFrame) {
  h.engine().scenes().add("First", sceneWith<LoadGame>("Boot root"));
  h.engine().scenes().add("PeloricScene", sceneWith("Splash root"));
  enter("First");
  // enter() has only switched to First; this step runs LoadGame's first frame and also completes
  // the switch it asks for.
  h.step();
  EXPECT_EQ(h.engine().scenes().currentName(), "PeloricScene");
  EXPECT_NE(h.engine().find("Splash root"), nullptr);
}

TEST_F(StartupTest, LoadGameLetsASwitchAskedForEarlierGoAhead) {
  h.engine().scenes().add("First", sceneWith<LoadGame>("Boot root"));
  h.engine().scenes().add("PeloricScene", sceneWith("Splash root"));
  h.engine().scenes().add("Elsewhere", sceneWith("Elsewhere root"));
  enter("First");
  // Asked for before LoadGame has had its first frame, so two requests could compete in the next
  // step; the earlier one must win.
  h.engine().scenes().load("Elsewhere");
  h.step();
  EXPECT_EQ(h.engine().scenes().currentName(), "Elsewhere");
  // Further frames show that the splash was not merely put off until after Elsewhere.
  h.step(3);
  EXPECT_EQ(h.engine().scenes().currentName(), "Elsewhere");
}

// Scene files place the core behaviours by their type names and fill the loader's fields.
TEST_F(StartupTest, CoreBehavioursAreKnownToContentFiles) {
  // LoadGame and Splash are disabled so that they exist without leading away from the scene being
  // checked. The refs are full paths from a root object, and they point at children that are
  // inactive and come later in the file than the loader itself.
  auto file = Content::parse("scenes/Core.json", R"({
    "objects": [
      {"name": "State", "components": [{"type": "GameConfig"}, {"type": "AppManager"}, {"type": "Utilities"}]},
      {"name": "Boot", "components": [{"type": "LoadGame", "enabled": false}, {"type": "Splash", "enabled": false}]},
      {"name": "Camera", "components": [{"type": "Camera", "orthographicSize": 9.6}, {"type": "AspectRatio"}]},
      {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
        {"name": "Loader", "rect": {}, "components": [
          {"type": "Image", "enabled": false},
          {"type": "LevelLoader", "Slider": {"ref": "Canvas/Loader/Bar"}, "Logo": {"ref": "Canvas/Loader/Logo"},
           "Text": {"ref": "Canvas/Loader/Caption"}}],
         "children": [
          {"name": "Bar", "rect": {}, "active": false, "components": [{"type": "Slider"}]},
          {"name": "Logo", "rect": {}, "active": false},
          {"name": "Caption", "rect": {}, "active": false, "components": [{"type": "Image"}]}]}]}
    ]
  })");
  ASSERT_TRUE(file->valid());
  h.engine().scenes().add("Core", std::make_shared<FunctionSceneSource>([file] { return file->buildScene(); }));
  enter("Core");
  // Compared with an empty list instead of a count, so that a failure prints the messages
  // themselves.
  EXPECT_EQ(h.log().messages(LogLevel::Warning), std::vector<std::string>{});
  EXPECT_EQ(h.errors(), 0);
  SceneObject* state = h.engine().find("State");
  ASSERT_NE(state, nullptr);
  EXPECT_NE(state->component<GameConfig>(), nullptr);
  EXPECT_TRUE(state->keepAcrossScenes());
  EXPECT_TRUE(GameConfig::SoundOn) << "AppManager loaded the settings";
  EXPECT_NE(h.engine().find("Boot")->component<LoadGame>(), nullptr);
  EXPECT_NE(h.engine().find("Boot")->component<Splash>(), nullptr);
  EXPECT_NE(h.engine().find("Camera")->component<AspectRatio>(), nullptr);
  auto* loader = h.engine().findComponent<LevelLoader>(true);
  ASSERT_NE(loader, nullptr);
  // The same kind of ref gives what the field holds: Slider and Text get a component of the object
  // named, Logo the object itself.
  EXPECT_EQ(loader->Slider.get(), h.engine().find("Canvas")->findChild("Loader/Bar")->component<Slider>());
  EXPECT_EQ(loader->Logo.get(), h.engine().find("Canvas")->findChild("Loader/Logo"));
  EXPECT_EQ(loader->Text.get(), h.engine().find("Canvas")->findChild("Loader/Caption")->component<Image>());
}

// The game's own boot and splash scenes, as baked: settings loaded, on to the splash with its
// logo, and on to the menu five seconds later.
TEST_F(StartupTest, TheGameStartsFromBootThroughTheSplashToTheMenu) {
  Content::install(h.engine(), {BW_CONTENT_DIR});
  // Only the arrival at the menu matters here, so a scene with a single bare object is enough.
  h.engine().scenes().add("Menu", sceneWith("Menu root"));
  enter("Boot");
  EXPECT_TRUE(GameConfig::SoundOn);
  EXPECT_EQ(h.prefs().getInt("sound"), 1);

  h.step();
  ASSERT_EQ(h.engine().scenes().currentName(), "PeloricScene");
  SceneObject* logo = h.engine().find("Studio Logo");
  ASSERT_NE(logo, nullptr);
  auto* picture = logo->component<SpriteRenderer>();
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(picture->sprite, nullptr);
  // A sprite pointer alone does not prove that the logo's picture was found, since a sprite can
  // also be a placeholder.
  EXPECT_FALSE(picture->sprite->isPlaceholder());

  // The two runs bracket the five-second wait: still on the splash after about 4.9 seconds, in the
  // menu by about 5.1.
  h.run(4.9);
  EXPECT_EQ(h.engine().scenes().currentName(), "PeloricScene");
  h.run(0.2);
  EXPECT_EQ(h.engine().scenes().currentName(), "Menu");
  EXPECT_EQ(h.log().messages(LogLevel::Warning), std::vector<std::string>{});
  Engine::current().resources().setRoots({});
}

}  // namespace
}  // namespace bw
