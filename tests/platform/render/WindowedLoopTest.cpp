/*
 * Runs the engine through SDL's event queue and a WindowedLoop, and checks what reaches the screen
 * size, the Application and its listeners. The fixture opens a window and adds a Drawing on its
 * renderer; a test then queues events and calls run for a number of frames or turn for a single
 * pass, which takes up the queued events before deciding whether to step. The later tests need no
 * loop: they cover nested reports among Application listeners and which SDL video drivers
 * Window::open accepts.
 */
#include <gtest/gtest.h>
#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "platform/io/Application.h"
#include "platform/io/Screen.h"
#include "platform/render/Drawing.h"
#include "platform/render/RenderFixture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/render/WindowedLoop.h"
#include "support/Harness.h"
#include "support/NoDisplay.h"

namespace bw {
namespace {

// SDL's dummy video driver gives a real window and software renderer with no display, so the
// windowed loop runs in tests as it does on a desktop.
class WindowedLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL picks its video driver when video is initialised, so the hint has to be in place before
    // the window is opened.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    std::string error;
    window = Window::open({}, error);
    ASSERT_NE(window, nullptr) << error;
    auto drawing = std::make_unique<Drawing>(&window->renderer());
    h.engine().addSystem(std::move(drawing));
  }
  // GoogleTest calls this even after a failed ASSERT in SetUp, when window is still null and reset
  // does nothing. Dropping the hint lets later tests choose their own driver.
  void TearDown() override {
    window.reset();
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  }

  static void push(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
  }
  void pushWindow(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window->id();
    e.window.event = what;
    SDL_PushEvent(&e);
  }

  test::Harness h;
  std::unique_ptr<Window> window;
};

TEST_F(WindowedLoopTest, OpensPortraitAndReportsTheDrawableSize) {
  EXPECT_EQ(h.engine().screen().width(), 540);
  EXPECT_EQ(h.engine().screen().height(), 960);
  EXPECT_EQ(window->renderer().width(), 540);
  EXPECT_FLOAT_EQ(window->pixelScaleX(), 1.f);
}

TEST_F(WindowedLoopTest, StepsFixedFramesAndStops) {
  WindowedLoop loop(h.engine(), *window);
  std::vector<std::int64_t> seen;
  loop.afterStep = [&](std::int64_t n) { seen.push_back(n); };
  // The options are the fixed frame time and the number of frames: 3 x 0.02 s gives 0.06 s of game
  // time.
  EXPECT_EQ(loop.run({0.02f, 3}), 3);
  EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_NEAR(h.engine().time().time(), 0.06, 1e-6);
}

TEST_F(WindowedLoopTest, ClosingTheWindowEndsTheLoopAndEveryEventIsHandedOn) {
  WindowedLoop loop(h.engine(), *window);
  int keys = 0;
  loop.onEvent = [&](const SDL_Event& e) { keys += e.type == SDL_KEYDOWN; };
  push(SDL_KEYDOWN);
  pushWindow(SDL_WINDOWEVENT_CLOSE);
  // The key press and the close are taken up in the same pass, so the key is still handed on but
  // no frame is stepped, and run returns 0 rather than 100.
  EXPECT_EQ(loop.run({0.02f, 100}), 0);
  EXPECT_EQ(keys, 1);
  EXPECT_TRUE(h.engine().application().quitRequested());
}

TEST_F(WindowedLoopTest, FocusAndBackgroundReachListenersAndPauseStepping) {
  WindowedLoop loop(h.engine(), *window);
  std::vector<Application::Change> changes;
  int id = h.engine().application().addListener([&](Application::Change c) { changes.push_back(c); });

  pushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_TRUE(loop.turn({0.02f, -1}));
  EXPECT_FALSE(h.engine().application().hasFocus());
  EXPECT_EQ(loop.framesStepped(), 1) << "losing focus does not stop the game";

  push(SDL_APP_DIDENTERBACKGROUND);
  // The turn reports true although nothing is stepped: being in the background pauses the loop and
  // does not end it.
  EXPECT_TRUE(loop.turn({0.02f, -1}));
  EXPECT_TRUE(h.engine().application().inBackground());
  EXPECT_TRUE(loop.turn({0.02f, -1}));
  EXPECT_EQ(loop.framesStepped(), 1) << "no frames while in the background";

  push(SDL_APP_DIDENTERFOREGROUND);
  pushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
  pushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);  // repeated: reported once
  // Three events in one turn give two changes, in queue order: the second focus gain finds the
  // focus already held.
  EXPECT_TRUE(loop.turn({0.02f, -1}));
  EXPECT_EQ(loop.framesStepped(), 2);
  EXPECT_TRUE(h.engine().application().hasFocus());
  EXPECT_FALSE(h.engine().application().inBackground());
  EXPECT_EQ(changes, (std::vector<Application::Change>{
                         Application::Change::FocusLost, Application::Change::EnteredBackground,
                         Application::Change::EnteredForeground, Application::Change::FocusGained}));
  h.engine().application().removeListener(id);
  pushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
  loop.turn({0.02f, -1});
  EXPECT_EQ(changes.size(), 4u);
}

TEST_F(WindowedLoopTest, ResizingUpdatesTheScreenSize) {
  WindowedLoop loop(h.engine(), *window);
  SDL_SetWindowSize(window->sdl(), 300, 700);
  loop.turn({0.02f, -1});
  EXPECT_EQ(h.engine().screen().width(), 300);
  EXPECT_EQ(h.engine().screen().height(), 700);
}

TEST_F(WindowedLoopTest, ScreenshotOfTheWindowFrame) {
  SceneObject& cam = h.make("cam");
  cam.setTag("MainCamera");
  cam.addComponent<Camera>().background = {0, 1, 0, 1};
  WindowedLoop loop(h.engine(), *window);
  Color seen{};
  // SDL does not define what the back buffer holds after a frame is presented, so the colour is
  // taken inside afterStep and not after run. (270, 480) is the middle of the 540 x 960 window.
  loop.afterStep = [&](std::int64_t) { seen = window->renderer().pixel(270, 480); };
  loop.run({0.02f, 1});
  EXPECT_TRUE(test::near(seen, {0, 1, 0, 1})) << test::str(seen);
}

TEST(WindowedLoop, FrameTimeIsClampedToAThirdOfASecond) {
  EXPECT_FLOAT_EQ(WindowedLoop::clampFrameTime(0.016f), 0.016f);
  // Values are held to the range 0 to 1/3: 5 s becomes 1/3 s and a negative time becomes 0.
  EXPECT_FLOAT_EQ(WindowedLoop::clampFrameTime(5.f), 1.f / 3.f);
  EXPECT_FLOAT_EQ(WindowedLoop::clampFrameTime(-1.f), 0.f);
}

TEST(Application, AListenerMayReportAChangeOfItsOwnAndRemoveOthers) {
  using C = Application::Change;
  Application app;
  std::vector<std::string> heard;
  auto name = [](C c) { return c == C::FocusLost ? "lost" : c == C::EnteredBackground ? "background" : "other"; };
  int b = app.addListener([&](C c) { heard.push_back(std::string("b:") + name(c)); });
  // Losing the focus sends this game to the background as well, and b is no longer wanted.
  app.addListener([&](C c) {
    heard.push_back(std::string("a:") + name(c));
    if (c != C::FocusLost) return;
    app.removeListener(b);
    app.report(C::EnteredBackground);
  });
  app.addListener([&](C c) { heard.push_back(std::string("c:") + name(c)); });
  app.report(C::FocusLost);
  // The report that a makes from inside its own call is delivered in full first: a and c hear the
  // background change, b is already removed, and then the outer report goes on to c. Hence c hears
  // the two changes in reverse order.
  EXPECT_EQ(heard, (std::vector<std::string>{"b:lost", "a:lost", "a:background", "c:background", "c:lost"}));
  heard.clear();
  app.report(C::FocusGained);
  EXPECT_EQ(heard, (std::vector<std::string>{"a:other", "c:other"}));
}

// Without a display SDL either fails outright (x11 asked for by name) or falls back to its
// offscreen driver, which would run the game in a window nobody sees; both must be refused.
class NoDisplay : public ::testing::TestWithParam<const char*> {};

TEST_P(NoDisplay, IsAClearErrorThatSuggestsHeadless) {
  std::string error;
  std::unique_ptr<Window> w;
  {
    test::NoDisplay none(GetParam());
    w = Window::open({}, error);
  }
  EXPECT_EQ(w, nullptr);
  EXPECT_NE(error.find("--headless"), std::string::npos) << error;
}

// GoogleTest wants test name suffixes that are not empty, so the empty driver name gets a word of
// its own.
INSTANTIATE_TEST_SUITE_P(Window, NoDisplay, ::testing::Values("x11", ""), [](const auto& each) {
  return *each.param ? std::string(each.param) : std::string("SdlChooses");
});

TEST(Window, TheOffscreenDriverAskedForByNameStillOpens) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
#ifdef __SANITIZE_ADDRESS__
  // The offscreen driver loads the system's EGL, which keeps some memory to the end of the process.
  __lsan::ScopedDisabler systemLibrariesMayKeepMemory;
#endif
  std::string error;
  WindowOptions options;
  options.vsync = false;
  auto w = Window::open(options, error);
  // Both hints are process-wide, so they are dropped again before the result is checked.
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
  EXPECT_NE(w, nullptr) << error;
}

}  // namespace
}  // namespace bw
