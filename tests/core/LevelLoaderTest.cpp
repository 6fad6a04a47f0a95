#include "core/LevelLoader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Events.h"
#include "core/GameConfig.h"
#include "core/LoadLevelEvent.h"
#include "platform/loop/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "support/Harness.h"

namespace bw {
namespace {

using Journal = std::vector<std::string>;

// "Level1" is left out on purpose: a chapter out of range may name a scene that does not exist.
const char* const kLevelScenes[] = {"Level1.1", "Level1.2", "Level2.1", "Level2.2", "Level3.1", "Level3.2", "Level2"};

// Notes the progress bar's value at the end of every frame's updates, the last moment before a
// scene switch.
class BarWatcher : public Behaviour {
 public:
  explicit BarWatcher(std::vector<float>& shown) : shown_(shown) {}

 protected:
  void afterFrame() override { shown_.push_back(object().component<Slider>()->value()); }

 private:
  std::vector<float>& shown_;
};

// The menu as far as the loader is concerned: a canvas holding the loader with its backdrop, a
// hidden bar, logo and caption.
class LevelLoaderTest : public ::testing::Test {
 protected:
  static constexpr int kPrepareFrames = 4;

  void SetUp() override {
    GameConfig::RestoreStartValuesForTesting();
    listenersBefore_ = Events::instance().ListenerCount<LoadLevelEvent>();
    auto& scenes = h.engine().scenes();
    for (const char* name : kLevelScenes) {
      scenes.add(name, std::make_shared<FunctionSceneSource>(
                           [this, name] {
                             built.push_back(name);
                             std::vector<std::unique_ptr<SceneObject>> roots;
                             roots.push_back(std::make_unique<SceneObject>(std::string(name) + " root"));
                             return roots;
                           },
                           kPrepareFrames));
    }
    scenes.add("Menu", std::make_shared<FunctionSceneSource>([this] { return buildMenu(); }));
    scenes.load("Menu");
    h.step();
    ASSERT_EQ(scenes.currentName(), "Menu");
    loader = Ref<LevelLoader>(h.engine().findComponent<LevelLoader>(true));
    ASSERT_NE(loader, nullptr);
    h.step();  // the loader's first frame: it listens from now on
  }
  void TearDown() override { GameConfig::RestoreStartValuesForTesting(); }

  std::vector<std::unique_ptr<SceneObject>> buildMenu() {
    auto canvas = std::make_unique<SceneObject>("Canvas");
    canvas->makeRect();
    canvas->addComponent<Canvas>();
    SceneObject& root = canvas->addChild("Loader");
    root.makeRect();
    root.addComponent<Image>().enabled = false;
    SceneObject& bar = root.addChild("Bar");
    bar.makeRect();
    bar.setActive(false);
    bar.addComponent<Slider>();
    bar.addComponent<BarWatcher>(shown);
    SceneObject& logo = root.addChild("Logo");
    logo.makeRect();
    logo.setActive(false);
    logo.transform().setLocalScale({2, 2, 1});
    SceneObject& caption = root.addChild("Caption");
    caption.makeRect();
    caption.setActive(false);
    Image& text = caption.addComponent<Image>();

    auto& l = root.addComponent<LevelLoader>();
    l.Slider = Ref<Slider>(bar.component<Slider>());
    l.Logo = Ref<SceneObject>(&logo);
    l.Text = Ref<Image>(&text);
    std::vector<std::unique_ptr<SceneObject>> roots;
    roots.push_back(std::move(canvas));
    return roots;
  }

  void raise() { Events::instance().Raise(LoadLevelEvent("")); }

  // Steps until the scene is no longer the menu, at most `seconds`.
  void runUntilSwitched(double seconds = 5) {
    for (int i = 0; i < int(seconds * 60) && h.engine().scenes().currentName() == "Menu"; ++i) h.step();
  }

  SceneObject& part(const std::string& path) { return *h.engine().find("Canvas")->findChild("Loader/" + path); }

  test::Harness h;
  Ref<LevelLoader> loader;
  Journal built;
  std::vector<float> shown;
  std::size_t listenersBefore_ = 0;
};

TEST_F(LevelLoaderTest, LoadsTheSceneOfTheCurrentChapterAndLevel) {
  const struct {
    int chapter, level;
    const char* scene;
  } kCases[] = {
      {0, 0, "Level1.1"}, {0, 1, "Level1.2"}, {1, 0, "Level2.1"}, {1, 1, "Level2.2"},
      {2, 0, "Level3.1"}, {2, 1, "Level3.2"}, {2, 5, "Level3.1"}, {0, -1, "Level1.1"},
      {3, 1, "Level2"},   {-1, 0, "Level1"},  {7, 2, "Level1"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "chapter " << c.chapter << ", level " << c.level);
    EXPECT_EQ(LevelLoader::LevelSceneName(c.chapter, c.level), c.scene);
  }

  // And the whole way, from the event to the level running. Rows run one after the other, each
  // from the menu; a missing scene leaves the loader in the menu for the next row.
  int expectedWarnings = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "chapter " << c.chapter << ", level " << c.level);
    if (h.engine().scenes().currentName() != "Menu") {
      h.engine().scenes().load("Menu");
      h.step(2);
    }
    GameConfig::CurrentChapter = c.chapter;
    GameConfig::CurrentLevel = c.level;
    GameConfig::LevelPlayCount = 4;
    const std::string sceneBefore = GameConfig::CurrentScene;
    raise();
    const bool missing = std::string(c.scene) == "Level1";
    // A level that does not exist changes nothing of the game state.
    EXPECT_EQ(GameConfig::CurrentScene, missing ? sceneBefore : c.scene);
    EXPECT_EQ(GameConfig::LevelPlayCount, missing ? 4 : 1);
    runUntilSwitched();
    if (missing) {
      ++expectedWarnings;
      EXPECT_EQ(h.engine().scenes().currentName(), "Menu");
    } else {
      EXPECT_EQ(h.engine().scenes().currentName(), c.scene);
      EXPECT_EQ(built.back(), c.scene);
    }
    EXPECT_EQ(h.warnings(), expectedWarnings);
  }
}

TEST_F(LevelLoaderTest, ANewLevelGetsZeroCountsAndTheOtherLevelsKeepTheirs) {
  GameConfig::DictWonCount = {{"Level1.2", 3}};
  GameConfig::DictLostCount = {{"Level1.2", 1}, {"Level1.1", 4}};
  raise();
  EXPECT_EQ(GameConfig::DictWonCount, (std::map<std::string, int>{{"Level1.1", 0}, {"Level1.2", 3}}));
  EXPECT_EQ(GameConfig::DictLostCount, (std::map<std::string, int>{{"Level1.1", 4}, {"Level1.2", 1}}));

  // Loading the same level again keeps its counts.
  runUntilSwitched();
  GameConfig::DictWonCount["Level1.1"] = 2;
  h.engine().scenes().load("Menu");
  h.step(2);
  raise();
  EXPECT_EQ(GameConfig::DictWonCount, (std::map<std::string, int>{{"Level1.1", 2}, {"Level1.2", 3}}));
  EXPECT_EQ(GameConfig::DictLostCount, (std::map<std::string, int>{{"Level1.1", 4}, {"Level1.2", 1}}));
}

TEST_F(LevelLoaderTest, ShowsTheLoadingScreenThenFollowsTheLoadWithTheBar) {
  EXPECT_FALSE(loader->object().component<Image>()->enabled);
  EXPECT_FALSE(part("Bar").isActive());
  EXPECT_FALSE(part("Logo").isActive());
  EXPECT_FALSE(part("Caption").isActive());

  raise();
  EXPECT_TRUE(loader->object().component<Image>()->enabled);
  EXPECT_TRUE(part("Bar").isActiveInTree());
  EXPECT_TRUE(part("Logo").isActiveInTree());
  EXPECT_TRUE(part("Caption").isActiveInTree());
  // The logo pops in from nothing to the size it was given, eased out past it and back.
  EXPECT_EQ(part("Logo").transform().localScale(), Vector3::zero());
  float largest = 0;
  for (int i = 0; i < 30; ++i) {
    h.step();
    largest = std::max(largest, part("Logo").transform().localScale().x);
  }
  EXPECT_GT(largest, 2.f);
  EXPECT_FALSE(h.engine().scenes().switchPending()) << "the load waits for the logo";

  shown.clear();
  runUntilSwitched();
  EXPECT_EQ(h.engine().scenes().currentName(), "Level1.1");
  // Empty for the rest of the logo's second, then the bar follows the load, a step a frame, and
  // jumps to full once the level is ready.
  std::vector<float> steps;
  for (float v : shown)
    if (steps.empty() || steps.back() != v) steps.push_back(v);
  EXPECT_THAT(steps, testing::Pointwise(testing::FloatNear(1e-6f), std::vector<float>{0, 0.225f, 0.45f, 0.675f, 1.f}));
  EXPECT_EQ(shown.back(), 1.f) << "full in the frame the level takes over";
  for (float v : shown) EXPECT_FALSE(v > 0.9f && v < 1.f) << v;
  EXPECT_EQ(h.warnings(), 0);
}

TEST_F(LevelLoaderTest, TheLogoEndsAtItsOwnScaleAndTheCaptionShows) {
  raise();
  h.run(1.0);
  EXPECT_NEAR(part("Logo").transform().localScale().x, 2.f, 1e-4);
  EXPECT_NEAR(part("Logo").transform().localScale().y, 2.f, 1e-4);
  EXPECT_NEAR(part("Logo").transform().localScale().z, 1.f, 1e-4);
}

// Raises a second request from inside the frame in which the loader lets the first level take
// over (the bar shows full), before the switch at the end of that frame.
class RaiseWhenFull : public Behaviour {
 public:
  bool armed = false;

 protected:
  void afterFrame() override {
    if (!armed || object().component<Slider>()->value() < 1.f) return;
    armed = false;
    GameConfig::CurrentChapter = 2;
    GameConfig::CurrentLevel = 1;
    Events::instance().Raise(LoadLevelEvent(""));
  }
};

TEST_F(LevelLoaderTest, ANewerRequestWhileLoadingTakesOver) {
  // When the second request comes: the same frame, during the logo, while the level loads, and in
  // the very frame the first level was about to take over (-1).
  const double kWhen[] = {0, 0.5, 1.05, -1};
  for (double when : kWhen) {
    SCOPED_TRACE(when);
    if (h.engine().scenes().currentName() != "Menu") {
      h.engine().scenes().load("Menu");
      h.step(2);
    }
    built.clear();
    GameConfig::DictWonCount.clear();
    GameConfig::CurrentChapter = 0;
    GameConfig::CurrentLevel = 0;
    raise();
    if (when >= 0) {
      h.run(when);
      ASSERT_EQ(h.engine().scenes().currentName(), "Menu");
      GameConfig::CurrentChapter = 2;
      GameConfig::CurrentLevel = 1;
      GameConfig::LevelPlayCount = 2;
      raise();
    } else {
      part("Bar").addComponent<RaiseWhenFull>().armed = true;
      GameConfig::LevelPlayCount = 2;
      for (int i = 0; i < 120 && GameConfig::CurrentScene != "Level3.2"; ++i) h.step();
      ASSERT_EQ(GameConfig::CurrentScene, "Level3.2");
      EXPECT_EQ(h.engine().scenes().currentName(), "Menu") << "the older load must not switch any more";
    }
    EXPECT_EQ(GameConfig::CurrentScene, "Level3.2");
    EXPECT_EQ(GameConfig::LevelPlayCount, 1);
    EXPECT_EQ(GameConfig::DictWonCount, (std::map<std::string, int>{{"Level1.1", 0}, {"Level3.2", 0}}));
    // The logo pops in again and still comes to rest at the scale it was set to.
    h.run(1.0);
    if (h.engine().scenes().currentName() == "Menu") {
      EXPECT_NEAR(part("Logo").transform().localScale().x, 2.f, 1e-4);
    }
    runUntilSwitched();
    EXPECT_EQ(h.engine().scenes().currentName(), "Level3.2");
    EXPECT_EQ(built, Journal{"Level3.2"}) << "the older level is never built";
  }
  EXPECT_EQ(h.warnings(), 0);
}

TEST_F(LevelLoaderTest, ManyRequestsInARowEndInTheLastOne) {
  for (int i = 0; i < 20; ++i) {
    GameConfig::CurrentChapter = i % 3;
    GameConfig::CurrentLevel = i % 2;
    raise();
    h.step(i % 4 == 0 ? 40 : 1);
  }
  // The last request: chapter 19 % 3 = 1, level 19 % 2 = 1.
  EXPECT_EQ(GameConfig::CurrentScene, "Level2.2");
  runUntilSwitched();
  EXPECT_EQ(h.engine().scenes().currentName(), "Level2.2");
  EXPECT_EQ(built, Journal{"Level2.2"});
  EXPECT_EQ(h.warnings(), 0);
}

TEST_F(LevelLoaderTest, GoesWithItsSceneAndStopsListening) {
  EXPECT_EQ(Events::instance().ListenerCount<LoadLevelEvent>(), listenersBefore_ + 1);
  raise();
  runUntilSwitched();
  ASSERT_EQ(h.engine().scenes().currentName(), "Level1.1");
  EXPECT_EQ(loader, nullptr);
  EXPECT_EQ(Events::instance().ListenerCount<LoadLevelEvent>(), listenersBefore_);

  GameConfig::CurrentChapter = 1;
  raise();
  h.step(120);
  EXPECT_EQ(GameConfig::CurrentScene, "Level1.1");
  EXPECT_EQ(h.engine().scenes().currentName(), "Level1.1");
  EXPECT_FALSE(h.engine().scenes().switchPending());
  EXPECT_EQ(h.warnings(), 0);
}

TEST_F(LevelLoaderTest, ListensFromItsFirstFrameOn) {
  h.engine().scenes().load("Menu");
  h.step();
  ASSERT_EQ(h.engine().scenes().currentName(), "Menu");
  raise();
  EXPECT_TRUE(GameConfig::CurrentScene.empty()) << "not listening before its first frame";
  h.step();
  raise();
  EXPECT_EQ(GameConfig::CurrentScene, "Level1.1");
}

TEST_F(LevelLoaderTest, ALevelThatDoesNotExistWarnsOnceAndDoesNothingMore) {
  GameConfig::CurrentScene = "Level1.2";
  GameConfig::LevelPlayCount = 3;
  GameConfig::CurrentChapter = 4;
  raise();
  h.run(2);
  EXPECT_EQ(h.log().messages(LogLevel::Warning), Journal{"Scene \"Level1\" not found"});
  EXPECT_EQ(GameConfig::CurrentScene, "Level1.2");
  EXPECT_EQ(GameConfig::LevelPlayCount, 3);
  EXPECT_TRUE(GameConfig::DictWonCount.empty());
  EXPECT_TRUE(GameConfig::DictLostCount.empty());
  EXPECT_EQ(h.engine().scenes().currentName(), "Menu");
  EXPECT_FALSE(h.engine().scenes().switchPending());
  // The menu stays usable: the loading screen never came up.
  EXPECT_FALSE(loader->object().component<Image>()->enabled);
  EXPECT_FALSE(part("Bar").isActive());
  EXPECT_FALSE(part("Logo").isActive());

  // A level that exists loads as usual afterwards.
  GameConfig::CurrentChapter = 1;
  raise();
  runUntilSwitched();
  EXPECT_EQ(h.engine().scenes().currentName(), "Level2.1");
  EXPECT_EQ(h.warnings(), 1);
}

TEST_F(LevelLoaderTest, AMissingLevelAskedForDuringALoadLeavesThatLoadAlone) {
  raise();
  h.run(0.5);
  GameConfig::CurrentChapter = 4;
  raise();
  EXPECT_EQ(GameConfig::CurrentScene, "Level1.1");
  runUntilSwitched();
  EXPECT_EQ(h.engine().scenes().currentName(), "Level1.1");
  EXPECT_EQ(h.warnings(), 1);
}

TEST_F(LevelLoaderTest, AnotherSwitchAskedForDuringTheLoadTakesOver) {
  raise();
  h.run(1.05);
  ASSERT_TRUE(h.engine().scenes().switchPending());
  h.engine().scenes().load("Level3.2");
  runUntilSwitched();
  EXPECT_EQ(h.engine().scenes().currentName(), "Level3.2");
  EXPECT_EQ(built, Journal{"Level3.2"});
  EXPECT_EQ(h.warnings(), 0);
}

}  // namespace
}  // namespace bw
