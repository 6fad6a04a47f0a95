/*
 * Feeds hand-made SDL events to a touch tracker and samples it once per frame, as the input system
 * would. Fingers and the left mouse button become one ordered list of positions in drawable
 * pixels, measured from the bottom left. A press is kept until a sample has shown it, so the order
 * of events and samples decides each result. The value returned by handle tells whether the event
 * was used.
 */
#include "platform/input/TouchTracker.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

namespace bw {
namespace {

// A 540 x 960 point window drawn at twice the density: 1080 x 1920 pixels.
constexpr PointerSpace kDense{540, 960, 1080, 1920};
// Points and pixels match here, so a mouse position moves by just the half point to its centre.
constexpr PointerSpace kPlain{540, 960, 540, 960};

// The default device is an ordinary one, different from the id SDL gives to touches made from the
// mouse.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 7) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = device;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// The parameter "which" names the button, whereas SDL's own field of that name holds the id of the
// mouse.
SDL_Event button(Uint32 type, int x, int y, Uint8 which = SDL_BUTTON_LEFT, Uint32 mouse = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = which;
  e.button.which = mouse;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// The state is the mask of buttons held during the move; 0 means none.
SDL_Event motion(int x, int y, Uint32 state = SDL_BUTTON_LMASK, Uint32 mouse = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = mouse;
  e.motion.state = state;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

SDL_Event windowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

// A repeat other than 0 marks the events SDL sends while a key is held down.
SDL_Event key(SDL_Keycode sym, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = sym;
  e.key.repeat = repeat;
  return e;
}

SDL_Event plain(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

using Touches = std::vector<Vector2>;

TEST(TouchTracker, FingersMapToDrawablePixelsFromTheBottomLeft) {
  TouchTracker t;
  t.handle(finger(SDL_FINGERDOWN, 1, 0.25f, 0.25f), kDense);
  // 0.25 * 1080 = 270 across, and (1 - 0.25) * 1920 = 1440 up from the bottom.
  EXPECT_EQ(t.sample(1).touches, (Touches{{270, 1440}}));
  t.handle(finger(SDL_FINGERMOTION, 1, 1.f, 0.f), kDense);
  EXPECT_EQ(t.sample(2).touches, (Touches{{1080, 1920}}));
  t.handle(finger(SDL_FINGERUP, 1, 1.f, 0.f), kDense);
  EXPECT_TRUE(t.sample(3).touches.empty());
}

TEST(TouchTracker, TheFirstFingerDownStaysFirstUntilItLifts) {
  TouchTracker t;
  t.handle(finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f), kPlain);
  t.handle(finger(SDL_FINGERDOWN, 2, 0.f, 1.f), kPlain);
  EXPECT_EQ(t.sample(1).touches, (Touches{{270, 480}, {0, 0}}));
  t.handle(finger(SDL_FINGERUP, 5, 0.5f, 0.5f), kPlain);
  // Finger 2 moves up to first place once finger 5 is gone; a later finger is added behind it.
  EXPECT_EQ(t.sample(2).touches, (Touches{{0, 0}}));
  // The same finger number on another device is another finger.
  t.handle(finger(SDL_FINGERDOWN, 2, 1.f, 1.f, 8), kPlain);
  EXPECT_EQ(t.sample(3).touches, (Touches{{0, 0}, {540, 0}}));
}

TEST(TouchTracker, TheLeftMouseButtonIsOneFingerAtThePointsCentre) {
  TouchTracker t;
  t.handle(motion(10, 10, 0), kDense);
  EXPECT_TRUE(t.sample(1).touches.empty()) << "moving without the button is no touch";

  t.handle(button(SDL_MOUSEBUTTONDOWN, 0, 0), kDense);
  // The centre of point (0, 0) is (0.5, 0.5). Doubled for the density and flipped, it becomes 1
  // across and 1920 - 1 = 1919 up.
  EXPECT_EQ(t.sample(2).touches, (Touches{{1, 1919}}));
  t.handle(motion(539, 959), kDense);
  // The last point gives 539.5 * 2 = 1079 and 1920 - 959.5 * 2 = 1, so a click stays inside the
  // drawable at both edges.
  EXPECT_EQ(t.sample(3).touches, (Touches{{1079, 1}}));
  t.handle(button(SDL_MOUSEBUTTONUP, 539, 959), kDense);
  EXPECT_TRUE(t.sample(4).touches.empty());

  t.handle(button(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT), kDense);
  EXPECT_TRUE(t.sample(5).touches.empty()) << "only the left button touches";
}

TEST(TouchTracker, AMouseButtonReleasedUnheardEndsTheTouchOnTheNextMove) {
  TouchTracker t;
  t.handle(button(SDL_MOUSEBUTTONDOWN, 100, 100), kPlain);
  // This sample marks the touch as seen. Without it, the release found by the next move would
  // count as a quick tap and still show for one frame.
  t.sample(1);
  // The release may happen where the window gets no event for it; a move with no button held is
  // the evidence.
  t.handle(motion(120, 100, 0), kPlain);
  EXPECT_TRUE(t.sample(2).touches.empty());
}

TEST(TouchTracker, SyntheticEventsNeverCountTwice) {
  TouchTracker t;
  // SDL's mouse events made from a finger, and its touch events made from the mouse.
  EXPECT_FALSE(t.handle(button(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), kPlain));
  EXPECT_FALSE(t.handle(finger(SDL_FINGERDOWN, 0, 0.5f, 0.5f, SDL_MOUSE_TOUCHID), kPlain));
  t.handle(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), kPlain);
  EXPECT_FALSE(t.handle(motion(3, 3, SDL_BUTTON_LMASK, SDL_TOUCH_MOUSEID), kPlain));
  // Of the four events only the real finger counts, and the mouse move made from a touch does not
  // disturb it.
  EXPECT_EQ(t.sample(1).touches.size(), 1u);
}

TEST(TouchTracker, ATapBetweenTwoFramesShowsForOneFrame) {
  TouchTracker t;
  t.handle(button(SDL_MOUSEBUTTONDOWN, 100, 200), kPlain);
  t.handle(button(SDL_MOUSEBUTTONUP, 110, 200), kPlain);
  // The tap shows at the place of its release: x is 110 + 0.5, y is 960 - 200.5.
  EXPECT_EQ(t.sample(1).touches, (Touches{{110.5f, 759.5f}}));
  EXPECT_TRUE(t.sample(2).touches.empty());
  EXPECT_EQ(t.downCount(), 0);

  // A finger that lifts after a frame saw it is gone at once.
  t.handle(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), kPlain);
  // Now that a frame has seen the finger, its release needs no extra frame.
  t.sample(3);
  t.handle(finger(SDL_FINGERUP, 1, 0.5f, 0.5f), kPlain);
  EXPECT_TRUE(t.sample(4).touches.empty());
}

TEST(TouchTracker, LosingFocusOrGoingToTheBackgroundReleasesEveryTouch) {
  const SDL_Event releases[] = {windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), windowEvent(SDL_WINDOWEVENT_MINIMIZED),
                                windowEvent(SDL_WINDOWEVENT_HIDDEN), plain(SDL_APP_WILLENTERBACKGROUND),
                                plain(SDL_APP_DIDENTERBACKGROUND)};
  for (const SDL_Event& release : releases) {
    // A fresh tracker for each event keeps one release from hiding the failure of another.
    TouchTracker t;
    t.handle(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), kPlain);
    t.handle(button(SDL_MOUSEBUTTONDOWN, 100, 100), kPlain);
    t.sample(1);
    t.handle(finger(SDL_FINGERDOWN, 2, 0.2f, 0.2f), kPlain);  // a tap not yet seen goes too
    EXPECT_TRUE(t.handle(release, kPlain));
    EXPECT_TRUE(t.sample(2).touches.empty()) << "event " << release.type << "/" << int(release.window.event);
    // The finger still on the glass counts again only when it goes down again.
    t.handle(finger(SDL_FINGERMOTION, 1, 0.6f, 0.6f), kPlain);
    // The button's late release belongs to a touch already dropped, so it must not bring back a
    // tap.
    t.handle(button(SDL_MOUSEBUTTONUP, 100, 100), kPlain);
    EXPECT_TRUE(t.sample(3).touches.empty());
  }
}

TEST(TouchTracker, EscapeAndThePhonesBackKeyPressBackForOneFrame) {
  TouchTracker t;
  t.handle(key(SDLK_ESCAPE), kPlain);
  EXPECT_TRUE(t.sample(1).back);
  EXPECT_FALSE(t.sample(2).back);
  // SDL reports Android's back button as this key.
  t.handle(key(SDLK_AC_BACK), kPlain);
  EXPECT_TRUE(t.sample(3).back);
  EXPECT_FALSE(t.handle(key(SDLK_ESCAPE, 1), kPlain)) << "a held key repeating is not another press";
  EXPECT_FALSE(t.handle(key(SDLK_SPACE), kPlain));
  EXPECT_FALSE(t.sample(4).back);
}

TEST(TouchTracker, SdlIsToldToMakeNoSyntheticEvents) {
  TouchTracker::configureSdl();
  // The tracker handles fingers and the mouse itself, so SDL is told not to translate either into
  // the other. String comparison also reports an unset hint as a failure, where comparing through
  // a null pointer would crash.
  EXPECT_STREQ(SDL_GetHint(SDL_HINT_TOUCH_MOUSE_EVENTS), "0");
  EXPECT_STREQ(SDL_GetHint(SDL_HINT_MOUSE_TOUCH_EVENTS), "0");
}

}  // namespace
}  // namespace bw
