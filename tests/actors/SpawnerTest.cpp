/*
 * Tests the spawner, which makes copies of its templates in order once it has reached the top edge
 * of the view, and counts the villagers it is going to make in GameConfig::Multiplier as soon as
 * it is created. Each test fills in a detached spawner, adopts it into the harness's engine and
 * steps in frames of 1/64 s, so delays come out as exact frame numbers. A repeating spawner makes
 * its whole list once per cycle and then the first entry once more, while a one-shot makes the
 * first entry alone; nearly all expected names and totals follow from that. GameConfig is static
 * state shared between tests, so the fixture restores it after each one.
 */
#include "actors/ArchetypeSpawner.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "actors/VillagerObject.h"
#include "core/GameConfig.h"
#include "platform/content/Resources.h"
#include "platform/loop/Engine.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/SceneObject.h"
#include "support/CaseName.h"
#include "support/Harness.h"
#include "support/PlayField.h"

namespace bw {

struct ArchetypeSpawnerProbe {
  static int spawnCount(const ArchetypeSpawner& s) { return s._spawnCount; }
  static bool spriteReplaced(const ArchetypeSpawner& s) { return s._spriteReplaced; }
  static SceneObject* spawnObject(const ArchetypeSpawner& s) { return s._spawnObject.get(); }
};

namespace {

// A binary fraction, so that delays in quarter seconds are whole numbers of exact frames.
constexpr float kDt = 1.f / 64;

// The field of the actor tests: the view runs y -9.6..9.6, so a spawner below y 9.6 has reached
// the top edge, and one below y -32.64 (viewport -1.2) is far below the screen.
class SpawnerTest : public ::testing::Test {
 protected:
  void SetUp() override { test::startPlayField(h); }
  // Multiplier and GamePaused are static and outlive the harness. Without this, a villager total
  // or a pause left by one test would leak into the next.
  void TearDown() override { GameConfig::RestoreStartValuesForTesting(); }

  // A template whose copies are named after it; a villager one carries the stand-in villager.
  ObjectTemplate prefab(const std::string& name, bool villager = false, Vector3 turn = {}) {
    // The name, flag and rotation are captured by value because the template runs this function
    // later, when the spawner makes a copy, long after prefab has returned.
    return ObjectTemplate(name, [this, name, villager, turn] {
      auto o = std::make_unique<SceneObject>(name);
      o->transform().setLocalRotationDegrees(turn);
      if (villager) {
        o->setTag("Villager");
        o->addComponent<VillagerObject>();
      }
      return o;
    });
  }

  // Runs setup before the spawner is adopted, because adoption already counts the villagers and
  // adds the renderer from the fields as they are then. The returned reference is good only while
  // the spawner exists; tests that run a sequence to its end ask spawnerExists instead.
  template <class Setup>
  ArchetypeSpawner& makeSpawner(Vector3 at, Setup&& setup, SceneObject* parent = nullptr) {
    auto tree = std::make_unique<SceneObject>("Spawner");
    tree->transform().setLocalPosition(at);
    auto& s = tree->addComponent<ArchetypeSpawner>();
    setup(s);
    h.engine().adopt(std::move(tree), parent);
    return s;
  }

  // Names of the spawned objects in the scene, in the order they were made.
  std::vector<std::string> spawned() {
    std::vector<std::string> names;
    h.engine().visitAll(false, [&](const SceneObject& o) {
      // Matches names that start with "t" and have exactly two characters, so this works for t0 to
      // t9; an entry named "t10" would be missed. Spawned objects that have left the scene are not
      // listed.
      if (o.name().rfind("t", 0) == 0 && o.name().size() == 2) names.push_back(o.name());
      return true;
    });
    return names;
  }
  int villagersInScene() { return int(h.engine().findComponents<VillagerObject>().size()); }
  bool spawnerExists() { return h.engine().find("Spawner", true) != nullptr; }

  test::Harness h;
};

// made is the full list of expected names: entries times cycles, plus the first entry once more
// when repeating. Three entries and one cycle give 3 + 1 = 4, two entries and two cycles give 5,
// and zero cycles leave just the closing one.
struct Sequence {
  const char* name;
  bool repeating;
  int repeatCount;
  int entries;
  std::vector<std::string> made;
};

// GoogleTest finds this through the struct's namespace, so it has to stay beside the struct.
// Without it a failing case would print its parameter as raw bytes.
void PrintTo(const Sequence& c, std::ostream* os) { *os << c.name; }

class SpawnSequence : public SpawnerTest, public ::testing::WithParamInterface<Sequence> {};

TEST_P(SpawnSequence, MakesTheTemplatesInOrderThenGoesAway) {
  const Sequence& c = GetParam();
  makeSpawner({0, 5, 0}, [&](ArchetypeSpawner& s) {
    s.SpawnRepeating = c.repeating;
    s.SpawnRepeatCount = c.repeatCount;
    for (int i = 0; i < c.entries; ++i) s.SpawnedObjects.push_back({prefab("t" + std::to_string(i)), false, 0.25f});
  });
  // 640 frames are 10 s, well beyond the longest case: five spawns 0.25 s apart.
  h.step(64 * 10, kDt);
  EXPECT_EQ(spawned(), c.made);
  EXPECT_FALSE(spawnerExists());
  EXPECT_EQ(h.warnings(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SpawnSequence,
                         ::testing::Values(Sequence{"ThreeEntriesOneCycle", true, 1, 3, {"t0", "t1", "t2", "t0"}},
                                           Sequence{"OneEntryTwoCycles", true, 2, 1, {"t0", "t0", "t0"}},
                                           Sequence{"TwoEntriesTwoCycles", true, 2, 2, {"t0", "t1", "t0", "t1", "t0"}},
                                           Sequence{"RepeatingWithoutCycles", true, 0, 3, {"t0"}},
                                           Sequence{"OneShotOfThree", false, 0, 3, {"t0"}}),
                         test::ByName{});

TEST_F(SpawnerTest, WaitsForTheTopEdgeThenSpawnsAfterTheDelays) {
  ArchetypeSpawner& s = makeSpawner({0, 12, 0}, [&](ArchetypeSpawner& sp) {
    sp.SpawnRepeating = true;
    sp.SpawnRepeatCount = 1;
    sp.SpawnDelay = 1;
    sp.SpawnedObjects = {{prefab("t0"), false, 0.5f}, {prefab("t1"), false, 0.25f}};
  });
  // Three seconds pass, more than the 1 s delay, so a timer that ran above the edge would spawn at
  // once after the move below. The first spawn 64 frames after the move shows that it did not.
  h.step(64 * 3, kDt);
  EXPECT_TRUE(spawned().empty()) << "above the top edge";

  s.transform().setPosition({0, 9, 0});
  std::vector<std::pair<std::string, std::int64_t>> madeAt;
  const std::int64_t start = h.engine().time().frameCount();
  // One frame at a time, noting the newest name whenever the list grows. This relies on at most
  // one spawn a frame, which the delays here ensure.
  for (int i = 0; i < 64 * 4; ++i) {
    const std::size_t before = spawned().size();
    h.step(1, kDt);
    const auto names = spawned();
    if (names.size() > before) madeAt.emplace_back(names.back(), h.engine().time().frameCount() - start);
  }
  // 1 s to the first, then t0's 0.5 s, t1's 0.25 s, and t0's 0.5 s again; frames count from one.
  const std::vector<std::pair<std::string, std::int64_t>> expected = {{"t0", 64}, {"t1", 96}, {"t0", 112}};
  // At 64 frames a second, 1 s is frame 64, t0's 0.5 s adds 32 to make 96, and t1's 0.25 s adds 16
  // to make 112. An entry's delay is the wait after it, not before it.
  EXPECT_EQ(madeAt, expected);
}

TEST_F(SpawnerTest, WhilePausedTheTimerStandsStill) {
  makeSpawner({0, 5, 0}, [&](ArchetypeSpawner& s) {
    s.SpawnRepeating = true;
    s.SpawnRepeatCount = 1;
    s.SpawnDelay = 0.5f;
    s.SpawnedObjects = {{prefab("t0"), false, 0}};
  });
  // The delay of 0.5 s is 32 frames. 16 are counted here, the 64 paused ones are not, and 15 more
  // make 31, one short. The last two steps pass the mark.
  h.step(16, kDt);
  GameConfig::GamePaused = true;
  h.step(64, kDt);
  EXPECT_TRUE(spawned().empty());
  GameConfig::GamePaused = false;
  h.step(15, kDt);
  EXPECT_TRUE(spawned().empty()) << "a quarter second was counted before the pause, less than that after it";
  h.step(2, kDt);
  EXPECT_EQ(spawned().size(), 2u) << "the first spawn and, with no delay after it, the closing one";
}

// One flag per entry tells whether it is a villager. The expected total is the number of villager
// entries times the cycles, plus one if the first entry is a villager: {true, false, true} over
// two cycles gives 2 * 2 + 1 = 5. A one-shot counts its first entry alone, whatever its
// repeatCount.
struct Total {
  const char* name;
  bool repeating;
  int repeatCount;
  std::vector<bool> villagerEntries;
  int expected;
};

void PrintTo(const Total& c, std::ostream* os) { *os << c.name; }

class VillagerTotal : public SpawnerTest, public ::testing::WithParamInterface<Total> {};

TEST_P(VillagerTotal, CountsExactlyTheVillagersTheSequenceMakes) {
  const Total& c = GetParam();
  // Starts at y 30, above the top edge, so the total can be read before anything is spawned.
  makeSpawner({0, 30, 0}, [&](ArchetypeSpawner& s) {
    s.SpawnRepeating = c.repeating;
    s.SpawnRepeatCount = c.repeatCount;
    for (std::size_t i = 0; i < c.villagerEntries.size(); ++i)
      s.SpawnedObjects.push_back({prefab("t" + std::to_string(i), c.villagerEntries[i]), false, 0.25f});
  });
  EXPECT_EQ(GameConfig::Multiplier, c.expected) << "counted on creation, before anything is made";

  ArchetypeSpawner* s = h.engine().find("Spawner")->component<ArchetypeSpawner>();
  // Brings the spawner below the top edge, which starts the sequence. The 20 s that follow cover
  // the longest case, seven spawns 0.25 s apart.
  s->transform().setPosition({0, 5, 0});
  h.step(64 * 20, kDt);
  EXPECT_EQ(villagersInScene(), c.expected);
  // If each spawned villager also counted itself, as one placed by hand does, the total would come
  // out twice as high.
  EXPECT_EQ(GameConfig::Multiplier, c.expected) << "spawned villagers do not count themselves again";
}

INSTANTIATE_TEST_SUITE_P(Cases, VillagerTotal,
                         ::testing::Values(Total{"FirstEntryRepeatsOnceMore", true, 3, {true}, 4},
                                           Total{"LaterEntriesRepeatCycles", true, 3, {false, true}, 3},
                                           Total{"MixedList", true, 2, {true, false, true}, 5},
                                           Total{"RepeatingWithoutCycles", true, 0, {true, true}, 1},
                                           Total{"OneShotCountsItsFirstEntryOnly", false, 5, {false, true}, 0},
                                           Total{"OneShotVillager", false, 0, {true, true}, 1},
                                           Total{"NoVillagers", true, 2, {false, false}, 0}),
                         test::ByName{});

TEST_F(SpawnerTest, AVillagerPlacedByHandStillCountsItself) {
  auto tree = std::make_unique<SceneObject>("Placed");
  tree->setTag("Villager");
  tree->addComponent<VillagerObject>();
  h.engine().adopt(std::move(tree));
  // A villager placed by hand is in no spawner's total, so it adds itself to Multiplier by its
  // first frame.
  h.step(1, kDt);
  EXPECT_EQ(GameConfig::Multiplier, 1);
}

TEST_F(SpawnerTest, FarBelowTheScreenItGoesAfterSpawningAndGivesBackTheVillagersItWillNotMake) {
  makeSpawner({0, -40, 0}, [&](ArchetypeSpawner& s) {
    s.SpawnRepeating = true;
    s.SpawnRepeatCount = 2;
    s.SpawnedObjects = {{prefab("t0", true), false, 0.25f}};
  });
  // One villager entry over two cycles plus the closing spawn: 1 * 2 + 1 = 3.
  EXPECT_EQ(GameConfig::Multiplier, 3);
  h.step(64 * 5, kDt);
  EXPECT_FALSE(spawnerExists());
  // The one villager it made counts; being far below the screen as well, it has gone too.
  EXPECT_EQ(villagersInScene(), 0);
  // One of the three counted villagers was made and the two that never will be are taken off
  // again: 3 - 2 = 1. Otherwise the total would hold villagers nobody could ever meet.
  EXPECT_EQ(GameConfig::Multiplier, 1);
}

TEST_F(SpawnerTest, AfterSpawnPictureEndsARepeatingSpawnerForGood) {
  auto picture = Sprite::solid(4, 4, Color::white(), "done");
  ArchetypeSpawner& s = makeSpawner({0, 5, 0}, [&](ArchetypeSpawner& sp) {
    sp.SpawnRepeating = true;
    sp.SpawnRepeatCount = 1;
    // With this picture set the spawner stays in the scene after its sequence and shows the
    // picture, where it would otherwise go away.
    sp.SpriteAfterSpawn = picture;
    sp.SpawnedObjects = {{prefab("t0", true), false, 0.25f}, {prefab("t1"), false, 0.25f}};
  });
  EXPECT_EQ(GameConfig::Multiplier, 2);
  // The sequence takes under a second; the rest of the 30 s shows that the spawner left standing
  // does not begin again.
  h.step(64 * 30, kDt);
  EXPECT_EQ(spawned(), (std::vector<std::string>{"t0", "t1", "t0"}));
  ASSERT_TRUE(spawnerExists());
  EXPECT_TRUE(ArchetypeSpawnerProbe::spriteReplaced(s));
  EXPECT_EQ(s.object().component<SpriteRenderer>()->sprite, picture);
  EXPECT_EQ(villagersInScene(), GameConfig::Multiplier);
}

TEST_F(SpawnerTest, AnEmptyListWarnsOnceAndTheSpawnerStays) {
  for (bool repeating : {false, true}) {
    // A harness of its own for each round keeps the logs apart, so the whole warning list can be
    // compared with a single message.
    test::Harness fresh;
    test::startPlayField(fresh);
    auto tree = std::make_unique<SceneObject>("Empty");
    tree->transform().setLocalPosition({0, 5, 0});
    tree->addComponent<ArchetypeSpawner>().SpawnRepeating = repeating;
    fresh.engine().adopt(std::move(tree));
    // Three seconds are 192 frames, so a warning repeated each frame would show up as a longer
    // list.
    fresh.step(64 * 3, kDt);
    EXPECT_EQ(fresh.log().messages(LogLevel::Warning), std::vector<std::string>{"No prefabs to spawn from Empty!!"})
        << (repeating ? "repeating" : "one-shot");
    EXPECT_NE(fresh.engine().find("Empty"), nullptr);
  }
}

TEST_F(SpawnerTest, AMissingTemplateIsSkippedAndTheSequenceGoesOn) {
  makeSpawner({0, 5, 0}, [&](ArchetypeSpawner& s) {
    s.SpawnRepeating = true;
    s.SpawnRepeatCount = 1;
    // The middle entry is an empty template. Its turn yields no object and no warning, and the
    // closing spawn of t0 still follows.
    s.SpawnedObjects = {{prefab("t0"), false, 0.25f}, {ObjectTemplate(), false, 0.25f}, {prefab("t2"), false, 0.25f}};
  });
  h.step(64 * 5, kDt);
  EXPECT_EQ(spawned(), (std::vector<std::string>{"t0", "t2", "t0"}));
  EXPECT_FALSE(spawnerExists());
  EXPECT_EQ(h.warnings(), 0);
}

TEST_F(SpawnerTest, PlacesTheObjectBySpawnerParentAndKeepsTheTemplatesRotation) {
  SceneObject& level = h.make("Level");
  level.transform().setPosition({0, 3, 0});
  makeSpawner(
      {1, 2, 0},
      [&](ArchetypeSpawner& s) {
        s.SpawnRepeating = true;
        s.SpawnRepeatCount = 1;
        // The second field asks for the spawner's parent. t0 sets it and becomes a child of the
        // level at the spawner's local position (1, 2, 0); t1 does not and stands free at the
        // world position, (0, 3, 0) + (1, 2, 0) = (1, 5, 0).
        s.SpawnedObjects = {{prefab("t0", false, {0, 0, 30}), true, 0.25f}, {prefab("t1"), false, 0.25f}};
      },
      &level);
  h.step(64, kDt);
  SceneObject* inside = h.engine().find("t0");
  SceneObject* loose = h.engine().find("t1");
  ASSERT_NE(inside, nullptr);
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(inside->parent(), &level);
  EXPECT_EQ(inside->transform().localPosition(), (Vector3{1, 2, 0}));
  EXPECT_NEAR(inside->transform().rotationDegrees().z, 30.f, 1e-3f);
  EXPECT_EQ(loose->parent(), nullptr);
  EXPECT_EQ(loose->transform().position(), (Vector3{1, 5, 0}));
}

TEST_F(SpawnerTest, WithoutMoveAfterSpawnTheSpawnerLetsGoOfItsParentAndHoldsItsPlace) {
  SceneObject& level = h.make("Level");
  level.transform().setPosition({0, 3, 0});
  ArchetypeSpawner& s = makeSpawner(
      {1, 2, 0.5f},
      [&](ArchetypeSpawner& sp) {
        sp.MoveAfterSpawn = false;
        sp.SpawnRepeating = true;
        sp.SpawnRepeatCount = 2;
        // Asks for the spawner's parent, which is refused here because the spawner does not move.
        // The 1 s delay keeps the second copy from appearing within the two frames stepped.
        sp.SpawnedObjects = {{prefab("t0"), true, 1}};
      },
      &level);
  h.step(2, kDt);
  EXPECT_EQ(s.object().parent(), nullptr);
  // The level's (0, 3, 0) plus the local (1, 2, 0.5) gives x 1 and y 5, but z ends at 0 and the
  // spawner's 0.5 is dropped. The spawned object below keeps the 0.5.
  EXPECT_EQ(s.transform().position(), (Vector3{1, 5, 0}));
  SceneObject* first = h.engine().find("t0");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->parent(), nullptr) << "only a spawner that moves hands its parent on";
  EXPECT_EQ(first->transform().position(), (Vector3{1, 2, 0.5f})) << "the spawner's local position, in the world";
}

TEST_F(SpawnerTest, CreationGivesTheSpawnerAPictureToShow) {
  // No step is taken, so what is checked here is done by adoption alone, and the empty list has
  // not led to its warning.
  ArchetypeSpawner& plain = makeSpawner({0, 30, 0}, [](ArchetypeSpawner&) {});
  SpriteRenderer* r = plain.object().component<SpriteRenderer>();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->drawMode, DrawMode::Simple);
  EXPECT_EQ(r->material, Engine::current().resources().loadMaterial("SpriteDefaultMaterial"));
  // Needed beside the comparison above, which would also pass if the material failed to load and
  // both sides were null.
  EXPECT_NE(r->material, nullptr);

  ArchetypeSpawner& withPicture =
      makeSpawner({0, 30, 0}, [](ArchetypeSpawner& s) { s.SpriteAfterSpawn = Sprite::solid(2, 2, Color::white()); });
  SpriteRenderer* added = withPicture.object().component<SpriteRenderer>();
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->material, nullptr) << "a spawner with an after-spawn picture only gets a renderer";
  EXPECT_EQ(h.warnings(), 0);
}

// A spawner of many entries read from a template file counts its villagers from the file and makes
// no copy of any entry before its turn: a copy of this one would say so, as its component has a
// field it does not know.
TEST_F(SpawnerTest, ManyEntriesAreCountedFromTheTemplateFileAndMadeOnlyWhenTheirTurnComes) {
  // The process id in the folder name keeps test processes running at the same time from sharing
  // or deleting each other's files.
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("bw-spawner-templates-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "templates");
  // The stream is a temporary, so the file is written and closed at the end of this statement,
  // before the template is loaded.
  std::ofstream(root / "templates/Crowd.json")
      << R"({"name": "t0", "tag": "Villager", "components": [{"type": "VillagerObject", "Unheard": 1}]})";
  Engine::current().resources().setRoots({root});
  const ObjectTemplate crowd = Engine::current().resources().loadTemplate("Crowd");
  ASSERT_TRUE(crowd);
  makeSpawner({0, 5, 0}, [&](ArchetypeSpawner& s) {
    s.SpawnRepeating = true;
    s.SpawnRepeatCount = 1;
    for (int i = 0; i < 200; ++i) s.SpawnedObjects.push_back({crowd, false, 0.25f});
  });
  // 200 entries in one cycle plus the closing spawn of the first make 201.
  EXPECT_EQ(GameConfig::Multiplier, 201);
  EXPECT_EQ(h.warnings(), 0) << "no entry was made yet";
  // Ten frames are about 0.16 s, less than the 0.25 s after the first entry, so exactly one copy
  // has been made.
  h.step(10, kDt);
  EXPECT_EQ(villagersInScene(), 1);
  EXPECT_GE(h.warnings(), 1) << "the first one made says what it does not know";
  Engine::current().resources().setRoots({});
  std::error_code ec;
  // The overload with an error code does not throw, so a failed clean-up cannot fail the test.
  std::filesystem::remove_all(root, ec);
}

}  // namespace
}  // namespace bw
