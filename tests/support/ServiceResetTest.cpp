/*
 * Checks two ways that state is kept from leaking between tests. The first test dirties the
 * process-wide services, calls resetServices() once and compares each with its starting value. The
 * second makes no reset: it changes one engine, looks at another that lives beside it, then at a
 * third made after both are gone.
 */
#include "support/ServiceReset.h"

#include <gtest/gtest.h>

#include "core/Events.h"
#include "core/GameConfig.h"
#include "core/ScoreEvent.h"
#include "platform/audio/AudioDevice.h"
#include "platform/input/Input.h"
#include "platform/io/Analytics.h"
#include "platform/io/Application.h"
#include "platform/io/Log.h"
#include "platform/io/Prefs.h"
#include "platform/io/Random.h"
#include "platform/io/Screen.h"
#include "platform/loop/Engine.h"
#include "platform/render/SpriteRenderer.h"

namespace bw {
namespace {

void heardScore(const ScoreEvent&) {}

// What a windowed run, a level and a scripted test leave behind is all gone after the reset.
TEST(ServiceReset, PutsEveryProcessWideServiceBackAsAtStart) {
  // Puts the generator at its unseeded start, so that the value drawn next can be compared with
  // the first one drawn after the reset.
  Random::reset();
  const float first = Random::value();

  Input::touch({10, 20});
  Input::setBackPressed(true);
  Log::setThreshold(LogLevel::Error);
  {
    Log::Capture quiet;
    Log::warning("left over");
  }
  // Seeding and drawing move the generator off the unseeded sequence; without that the later
  // comparison would prove less.
  Random::seed(42);
  Random::value();
  Analytics::send("level_start", {{"level", 1}});
  Prefs prefs{std::filesystem::path{}};
  Prefs::setActive(&prefs);
  AudioDevice::setMasterVolume(0.25f);
  GameConfig::Score = 120;
  // A fresh start is paused, so false is the value that shows a change.
  GameConfig::GamePaused = false;
  GameConfig::CurrentScene = "Level1";
  Events::instance().AddListener(&heardScore);

  test::resetServices();

  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_FALSE(Input::backPressed());
  EXPECT_EQ(Log::threshold(), LogLevel::Info);
  EXPECT_TRUE(Log::problems().empty());
  EXPECT_EQ(Random::value(), first) << "the sequence of an unseeded start";
  EXPECT_TRUE(Analytics::sent().empty());
  EXPECT_EQ(Prefs::active(), nullptr);
  EXPECT_EQ(AudioDevice::masterVolume(), 1.f);
  EXPECT_EQ(GameConfig::Score, 0);
  EXPECT_TRUE(GameConfig::GamePaused);
  EXPECT_TRUE(GameConfig::CurrentScene.empty());
  EXPECT_EQ(Events::instance().ListenerCount<ScoreEvent>(), 0u);
}

// The screen, the application and the draw lists belong to the engine: what one engine left there
// is gone with it, with no reset between, and a second engine alongside never sees it.
TEST(ServiceReset, AFreshEngineStartsWithItsOwnScreenApplicationAndDrawLists) {
  // Outlives the inner block because the listener holds it by reference and it is read again after
  // the first engine is gone.
  int heard = 0;
  {
    Engine first;
    first.screen().setSize(540, 960);
    first.application().report(Application::Change::EnteredBackground);
    first.application().quit();
    // Added after the reports above, so the count stays 0 unless a change from another engine
    // reaches it.
    first.application().addListener([&heard](Application::Change) { ++heard; });
    first.createObject("sprite").addComponent<SpriteRenderer>();
    // Made while the first engine still holds its changed size, background state, quit request and
    // sprite, so any sharing between the two would show here.
    Engine alongside;
    EXPECT_EQ(alongside.screen().width(), Screen::kReferenceWidth);
    EXPECT_FALSE(alongside.application().inBackground());
    EXPECT_FALSE(alongside.application().quitRequested());
    alongside.application().report(Application::Change::FocusLost);
    EXPECT_EQ(heard, 0) << "another engine's listener hears nothing of this one";
    EXPECT_TRUE(first.application().hasFocus());
    EXPECT_EQ(DrawList<SpriteRenderer>::of(alongside).size(), 0u);
    EXPECT_EQ(DrawList<SpriteRenderer>::of(first).size(), 1u);
  }
  Engine next;
  EXPECT_FALSE(next.application().inBackground());
  EXPECT_FALSE(next.application().quitRequested());
  // Were the first engine's listener still registered, this report would raise the count to 1.
  next.application().report(Application::Change::FocusLost);
  EXPECT_EQ(heard, 0);
  EXPECT_EQ(next.screen().width(), Screen::kReferenceWidth);
  EXPECT_EQ(next.screen().height(), Screen::kReferenceHeight);
  EXPECT_EQ(DrawList<SpriteRenderer>::of(next).size(), 0u);
}

}  // namespace
}  // namespace bw
