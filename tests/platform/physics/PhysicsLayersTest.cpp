#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "PhysicsTestSupport.h"
#include "platform/content/Content.h"
#include "platform/content/Resources.h"
#include "platform/io/Log.h"
#include "platform/loop/Engine.h"
#include "platform/physics/Body.h"
#include "platform/physics/PhysicsLayers.h"

namespace bw::test::physics {
namespace {

namespace fs = std::filesystem;

// Four triggers on one spot: a0 and a1 on layer 0, b on layer 1, c on layer 2.
struct Crowd {
  Harness h;
  Journal j;
  Crowd() {
    for (auto [name, layer] : {std::pair{"a0", 0}, {"a1", 0}, {"b", 1}, {"c", 2}}) {
      SceneObject& o = h.make(name);
      o.setLayer(layer);
      o.addComponent<SphereCollider>(0.5f).setTrigger(true);
      o.addComponent<ContactRecorder>(j, "r");
    }
  }
  // The pairs that entered, each as "x+y" with the names in order.
  std::vector<std::string> entered() const {
    std::vector<std::string> out;
    for (const TriggerCall& c : j) {
      std::string who = c.who.substr(0, c.who.find('/'));
      if (c.enter && who < c.other) out.push_back(who + "+" + c.other);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST(PhysicsLayers, OnlyTheListedPairsOfLayersTouch) {
  const struct {
    const char* what;
    std::vector<LayerPair> pairs;  // none: no PhysicsLayers in the scene
    bool placed;
    std::vector<std::string> entered;
    std::size_t tested;
  } cases[] = {
      {"no matrix: every pair", {}, false, {"a0+a1", "a0+b", "a0+c", "a1+b", "a1+c", "b+c"}, 6},
      {"0 with 1", {{0, 1}}, true, {"a0+b", "a1+b"}, 2},
      {"1 with 0, as the other way round", {{1, 0}}, true, {"a0+b", "a1+b"}, 2},
      {"0 with itself and 2", {{0, 0}, {2, 0}}, true, {"a0+a1", "a0+c", "a1+c"}, 3},
      {"an empty list keeps every layer apart", {}, true, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Crowd crowd;
    if (c.placed) crowd.h.make("layers").addComponent<PhysicsLayers>().setPairs(c.pairs);
    crowd.h.step(2);
    EXPECT_EQ(crowd.entered(), c.entered);
    EXPECT_EQ(Physics::of(crowd.h.engine()).pairCount(), c.tested) << "pairs kept apart are not tested at all";
  }
}

TEST(PhysicsLayers, ChangingALayerOrTheMatrixEndsAndStartsContacts) {
  Crowd crowd;
  SceneObject& layers = crowd.h.make("layers");
  layers.addComponent<PhysicsLayers>().setPairs({{0, 1}});
  crowd.h.step();
  SceneObject& b = *crowd.h.engine().find("b");
  crowd.j.clear();
  b.setLayer(2);
  crowd.h.step();
  EXPECT_EQ(texts(crowd.j), (std::vector<std::string>{"a0/r -b", "b/r -a0", "a1/r -b", "b/r -a1"}));
  crowd.j.clear();
  b.setLayer(1);
  crowd.h.step();
  EXPECT_EQ(crowd.entered(), (std::vector<std::string>{"a0+b", "a1+b"}));

  // Without the matrix every pair touches again.
  crowd.j.clear();
  layers.setActive(false);
  crowd.h.step();
  EXPECT_EQ(crowd.entered(), (std::vector<std::string>{"a0+a1", "a0+c", "a1+c", "b+c"}));
  EXPECT_EQ(Physics::of(crowd.h.engine()).pairCount(), 6u);
}

TEST(PhysicsLayers, LayersOutsideTheSixteenAreWarnedAbout) {
  Crowd crowd;
  crowd.h.engine().find("c")->setLayer(16);
  crowd.h.make("layers").addComponent<PhysicsLayers>().setPairs({{0, 2}, {2, 16}});
  crowd.h.step();
  EXPECT_EQ(crowd.entered(), std::vector<std::string>{});
  EXPECT_EQ(crowd.h.warnings(), 2);
}

TEST(PhysicsLayers, OverlapQueriesKeepTheirOwnLayerMask) {
  Crowd crowd;
  crowd.h.make("layers").addComponent<PhysicsLayers>().setPairs({{0, 1}});
  Physics& physics = Physics::of(crowd.h.engine());
  EXPECT_EQ(physics.overlapping({0, 0, 0}, 0.1f).size(), 4u);
  auto onTwo = physics.overlapping({0, 0, 0}, 0.1f, 1 << 2);
  ASSERT_EQ(onTwo.size(), 1u);
  EXPECT_EQ(onTwo[0]->object().name(), "c");
}

// A trigger whose partner layer holds no collider drifts alone for a while; then a partner turns up
// under it, switched on or moved onto the partner layer, next to another that sits where the
// trigger was long ago. Only the one it overlaps now is met, on the next step, and it is left on the
// frame their shapes part; overlap queries see the trigger where it is all along.
TEST(PhysicsLayers, ATriggerThatDriftedAloneMeetsAPartnerWhereItIsNow) {
  for (bool byLayer : {false, true}) {
    for (int late = 0; late < 70; late += 9) {
      SCOPED_TRACE(std::string(byLayer ? "moved onto the layer " : "switched on ") + std::to_string(late) +
                   " frames after the trigger reached it");
      Harness h;
      Journal j;
      h.make("layers").addComponent<PhysicsLayers>().setPairs({{0, 1}});
      // A creeps 0.025 per frame and first overlaps Here (both r 0.5) on frame 120.
      SceneObject& a = placeAt(h.make("A"), {-3.9876f, 0, 0});
      a.addComponent<SphereCollider>(0.5f).setTrigger(true);
      a.addComponent<Body>().setVelocity({1.5f, 0, 0});
      a.addComponent<ContactRecorder>(j, "a");
      SceneObject& here = h.make("Here");
      SceneObject& there = placeAt(h.make("There"), {-3.9876f, 0, 0});
      std::vector<Collider*> partners;
      for (SceneObject* o : {&here, &there}) {
        partners.push_back(&o->addComponent<SphereCollider>(0.5f));
        o->setLayer(byLayer ? 2 : 1);
        partners.back()->setEnabled(byLayer);
      }
      Physics& physics = Physics::of(h.engine());
      for (int frame = 0; frame < 120 + late; ++frame) {
        h.step(1);
        const float x = a.transform().position().x;
        const auto seen = physics.overlapping({x + 0.49f, 0, 0}, 0, 1 << 0);
        ASSERT_EQ(seen.size(), 1u) << "frame " << frame;
        ASSERT_TRUE(physics.overlapping({x - 0.6f, 0, 0}, 0, 1 << 0).empty()) << "frame " << frame;
      }
      ASSERT_TRUE(j.empty());
      for (std::size_t i = 0; i < partners.size(); ++i) {
        if (byLayer) {
          partners[i]->object().setLayer(1);
        } else {
          partners[i]->setEnabled(true);
        }
      }
      h.step(1);
      EXPECT_EQ(texts(j), std::vector<std::string>{"A/a +Here"});
      std::int64_t expectedExit = -1;
      while (expectedExit < 0 && h.engine().time().frameCount() < 400) {
        h.step(1);
        if (a.transform().position().x > 1) expectedExit = h.engine().time().frameCount();
      }
      ASSERT_EQ(j.size(), 2u);
      EXPECT_EQ(j[1].text(), "A/a -Here");
      EXPECT_EQ(j[1].frame, expectedExit);
    }
  }
}

TEST(PhysicsLayers, ReadFromTheSceneFile) {
  Harness h;
  auto file = Content::parse("scenes/Layers.json", R"({"objects": [
    {"name": "Physics", "components": [{"type": "PhysicsLayers", "pairs": [{"a": 3, "b": 4}]}]}]})");
  auto roots = file->buildScene();
  ASSERT_EQ(roots.size(), 1u);
  auto* layers = roots[0]->component<PhysicsLayers>();
  ASSERT_NE(layers, nullptr);
  ASSERT_EQ(layers->pairs().size(), 1u);
  EXPECT_EQ(layers->pairs()[0].a.value, 3);
  EXPECT_EQ(layers->pairs()[0].b.value, 4);
  EXPECT_EQ(h.warnings(), 0);
}

// A content folder of the test's own with a names file, removed at the end of the test.
struct NamedLayers {
  fs::path dir = fs::temp_directory_path() / ("bw-layer-names-" + std::to_string(::getpid()));
  explicit NamedLayers(const std::string& names) {
    fs::create_directories(dir);
    std::ofstream(dir / "PhysicsLayers.json", std::ios::binary) << names;
    Engine::current().resources().setRoots({dir});
  }
  ~NamedLayers() {
    Engine::current().resources().setRoots({});
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// Objects and the matrix say "hero" or 1 alike; a name the file lacks, a name given twice and a
// list longer than the matrix's sixteen are each reported once, naming the file and the place.
TEST(PhysicsLayers, LayersAreWrittenByTheirNamesOrNumbers) {
  const struct {
    const char* what;
    std::string names;
    std::string layer;                  // the object's "layer"
    std::string pairA;                  // the matrix's first layer
    int layerNumber;                    // what the object ends on (0: left as it was)
    int pairNumber;                     // what the pair's first layer ends on (0: left as it was)
    std::vector<std::string> warnings;  // parts each warning holds, in order
  } cases[] = {
      {"by name", R"({"layers": ["default", "hero", "bubbles"]})", R"("bubbles")", R"("hero")", 2, 1, {}},
      {"by number", R"({"layers": ["default", "hero", "bubbles"]})", "2", "1", 2, 1, {}},
      {"a name the file lacks",
       R"({"layers": ["default", "hero"]})",
       R"("ghosts")",
       R"("boss")",
       0,
       0,
       {"scenes/Named.json: /objects/0/layer: no layer called \"ghosts\" in PhysicsLayers.json (default, hero)",
        "/objects/0/components/0/pairs/0/a: no layer called \"boss\""}},
      {"a name given twice keeps its first place",
       R"({"layers": ["default", "hero", "hero", "bubbles"]})",
       R"("bubbles")",
       R"("hero")",
       3,
       1,
       {"PhysicsLayers.json: /layers/2: the layer name \"hero\" is given twice"}},
      {"more names than layers",
       R"({"layers": ["a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9", "b0", "b1", "b2", "b3", "b4", "b5", "b6"]})",
       R"("b5")",
       R"("b6")",
       15,
       0,
       {"PhysicsLayers.json: /layers/16: at most 16 layers are named", "no layer called \"b6\""}},
      {"no names file at all", "", R"("hero")", "1", 0, 1, {"no layer called \"hero\" in PhysicsLayers.json"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    std::optional<NamedLayers> folder;
    if (!c.names.empty()) folder.emplace(c.names);
    auto file =
        Content::parse("scenes/Named.json", R"({"objects": [{"name": "Physics", "layer": )" + c.layer +
                                                R"(, "components": [{"type": "PhysicsLayers", "pairs": [{"a": )" +
                                                c.pairA + R"(, "b": 0}]}]}]})");
    auto roots = file->buildScene();
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0]->layer(), c.layerNumber);
    auto* layers = roots[0]->component<PhysicsLayers>();
    ASSERT_NE(layers, nullptr);
    ASSERT_EQ(layers->pairs().size(), 1u);
    EXPECT_EQ(layers->pairs()[0].a.value, c.pairNumber);
    const std::vector<std::string> warned = h.log().messages(LogLevel::Warning);
    ASSERT_EQ(warned.size(), c.warnings.size()) << ::testing::PrintToString(warned);
    for (std::size_t i = 0; i < warned.size(); ++i)
      EXPECT_NE(warned[i].find(c.warnings[i]), std::string::npos) << warned[i];
  }
}

}  // namespace
}  // namespace bw::test::physics
