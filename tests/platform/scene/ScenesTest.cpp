/*
 * Covers scene switching, world transforms and the object tree. Scenes are built by
 * FunctionSceneSource callbacks; the behaviours in them write to a shared Journal or bump
 * counters, so a test requests a load, steps the Harness to reach the end of the frame where the
 * switch takes place, and compares the order of what was written. The transform tests check world
 * values against hand-worked numbers or against freshWorld, and the hierarchy tests check lookup
 * order, inactive objects and the moves that are refused with a warning.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "support/Harness.h"
#include "support/Recorder.h"

namespace bw {
namespace {

using Journal = std::vector<std::string>;

// The source keeps a reference to the journal, which must outlive it, and its own copy of the
// label. Each load runs the callback and builds new roots, so the same scene can be entered again.
// prepareFrames is the number of frames an asynchronous load spends preparing.
std::shared_ptr<FunctionSceneSource> sceneOf(Journal& j, const std::string& label, int prepareFrames = 0) {
  return std::make_shared<FunctionSceneSource>(
      [&j, label] {
        std::vector<std::unique_ptr<SceneObject>> roots;
        roots.push_back(std::make_unique<SceneObject>(label + " root"));
        roots.back()->addComponent<test::Recorder>(j, label);
        return roots;
      },
      prepareFrames);
}

TEST(Scenes, LoadSwitchesAtEndOfFrameAndKeepsMarkedObjects) {
  Journal j;
  test::Harness h;
  auto& scenes = h.engine().scenes();
  scenes.add("A", sceneOf(j, "a"));
  scenes.add("B", sceneOf(j, "b"));
  // The order gives scenes their indices, so load(1) further down means B.
  scenes.setOrder({"A", "B"});
  ASSERT_TRUE(scenes.load("A"));
  EXPECT_TRUE(j.empty()) << "nothing happens before the end of the frame";
  h.step();
  EXPECT_EQ(j, (Journal{"a:create", "a:enable"}));
  SceneObject& kept = h.make("kept");
  kept.addComponent<test::Recorder>(j, "k");
  h.engine().keepAcrossScenes(&kept);
  h.step(3);
  EXPECT_NEAR(h.engine().time().timeSinceSceneLoad(), 3 * test::Harness::kFrame, 1e-6);

  j.clear();
  scenes.load(1);
  h.step();
  // The old scene still gets its whole frame and is taken down at the end of it. There is no
  // a:first because that was written during the three steps before the journal was cleared.
  EXPECT_EQ(test::only(j, "a:"), (Journal{"a:frame", "a:after", "a:disable", "a:destroy"}));
  EXPECT_EQ(test::only(j, "b:"), (Journal{"b:create", "b:enable"}));
  EXPECT_TRUE(test::only(j, "k:destroy").empty());
  EXPECT_EQ(h.engine().find("a root"), nullptr);
  EXPECT_NE(h.engine().find("kept"), nullptr);
  EXPECT_EQ(h.engine().scene().name(), "B");
  EXPECT_EQ(h.engine().scene().index(), 1);
  EXPECT_NEAR(h.engine().time().timeSinceSceneLoad(), 0, 1e-9);

  j.clear();
  scenes.reload();
  h.step();
  // One step holds the whole reload: B's first frame, its removal, and only then the creation of
  // its replacement. b:first shows up here since B had not had a frame before.
  EXPECT_EQ(test::only(j, "b:"),
            (Journal{"b:first", "b:frame", "b:after", "b:disable", "b:destroy", "b:create", "b:enable"}));
}

// Notes, on creation and on enable, which of the scene's objects it can find by name and by tag.
struct Looker : Behaviour {
  Journal* j = nullptr;
  std::string label;
  void look(const char* step) {
    for (const char* name : {"first", "second", "second's child"})
      if (engine().find(name)) j->push_back(label + ":" + step + " sees " + name);
    if (engine().findWithTag("Player")) j->push_back(label + ":" + step + " sees the tagged");
  }
  void onCreate() override { look("create"); }
  void onEnable() override { look("enable"); }
};

// Roots are created one after another in the file's order, but each of them, from its very
// creation, sees every object of the scene, those listed after it included.
TEST(Scenes, EveryRootOfALoadedSceneIsThereBeforeAnyIsCreated) {
  Journal j;
  test::Harness h;
  h.engine().scenes().add("Level", std::make_shared<FunctionSceneSource>([&j] {
                            std::vector<std::unique_ptr<SceneObject>> roots;
                            for (const char* name : {"first", "second"}) {
                              roots.push_back(std::make_unique<SceneObject>(name));
                              Looker& l = roots.back()->addComponent<Looker>();
                              l.j = &j;
                              l.label = name;
                            }
                            auto child = std::make_unique<SceneObject>("second's child");
                            child->setTag("Player");
                            // After the loop the last root is "second", so the tagged child hangs
                            // one level below a root that is created later than "first".
                            roots.back()->addChild(std::move(child));
                            return roots;
                          }));
  ASSERT_TRUE(h.engine().scenes().load("Level"));
  h.step();
  const Journal everything = {"sees first", "sees second", "sees second's child", "sees the tagged"};
  Journal expected;
  // The first root finishes its create and its enable before the second begins, and each step sees
  // all four: 2 x 2 x 4 = 16 entries.
  for (const char* label : {"first", "second"})
    for (const char* step : {":create ", ":enable "})
      for (const std::string& seen : everything) expected.push_back(label + std::string(step) + seen);
  EXPECT_EQ(j, expected);
}

// Keeps a routine and a repeated call going, counting what runs.
struct Ticker : Behaviour {
  int* runs = nullptr;
  void Tick() { ++*runs; }
  // Waits before it counts, so starting the routine adds nothing by itself; after that it adds one
  // a frame for as long as it is kept.
  Routine spin() {
    for (;;) {
      co_await nextFrame();
      ++*runs;
    }
  }
  void onCreate() override {
    // With no initial delay and a period of one frame, this adds one a step; together with the
    // routine a running Ticker makes two a step, hence the 6 in three steps below.
    callEvery(&Ticker::Tick, 0, test::Harness::kFrame);
    startRoutine(spin());
  }
};

TEST(Scenes, TheOldScenesRoutinesAndCallsStopAndTheKeptOnesGoOn) {
  test::Harness h;
  int oldRuns = 0, keptRuns = 0;
  auto& scenes = h.engine().scenes();
  scenes.add("A", std::make_shared<FunctionSceneSource>([&oldRuns] {
               std::vector<std::unique_ptr<SceneObject>> roots;
               for (int i = 0; i < 5; ++i) {
                 roots.push_back(std::make_unique<SceneObject>("ticker"));
                 roots.back()->addComponent<Ticker>().runs = &oldRuns;
               }
               return roots;
             }));
  scenes.add("B", std::make_shared<FunctionSceneSource>([] { return std::vector<std::unique_ptr<SceneObject>>{}; }));
  scenes.load("A");
  h.step();
  SceneObject& kept = h.make("kept");
  kept.addComponent<Ticker>().runs = &keptRuns;
  h.engine().keepAcrossScenes(&kept);
  h.step(2);
  scenes.load("B");
  h.step();
  // The counts are taken after the step that switched, so the old scene's last frame is already in
  // them.
  const int oldBefore = oldRuns, keptBefore = keptRuns;
  EXPECT_GT(oldBefore, 0);
  h.step(3);
  EXPECT_EQ(oldRuns, oldBefore);
  EXPECT_EQ(keptRuns, keptBefore + 6);
  // Stopping means removal: of six routines and six calls just the kept object's remain.
  EXPECT_EQ(h.engine().routines().count(), 1u);
  EXPECT_EQ(h.engine().delayedCalls().count(), 1u);
}

TEST(Scenes, AsyncLoadReportsProgressAndHoldsAtNinetyPercent) {
  Journal j;
  test::Harness h;
  h.engine().scenes().add("Slow", sceneOf(j, "slow", 4));
  auto op = h.engine().scenes().loadAsync("Slow");
  // Holds the load at 0.9 once the preparation is over, until the flag is set back.
  op->allowActivation = false;
  std::vector<float> progress;
  for (int i = 0; i < 8; ++i) {
    h.step();
    progress.push_back(op->progress);
  }
  // Four preparing frames share the first 0.9, so each adds 0.9 / 4 = 0.225; the last tenth is
  // left for the switch.
  EXPECT_THAT(progress, testing::Pointwise(testing::FloatNear(1e-6f),
                                           std::vector<float>{0.225f, 0.45f, 0.675f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f}));
  EXPECT_FALSE(op->done);
  EXPECT_TRUE(j.empty());
  op->allowActivation = true;
  h.step();
  EXPECT_TRUE(op->done);
  EXPECT_EQ(op->progress, 1.f);
  EXPECT_EQ(j, (Journal{"slow:create", "slow:enable"}));
}

TEST(Scenes, ASecondRequestWhileLoadingReplacesTheFirst) {
  Journal j;
  test::Harness h;
  h.engine().scenes().add("One", sceneOf(j, "one", 3));
  h.engine().scenes().add("Two", sceneOf(j, "two", 3));
  auto first = h.engine().scenes().loadAsync("One");
  h.step();
  auto second = h.engine().scenes().loadAsync("Two");
  // The first request is marked at the call, not at the next step, and it never becomes done.
  EXPECT_TRUE(first->superseded);
  h.step(5);
  EXPECT_TRUE(second->done);
  EXPECT_FALSE(first->done);
  EXPECT_EQ(h.engine().scene().name(), "Two");
  EXPECT_TRUE(test::only(j, "one:").empty());
}

TEST(Scenes, ASwitchWaitsUntilTheScenesContentIsAtHand) {
  Journal j;
  test::Harness h;
  auto& scenes = h.engine().scenes();
  scenes.add("A", sceneOf(j, "a"));
  scenes.add("B", sceneOf(j, "b", 2));
  bool bAtHand = false;
  std::vector<std::string> asked;
  // The gate is set on the Scenes type and not on one engine, and it refers to this test's locals;
  // hence it is cleared at the end.
  Scenes::setGate([&](const std::string& name) {
    asked.push_back(name);
    return name != "B" || bAtHand;
  });
  ASSERT_TRUE(scenes.load("A"));
  h.step();
  EXPECT_EQ(scenes.currentName(), "A");

  // An immediate switch waits, the old scene going on frame after frame.
  j.clear();
  ASSERT_TRUE(scenes.load("B"));
  h.step(5);
  EXPECT_EQ(scenes.currentName(), "A");
  EXPECT_TRUE(scenes.switchPending());
  EXPECT_THAT(j, ::testing::Each(::testing::StartsWith("a:")));
  // At least five questions in five steps: the gate is asked again while the switch waits, which
  // is how it finds out that the content has come.
  EXPECT_GE(std::count(asked.begin(), asked.end(), "B"), 5);
  bAtHand = true;
  h.step();
  EXPECT_EQ(scenes.currentName(), "B");

  // An asynchronous one does not start preparing until then: its progress stays at 0.
  bAtHand = false;
  ASSERT_TRUE(scenes.load("A"));
  h.step();
  EXPECT_EQ(scenes.currentName(), "A") << "A is at hand: the gate holds back only B";
  auto back = scenes.loadAsync("B");
  h.step(4);
  EXPECT_EQ(back->progress, 0.f);
  EXPECT_FALSE(back->done);
  bAtHand = true;
  h.step(4);
  EXPECT_TRUE(back->done);
  EXPECT_EQ(scenes.currentName(), "B");
  Scenes::setGate(nullptr);
}

TEST(Scenes, UnknownSceneWarnsAndKeepsTheCurrentOne) {
  test::Harness h;
  h.make("stays");
  EXPECT_FALSE(h.engine().scenes().load("Nowhere"));
  EXPECT_FALSE(h.engine().scenes().load(7));
  auto op = h.engine().scenes().loadAsync("Nowhere");
  h.step(2);
  EXPECT_FALSE(op->done);
  // One warning for each refused request: an unknown name, an index with no scene, and an unknown
  // name asked for asynchronously. The last still returns an operation, which never becomes done.
  EXPECT_EQ(h.warnings(), 3);
  EXPECT_NE(h.engine().find("stays"), nullptr);
}

TEST(Transform, WorldValuesFollowParentsAndReparentingKeepsOrNot) {
  test::Harness h;
  SceneObject& p = h.make("p");
  p.transform().setPosition({10, 0, 0});
  p.transform().setLocalScale({2, 2, 2});
  p.transform().setLocalRotationDegrees({0, 0, 90});
  SceneObject& c = h.make("c", &p);
  c.transform().setLocalPosition({1, 0, 0});
  // The child's offset is scaled, then turned, then moved: (1, 0, 0) becomes (2, 0, 0), then (0,
  // 2, 0), then (10, 2, 0).
  Vector3 w = c.transform().position();
  EXPECT_NEAR(w.x, 10, 1e-5);
  EXPECT_NEAR(w.y, 2, 1e-5);
  EXPECT_NEAR(c.transform().rotationDegrees().z, 90, 1e-3);

  // Keeping the world place means rewriting the local values: the parent's scale of 2 moves into
  // the child's own scale.
  c.setParent(nullptr, true);
  EXPECT_NEAR(c.transform().position().x, 10, 1e-5);
  EXPECT_NEAR(c.transform().position().y, 2, 1e-5);
  EXPECT_NEAR(c.transform().localScale().x, 2, 1e-5);

  SceneObject& d = h.make("d");
  d.transform().setPosition({1, 1, 0});
  // Here the locals stay and the world place changes: (1, 1, 0) scales to (2, 2, 0), turns to (-2,
  // 2, 0) and lands at (8, 2, 0).
  d.setParent(&p, false);
  EXPECT_EQ(d.transform().localPosition(), (Vector3{1, 1, 0}));
  Vector3 dw = d.transform().position();
  EXPECT_NEAR(dw.x, 8, 1e-5);
  EXPECT_NEAR(dw.y, 2, 1e-5);
  EXPECT_NEAR(p.transform().worldToLocal(dw).x, 1, 1e-5);
}

// World values computed afresh from the local ones up the chain, the way the engine composes them
// (the product of the scales up the chain, applied in the parent's rotated frame), to hold the kept
// ones against.
struct WorldPose {
  Vector3 position;
  Quaternion rotation;
  Vector3 scale;
};
// Climbs to the root, whose local values are its world values, and composes on the way back down.
// It reads none of the kept world values, so a stale one cannot hide in the comparison.
WorldPose freshWorld(const SceneObject& o) {
  const Transform& t = o.transform();
  if (!o.parent()) return {t.localPosition(), t.localRotation(), t.localScale()};
  const WorldPose p = freshWorld(*o.parent());
  return {p.position + p.rotation * Vector3::scale(p.scale, t.localPosition()),
          (p.rotation * t.localRotation()).normalized(), Vector3::scale(p.scale, t.localScale())};
}

TEST(Transform, KeptWorldValuesFollowEveryChangeUpTheChain) {
  test::Harness h;
  SceneObject& top = h.make("top");
  SceneObject& mid = h.make("mid", &top);
  SceneObject& leaf = h.make("leaf", &mid);
  SceneObject& other = h.make("other");
  other.transform().setLocalPosition({-4, 3, 0});
  other.transform().setLocalRotationDegrees({0, 0, 30});
  leaf.transform().setLocalPosition({1, 2, 0});
  // The changes run in order on the same objects, each starting from what the previous ones left;
  // moving an entry changes what the later ones test.
  const struct {
    const char* what;
    std::function<void()> change;
  } changes[] = {
      {"top moves",
       [&] {
         top.transform().setLocalPosition({5, 0, 0});
       }},
      {"top turns",
       [&] {
         top.transform().setLocalRotationDegrees({0, 0, 90});
       }},
      {"top grows",
       [&] {
         top.transform().setLocalScale({2, 3, 1});
       }},
      {"mid moves in the world",
       [&] {
         mid.transform().setPosition({0, 7, 0});
       }},
      {"mid turns in the world", [&] { mid.transform().setRotation(Quaternion::fromDegrees(0, 0, 45)); }},
      {"mid translates",
       [&] {
         mid.transform().translate({1, 1, 0});
       }},
      {"mid rotates",
       [&] {
         mid.transform().rotate({0, 0, 10});
       }},
      {"mid changes parent keeping its place", [&] { mid.setParent(&other, true); }},
      {"other moves",
       [&] {
         other.transform().setPosition({2, 2, 0});
       }},
      {"mid changes parent keeping its locals", [&] { mid.setParent(&top, false); }},
      {"mid becomes a root", [&] { mid.setParent(nullptr, false); }},
      {"leaf moves to the top", [&] { leaf.setParent(&top, true); }},
      {"leaf grows",
       [&] {
         leaf.transform().setLocalScale({0.5f, 0.5f, 1});
       }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    (void)leaf.transform().position();  // the values are kept before each change
    c.change();
    const WorldPose want = freshWorld(leaf);
    const Vector3 p = leaf.transform().position();
    const Quaternion q = leaf.transform().rotation();
    const Vector3 s = leaf.transform().worldScale();
    EXPECT_NEAR(p.x, want.position.x, 1e-4);
    EXPECT_NEAR(p.y, want.position.y, 1e-4);
    // q and -q are the same rotation, so the check is that their dot product is 1 in size rather
    // than that the components match.
    EXPECT_NEAR(
        std::fabs(q.x * want.rotation.x + q.y * want.rotation.y + q.z * want.rotation.z + q.w * want.rotation.w), 1,
        1e-5);
    EXPECT_NEAR(s.x, want.scale.x, 1e-5);
    EXPECT_NEAR(s.y, want.scale.y, 1e-5);
  }
}

TEST(Transform, TreeJoiningUnderAParentIsPlacedUnderIt) {
  test::Harness h;
  SceneObject& p = h.make("p");
  p.transform().setLocalPosition({3, 0, 0});
  auto tree = std::make_unique<SceneObject>("tree");
  SceneObject& inner = tree->addChild("inner");
  inner.transform().setLocalPosition({0, 1, 0});
  // Reading the position while the tree is detached lets a world value be kept; adopting has to
  // drop it, or (0, 1, 0) would come back instead of (3, 1, 0).
  EXPECT_EQ(inner.transform().position(), (Vector3{0, 1, 0}));
  h.engine().adopt(std::move(tree), &p);
  EXPECT_EQ(inner.transform().position(), (Vector3{3, 1, 0}));
}

TEST(Transform, EulerRoundTrip) {
  for (Vector3 e : {Vector3{0, 0, 0}, Vector3{0, 0, 45}, Vector3{30, 0, 0}, Vector3{0, 60, 0}, Vector3{10, 20, 30},
                    Vector3{0, 0, 270}}) {
    // Angles come back in the positive form, 270 and not -90, since the values are compared
    // directly.
    Vector3 back = Quaternion::fromDegrees(e).rotationDegrees();
    EXPECT_NEAR(back.x, e.x, 1e-3);
    EXPECT_NEAR(back.y, e.y, 1e-3);
    EXPECT_NEAR(back.z, e.z, 1e-3);
  }
  Vector3 v = Quaternion::fromDegrees(0, 0, 90) * Vector3{1, 0, 0};
  EXPECT_NEAR(v.y, 1, 1e-6);
}

TEST(Hierarchy, LookupsFollowDepthFirstOrder) {
  test::Harness h;
  SceneObject& a = h.make("a");
  a.setTag("Villager");
  SceneObject& a1 = h.make("a1", &a);
  a1.setTag("Villager");
  SceneObject& hidden = h.make("hidden", &a1);
  hidden.setTag("Villager");
  hidden.setActive(false);
  SceneObject& b = h.make("b");
  b.setTag("Villager");
  h.make("board", &h.make("Wrapper", &b));

  // A tree is finished before the next root: a, its child a1, then b. The inactive object is left
  // out.
  EXPECT_EQ(h.engine().findAllWithTag("Villager"), (std::vector<SceneObject*>{&a, &a1, &b}));
  EXPECT_EQ(h.engine().findWithTag("Villager"), &a);
  EXPECT_EQ(h.engine().find("hidden"), nullptr);
  EXPECT_EQ(h.engine().find("hidden", true), &hidden);
  EXPECT_NE(b.findChild("Wrapper/board"), nullptr);
  EXPECT_EQ(b.findChild("Wrapper/nothing"), nullptr);
  EXPECT_EQ(a.findChild("a1/hidden"), &hidden) << "child paths find inactive children";

  struct Marker : Behaviour {};
  hidden.addComponent<Marker>();
  b.addComponent<Marker>();
  a1.addComponent<Marker>();
  // Under a the markers sit on a1 and the inactive hidden: 1 without inactive objects, 2 with
  // them. b's marker adds one to each in the engine-wide counts.
  EXPECT_EQ(a.findAllInSubtree<Marker>().size(), 1u);
  EXPECT_EQ(a.findAllInSubtree<Marker>(true).size(), 2u);
  // The search starts at the object itself, and being inactive does not rule it out.
  EXPECT_EQ(hidden.findInAncestors<Marker>(), hidden.component<Marker>());
  EXPECT_EQ(h.engine().findComponents<Marker>().size(), 2u);
  EXPECT_EQ(h.engine().findComponents<Marker>(true).size(), 3u);
}

TEST(Hierarchy, SiblingOrderAndCycleRefused) {
  test::Harness h;
  SceneObject& p = h.make("p");
  SceneObject& x = h.make("x", &p);
  SceneObject& y = h.make("y", &p);
  y.setSiblingIndex(0);
  EXPECT_EQ(p.child(0), &y);
  EXPECT_EQ(x.siblingIndex(), 1);
  // x is a child of p, so this would close a loop; the call warns and leaves p a root.
  p.setParent(&x);
  EXPECT_EQ(p.parent(), nullptr);
  EXPECT_EQ(h.warnings(), 1);
}

TEST(Hierarchy, DetachedRootCannotBeReparentedAndNothingBreaks) {
  test::Harness h;
  SceneObject& placed = h.make("placed");
  auto loose = std::make_unique<SceneObject>("loose");
  SceneObject other("other");
  // A detached tree's root belongs to whoever holds it: it goes into a scene through adopt or
  // addChild, never by being moved.
  loose->setParent(&other);
  loose->setParent(&placed);
  EXPECT_EQ(loose->parent(), nullptr);
  EXPECT_EQ(placed.childCount(), 0u);
  EXPECT_EQ(other.childCount(), 0u);
  // One warning for each refused move; neither object took the tree in.
  EXPECT_EQ(h.warnings(), 2);
  EXPECT_EQ(h.engine().find("loose"), nullptr);
  // A child of a detached tree still moves into the scene and is created there.
  SceneObject& inner = loose->addChild("inner");
  inner.setParent(&placed);
  EXPECT_EQ(inner.parent(), &placed);
  EXPECT_EQ(inner.engine(), &h.engine());
  EXPECT_EQ(loose->childCount(), 0u);
}

}  // namespace
}  // namespace bw
