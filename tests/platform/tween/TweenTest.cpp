/*
 * Samples tweens of position, rotation, scale and plain values at known times, and checks what
 * happens when they are delayed, replaced, looped, paused, stopped or lose their objects. The
 * first part is a table of cases run by one parameterised test; the second uses a fixture whose
 * Listener records the updates and completions bound to it. Time moves through run and step in
 * frames of 1/64 s, so a quarter of a second is 16 frames and expected values can be found by
 * counting frames. Several tests change the set of tweens from inside a callback, in the middle of
 * a frame's pass.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/loop/Tween.h"
#include "support/Harness.h"

namespace bw {
namespace {

// A binary fraction, so that frame times add up exactly.
constexpr float kDt = 1.f / 64;

void run(test::Harness& h, double seconds) { h.run(seconds, kDt); }

// Receives tween callbacks and remembers them; `then` lets a test act from inside a callback.
class Listener : public Behaviour {
 public:
  int completions = 0;
  std::vector<float> values;
  std::vector<int> numbers;
  std::vector<std::string> words;
  std::function<void()> then;

  void Complete() {
    ++completions;
    if (then) then();
  }
  void Value(float v) { values.push_back(v); }
  void Number(int n) { numbers.push_back(n); }
  void Word(std::string w) { words.push_back(std::move(w)); }
  void Throw() { throw std::runtime_error("callback broke"); }
};

// Bound through a Ref, so that the tween can tell when the listener has been destroyed and skip
// the call.
TweenCallback completeOn(Listener& l) { return TweenCallback::bind(Ref<Listener>(&l), &Listener::Complete); }

// Brings an angle into the range above -180 up to and including 180. fmod keeps the sign, so one
// correction is enough: 350 becomes -10, -190 becomes 170, and -180 becomes 180.
float wrapDegrees(float a) {
  a = std::fmod(a, 360.f);
  if (a > 180.f) a -= 360.f;
  if (a <= -180.f) a += 360.f;
  return a;
}

void expectNear(Vector3 actual, Vector3 expected, float tolerance, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// One tween on an object at the origin under a parent at (100, 0, 0), sampled at times after the
// call (between frames, so that each frame counts in full).
struct Case {
  const char* name;
  // Sets the starting state before the tween is made, since some tweens read the object at the
  // call.
  std::function<void(SceneObject&)> prepare;
  std::function<void(SceneObject&)> start;
  std::function<Vector3(SceneObject&)> read;
  // Times count from the call and must rise, because the test runs just the gap between one sample
  // and the next.
  std::vector<std::pair<double, Vector3>> samples;
};
// GoogleTest finds this by its name and prints the case's name in place of its raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

Vector3 worldPosition(SceneObject& o) { return o.transform().position(); }
Vector3 localPosition(SceneObject& o) { return o.transform().localPosition(); }
Vector3 localScale(SceneObject& o) { return o.transform().localScale(); }
// Wrapped, so that a rotation reported as 350 or as -10 reads the same.
Vector3 angleZ(SceneObject& o) { return {0, 0, wrapDegrees(o.transform().localRotationDegrees().z)}; }

const Vector3 kTen{10, 0, 0};

// Unless a case says otherwise the tween lasts one second. The object starts at its parent's
// origin, so a local x of 10 is a world x of 110.
std::vector<Case> cases() {
  auto none = [](SceneObject&) {};
  return {
      {"MoveToWorldWithTheDefaultEase",
       none,
       [](SceneObject& o) {
         Tween::moveTo(o, {.to = {110, 0, 0}});
       },
       worldPosition,
       // ease-out-expo over the default second: 1 - 2^(-10 t)
       {{0, {100, 0, 0}},
        {0.5, {100 + 10 * (1 - 1 / 32.f), 0, 0}},
        {63 / 64., {100 + 10 * (1 - std::exp2f(-10 * 63 / 64.f)), 0, 0}},
        {1, {110, 0, 0}},
        {3, {110, 0, 0}}}},
      {"MoveToLocal",
       none,
       [](SceneObject& o) { Tween::moveTo(o, {.to = kTen, .time = 2, .ease = Ease::Linear, .local = true}); },
       worldPosition,
       {{0.5, {102.5f, 0, 0}}, {2, {110, 0, 0}}}},
      {"MoveToWorldUnderAParentSetsTheLocalOffset",
       none,
       [](SceneObject& o) { Tween::moveTo(o, {.to = kTen, .ease = Ease::Linear}); },
       localPosition,
       {{0.5, {-45, 0, 0}}, {1, {-90, 0, 0}}}},
      {"MoveFromSetsTheStartAtTheCallAndReturns",
       [](SceneObject& o) {
         o.transform().setLocalPosition({1, 2, 3});
       },
       [](SceneObject& o) {
         // The jump to the given value happens at the call, as the sample at 0 s shows; x then
         // runs from 11 back to 1, passing 6 halfway.
         Tween::moveFrom(o, {.from = {11, 2, 3}, .ease = Ease::Linear, .local = true});
       },
       localPosition,
       {{0, {11, 2, 3}}, {0.5, {6, 2, 3}}, {1, {1, 2, 3}}}},
      {"ScaleTo",
       none,
       [](SceneObject& o) {
         Tween::scaleTo(o, {.to = {3, 3, 3}, .time = 2, .ease = Ease::Linear});
       },
       localScale,
       {{1, {2, 2, 2}}, {2, {3, 3, 3}}}},
      {"ScaleFromZero",
       none,
       [](SceneObject& o) { Tween::scaleFrom(o, {.from = Vector3::zero(), .ease = Ease::EaseOutQuad}); },
       localScale,
       {{0, {0, 0, 0}}, {0.5, {0.75f, 0.75f, 0.75f}}, {1, {1, 1, 1}}}},
      {"RotateTo",
       none,
       [](SceneObject& o) {
         Tween::rotateTo(o, {.to = {0, 0, 90}, .ease = Ease::Linear, .local = true});
       },
       angleZ,
       {{0.5, {0, 0, 45}}, {1, {0, 0, 90}}}},
      {"RotateToTakesTheShortWay",
       [](SceneObject& o) {
         o.transform().setLocalRotationDegrees({0, 0, 350});
       },
       [](SceneObject& o) {
         // From 350 to 10 is 20 degrees forward through 0, not 340 back; halfway is therefore 0
         // and not 180.
         Tween::rotateTo(o, {.to = {0, 0, 10}, .ease = Ease::Linear, .local = true});
       },
       angleZ,
       {{0.5, {0, 0, 0}}, {1, {0, 0, 10}}}},
      {"RotateFromTurnsBackThroughTheGivenAngle",
       none,
       [](SceneObject& o) {
         // The start is written as 190 and read wrapped as -170, yet the turn goes down from 190:
         // halfway is 95, where a short way from -170 would give -85.
         Tween::rotateFrom(o, {.from = {0, 0, 190}, .ease = Ease::Linear});
       },
       angleZ,
       {{0, {0, 0, -170}}, {0.5, {0, 0, 95}}, {1, {0, 0, 0}}}},
      {"RotateByLoopsWholeTurns",
       none,
       [](SceneObject& o) {
         // Two turns a second is 45 degrees in 1/16 s. At 0.375 s it has turned 270, read as -90;
         // at 1.125 s it is 1/8 s into the second round.
         Tween::rotateBy(o, {.by = {0, 0, 720}, .ease = Ease::Linear, .loop = TweenLoop::Loop});
       },
       angleZ,
       {{0.0625, {0, 0, 45}}, {0.125, {0, 0, 90}}, {0.375, {0, 0, -90}}, {1.125, {0, 0, 90}}}},
      {"LoopRestartsFromTheBeginning",
       none,
       [](SceneObject& o) {
         Tween::moveTo(o, {.to = kTen, .ease = Ease::Linear, .loop = TweenLoop::Loop, .local = true});
       },
       localPosition,
       {{0.25, {2.5f, 0, 0}}, {1.25, {2.5f, 0, 0}}, {2.5, {5, 0, 0}}}},
      {"PingPongRunsBackAndForth",
       none,
       [](SceneObject& o) {
         // Every other round runs backwards: 1.25 s is a quarter into the way back, 10 - 2.5 =
         // 7.5, and 2.25 s a quarter into the next way out.
         Tween::moveTo(o, {.to = kTen, .ease = Ease::Linear, .loop = TweenLoop::PingPong, .local = true});
       },
       localPosition,
       {{0.25, {2.5f, 0, 0}}, {1, {10, 0, 0}}, {1.25, {7.5f, 0, 0}}, {1.75, {2.5f, 0, 0}}, {2.25, {2.5f, 0, 0}}}},
      {"DelayHoldsTheStart",
       none,
       [](SceneObject& o) { Tween::moveTo(o, {.to = kTen, .delay = 0.5f, .ease = Ease::Linear, .local = true}); },
       localPosition,
       {{0.25, {0, 0, 0}}, {0.5, {0, 0, 0}}, {1, {5, 0, 0}}, {1.5, {10, 0, 0}}}},
      {"DelayedToTweenReadsItsStartWhenItStarts",
       none,
       [](SceneObject& o) {
         Tween::moveTo(o, {.to = kTen, .delay = 0.5f, .ease = Ease::Linear, .local = true});
         // Moved after the call but during the delay: the tween starts from 20, so halfway, at 1
         // s, it is at 15.
         o.transform().setLocalPosition({20, 0, 0});
       },
       localPosition,
       {{1, {15, 0, 0}}, {1.5, {10, 0, 0}}}},
      {"ZeroLengthEndsOnTheFirstStep",
       none,
       [](SceneObject& o) { Tween::moveTo(o, {.to = kTen, .time = 0, .local = true}); },
       localPosition,
       {{0, {0, 0, 0}}, {kDt, {10, 0, 0}}}},
      {"ZeroLengthLoopStillEnds",
       none,
       [](SceneObject& o) {
         // With no length there are no rounds to go through, so the loop setting is passed over
         // and the target stays set.
         Tween::scaleTo(o, {.to = {2, 2, 2}, .time = 0, .loop = TweenLoop::PingPong});
       },
       localScale,
       {{kDt, {2, 2, 2}}, {1, {2, 2, 2}}}},
      {"PunchScaleReturnsToTheStart",
       [](SceneObject& o) {
         o.transform().setLocalScale({2, 2, 2});
       },
       [](SceneObject& o) {
         // A punch gives no target: it swings by the amount and ends at the scale it began with,
         // here 2.
         Tween::punchScale(o, {.amount = {1, 1, 1}});
       },
       localScale,
       {{1, {2, 2, 2}}, {2, {2, 2, 2}}}},
      {"SpringOvershootsAndSettles",
       none,
       [](SceneObject& o) { Tween::moveTo(o, {.to = kTen, .ease = Ease::Spring, .local = true}); },
       localPosition,
       {{0.5, {10.510f, 0, 0}}, {1, {10, 0, 0}}}},
  };
}

class TweenCases : public testing::TestWithParam<Case> {};

TEST_P(TweenCases, ValuesAtSampleTimes) {
  const Case& c = GetParam();
  test::Harness h;
  SceneObject& parent = h.make("parent");
  parent.transform().setPosition({100, 0, 0});
  SceneObject& o = h.make("o", &parent);
  c.prepare(o);
  c.start(o);
  double now = 0;
  for (const auto& [at, expected] : c.samples) {
    // A sample at 0 s runs no frame and so shows what the call alone did.
    run(h, at - now);
    now = at;
    expectNear(c.read(o), expected, 2e-3f, "at " + std::to_string(at) + " s");
  }
}

INSTANTIATE_TEST_SUITE_P(Tween, TweenCases, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& each) { return std::string(each.param.name); });

class TweenTest : public testing::Test {
 protected:
  // Declared first: the two references below are initialised by making objects in it.
  test::Harness h;
  SceneObject& obj = h.make("obj");
  Listener& listener = h.make("listener").addComponent<Listener>();
};

TEST_F(TweenTest, ValueTweensRunSideBySideWhileAMoveReplacesTheRunningMove) {
  Ref<Listener> l(&listener);
  Tween::valueTo(obj, {.from = 0, .to = 1, .ease = Ease::Linear, .onComplete = completeOn(listener)}, l,
                 &Listener::Value);
  Tween::valueTo(obj, {.from = 10, .to = 20, .time = 2, .ease = Ease::Linear, .onComplete = completeOn(listener)}, l,
                 &Listener::Value);
  Tween::moveTo(obj, {.to = kTen, .onComplete = completeOn(listener)});
  // Replaces the move just above at the call, before that one has had a frame; x staying at 0
  // below shows it.
  Tween::moveTo(obj, {.to = {0, 5, 0}, .ease = Ease::Linear, .onComplete = completeOn(listener)});
  run(h, 0.5);
  ASSERT_GE(listener.values.size(), 2u);
  // Both value tweens report each step: the last two values are 0.5 and 12.5.
  EXPECT_NEAR(listener.values[listener.values.size() - 2], 0.5f, 1e-4f);
  EXPECT_NEAR(listener.values.back(), 12.5f, 1e-4f);
  EXPECT_NEAR(obj.transform().position().x, 0.f, 1e-5f);
  run(h, 2);
  EXPECT_EQ(listener.completions, 3);  // two values and the second move; the first move was stopped
  expectNear(obj.transform().position(), {0, 5, 0}, 1e-5f, "second move");
  EXPECT_EQ(listener.values.back(), 20.f);
  EXPECT_FALSE(Tween::isTweening(obj));
}

TEST_F(TweenTest, ADelayedTweenStopsTheRunningOneWhenItStartsNotWhenCalled) {
  Tween::moveTo(obj, {.to = kTen, .ease = Ease::Linear, .onComplete = completeOn(listener)});
  Tween::scaleTo(obj, {.to = {2, 2, 2}, .time = 2, .ease = Ease::Linear});
  Tween::moveTo(obj, {.to = {0, 4, 0}, .delay = 0.5f, .ease = Ease::Linear});
  run(h, 0.25);
  EXPECT_NEAR(obj.transform().position().x, 2.5f, 1e-4f);  // the first move still runs
  run(h, 0.25);
  // The second move starts in the frame its delay runs out, before the first takes that frame's step.
  const float reached = 10.f * 31 / 64;
  // At 31/64 s of the first move this is 4.84375, the start from which the second goes on; halfway
  // through it x is 2.421875.
  EXPECT_NEAR(obj.transform().position().x, reached, 1e-4f);
  run(h, 0.5);
  // It started from where the first had got to; the first never completes.
  expectNear(obj.transform().position(), {reached / 2, 2, 0}, 1e-4f, "halfway through the second move");
  run(h, 2);
  expectNear(obj.transform().position(), {0, 4, 0}, 1e-5f, "end");
  EXPECT_EQ(listener.completions, 0);
  expectNear(obj.transform().localScale(), {2, 2, 2}, 1e-5f, "the scale tween is another kind and ran on");
}

TEST_F(TweenTest, TwoDelayedTweensOfOneKindDoNotStopEachOtherBeforeStarting) {
  Tween::moveTo(obj, {.to = {0, -260, 0}, .time = 1.5f, .delay = 2, .onComplete = completeOn(listener)});
  Tween::moveTo(obj, {.to = {0, -768, 0}, .delay = 4, .ease = Ease::EaseInBack, .onComplete = completeOn(listener)});
  // The first move ends at 2 + 1.5 = 3.5 s, before the second starts at 4 s; being called later
  // does not make the second replace a move that is still waiting.
  run(h, 3.5);
  EXPECT_EQ(listener.completions, 1);
  EXPECT_NEAR(obj.transform().position().y, -260.f, 1e-4f);
  run(h, 1.5);
  EXPECT_EQ(listener.completions, 2);
  EXPECT_NEAR(obj.transform().position().y, -768.f, 1e-4f);
}

TEST_F(TweenTest, TimeScaleZeroStandsStill) {
  Tween::moveTo(obj, {.to = kTen, .ease = Ease::Linear, .onComplete = completeOn(listener)});
  Tween::valueTo(obj, {.from = 0, .to = 1, .delay = 0.25f}, Ref<Listener>(&listener), &Listener::Value);
  run(h, 0.25);
  h.engine().time().setTimeScale(0);
  // Frames keep coming with no time elapsed. The value tween's delay ran out just before, so it
  // may report, but nothing other than its starting 0.
  run(h, 5);
  EXPECT_NEAR(obj.transform().position().x, 2.5f, 1e-4f);
  EXPECT_EQ(listener.completions, 0);
  for (float v : listener.values) EXPECT_EQ(v, 0.f);  // the value tween never got past its start
  h.engine().time().setTimeScale(1);
  // The quarter run before the stop counts, so three quarters finish the one-second move.
  run(h, 0.75);
  EXPECT_EQ(obj.transform().position().x, 10.f);
  EXPECT_EQ(listener.completions, 1);
}

TEST_F(TweenTest, ATweenWaitsWhileItsObjectIsInactiveAndResumes) {
  SceneObject& parent = h.make("parent");
  SceneObject& child = h.make("child", &parent);
  Tween::moveTo(child,
                {.to = kTen, .delay = 0.25f, .ease = Ease::Linear, .local = true, .onComplete = completeOn(listener)});
  // Half the run goes into the delay, leaving 0.25 s of movement: 2.5.
  run(h, 0.5);
  EXPECT_NEAR(child.transform().localPosition().x, 2.5f, 1e-4f);
  // Switching off the parent is enough: the child is then inactive through it, its tween waits,
  // and the three seconds do not count.
  parent.setActive(false);
  run(h, 3);
  EXPECT_NEAR(child.transform().localPosition().x, 2.5f, 1e-4f);
  EXPECT_TRUE(Tween::isTweening(child));
  parent.setActive(true);
  run(h, 0.5);
  EXPECT_NEAR(child.transform().localPosition().x, 7.5f, 1e-4f);
  EXPECT_EQ(listener.completions, 0);
  run(h, 0.25);
  EXPECT_EQ(listener.completions, 1);
}

TEST_F(TweenTest, AnObjectDestroyedMidFlightDropsItsTweensWithoutCallbacks) {
  SceneObject& doomed = h.make("doomed");
  Ref<Listener> l(&listener);
  Tween::moveTo(doomed, {.to = kTen, .onComplete = completeOn(listener)});
  Tween::valueTo(doomed, {.from = 0, .to = 1, .onComplete = completeOn(listener)}, l, &Listener::Value);
  Tween::moveTo(obj, {.to = kTen, .onComplete = completeOn(listener)});
  run(h, 0.25);
  const std::size_t updates = listener.values.size();
  h.engine().destroy(&doomed);
  h.step(1, kDt);  // the object is gone at the end of this frame
  // The doomed object's value tween still reports in the frame of the destroy call, and not after
  // it.
  EXPECT_EQ(listener.values.size(), updates + 1);
  run(h, 2);
  EXPECT_EQ(listener.values.size(), updates + 1);
  EXPECT_EQ(listener.completions, 1);  // only the tween of the surviving object
  EXPECT_EQ(h.engine().tweens().count(), 0u);
  EXPECT_EQ(h.errors(), 0);
}

TEST_F(TweenTest, ACallbackWhoseReceiverIsGoneIsSkippedAndTheTweenRunsOn) {
  SceneObject& other = h.make("other");
  Listener& gone = other.addComponent<Listener>();
  int calls = 0;
  gone.then = [&] { ++calls; };
  Tween::moveTo(obj, {.to = kTen, .ease = Ease::Linear, .onComplete = completeOn(gone)});
  Tween::valueTo(obj, {.from = 0, .to = 1}, Ref<Listener>(&gone), &Listener::Value);
  run(h, 0.5);
  // obj carries the tweens and lives on; just the receiver of their callbacks goes. calls would
  // count any completion that still got through.
  h.engine().destroy(&other);
  run(h, 1);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(obj.transform().position().x, 10.f);
  EXPECT_EQ(h.engine().tweens().count(), 0u);
}

TEST_F(TweenTest, CompletionRunsExactlyOnceWithItsArgument) {
  Ref<Listener> l(&listener);
  Tween::scaleTo(obj, {.to = {2, 2, 2}, .onComplete = completeOn(listener)});
  // The extra argument is stored with the callback and handed over at the completion; here the
  // three tweens end at 1, 0.5 and 0.25 s.
  Tween::moveTo(obj, {.to = kTen, .time = 0.5f, .onComplete = TweenCallback::bind(l, &Listener::Number, 3)});
  Tween::valueTo(obj, {.time = 0.25f, .onComplete = TweenCallback::bind(l, &Listener::Word, "full")}, l,
                 &Listener::Value);
  run(h, 5);
  EXPECT_EQ(listener.completions, 1);
  EXPECT_EQ(listener.numbers, std::vector<int>{3});
  EXPECT_EQ(listener.words, std::vector<std::string>{"full"});
  Tween::stopTweens(obj);  // nothing left to stop, nothing runs again
  run(h, 1);
  EXPECT_EQ(listener.completions, 1);
}

TEST_F(TweenTest, LoopingTweensNeverComplete) {
  Tween::moveTo(obj, {.to = kTen, .time = 0.25f, .loop = TweenLoop::Loop, .onComplete = completeOn(listener)});
  Tween::scaleTo(obj,
                 {.to = {2, 2, 2}, .time = 0.25f, .loop = TweenLoop::PingPong, .onComplete = completeOn(listener)});
  // Five seconds is 20 rounds of 0.25 s, and the end of a round does not count as a completion.
  run(h, 5);
  EXPECT_EQ(listener.completions, 0);
  EXPECT_TRUE(Tween::isTweening(obj));
  Tween::stopTweens(obj);
  run(h, 1);
  EXPECT_EQ(listener.completions, 0);
  EXPECT_FALSE(Tween::isTweening(obj));
}

TEST_F(TweenTest, PingPongValuesGoUpAndComeBack) {
  Tween::valueTo(obj, {.from = 0, .to = 8, .ease = Ease::Linear, .loop = TweenLoop::PingPong}, &listener,
                 &Listener::Value);
  run(h, 2.5);
  // One report a frame: 2.5 x 64 = 160, and entry n holds the value at (n + 1) / 64 s, so entry 31
  // is at 0.5 s.
  ASSERT_EQ(listener.values.size(), 160u);
  EXPECT_NEAR(listener.values[31], 4.f, 1e-4f);   // 0.5 s
  EXPECT_NEAR(listener.values[63], 8.f, 1e-4f);   // 1 s: the turn
  EXPECT_NEAR(listener.values[79], 6.f, 1e-4f);   // 1.25 s, on the way back
  EXPECT_NEAR(listener.values[127], 0.f, 1e-4f);  // 2 s: back at the start
  EXPECT_NEAR(listener.values[159], 4.f, 1e-4f);  // 2.5 s: forward again
}

TEST_F(TweenTest, AnIntegerUpdateGetsTheValueRounded) {
  Tween::valueTo(obj, {.from = 0, .to = -240, .time = 0.25f, .ease = Ease::Linear}, Ref<Listener>(&listener),
                 &Listener::Number);
  run(h, 0.25);
  // 16 frames of -240 / 16 = -15 each, so entry 4, the fifth, is -75.
  ASSERT_EQ(listener.numbers.size(), 16u);
  EXPECT_EQ(listener.numbers[0], -15);
  EXPECT_EQ(listener.numbers[4], -75);
  EXPECT_EQ(listener.numbers.back(), -240);
}

TEST_F(TweenTest, PunchRotationEndsExactlyAtItsStartAndAReplacingPunchSettlesThereToo) {
  const Quaternion rest = Quaternion::fromDegrees(0, 0, 30);
  obj.transform().setRotation(rest);
  Tween::punchRotation(obj, {.amount = {0, 0, 90}, .time = 1.5f});
  run(h, 0.125);
  EXPECT_GT(Quaternion::angle(obj.transform().rotation(), rest), 45.f);
  // A second punch mid-swing replaces the first and comes back to the same resting rotation.
  Tween::punchRotation(obj, {.amount = {0, 0, -90}, .time = 1, .onComplete = completeOn(listener)});
  // The second punch lasts 1 s and is looked at after 0.375 s, while still swinging; the next
  // 0.625 s complete it.
  run(h, 0.375);
  EXPECT_GT(Quaternion::angle(obj.transform().rotation(), rest), 10.f);
  run(h, 0.625);
  EXPECT_EQ(listener.completions, 1);
  const Quaternion end = obj.transform().rotation();
  // Compared component by component, which also requires the sign to be unchanged; had the second
  // punch taken the rotation it found mid-swing as its rest, the end would be tilted.
  EXPECT_NEAR(end.x, rest.x, 1e-6f);
  EXPECT_NEAR(end.y, rest.y, 1e-6f);
  EXPECT_NEAR(end.z, rest.z, 1e-6f);
  EXPECT_NEAR(end.w, rest.w, 1e-6f);
}

TEST_F(TweenTest, PunchScaleSwingsAroundTheStart) {
  obj.transform().setLocalScale({1, 1, 1});
  Tween::punchScale(obj, {.amount = {1.2f, 1.2f, 1.2f}, .time = 1.3f});
  float highest = 1, lowest = 1;
  // 80 frames are 1.25 s, just short of the 1.3 s punch, so the extremes come from the swing; the
  // 0.1 s afterwards takes it past its end.
  for (int i = 0; i < 80; ++i) {
    h.step(1, kDt);
    highest = std::max(highest, obj.transform().localScale().x);
    lowest = std::min(lowest, obj.transform().localScale().x);
  }
  EXPECT_GT(highest, 1.8f);
  EXPECT_LT(lowest, 0.8f);
  run(h, 0.1);
  EXPECT_EQ(obj.transform().localScale(), Vector3::one());
}

TEST_F(TweenTest, StopTweensByNameStopsOnlyThoseOnThatObject) {
  SceneObject& other = h.make("other");
  Ref<Listener> l(&listener);
  Tween::scaleTo(obj, {.to = {2, 2, 2}, .name = "scale1", .onComplete = completeOn(listener)});
  Tween::rotateBy(obj, {.by = {0, 0, 720}, .time = 50, .loop = TweenLoop::Loop, .name = "spin"});
  Tween::valueTo(obj, {.name = "scale1", .onComplete = TweenCallback::bind(l, &Listener::Number, 1)}, l,
                 &Listener::Value);
  Tween::scaleTo(other,
                 {.to = {3, 3, 3}, .name = "scale1", .onComplete = TweenCallback::bind(l, &Listener::Number, 2)});
  Tween::moveTo(obj, {.to = kTen, .onComplete = TweenCallback::bind(l, &Listener::Number, 3)});
  run(h, 0.25);
  // One name can cover tweens of different kinds: this stops the scale and the value tween of obj,
  // while the tween of the same name on other goes on. An unknown name stops nothing.
  Tween::stopTweens(obj, "scale1");
  Tween::stopTweens(obj, "nothing by this name");
  run(h, 1);
  EXPECT_EQ(listener.completions, 0);
  // 2 and 3 end in the same frame and arrive in the order the tweens were started.
  EXPECT_EQ(listener.numbers, (std::vector<int>{2, 3}));
  EXPECT_TRUE(Tween::isTweening(obj));  // the spin
  Tween::stopTweens(obj, "spin");
  EXPECT_FALSE(Tween::isTweening(obj));
}

TEST_F(TweenTest, StopByIdStopsThatTweenOnly) {
  TweenId a = Tween::moveTo(obj, {.to = kTen, .onComplete = completeOn(listener)});
  TweenId b = Tween::scaleTo(obj, {.to = {2, 2, 2}, .onComplete = completeOn(listener)});
  EXPECT_TRUE(h.engine().tweens().isRunning(a));
  run(h, 0.25);
  // Stopping neither jumps to the target nor calls the completion, so the single completion
  // counted below is b's.
  Tween::stop(a);
  EXPECT_FALSE(h.engine().tweens().isRunning(a));
  EXPECT_TRUE(h.engine().tweens().isRunning(b));
  const float x = obj.transform().position().x;
  run(h, 1);
  EXPECT_EQ(obj.transform().position().x, x);  // left where it had got to
  EXPECT_EQ(listener.completions, 1);
  EXPECT_FALSE(h.engine().tweens().isRunning(b));
}

// Starts a tween from its frame step, as game code does.
class Starter : public Behaviour {
 public:
  std::int64_t startFrame = 3;
  // -1 marks a moment that has not come; the test checks completedAt against it before taking the
  // difference.
  double startedAt = -1;
  double completedAt = -1;
  void Done() { completedAt = engine().time().time(); }

 protected:
  void onFrame() override {
    // Starts the tweens in a single frame; without this check each frame would start them anew.
    if (engine().time().frameCount() != startFrame) return;
    startedAt = engine().time().time();
    Tween::moveTo(object(), {.to = kTen, .time = 0.5f, .onComplete = TweenCallback::bind(this, &Starter::Done)});
    Tween::scaleTo(object(), {.to = {2, 2, 2}, .time = 0});
  }
};

TEST_F(TweenTest, ATweenStartedInAFrameStepEndsItsDurationOfGameTimeLater) {
  Starter& s = obj.addComponent<Starter>();
  h.step(3, kDt);
  EXPECT_EQ(obj.transform().localScale(), (Vector3{2, 2, 2}));  // zero length: done in the same frame
  EXPECT_EQ(obj.transform().position().x, 0.f);                 // the move took part with no time elapsed
  run(h, 1);
  ASSERT_GE(s.completedAt, 0);
  // The frame that starts the move counts as zero elapsed; if it counted in full, the move would
  // end 1/64 s early. Times are binary fractions, so the difference is exactly 0.5.
  EXPECT_DOUBLE_EQ(s.completedAt - s.startedAt, 0.5);
}

TEST_F(TweenTest, ACompletionThatDestroysItsOwnObjectLeavesTheOthersRunning) {
  SceneObject& self = h.make("self");
  SceneObject& after = h.make("after");
  // Destroys the object whose tween is being completed, while self's scale and after's move are
  // still to come in the same pass.
  listener.then = [&] { h.engine().destroy(&self); };
  Tween::moveTo(self, {.to = kTen, .time = 0.25f, .ease = Ease::Linear, .onComplete = completeOn(listener)});
  Tween::scaleTo(self, {.to = {2, 2, 2}, .time = 1, .ease = Ease::Linear});
  Tween::moveTo(after, {.to = kTen, .time = 1, .ease = Ease::Linear});
  run(h, 0.25);
  EXPECT_EQ(listener.completions, 1);
  EXPECT_NEAR(after.transform().position().x, 2.5f, 1e-4f);  // advanced in the same pass
  run(h, 1);
  EXPECT_EQ(after.transform().position().x, 10.f);
  EXPECT_EQ(h.engine().tweens().count(), 0u);
  EXPECT_EQ(h.errors(), 0);
}

TEST_F(TweenTest, ACompletionThatStartsANewTweenOnItsObjectChainsFromTheNextAdvance) {
  Ref<Listener> l(&listener);
  int legs = 0;
  listener.then = [&] {
    // Counts completions and starts a new leg for the first two, to x = 20 and then 30, so the
    // chain is three legs long.
    if (++legs < 3)
      Tween::moveTo(obj, {.to = {10.f * float(legs + 1), 0, 0},
                          .time = 0.25f,
                          .ease = Ease::Linear,
                          .onComplete = completeOn(listener)});
  };
  Tween::moveTo(obj, {.to = kTen, .time = 0.25f, .ease = Ease::Linear, .onComplete = completeOn(listener)});
  run(h, 0.25);
  EXPECT_EQ(obj.transform().position().x, 10.f);
  h.step(1, kDt);
  EXPECT_NEAR(obj.transform().position().x, 10.f + 10.f * 0.0625f, 1e-4f);  // a full frame of the new leg
  // The two remaining legs take 0.25 s each, counted from the frame after the first completion; a
  // frame of the second has already passed.
  run(h, 0.5);
  EXPECT_EQ(listener.completions, 3);
  EXPECT_EQ(obj.transform().position().x, 30.f);
}

TEST_F(TweenTest, ACompletionThatStopsAllTweensOfItsObjectStopsTheOnesLaterInThePass) {
  Ref<Listener> l(&listener);
  listener.then = [&] { Tween::stopTweens(obj); };
  // The value tween is started first, so it is advanced and completed first; its callback then
  // stops the other two before they take their 16th step.
  Tween::valueTo(obj, {.time = 0.25f, .onComplete = completeOn(listener)}, l, &Listener::Value);
  Tween::scaleTo(obj, {.to = {2, 2, 2},
                       .time = 0.25f,
                       .ease = Ease::Linear,
                       .onComplete = TweenCallback::bind(l, &Listener::Number, 7)});
  Tween::moveTo(obj, {.to = kTen, .time = 1, .ease = Ease::Linear});
  run(h, 0.25);
  EXPECT_EQ(listener.completions, 1);
  EXPECT_TRUE(listener.numbers.empty());  // the scale was stopped before its last step
  // 15 of 16 steps: 1 + 15 / 16 = 1.9375 for the scale, and 10 x 15 / 64 = 2.34375 for the move.
  EXPECT_NEAR(obj.transform().localScale().x, 1.9375f, 1e-4f);
  EXPECT_FALSE(Tween::isTweening(obj));
  run(h, 1);
  EXPECT_NEAR(obj.transform().position().x, 2.34375f, 1e-4f);
  EXPECT_EQ(h.engine().tweens().count(), 0u);
}

TEST_F(TweenTest, ACallbackThatDeactivatesAnotherObjectPausesItsTweenInThatPass) {
  SceneObject& later = h.make("later");
  listener.then = [&] { later.setActive(false); };
  Tween::valueTo(obj, {.time = 0.25f, .onComplete = completeOn(listener)}, Ref<Listener>(&listener), &Listener::Value);
  Tween::moveTo(later, {.to = kTen, .time = 1, .ease = Ease::Linear});
  run(h, 0.25);
  EXPECT_NEAR(later.transform().position().x, 10.f * 15 / 64, 1e-4f);  // the 16th step was skipped
  later.setActive(true);
  run(h, 0.5);
  // Another 32 steps on top of the 15 make 47; the skipped step is not made up.
  EXPECT_NEAR(later.transform().position().x, 10.f * 47 / 64, 1e-4f);
}

TEST_F(TweenTest, AThrowingCallbackIsLoggedAndTheOthersGoOn) {
  Ref<Listener> l(&listener);
  Tween::moveTo(obj, {.to = kTen, .time = 0.25f, .onComplete = TweenCallback::bind(l, &Listener::Throw)});
  Tween::scaleTo(obj, {.to = {2, 2, 2}, .time = 0.25f, .onComplete = completeOn(listener)});
  run(h, 0.5);
  // The throw stays within its own callback: it is logged as one error, the tween still counts as
  // ended, and the scale tween started after it completes as usual.
  EXPECT_EQ(h.errors(), 1);
  EXPECT_EQ(listener.completions, 1);
  EXPECT_EQ(h.engine().tweens().count(), 0u);
}

}  // namespace
}  // namespace bw
