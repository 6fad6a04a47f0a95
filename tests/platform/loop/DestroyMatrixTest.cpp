/*
 * Checks that destroying or deactivating scene objects ends them and what hangs under them, and
 * nothing else, whichever kind of callback asks for it. The matrix test crosses every Source,
 * Action and Target: an Actor acts in frame 3 while Recorder components write "label:event"
 * entries into a shared Journal, and counting those entries shows who ran and who ended. The
 * Destroy tests after it cover delays, repeated requests, the order of ends, and destroy steps
 * that add or destroy other objects. A destroy request only marks its target, so the harness has
 * to step before the results are checked.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/loop/Tween.h"
#include "support/Harness.h"
#include "support/Recorder.h"

namespace bw {
namespace {

using Journal = std::vector<std::string>;

// The values index the name tables in caseName, so a change of order here has to be made there
// too.
enum class Source { FrameStep, DelayedCall, RoutineStep, AfterFrameStep, TweenCompletion };
enum class Action { Destroy, Deactivate };
enum class Target { Self, Sibling, Parent };

struct Case {
  Source source;
  Action action;
  Target target;
};

// Joins the three parts into a unique test name, such as "FrameStepDestroySelf".
std::string caseName(const testing::TestParamInfo<Case>& info) {
  const char* s[] = {"FrameStep", "DelayedCall", "RoutineStep", "AfterFrameStep", "TweenCompletion"};
  const char* a[] = {"Destroy", "Deactivate"};
  const char* t[] = {"Self", "Sibling", "Parent"};
  return std::string(s[int(info.param.source)]) + a[int(info.param.action)] + t[int(info.param.target)];
}
// GoogleTest finds this by argument-dependent lookup and prints the case by name instead of as raw
// bytes. The index 0 is only a filler, as caseName reads nothing but the parameter.
void PrintTo(const Case& c, std::ostream* os) { *os << caseName({c, 0}); }

// Acts on its target once, at frame `actFrame`, from the chosen kind of callback.
class Actor : public Behaviour {
 public:
  Case c;
  SceneObject* target = nullptr;
  // Read by the frame, after-frame and routine sources only. The delayed call and the tween reach
  // frame 3 through their 1.5 frame durations, so changing this number alone would split the
  // sources.
  std::int64_t actFrame = 3;
  bool acted = false;

  void Act() {
    if (acted) return;
    acted = true;
    if (c.action == Action::Destroy) {
      engine().destroy(target);
    } else {
      target->setActive(false);
    }
  }

 protected:
  void onFirstFrame() override {
    // The half frame keeps the due time away from a frame boundary: set in frame 1, it falls
    // between frames 2 and 3, so rounding cannot shift it to a neighbouring frame.
    if (c.source == Source::DelayedCall) callAfter(&Actor::Act, 1.5 * test::Harness::kFrame);  // due in frame 3
    if (c.source == Source::RoutineStep) startRoutine(run());
    if (c.source == Source::TweenCompletion)  // ends in frame 3
      Tween::moveTo(object(), {.to = {1, 0, 0},
                               .time = 1.5f * test::Harness::kFrame,
                               .onComplete = TweenCallback::bind(this, &Actor::Act)});
  }
  void onFrame() override {
    if (c.source == Source::FrameStep && engine().time().frameCount() == actFrame) Act();
  }
  void afterFrame() override {
    if (c.source == Source::AfterFrameStep && engine().time().frameCount() == actFrame) Act();
  }
  Routine run() {
    co_await until([this] { return engine().time().frameCount() >= actFrame; });
    Act();
    // The long wait keeps the routine suspended well past the end of the test. Its frame can then
    // be freed only because its owner ended, which the liveFrames check relies on.
    co_await wait(100);  // suspended when its owner dies
  }
};

class DestroyMatrix : public testing::TestWithParam<Case> {};

TEST_P(DestroyMatrix, OnlyTheTargetStopsAndEverythingElseRunsOnce) {
  const Case c = GetParam();
  Journal j;
  test::Harness h;
  // Taken before the actor starts its routine, so this is the count to return to once that routine
  // is gone.
  std::size_t framesBefore = Routine::liveFrames();

  SceneObject& parent = h.make("parent");
  parent.addComponent<test::Recorder>(j, "p");
  SceneObject& self = h.make("self", &parent);
  auto& actor = self.addComponent<Actor>();
  self.addComponent<test::Recorder>(j, "a");
  SceneObject& sibling = h.make("sibling", &parent);
  sibling.addComponent<test::Recorder>(j, "s");
  // The nephew sits one level below the sibling, so hitting the sibling must reach a child as
  // well, and hitting the parent must reach all four labels.
  sibling.addChild("nephew").addComponent<test::Recorder>(j, "n");

  SceneObject* target = c.target == Target::Self ? &self : c.target == Target::Sibling ? &sibling : &parent;
  actor.c = c;
  actor.target = target;
  // A Ref compares equal to null once its object has been destroyed, so the checks below can ask
  // about an object without touching freed memory.
  Ref<SceneObject> targetRef(target), selfRef(&self), siblingRef(&sibling), parentRef(&parent);
  Ref<Actor> actorRef(&actor);

  h.step(2);
  ASSERT_FALSE(actor.acted);
  // Drops the create and enable entries and the first two frames, so the counts below belong to
  // frame 3 alone.
  j.clear();
  h.step();  // frame 3: the action happens
  // When the actor or its parent is destroyed, the actor is already gone after this step, and a
  // null reference is itself proof that it acted.
  ASSERT_TRUE(actorRef == nullptr || actorRef->acted);

  // Tells whether a label belongs to the target or to something under it: all four for the parent,
  // "a" for self, "s" and "n" for the sibling.
  auto affected = [&](const std::string& label) {
    if (c.target == Target::Parent) return true;
    if (c.target == Target::Self) return label == "a";
    return label == "s" || label == "n";
  };
  const std::vector<std::string> labels{"p", "a", "s", "n"};
  for (auto& l : labels) {
    int frames = int(test::only(j, l + ":frame").size());
    // A destroyed object still gets its frame step in this frame. A deactivated one may miss it,
    // depending on whether its turn came before the action, so 0 and 1 are both accepted there.
    if (c.action == Action::Destroy || !affected(l)) {
      EXPECT_EQ(frames, 1) << l << " must run exactly once in the frame of the action";
    } else {
      EXPECT_LE(frames, 1) << l;
    }
    // Both actions disable the affected objects once, but only Destroy runs their destroy step.
    // Deactivating the sibling gives "s" and "n" one disable each and no destroy, while "p" and
    // "a" get neither.
    int expectedEnd = affected(l) ? 1 : 0;
    EXPECT_EQ(int(test::only(j, l + ":disable").size()), expectedEnd) << l;
    EXPECT_EQ(int(test::only(j, l + ":destroy").size()), c.action == Action::Destroy ? expectedEnd : 0) << l;
  }
  if (c.action == Action::Destroy) {
    EXPECT_TRUE(targetRef == nullptr);
  } else {
    ASSERT_FALSE(targetRef == nullptr);
    EXPECT_FALSE(targetRef->isActiveInTree());
  }

  j.clear();
  h.step(2);
  for (auto& l : labels) {
    int frames = int(test::only(j, l + ":frame").size());
    EXPECT_EQ(frames, affected(l) ? 0 : 2) << l << " after the action";
  }
  // Nothing else happened to anyone: no second destroy, no stray enable.
  for (auto& e : j) EXPECT_TRUE(e.ends_with(":frame") || e.ends_with(":after")) << e;
  EXPECT_EQ(h.errors(), 0);
  if (c.source == Source::RoutineStep && (affected("a"))) {
    EXPECT_EQ(Routine::liveFrames(), framesBefore) << "the suspended routine's frame must be freed";
  }
}

// Five sources, two actions and three targets give 30 cases.
std::vector<Case> allCases() {
  std::vector<Case> out;
  for (auto s :
       {Source::FrameStep, Source::DelayedCall, Source::RoutineStep, Source::AfterFrameStep, Source::TweenCompletion})
    for (auto a : {Action::Destroy, Action::Deactivate})
      for (auto t : {Target::Self, Target::Sibling, Target::Parent}) out.push_back({s, a, t});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Callbacks, DestroyMatrix, testing::ValuesIn(allCases()), caseName);

TEST(Destroy, DelayedDestroyWaitsForGameTime) {
  Journal j;
  test::Harness h;
  SceneObject& o = h.make("o");
  o.addComponent<test::Recorder>(j, "o");
  Ref<SceneObject> r(&o);
  h.engine().destroy(&o, 0.5f);
  // 0.45 seconds is short of the 0.5 second delay and the next 0.1 passes it. Until then the
  // object is not even marked as being destroyed.
  h.run(0.45);
  EXPECT_FALSE(r == nullptr);
  EXPECT_FALSE(r->isDestroying());
  h.run(0.1);
  EXPECT_TRUE(r == nullptr);
  EXPECT_EQ(test::only(j, "o:destroy").size(), 1u);
}

// Two immediate requests and a timed one for the same object, then a null pointer, must add up to
// one destroy step and no logged error.
TEST(Destroy, DestroyingTwiceOrAfterDeathIsHarmless) {
  Journal j;
  test::Harness h;
  SceneObject& o = h.make("o");
  o.addComponent<test::Recorder>(j, "o");
  Ref<SceneObject> r(&o);
  h.engine().destroy(&o);
  h.engine().destroy(&o);
  h.engine().destroy(&o, 1.f);
  h.step();
  h.engine().destroy(r.get());  // null by now
  h.step(70);
  EXPECT_EQ(test::only(j, "o:destroy").size(), 1u);
  EXPECT_EQ(h.errors(), 0);
}

TEST(Destroy, ChildrenAreDestroyedFirst) {
  Journal j;
  test::Harness h;
  SceneObject& p = h.make("p");
  p.addComponent<test::Recorder>(j, "p");
  h.make("c", &p).addComponent<test::Recorder>(j, "c");
  h.step();
  j.clear();
  h.engine().destroy(&p);
  h.step();
  auto ends = test::only(j, "c:");
  EXPECT_EQ(test::only(j, "p:destroy").size(), 1u);
  // c's disable and destroy both come before p's.
  std::vector<std::string> order;
  // The frame and after entries of the last frame are left out, so only the order of the ends is
  // compared.
  for (auto& e : j)
    if (!e.ends_with(":frame") && !e.ends_with(":after")) order.push_back(e);
  EXPECT_EQ(order, (Journal{"c:disable", "c:destroy", "p:disable", "p:destroy"}));
}

TEST(Destroy, SiblingsDestroyedTogetherLeaveTheRestInOrder) {
  test::Harness h;
  SceneObject& p = h.make("p");
  for (int i = 0; i < 10; ++i) h.make(std::to_string(i), &p);
  // The indices stay valid through the loop because destroy only marks the children. Had they been
  // removed at once, child(3) would be the wrong one and child(9) would no longer exist.
  for (int i : {0, 3, 4, 9}) h.engine().destroy(p.child(std::size_t(i)));
  SceneObject& root = h.make("root");
  h.make("r0");
  h.engine().destroy(&root);
  h.step();
  std::vector<std::string> names;
  for (auto& c : p.children()) names.push_back(c->name());
  EXPECT_EQ(names, (std::vector<std::string>{"1", "2", "5", "6", "7", "8"}));
  EXPECT_EQ(h.engine().find("root"), nullptr);
  EXPECT_NE(h.engine().find("r0"), nullptr);
  // The child now at place 2 is "5", so the indices of the remaining children must have been
  // closed up.
  EXPECT_EQ(p.child(2)->siblingIndex(), 2);
}

// The same objects asked for in either order, in one frame: every destroy step runs once.
TEST(Destroy, ObjectAndItsPartsDestroyedInOneFrameRunTheirStepsOnce) {
  for (bool parentFirst : {true, false}) {
    SCOPED_TRACE(parentFirst ? "parent first" : "child first");
    Journal j;
    test::Harness h;
    SceneObject& p = h.make("p");
    p.addComponent<test::Recorder>(j, "p");
    SceneObject& c = h.make("c", &p);
    auto& part = c.addComponent<test::Recorder>(j, "c");
    std::size_t before = Object::liveCount();
    if (parentFirst) h.engine().destroy(&p);
    h.engine().destroy(&part);
    h.engine().destroy(&c);
    if (!parentFirst) h.engine().destroy(&p);
    h.step();
    EXPECT_EQ(test::only(j, "c:destroy").size(), 1u);
    EXPECT_EQ(test::only(j, "p:destroy").size(), 1u);
    // The four are the two objects and their two recorders, each counted off once although the
    // part and the child were reached by several requests.
    EXPECT_EQ(Object::liveCount(), before - 4);
    EXPECT_EQ(h.engine().find("p", true), nullptr);
  }
}

TEST(Destroy, RoutinesAndCallsOfObjectsDestroyedTogetherStopAndTheOthersGoOn) {
  test::Harness h;
  // Neither the repeating call nor the endless routine stops by itself, so their numbers can only
  // fall because an owner was destroyed.
  struct Busy : Behaviour {
    int ticks = 0, resumes = 0;
    void Tick() { ++ticks; }
    Routine spin() {
      for (;;) {
        co_await nextFrame();
        ++resumes;
      }
    }
    void onCreate() override {
      callEvery(&Busy::Tick, 0, test::Harness::kFrame);
      startRoutine(spin());
    }
  };
  std::vector<Busy*> all;
  for (int i = 0; i < 6; ++i) all.push_back(&h.make("busy " + std::to_string(i)).addComponent<Busy>());
  h.step(2);
  Busy& kept = *all[3];
  for (int i : {0, 1, 2, 4, 5}) h.engine().destroy(&all[std::size_t(i)]->object());
  h.step();
  // Of six routines and six calls, one each is left, belonging to all[3].
  EXPECT_EQ(h.engine().routines().count(), 1u);
  EXPECT_EQ(h.engine().delayedCalls().count(), 1u);
  // The later checks compare growth from here, so it does not matter how many ticks the start-up
  // frames gave.
  const int ticks = kept.ticks, resumes = kept.resumes;
  h.step(3);
  EXPECT_EQ(kept.ticks, ticks + 3);
  EXPECT_EQ(kept.resumes, resumes + 3);
}

TEST(Destroy, ChildAddedByADestroyStepIsDestroyedWithItsParent) {
  Journal j;
  test::Harness h;
  struct Adder : Behaviour {
    SceneObject* under = nullptr;
    Journal* j = nullptr;
    // Runs while the other object is already marked for destruction, so the new child is added to
    // a parent on its way out.
    void onDestroy() override { under->addChild("late").addComponent<test::Recorder>(*j, "late"); }
  };
  SceneObject& a = h.make("a");
  SceneObject& b = h.make("b");
  b.addComponent<Adder>().under = &a;
  b.component<Adder>()->j = &j;
  h.engine().destroy(&a);
  h.engine().destroy(&b);
  h.step();
  EXPECT_EQ(h.engine().find("late", true), nullptr);
  // Comparing the two counts holds whether or not the child lived long enough to be created: what
  // was created must also have been destroyed.
  EXPECT_EQ(test::only(j, "late:create").size(), test::only(j, "late:destroy").size());
}

TEST(Destroy, ComponentAloneCanBeDestroyed) {
  Journal j;
  test::Harness h;
  SceneObject& o = h.make("o");
  auto& r = o.addComponent<test::Recorder>(j, "r");
  Ref<test::Recorder> ref(&r);
  h.engine().destroy(&r);
  // The mark is set by the request itself, before any step, while the component goes away only in
  // the step below.
  EXPECT_TRUE(r.isDestroying());
  EXPECT_EQ(o.component<test::Recorder>(), nullptr) << "a component on its way out is no longer found";
  h.step();
  EXPECT_TRUE(ref == nullptr);
  EXPECT_NE(h.engine().find("o"), nullptr);
}

TEST(Destroy, DestroyStepMayDestroyOthersAndInstantiate) {
  Journal j;
  test::Harness h;
  struct Chain : Behaviour {
    SceneObject* next = nullptr;
    // Asks for another object's end and creates a new one while destruction is under way. One step
    // must finish both: the next object is gone in that same step, and the new object stays.
    void onDestroy() override {
      if (next) engine().destroy(next);
      engine().createObject("born in destroy");
    }
  };
  SceneObject& a = h.make("a");
  SceneObject& b = h.make("b");
  a.addComponent<Chain>().next = &b;
  Ref<SceneObject> rb(&b);
  h.engine().destroy(&a);
  h.step();
  EXPECT_TRUE(rb == nullptr);
  EXPECT_NE(h.engine().find("born in destroy"), nullptr);
}

}  // namespace
}  // namespace bw
