/*
 * Feeds made-up SDL events or a parsed recording to an InputSystem and checks what game code then
 * reads from the static Input state. The fixture puts the system into the harness's engine
 * together with a component that notes the touch count and the back flag in each frame. A test
 * hands over events, steps the harness and compares those notes, so events have to come before the
 * step that should show them. Input is shared by the whole process, which is why it is reset
 * before and after each test.
 */
#include "platform/input/InputSystem.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/input/Input.h"
#include "platform/input/InputRecording.h"
#include "platform/input/RecordingPlayer.h"
#include "platform/io/Application.h"
#include "support/Harness.h"

namespace bw {
namespace {

// Both pairs are equal, so a finger's fractions scale straight to 540 by 960.
constexpr PointerSpace kSpace{540, 960, 540, 960};

// SDL gives finger positions as fractions of the window with y growing downwards. The touch device
// is the same for each event, so fingers differ by their id alone.
SDL_Event fingerDown(SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = SDL_FINGERDOWN;
  e.tfinger.touchId = 3;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event escape() {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_ESCAPE;
  return e;
}

// What the game sees in each frame step.
class Watcher : public Behaviour {
 public:
  std::vector<int> counts;
  std::vector<bool> backs;

 protected:
  void onFrame() override {
    counts.push_back(Input::touchCount());
    backs.push_back(Input::backPressed());
  }
};

class InputSystemTest : public ::testing::Test {
 protected:
  InputSystemTest() {
    Input::reset();
    auto s = std::make_unique<InputSystem>();
    // The pointer is taken before the move; afterwards the engine owns the system and this is only
    // a view of it.
    input = s.get();
    h.engine().addSystem(std::move(s));
    watcher = &h.make("watcher").addComponent<Watcher>();
  }
  ~InputSystemTest() override { Input::reset(); }

  test::Harness h;
  InputSystem* input = nullptr;
  Watcher* watcher = nullptr;
};

TEST_F(InputSystemTest, LiveTouchesReachTheGameInTheFrameAfterTheEvent) {
  input->handleEvent(fingerDown(1, 0.5f, 0.25f), kSpace);
  h.step();
  EXPECT_EQ(Input::touchCount(), 1);
  // x is 0.5 * 540 = 270. y is flipped to grow upwards: (1 - 0.25) * 960 = 720.
  EXPECT_EQ(Input::touchPosition(), (Vector2{270, 720}));
  input->handleEvent(escape(), kSpace);
  // Back holds for the first of these two frames only, while the finger, never lifted by an event,
  // still counts in both.
  h.step(2);
  EXPECT_EQ(watcher->counts, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(watcher->backs, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(input->frame(), 3);
  EXPECT_EQ(input->framesTouched(), 3);
}

TEST_F(InputSystemTest, LosingFocusLetsGoOfEveryLiveTouch) {
  input->handleEvent(fingerDown(1, 0.5f, 0.5f), kSpace);
  h.step();
  // No finger-up event is sent: the focus change alone has to end the touch.
  h.engine().application().report(Application::Change::FocusLost);
  h.step();
  EXPECT_EQ(watcher->counts, (std::vector<int>{1, 0}));
  h.engine().application().report(Application::Change::FocusGained);
  input->handleEvent(fingerDown(2, 0.5f, 0.5f), kSpace);
  // Finger 2 goes down and the game leaves the foreground before any step, so no frame may see
  // that touch.
  h.engine().application().report(Application::Change::EnteredBackground);
  h.step();
  EXPECT_EQ(watcher->counts.back(), 0);
}

TEST_F(InputSystemTest, ARecordingDrivesTheGameUntilItEndsThenLiveTouchesTakeOver) {
  std::string error;
  // A line is the frame number, the number of touches, their x y pairs and an optional back: frame
  // 2 has touches at (7, 8) and (9, 10).
  auto rec = InputRecording::parse("bubblewake-input 1\n1 1 5 6\n2 2 7 8 9 10 back\n", "r", error);
  ASSERT_TRUE(rec) << error;
  input->setSource(std::make_unique<RecordingPlayer>(std::move(*rec)));
  input->handleEvent(fingerDown(1, 0.f, 0.f), kSpace);  // ignored while the recording plays
  h.step(2);
  EXPECT_EQ(Input::touches(), (std::vector<Vector2>{{7, 8}, {9, 10}}));
  EXPECT_EQ(watcher->counts, (std::vector<int>{1, 2}));
  EXPECT_EQ(watcher->backs, (std::vector<bool>{false, true}));
  h.step();
  EXPECT_EQ(watcher->counts.back(), 0) << "the finger put down during the replay is not replayed afterwards";
  input->handleEvent(fingerDown(4, 1.f, 1.f), kSpace);
  h.step();
  // The top right of the window in y-up units would be 960, but y = 1 is SDL's bottom edge, hence
  // (1 - 1) * 960 = 0.
  EXPECT_EQ(Input::touches(), (std::vector<Vector2>{{540, 0}}));
}

TEST_F(InputSystemTest, EveryFrameIsWrittenToTheRecorderWithItsTime) {
  const auto file = std::filesystem::temp_directory_path() / ("bw-input-system-" + std::to_string(::getpid()) + ".txt");
  std::string error;
  // The 0 and the 5 come back as the "dt 0" and "seed 5" header lines.
  auto recorder = InputRecorder::open(file, 0.f, 5, error);
  ASSERT_NE(recorder, nullptr) << error;
  input->setRecorder(std::move(recorder));
  h.step(1, 0.25f);
  input->handleEvent(fingerDown(1, 0.5f, 0.5f), kSpace);
  input->handleEvent(escape(), kSpace);
  h.step(1, 0.5f);
  ASSERT_TRUE(input->recorder()->close());
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  // Frame 1 has no touch. Frame 2 has one at 0.5 * 540 = 270 and 0.5 * 960 = 480, and each frame
  // carries the step length it was given.
  EXPECT_EQ(text.str(), "bubblewake-input 2\ndt 0\nseed 5\n1 0 dt=0.25\n2 1 270 480 back dt=0.5\nend\n");
  std::filesystem::remove(file);
}

TEST(InputBack, ListenersHearEachPressAndCanLeaveWhileCalled) {
  Input::reset();
  int first = 0, second = 0;
  // Captured by reference, because the second listener's id is known only after the first listener
  // has been added.
  int secondId = 0;
  const int firstId = Input::addBackListener([&] {
    ++first;
    Input::removeBackListener(secondId);
  });
  secondId = Input::addBackListener([&] { ++second; });
  Input::setBackPressed(true);
  EXPECT_TRUE(Input::backPressed());
  // The release calls nobody: press, release, press leaves the first count at 2.
  Input::setBackPressed(false);
  Input::setBackPressed(true);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 0) << "removed by the listener before it, in the same press";
  Input::removeBackListener(firstId);
  Input::setBackPressed(true);
  EXPECT_EQ(first, 2);
  Input::reset();
  EXPECT_FALSE(Input::backPressed());
}

}  // namespace
}  // namespace bw
