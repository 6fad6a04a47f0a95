#include "support/ServiceReset.h"

#include <gtest/gtest.h>

#include "core/Events.h"
#include "core/GameConfig.h"
#include "core/ScoreEvent.h"
#include "platform/audio/AudioDevice.h"
#include "platform/content/Resources.h"
#include "platform/input/Input.h"
#include "platform/io/Analytics.h"
#include "platform/io/Application.h"
#include "platform/io/Log.h"
#include "platform/io/Prefs.h"
#include "platform/io/Random.h"
#include "platform/io/Screen.h"

namespace bw {
namespace {

void heardScore(const ScoreEvent&) {}

// What a windowed run, a level and a scripted test leave behind is all gone after the reset.
TEST(ServiceReset, PutsEveryProcessWideServiceBackAsAtStart) {
  Random::reset();
  const float first = Random::value();

  Screen::setSize(540, 960);
  const auto version = Screen::version();
  Application::report(Application::Change::EnteredBackground);
  Application::quit();
  Input::touch({10, 20});
  Input::setBackPressed(true);
  Log::setThreshold(LogLevel::Error);
  {
    Log::Capture quiet;
    Log::warning("left over");
  }
  Random::seed(42);
  Random::value();
  Analytics::send("level_start", {{"level", 1}});
  Prefs prefs{std::filesystem::path{}};
  Prefs::setActive(&prefs);
  Resources::setRoots({"somewhere"});
  AudioDevice::setMasterVolume(0.25f);
  GameConfig::Score = 120;
  GameConfig::GamePaused = false;
  GameConfig::CurrentScene = "Level1";
  Events::instance().AddListener(&heardScore);

  test::resetServices();

  EXPECT_EQ(Screen::width(), Screen::kReferenceWidth);
  EXPECT_EQ(Screen::height(), Screen::kReferenceHeight);
  EXPECT_NE(Screen::version(), version) << "layouts cached for the old size must see the change";
  EXPECT_FALSE(Application::inBackground());
  EXPECT_FALSE(Application::quitRequested());
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_FALSE(Input::backPressed());
  EXPECT_EQ(Log::threshold(), LogLevel::Info);
  EXPECT_TRUE(Log::problems().empty());
  EXPECT_EQ(Random::value(), first) << "the sequence of an unseeded start";
  EXPECT_TRUE(Analytics::sent().empty());
  EXPECT_EQ(Prefs::active(), nullptr);
  EXPECT_TRUE(Resources::roots().empty());
  EXPECT_EQ(AudioDevice::masterVolume(), 1.f);
  EXPECT_EQ(GameConfig::Score, 0);
  EXPECT_TRUE(GameConfig::GamePaused);
  EXPECT_TRUE(GameConfig::CurrentScene.empty());
  EXPECT_EQ(Events::instance().ListenerCount<ScoreEvent>(), 0u);
}

}  // namespace
}  // namespace bw
