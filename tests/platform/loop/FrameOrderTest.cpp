#include <gtest/gtest.h>

#include "platform/scene/ObjectTemplate.h"
#include "support/Harness.h"
#include "support/Recorder.h"

namespace bw {
namespace {

using test::Recorder;
using Journal = std::vector<std::string>;

// Records every phase of the frame it can see: behaviour steps, a routine, a delayed call and the
// end-of-frame routine resume.
class PhaseProbe : public Recorder {
 public:
  using Recorder::Recorder;
  void Delayed() { note("delayed"); }

 protected:
  void onFirstFrame() override {
    Recorder::onFirstFrame();
    startRoutine(loop());
    startRoutine(endLoop());
    callEvery(&PhaseProbe::Delayed, 0, 0);
  }
  Routine loop() {
    for (;;) {
      co_await nextFrame();
      note("routine");
    }
  }
  Routine endLoop() {
    for (;;) {
      co_await endOfFrame();
      note("endOfFrame");
    }
  }
};

class DrawProbe : public EngineSystem {
 public:
  explicit DrawProbe(Journal& j) : journal_(j) {}
  void sampleInput(Engine&) override { journal_.push_back("sys:input"); }
  void physicsStep(Engine&, float) override { journal_.push_back("sys:physics"); }
  void draw(Engine&) override { journal_.push_back("sys:draw"); }
  void frameEnded(Engine&) override { journal_.push_back("sys:ended"); }

 private:
  Journal& journal_;
};

TEST(FrameOrder, OneFrameRunsItsPhasesInOrder) {
  Journal j;  // outlives the engine, whose teardown still writes to it
  test::Harness h;
  h.engine().addSystem(std::make_unique<DrawProbe>(j));
  h.make("p").addComponent<PhaseProbe>(j, "p");
  EXPECT_EQ(j, (Journal{"p:create", "p:enable"}));
  j.clear();
  h.step();
  // First frame: the routines start inside onFirstFrame, so they resume from the next frame on.
  EXPECT_EQ(j, (Journal{"sys:input", "sys:physics", "p:first", "p:frame", "p:delayed", "p:after", "sys:draw",
                        "p:endOfFrame", "sys:ended"}));
  j.clear();
  h.step();
  EXPECT_EQ(j, (Journal{"sys:input", "sys:physics", "p:frame", "p:routine", "p:delayed", "p:after", "sys:draw",
                        "p:endOfFrame", "sys:ended"}));
}

TEST(FrameOrder, FrameStepsRunInCreationOrder) {
  Journal j;  // outlives the engine, whose teardown still writes to it
  test::Harness h;
  SceneObject& b = h.make("b");
  SceneObject& a = h.make("a");
  b.addComponent<Recorder>(j, "b1");
  a.addComponent<Recorder>(j, "a1");
  b.addComponent<Recorder>(j, "b2");
  h.step();
  j.clear();
  h.step();
  EXPECT_EQ(test::only(j, ""), (Journal{"b1:frame", "a1:frame", "b2:frame", "b1:after", "a1:after", "b2:after"}));
}

TEST(FrameOrder, InstantiatedObjectsGetFirstFrameStepAtStartOfNextFrame) {
  Journal j;  // outlives the engine, whose teardown still writes to it
  test::Harness h;
  ObjectTemplate tmpl("Spawned", [&j] {
    auto root = std::make_unique<SceneObject>("spawned");
    root->addComponent<Recorder>(j, "s");
    root->addChild("child").addComponent<Recorder>(j, "c");
    return root;
  });

  // A spawner that instantiates the template in its frame step.
  struct Spawner : Behaviour {
    const ObjectTemplate* tmpl;
    Journal* j;
    bool done = false;
    void onFrame() override {
      if (done) return;
      done = true;
      j->push_back("spawner:instantiate");
      engine().instantiate(*tmpl, {1, 2, 0}, Quaternion::identity());
      j->push_back("spawner:returned");
    }
  };
  auto& sp = h.make("spawner").addComponent<Spawner>();
  sp.tmpl = &tmpl;
  sp.j = &j;
  h.step();
  // Creation and enable happen inside the instantiate call, parents before children.
  EXPECT_EQ(j, (Journal{"spawner:instantiate", "s:create", "s:enable", "c:create", "c:enable", "spawner:returned"}));
  j.clear();
  h.step();
  EXPECT_EQ(j, (Journal{"s:first", "c:first", "s:frame", "c:frame", "s:after", "c:after"}));
  SceneObject* spawned = h.engine().find("spawned");
  ASSERT_NE(spawned, nullptr);
  EXPECT_EQ(spawned->transform().position(), (Vector3{1, 2, 0}));
}

TEST(FrameOrder, BehaviourAddedDuringFrameStepWaitsForNextFrame) {
  Journal j;  // outlives the engine, whose teardown still writes to it
  test::Harness h;
  struct Adder : Behaviour {
    Journal* j;
    void onFrame() override {
      if (object().componentsOf<Recorder>().empty()) object().addComponent<Recorder>(*j, "late");
    }
  };
  h.make("o").addComponent<Adder>().j = &j;
  h.step();
  EXPECT_EQ(j, (Journal{"late:create", "late:enable"}));
  j.clear();
  h.step();
  EXPECT_EQ(j, (Journal{"late:first", "late:frame", "late:after"}));
}

TEST(Lifecycle, InactiveObjectWaitsForCreationUntilFirstActivated) {
  Journal j;  // outlives the engine, whose teardown still writes to it
  test::Harness h;
  auto tree = std::make_unique<SceneObject>("parent");
  tree->addChild("child").addComponent<Recorder>(j, "c");
  tree->setActive(false);
  SceneObject& parent = h.engine().adopt(std::move(tree));
  h.step(3);
  EXPECT_TRUE(j.empty());
  parent.setActive(true);
  EXPECT_EQ(j, (Journal{"c:create", "c:enable"}));
  parent.setActive(false);
  parent.setActive(true);
  EXPECT_EQ(j, (Journal{"c:create", "c:enable", "c:disable", "c:enable"}));
  j.clear();
  h.step();
  EXPECT_EQ(j, (Journal{"c:first", "c:frame", "c:after"}));
}

TEST(Lifecycle, DisabledBehaviourIsCreatedButNotEnabledOrStepped) {
  Journal j;  // outlives the engine, whose teardown still writes to it
  test::Harness h;
  auto tree = std::make_unique<SceneObject>("o");
  tree->addComponent<Recorder>(j, "r").setEnabled(false);
  SceneObject& o = h.engine().adopt(std::move(tree));
  h.step(2);
  EXPECT_EQ(j, (Journal{"r:create"}));
  o.component<Recorder>()->setEnabled(true);
  h.step();
  EXPECT_EQ(j, (Journal{"r:create", "r:enable", "r:first", "r:frame", "r:after"}));
}

TEST(Lifecycle, ChildOfInactiveParentStaysInactiveWhenItsOwnFlagIsSet) {
  test::Harness h;
  SceneObject& parent = h.make("parent");
  SceneObject& child = h.make("child", &parent);
  parent.setActive(false);
  child.setActive(false);
  child.setActive(true);
  EXPECT_TRUE(child.isActive());
  EXPECT_FALSE(child.isActiveInTree());
  parent.setActive(true);
  EXPECT_TRUE(child.isActiveInTree());
}

TEST(Lifecycle, ExceptionInAStepIsLoggedAndOthersStillRun) {
  Journal j;  // outlives the engine, whose teardown still writes to it
  test::Harness h;
  struct Thrower : Behaviour {
    void onFrame() override { throw std::runtime_error("boom"); }
  };
  h.make("bad").addComponent<Thrower>();
  h.make("good").addComponent<Recorder>(j, "g");
  h.step();
  EXPECT_EQ(h.errors(), 1);
  EXPECT_TRUE(h.log().contains("boom"));
  EXPECT_EQ(test::only(j, "g:frame").size(), 1u);
}

TEST(Lifecycle, EngineTeardownRunsDisableAndDestroy) {
  Journal j;
  {
    test::Harness h;
    h.make("o").addComponent<Recorder>(j, "r");
    h.step();
  }
  EXPECT_EQ(j.back(), "r:destroy");
  EXPECT_EQ(j[j.size() - 2], "r:disable");
}

// An engine part that counts how often it is told that its object became active or inactive.
class ActivationCounter : public Component {
 public:
  int ups = 0;
  int downs = 0;

 protected:
  void activationChanged(bool active) override { (active ? ups : downs) += 1; }
};

TEST(Lifecycle, PartsAddedWhileTheirObjectIsBeingActivatedHearItOnce) {
  test::Harness h;
  // Its creation step gives its own object an engine part and a child carrying another.
  struct Builder : Behaviour {
    ActivationCounter* own = nullptr;
    ActivationCounter* child = nullptr;
    void onCreate() override {
      own = &object().addComponent<ActivationCounter>();
      child = &object().addChild("built").addComponent<ActivationCounter>();
    }
  };
  auto tree = std::make_unique<SceneObject>("o");
  tree->setActive(false);
  tree->addComponent<Builder>();
  SceneObject& o = h.engine().adopt(std::move(tree));
  o.setActive(true);
  Builder* b = o.component<Builder>();
  ASSERT_NE(b->own, nullptr);
  EXPECT_EQ(b->own->ups, 1);
  EXPECT_EQ(b->child->ups, 1);
  o.setActive(false);
  EXPECT_EQ(b->own->downs, 1);
  EXPECT_EQ(b->child->downs, 1);
}

TEST(Lifecycle, ChildMovedAwayDuringActivationSkipsNoSibling) {
  Journal j;  // outlives the engine, whose teardown still writes to it
  test::Harness h;
  // Leaves its parent as soon as it is created, as an actor leaving its carrier does.
  struct Leaver : Behaviour {
    void onCreate() override { object().setParent(nullptr); }
  };
  auto tree = std::make_unique<SceneObject>("parent");
  tree->setActive(false);
  tree->addChild("a").addComponent<Leaver>();
  tree->addChild("b").addComponent<Recorder>(j, "b");
  tree->addChild("c").addComponent<Recorder>(j, "c");
  SceneObject& parent = h.engine().adopt(std::move(tree));
  parent.setActive(true);
  EXPECT_EQ(j, (Journal{"b:create", "b:enable", "c:create", "c:enable"}));
  ASSERT_NE(h.engine().find("a"), nullptr);
  EXPECT_EQ(h.engine().find("a")->parent(), nullptr);
  j.clear();
  // Deactivating skips no sibling either when one leaves in its disable step.
  struct DisableLeaver : Behaviour {
    void onDisable() override { object().setParent(nullptr); }
  };
  parent.child(0)->addComponent<DisableLeaver>();
  parent.setActive(false);
  // b is switched off, then comes back on as a root of its own; c, behind it, is still reached.
  EXPECT_EQ(j, (Journal{"b:disable", "b:enable", "c:disable"}));
  ASSERT_EQ(parent.childCount(), 1u);
  EXPECT_FALSE(parent.child(0)->isActiveInTree());
  EXPECT_TRUE(h.engine().find("b")->isActiveInTree()) << "b left the inactive parent";
}

TEST(Lifecycle, TeardownRunsEachDestroyStepOnceEvenWhenItSpawns) {
  Journal j;
  int destroys = 0;
  {
    test::Harness h;
    // A bubble that leaves a splash and a new bubble behind when it goes. The cap only keeps a
    // broken teardown from spinning for ever.
    struct Popper : Behaviour {
      int* destroys = nullptr;
      Journal* j = nullptr;
      void onDestroy() override {
        if (++*destroys > 50) return;
        engine().createObject("splash").addComponent<Recorder>(*j, "splash");
        auto& next = engine().createObject("bubble").addComponent<Popper>();
        next.destroys = destroys;
        next.j = j;
      }
    };
    h.make("before");
    auto& p = h.make("bubble").addComponent<Popper>();
    p.destroys = &destroys;
    p.j = &j;
    h.step();
  }
  EXPECT_EQ(destroys, 1);
  // Nothing made while the engine goes away is started only to be cut off unfinished.
  EXPECT_EQ(test::only(j, "splash:create").size(), test::only(j, "splash:destroy").size());
}

}  // namespace
}  // namespace bw
