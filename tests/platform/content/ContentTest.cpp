// Reading scenes and templates: every kind of value, references inside files and templates, UI
// wiring, writing components back out, loading scenes through the engine, and one clear warning
// for each kind of error.
#include "platform/content/Content.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "platform/audio/AudioClip.h"
#include "platform/content/Resources.h"
#include "platform/content/SceneDescription.h"
#include "platform/describe/ComponentDump.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/loop/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Sprite.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiFixture.h"
#include "support/ContentProbes.h"
#include "support/Harness.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using namespace probes;

// This root is read straight from the source tree, while the other two are folders named by the
// build. It stands ahead of them in the root lists here, so its scene index is the one that
// counts: the asynchronous load test expects order() to be just Features and Second although the
// demo and game folders have an index of their own.
const fs::path kFixtures = fs::path(BW_SOURCE_DIR) / "tests/fixtures/content";
const fs::path kBaked = BW_CONTENT_DIR;
// The demo and test scenes and their pictures (art/Test/), searched before the game's.
const fs::path kDemo = BW_DEMO_CONTENT_DIR;

// Reads in binary so that the text holds the file's bytes unchanged, which matters where a message
// counts lines and columns. A file that cannot be opened gives an empty string, not an error.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A content folder of the test's own, removed at the end of the test.
struct TempFolder {
  // The process id keeps test processes that run at the same time out of each other's folder.
  // Within one process the name is the same each time, so two of these alive at once would share a
  // folder and the first to go would delete it for both.
  fs::path dir = fs::temp_directory_path() / ("bw-content-test-" + std::to_string(::getpid()));
  TempFolder() { fs::create_directories(dir); }
  // The overload with an error code is used because an exception leaving a destructor would end
  // the whole test program; a folder that cannot be removed is simply left behind.
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Makes the parent folders first, since opening a stream does not create them. The stream is a
  // temporary that closes at the end of the statement, so the text is on disk before the caller
  // goes on to load it.
  void write(const fs::path& relative, const std::string& text) const {
    fs::create_directories((dir / relative).parent_path());
    std::ofstream(dir / relative, std::ios::binary) << text;
  }
};

// Counts the object itself and, by recursion, its descendants, so a leaf gives 1 and an object
// with two leaf children gives 3.
std::size_t countObjects(const SceneObject& o) {
  std::size_t n = 1;
  for (const auto& c : o.children()) n += countObjects(*c);
  return n;
}

// Looks through the root objects alone, not their children, and returns the first of that name or
// nullptr. The vector keeps ownership. Every entry is dereferenced, so call this before any root
// is moved out to the engine: a moved-from entry is null. A pointer already returned stays good
// after the move, because the object itself does not move.
SceneObject* root(const std::vector<std::unique_ptr<SceneObject>>& roots, const std::string& name) {
  for (auto& r : roots)
    if (r->name() == name) return r.get();
  return nullptr;
}

// Gives each test a fresh harness, the three content roots and an empty record of probe calls.
// That is enough for parsing text and loading templates; tests that load scenes by name also call
// Content::install with their roots.
class ContentTest : public ::testing::Test {
 protected:
  // The record behind calls() is not part of the fixture, so without the clear a test would also
  // see operations that an earlier test in the same process had called.
  void SetUp() override {
    Engine::current().resources().setRoots({kFixtures, kDemo, kBaked});
    calls().clear();
  }
  // Runs before the harness member is destroyed, so the roots are emptied while the fixture still
  // stands.
  void TearDown() override { Engine::current().resources().setRoots({}); }

  // Parses the text and builds it in one go. The parsed file is a temporary that this function
  // lets go of, and the objects belong to the returned vector, not to the engine: a test that
  // needs them to run must hand them over with adopt(). The name matters because it starts the
  // warnings.
  std::vector<std::unique_ptr<SceneObject>> scene(const std::string& text,
                                                  const std::string& name = "scenes/Case.json") {
    return Content::parse(name, text)->buildScene();
  }
  // Returns the texts in the order they were logged, for tests that pin wording or order;
  // h.warnings() gives just their number.
  std::vector<std::string> warnings() { return h.log().messages(LogLevel::Warning); }

  test::Harness h;
};

// The expected values below mirror the Features fixture, so the two have to change together. The
// empty warning list is checked early: it shows that the fields, references and resources in the
// file were accepted before their values are looked at one by one.
TEST_F(ContentTest, EveryKindOfValueIsRead) {
  Content::install(h.engine(), {kFixtures, kDemo, kBaked});
  ASSERT_TRUE(h.engine().scenes().load("Features"));
  h.step();
  EXPECT_EQ(warnings(), std::vector<std::string>{});
  EXPECT_EQ(h.engine().scenes().currentName(), "Features");

  SceneObject* level = h.engine().find("Level");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->tag(), "Parent");
  EXPECT_EQ(level->transform().localPosition(), Vector3(0, 2.5f, 0));
  // Angles are compared with a tolerance because they are kept as a quaternion and turned back
  // into degrees, which can shift the last digits.
  EXPECT_NEAR(level->transform().localRotationDegrees().z, 90, 1e-3);
  EXPECT_EQ(level->transform().localScale(), Vector3(2, 2, 1));

  auto* boss = level->component<ProbeBoss>();
  ASSERT_NE(boss, nullptr);
  EXPECT_FLOAT_EQ(boss->MoveSpeed, 2.5f);
  EXPECT_EQ(boss->HitPoints, 12);
  EXPECT_TRUE(boss->KillsPlayer);
  EXPECT_DOUBLE_EQ(boss->Weight, 0.25);
  EXPECT_EQ(boss->Label, "boss");
  EXPECT_EQ(boss->Dir, ProbeMover::Dirs::Left);
  EXPECT_EQ(boss->Offset, Vector3(1, 2, 3));
  EXPECT_EQ(boss->Size, Vector2(4, 5));
  EXPECT_FLOAT_EQ(boss->Tint.r, 1);
  // A colour part of 128 out of 255 is about 0.502, which has no exact float form, hence the
  // tolerance here and for the alpha, while 0 and 1 can be compared more strictly.
  EXPECT_NEAR(boss->Tint.g, 128 / 255.f, 1e-6);
  EXPECT_FLOAT_EQ(boss->Tint.b, 0);
  EXPECT_NEAR(boss->Tint.a, 128 / 255.f, 1e-6);
  EXPECT_NEAR(boss->Turn.rotationDegrees().z, 45, 1e-3);
  // The numbers are deliberately out of order in the expectation: a list keeps the order of the
  // file and is not sorted.
  EXPECT_EQ(boss->Steps, (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(boss->Points, (std::vector<Vector3>{{0, 1, 0}, {2, 3, 0}}));
  EXPECT_EQ(boss->Phase, 3);
  EXPECT_FALSE(boss->enabled());

  // findChild takes a path that starts below the object it is called on, so Level is not part of
  // it. References in a scene file are written from the root instead, as in Level/Wave/Villager.
  SceneObject* villager = level->findChild("Wave/Villager");
  ASSERT_NE(villager, nullptr);
  EXPECT_EQ(boss->Target.get(), villager);
  EXPECT_EQ(boss->Partner.get(), boss);  // the boss is a mover too
  ASSERT_EQ(boss->Waypoints.size(), 2u);
  EXPECT_EQ(boss->Waypoints[0].get(), level->findChild("Path/A"));
  EXPECT_EQ(boss->Waypoints[1].get(), level->findChild("Path/B"));
  EXPECT_EQ(villager->component<ProbeMover>()->Dir, ProbeMover::Dirs::Down);
  EXPECT_EQ(level->findChild("Wave")->layer(), 8);
  EXPECT_FALSE(level->findChild("Wave/Sleeper")->isActive());
  // Checks that a child's position goes through its parent's whole transform. Level is scaled by
  // 2, turned 90 degrees about z and moved up 2.5, so in the usual order (1, 1, 0) becomes (2, 2,
  // 0), then (-2, 2, 0), then (-2, 4.5, 0).
  Vector3 b = level->findChild("Path/B")->transform().position();
  Vector3 expected = level->transform().localToWorld({1, 1, 0});
  EXPECT_NEAR(b.x, expected.x, 1e-5);
  EXPECT_NEAR(b.y, expected.y, 1e-5);

  EXPECT_TRUE(boss->Spawn);
  EXPECT_EQ(boss->Spawn.name(), "Probe/Panel");
  ASSERT_NE(boss->Picture, nullptr);
  // The picture is identified by its resource path, since the object itself carries no expected
  // value to compare; the frames below are checked the same way, in list order.
  EXPECT_EQ(Engine::current().resources().pathOf(boss->Picture.get()), "Test/hero");
  std::vector<std::string> frames;
  for (auto& f : boss->Frames) frames.push_back(Engine::current().resources().pathOf(f.get()));
  EXPECT_EQ(frames,
            (std::vector<std::string>{"Test/hero", "Test/title-en-us", "Test/title-in-hi", "Test/title-in-ta"}));
  ASSERT_NE(boss->Sound, nullptr);
  EXPECT_GT(boss->Sound->length(), 0);
  ASSERT_NE(boss->Mat, nullptr);
  EXPECT_EQ(boss->Mat->name(), "SpriteDefaultMaterial");
  EXPECT_EQ(boss->Font.name, "NotoSans-Regular");
  ASSERT_EQ(boss->Records.size(), 2u);
  EXPECT_EQ(boss->Records[0].Count, 2);
  EXPECT_EQ(boss->Records[0].Label, "pair");
  EXPECT_EQ(boss->Records[0].Spawn.name(), "Probe/Panel");
  EXPECT_EQ(boss->Records[1].Count, 5);
  // The second record has no template. The field then converts to false, and as the warning list
  // was empty this counts as a value left out and not as one that failed to load.
  EXPECT_FALSE(boss->Records[1].Spawn);

  // The search is limited to the roots because Panel Copy in the same scene also has a child named
  // Canvas, which a search of the whole scene might return instead.
  SceneObject* canvas = root(h.engine().scene().roots(), "Canvas");
  ASSERT_NE(canvas, nullptr);
  ASSERT_NE(canvas->rect(), nullptr);
  EXPECT_EQ(canvas->rect()->anchorMin, Vector2(0, 0));
  EXPECT_EQ(canvas->rect()->anchorMax, Vector2(1, 1));
  EXPECT_EQ(canvas->rect()->pivot, Vector2(0.5f, 0));
  EXPECT_EQ(canvas->rect()->anchoredPosition, Vector2(10, 20));
  EXPECT_EQ(canvas->rect()->sizeDelta, Vector2(300, 40));
  // Parts of a rect that are not given keep their defaults.
  EXPECT_EQ(canvas->findChild("Menu")->rect()->anchorMin, Vector2(0.5f, 0.5f));
}

// Follows one template copy in the scene and tells apart what it inherits and what the scene
// changes. A component entry for a type the template already has edits that component field by
// field, so HitPoints becomes 9 while MoveSpeed keeps the template's 4. Children given by the
// scene come after the template's own, so Canvas stays child 0 and Extra becomes child 1.
TEST_F(ContentTest, TemplateCopiesTakeTheChangesGiven) {
  Content::install(h.engine(), {kFixtures, kDemo, kBaked});
  h.engine().scenes().load("Features");
  h.step();
  SceneObject* copy = h.engine().find("Panel Copy");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->tag(), "GUIBubble");  // from the template
  EXPECT_EQ(copy->transform().position(), Vector3(5, 0, 0));
  auto movers = copy->componentsOf<ProbeMover>();
  ASSERT_EQ(movers.size(), 1u);  // the entry changed the template's mover instead of adding one
  EXPECT_EQ(movers[0]->HitPoints, 9);
  EXPECT_FLOAT_EQ(movers[0]->MoveSpeed, 4);  // the template's own value stays
  EXPECT_NE(copy->component<ProbeMenu>(), nullptr);
  ASSERT_EQ(copy->childCount(), 2u);
  EXPECT_EQ(copy->child(0)->name(), "Canvas");
  EXPECT_EQ(copy->child(1)->name(), "Extra");
  // The reference has to lead into this copy's own subtree and not to some shared object of the
  // template.
  EXPECT_EQ(movers[0]->Target.get(), copy->findChild("Canvas/HP"));
}

// One loaded template is instantiated twice, and references, component references and UI wiring
// are compared between the copies. If they were resolved once for the template instead of per
// copy, both movers would have the same Target and destroying one copy would break the other.
TEST_F(ContentTest, ReferencesInsideATemplatePointAtEachCopysOwnObjects) {
  ObjectTemplate panel = Engine::current().resources().loadTemplate("Probe/Panel");
  ASSERT_TRUE(panel);
  SceneObject* a = h.engine().instantiate(panel, {1, 0, 0}, Quaternion::identity());
  SceneObject* b = h.engine().instantiate(panel, {2, 0, 0}, Quaternion::identity());
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->name(), "Panel");  // named after the template's path
  auto* ma = a->component<ProbeMover>();
  auto* mb = b->component<ProbeMover>();
  EXPECT_EQ(ma->Target.get(), a->findChild("Canvas/HP"));
  EXPECT_EQ(mb->Target.get(), b->findChild("Canvas/HP"));
  EXPECT_NE(ma->Target.get(), mb->Target.get());
  // A reference to the component's own object also has to land on the copy it sits in.
  EXPECT_EQ(ma->Partner.get(), ma);
  EXPECT_EQ(mb->Partner.get(), mb);

  // The wiring of each copy calls its own root.
  b->findChild("Canvas/HP")->component<ProbeMenu>()->onClick.invoke();
  // The step after destroy() lets the engine carry it out, so that what follows runs with the
  // first copy really gone.
  h.engine().destroy(a);
  h.step();
  EXPECT_EQ(mb->Target.get(), b->findChild("Canvas/HP"));
  b->findChild("Canvas/HP")->component<ProbeMenu>()->onClick.invoke();
  // Both copies are named Panel, so the names alone cannot tell which root was called. The second
  // press settles it: the first copy is gone by then, and wiring to a gone target logs a warning
  // and calls nothing, so two calls and no warnings mean the wiring leads to the surviving copy.
  EXPECT_EQ(calls(), (std::vector<std::string>{"Panel.Stop", "Panel.Stop"}));
  EXPECT_EQ(h.warnings(), 0);
}

// Drives events by hand with invoke() and reads the probe record. The three actions run in file
// order and reach two different objects; a listener added in code hears the same event but gets
// the widget's value, not the wired arguments.
TEST_F(ContentTest, UiWiringCallsOperationsInOrderWithTheirArguments) {
  Content::install(h.engine(), {kFixtures, kDemo, kBaked});
  h.engine().scenes().load("Features");
  h.step();
  auto* menu = root(h.engine().scene().roots(), "Canvas")->findChild("Menu")->component<ProbeMenu>();
  ASSERT_EQ(menu->onClick.actions().size(), 3u);
  std::vector<std::string> heard;
  // Records what kind of value arrives and not its amount: invoke(5) has to reach the listener as
  // an int, although the wired Pick is called with its own 2.
  menu->onClick.listen([&](const ActionValue& v) { heard.push_back(std::holds_alternative<int>(v) ? "int" : "?"); });

  // A value from the widget does not replace an arg the wiring gives.
  menu->onClick.invoke(5);
  EXPECT_EQ(calls(), (std::vector<std::string>{"Menu.Close", "Other.Open Settings", "Menu.Pick 2"}));
  EXPECT_EQ(heard, std::vector<std::string>{"int"});

  // Without an arg, the widget's value is passed on.
  calls().clear();
  menu->onValueChanged.invoke(0.25f);
  EXPECT_EQ(calls(), std::vector<std::string>{"Menu.SetVolume 0.25"});
  EXPECT_EQ(h.warnings(), 0);
}

// The engine's own widgets, wired in a file, call the operations when a finger uses them: the
// button with the arguments the wiring gives, the toggle and the slider with their new value.
TEST(ContentWidgetTest, WidgetsWiredInAFileCallTheirOperations) {
  // This fixture brings its own harness, with a screen to tap on. The test does not use the
  // ContentTest fixture, so nothing has emptied the call record yet and the next line has to.
  test::UiFixture ui;
  calls().clear();
  auto file = Content::parse("scenes/Widgets.json", R"({"objects": [
    {"name": "Canvas", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
     "components": [{"type": "Canvas"}],
     "children": [
      {"name": "Menu", "components": [{"type": "ProbeMenu"}]},
      {"name": "Play", "rect": {"position": [0, 400], "size": [300, 120]},
       "components": [{"type": "Image"}, {"type": "Button", "onClick": [
         {"target": "Canvas/Menu", "component": "ProbeMenu", "op": "Open", "arg": "Settings"},
         {"target": "Canvas/Menu", "op": "Pick", "arg": 2}]}]},
      {"name": "Sound", "rect": {"position": [0, 0], "size": [120, 120]},
       "components": [{"type": "Image"}, {"type": "Toggle", "isOn": true, "onValueChanged": [
         {"target": "Canvas/Menu", "op": "SetSound"}]}]},
      {"name": "Volume", "rect": {"position": [0, -400], "size": [600, 60]},
       "components": [{"type": "Image"}, {"type": "Slider", "value": 0.5, "onValueChanged": [
         {"target": "Canvas/Menu", "op": "SetVolume"}]}]},
      {"name": "Credits", "rect": {"position": [0, -700], "size": [600, 300]},
       "components": [{"type": "Image"}, {"type": "ScrollView", "content": {"ref": "Canvas/Credits/Text"}, "onBeginDrag": [
         {"target": "Canvas/Menu", "op": "Close"}]}],
       "children": [{"name": "Text", "rect": {"size": [600, 900]}}]}]}]})");
  auto roots = file->buildScene();
  ASSERT_EQ(ui.h().log().messages(LogLevel::Warning), std::vector<std::string>{});
  ASSERT_EQ(roots.size(), 1u);
  // The plain pointer is taken before the move below leaves roots[0] null. It stays usable because
  // the engine then owns the same object.
  SceneObject* canvas = roots[0].get();
  ui.engine().adopt(std::move(roots[0]));
  ui.h().step();
  // Wiring is not run while the file is read: the toggle and slider start without a call.
  EXPECT_TRUE(calls().empty());

  // The screen is 1080 x 1920 pixels, the canvas's own size: the centre is (540, 960).
  ui.tap({540, 960 + 400});
  // Play sits 400 above the centre, so the tap at y 1360 hits its middle. The first action names
  // its component and the second does not; both find the ProbeMenu on the target and run in order.
  EXPECT_EQ(calls(), (std::vector<std::string>{"Menu.Open Settings", "Menu.Pick 2"}));
  calls().clear();
  ui.tap({540, 960});
  // The toggle starts with isOn true in the file, so a single tap turns it off and the operation
  // gets the new state.
  EXPECT_EQ(calls(), std::vector<std::string>{"Menu.SetSound off"});
  calls().clear();
  // The slider is moved from code here, from 0.5 to 0.75, and still has to report the change
  // through its wiring.
  canvas->findChild("Volume")->component<Slider>()->setValue(0.75f);
  EXPECT_EQ(calls(), std::vector<std::string>{"Menu.SetVolume 0.75"});
  calls().clear();
  // Drags upward from y 260 to 380. The view is 300 high around y 260 and covers 110 to 410, so
  // the whole stroke stays inside it, and its two moves must count as the beginning of one drag
  // and give one call.
  ui.stroke({{540, 960 - 700}, {540, 960 - 640}, {540, 960 - 580}});
  EXPECT_EQ(calls(), std::vector<std::string>{"Menu.Close"});
  EXPECT_EQ(ui.h().warnings(), 0);
}

// Five actions on one event, of which two cannot run: one whose target is destroyed after the
// build and one that needs a value. The others must still be called, in order, and each failure
// must give a warning of its own.
TEST_F(ContentTest, UiWiringSurvivesGoneTargetsAndMissingArguments) {
  auto roots = scene(R"({"objects": [
    {"name": "Button", "components": [{"type": "ProbeMenu", "onClick": [
      {"target": "Gone", "component": "ProbeMenu", "op": "Close"},
      {"target": "Button", "op": "SetSound"},
      {"target": "Button", "op": "Face", "arg": "Right"},
      {"target": "Button", "op": "Rewire"},
      {"target": "Button", "op": "Close"}]}]},
    {"name": "Gone", "components": [{"type": "ProbeMenu"}]}]})");
  // Reading the file gives no warning although SetSound has no arg: the widget might still supply
  // the value, so the lack of one shows at the press and not before.
  ASSERT_EQ(h.warnings(), 0);
  // Both pointers are fetched before the roots are handed over, because root() dereferences each
  // entry and the moved ones are null afterwards.
  SceneObject* button = root(roots, "Button");
  SceneObject* gone = root(roots, "Gone");
  h.engine().adopt(std::move(roots[0]));
  h.engine().adopt(std::move(roots[1]));
  h.engine().destroy(gone);
  h.step();

  auto* menu = button->component<ProbeMenu>();
  menu->onClick.invoke();  // SetSound needs a value and gets none
  // Right is the fourth of Up, Down, Left and Right, counted from 0, so the probe records 3.
  // Rewire alters the event while it is being invoked, yet Close after it still runs: the press
  // under way finishes the list it started with.
  EXPECT_EQ(calls(), (std::vector<std::string>{"Button.Face 3", "Button.Rewire", "Button.Close"}));
  EXPECT_EQ(h.warnings(), 2);
  EXPECT_TRUE(h.log().contains("UI action Close: its target no longer exists"));
  EXPECT_TRUE(h.log().contains("ProbeMenu.SetSound: expected true or false, got nothing"));
  // The rewiring took effect for the next press.
  calls().clear();
  // The press passes true, the value SetSound lacked before. With the old wiring in place SetSound
  // and Close would now both be recorded, so an empty record shows that the list was replaced.
  menu->onClick.invoke(true);
  EXPECT_TRUE(calls().empty());
}

// A round trip: read the fixture, dump one component, put the dump in the place of the source text
// and read again. The two dumps must agree, so a kind of value that can be read but not written,
// or the reverse, shows up here. The vector first has to stay alive throughout, since boss and
// menu point into it.
TEST_F(ContentTest, ComponentsAreWrittenBackAsTheyAreRead) {
  std::string text = readFile(kFixtures / "scenes/Features.json");
  auto first = scene(text, "scenes/Features.json");
  ASSERT_EQ(h.warnings(), 0);
  auto* boss = root(first, "Level")->component<ProbeBoss>();
  nlohmann::json dumped = ComponentDump::of(*boss);
  EXPECT_EQ(dumped["type"], "ProbeBoss");
  EXPECT_EQ(dumped["MoveSpeed"], 2.5);
  EXPECT_EQ(dumped["Dir"], "Left");
  // The colour is written as a list of four parts, and index 3 is the alpha.
  EXPECT_FLOAT_EQ(dumped["Tint"][3].get<float>(), 128 / 255.f);
  // References are written as the path from the scene's root object, and resources below by their
  // content path, in the same form in which the reader takes them.
  EXPECT_EQ(dumped["Target"], nlohmann::json({{"ref", "Level/Wave/Villager"}}));
  EXPECT_EQ(dumped["Picture"], nlohmann::json({{"sprite", "Test/hero"}}));
  EXPECT_EQ(dumped["Sound"], nlohmann::json({{"clip", "Audio/SFX/pop-1"}}));
  EXPECT_EQ(dumped["Spawn"], nlohmann::json({{"template", "Probe/Panel"}}));
  EXPECT_EQ(dumped["Records"][1]["Count"], 5);
  EXPECT_EQ(dumped["enabled"], false);
  EXPECT_EQ(dumped["Phase"], 3);

  // Reading the dump gives the same component.
  auto doc = nlohmann::ordered_json::parse(text);
  // The dump goes through text because the document uses the JSON type that keeps key order, while
  // dumped uses the one that sorts keys. After sorting, type no longer comes first, so the reader
  // must accept it anywhere in the component.
  doc["objects"][0]["components"][0] = nlohmann::ordered_json::parse(dumped.dump());
  auto second = scene(doc.dump(), "scenes/Again.json");
  EXPECT_EQ(warnings(), std::vector<std::string>{});
  nlohmann::json again = ComponentDump::of(*root(second, "Level")->component<ProbeBoss>());
  // Euler angles go through a quaternion each way, so they may move in the last digits.
  EXPECT_NEAR(again["Turn"][2].get<double>(), 45, 1e-3);
  // Turn has been compared with a tolerance above, so it is taken out of both dumps before the
  // exact comparison of the rest.
  again.erase("Turn");
  dumped.erase("Turn");
  EXPECT_EQ(again, dumped);

  auto* menu = root(first, "Canvas")->findChild("Menu")->component<ProbeMenu>();
  EXPECT_EQ(
      ComponentDump::of(*menu)["onClick"][1],
      nlohmann::json({{"target", "Canvas/Other"}, {"component", "ProbeMenu"}, {"op", "Open"}, {"arg", "Settings"}}));
}

// One broken object and what has to come of it. The test demands a single warning, so a case
// should contain a single mistake. check and file have defaults and can be left out of a case.
struct ErrorCase {
  // Also becomes part of the test's name, so it has to be unique and made of letters and digits.
  const char* name;
  std::string object;  // the scene's first root object; a good object named "Rest" follows it
  // The JSON path of the mistake, counted within the file the warning names.
  std::string place;
  // Any part of the message, so a case need not repeat all the wording.
  std::string what;
  // Runs last, on the roots that were built, to show what the mistake left behind; null when the
  // warning alone is the point.
  std::function<void(const std::vector<std::unique_ptr<SceneObject>>&)> check = nullptr;
  // The file the warning must name. It differs from the scene when the mistake lies in a template
  // that the scene copies.
  std::string file = "scenes/Case.json";
};

// GoogleTest finds this by argument lookup and uses it to print the parameter; without it the
// struct would appear as raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

// Throws instead of asserting because the fatal assertions need a function that returns void, and
// there is no reference to return when the mover is missing. GoogleTest reports the exception as a
// failure of the running test.
ProbeMover& moverOf(const std::vector<std::unique_ptr<SceneObject>>& roots, const std::string& name = "A") {
  SceneObject* o = root(roots, name);
  if (!o || !o->component<ProbeMover>()) throw std::runtime_error("no mover on " + name);
  return *o->component<ProbeMover>();
}

// Builds a chain of depth + 1 objects, each the single child of the one before. nested(2) opens
// D0, D1 and D2, then closes the two child lists and last the root. The first loop leaves the
// objects open, so both loops must run equally often.
std::string nested(int depth) {
  std::string s = R"({"name": "D0")";
  for (int i = 1; i <= depth; ++i) s += R"(, "children": [{"name": "D)" + std::to_string(i) + "\"";
  for (int i = 1; i <= depth; ++i) s += "}]";
  return s + "}";
}

// The fields are pasted in as raw JSON, which lets a case repeat a key or use a wrong type. They
// follow a comma, so the text must hold at least one member and must not end in a comma.
std::string mover(const std::string& fields) {
  return R"({"name": "A", "components": [{"type": "ProbeMover", )" + fields + "}]}";
}

// Wraps a single action, so its place in the file is the component's path followed by /onClick/0.
std::string menuWith(const std::string& action) {
  return R"({"name": "A", "components": [{"type": "ProbeMenu", "onClick": [)" + action + "]}]}";
}

// Where mover() and menuWith() put their component: the first one of the scene's first object.
// Cases append the field, as in /objects/0/components/0/HitPoints.
const std::string kComp = "/objects/0/components/0";

// The pattern behind the checks is that a mistake costs as little as possible: a bad field keeps
// its default, a bad list element or component is dropped, and its neighbours are still read. A
// new case must cause one warning in all, including any that its resources or references give.
std::vector<ErrorCase> errorCases() {
  using Roots = const std::vector<std::unique_ptr<SceneObject>>&;
  return {
      {"UnknownComponentType",
       R"({"name": "A", "components": [{"type": "Nope"}, {"type": "ProbeMover", "MoveSpeed": 2}]})", kComp + "/type",
       "unknown component type \"Nope\"",
       [](Roots r) {
         // One component is left of the two entries, and it has its speed: the unknown type is
         // skipped without stopping the list.
         EXPECT_EQ(root(r, "A")->components().size(), 1u);
         EXPECT_FLOAT_EQ(moverOf(r).MoveSpeed, 2);
       }},
      {"BaseOnlyType", R"({"name": "A", "components": [{"type": "Behaviour"}]})", kComp + "/type",
       "Behaviour cannot be added from content on its own",
       [](Roots r) { EXPECT_TRUE(root(r, "A")->components().empty()); }},
      {"UnknownField", mover(R"("Speed": 2, "HitPoints": 5)"), kComp + "/Speed",
       "unknown field \"Speed\" of ProbeMover", [](Roots r) { EXPECT_EQ(moverOf(r).HitPoints, 5); }},
      {"WrongValueType", mover(R"("MoveSpeed": "fast", "HitPoints": 5)"), kComp + "/MoveSpeed",
       "expected a number, got \"fast\"",
       [](Roots r) {
         // The bad text leaves MoveSpeed at its default of 1, and the field after it is still
         // read.
         EXPECT_FLOAT_EQ(moverOf(r).MoveSpeed, 1);
         EXPECT_EQ(moverOf(r).HitPoints, 5);
       }},
      {"RepeatedField", mover(R"("HitPoints": 1, "MoveSpeed": 2, "HitPoints": 5)"), kComp + "/HitPoints",
       "the field \"HitPoints\" is given again below",
       [](Roots r) {
         EXPECT_EQ(moverOf(r).HitPoints, 5);
         EXPECT_FLOAT_EQ(moverOf(r).MoveSpeed, 2);
       }},
      {"RepeatedReferenceList", mover(R"("Waypoints": [{"ref": "A"}], "Waypoints": [{"ref": "A"}, {"ref": "Rest"}])"),
       kComp + "/Waypoints", "given again below",
       [](Roots r) {
         // Two waypoints and not three: the last occurrence replaces the earlier list instead of
         // adding to it. The second entry points to an object that comes later in the file, so
         // references may look ahead.
         ASSERT_EQ(moverOf(r).Waypoints.size(), 2u);
         EXPECT_EQ(moverOf(r).Waypoints[1].get(), root(r, "Rest"));
       }},
      {"RepeatedObjectKey", R"({"name": "A", "children": [{"name": "B"}], "children": [{"name": "C"}]})",
       "/objects/0/children", "the key \"children\" is given again below",
       [](Roots r) {
         ASSERT_EQ(root(r, "A")->childCount(), 1u);
         EXPECT_EQ(root(r, "A")->child(0)->name(), "C");
       }},
      {"FractionForAWholeNumber", mover(R"("HitPoints": 2.5)"), kComp + "/HitPoints",
       "expected a whole number, got 2.5", [](Roots r) { EXPECT_EQ(moverOf(r).HitPoints, 3); }},
      {"UnknownEnumName", mover(R"("Dir": "Sideways")"), kComp + "/Dir",
       "expected one of Up, Down, Left or Right (or its number), got \"Sideways\"",
       [](Roots r) { EXPECT_EQ(moverOf(r).Dir, ProbeMover::Dirs::Up); }},
      {"EnumNumberOutOfRange", mover(R"("Dir": 7)"), kComp + "/Dir", "expected one of Up, Down, Left or Right"},
      {"BadListElement", mover(R"("Steps": [1, "x", 3])"), kComp + "/Steps/1", "expected a whole number, got \"x\"",
       [](Roots r) {
         // The bad element is dropped and the list closes up, so 3 moves from index 2 in the file
         // to index 1 in the field.
         EXPECT_EQ(moverOf(r).Steps, (std::vector<int>{1, 3}));
       }},
      {"ColourOutOfRange", mover(R"("Tint": [2, 0, 0])"), kComp + "/Tint", "expected a colour",
       [](Roots r) { EXPECT_EQ(moverOf(r).Tint, Color::white()); }},
      {"UnknownRecordField", mover(R"("Records": [{"Count": 1, "Bogus": 2}])"), kComp + "/Records/0/Bogus",
       "unknown field \"Bogus\" of ProbeRecord",
       [](Roots r) {
         ASSERT_EQ(moverOf(r).Records.size(), 1u);
         EXPECT_EQ(moverOf(r).Records[0].Count, 1);
       }},
      {"WrongVectorShape", R"({"name": "A", "transform": {"position": [1, 2], "scale": [3, 3, 3]}})",
       "/objects/0/transform/position", "expected [x, y, z], got [1, 2]",
       [](Roots r) {
         // A vector of the wrong length is refused as a whole, not filled up with a default part,
         // while the scale beside it is applied.
         EXPECT_EQ(root(r, "A")->transform().localPosition(), Vector3(0, 0, 0));
         EXPECT_EQ(root(r, "A")->transform().localScale(), Vector3(3, 3, 3));
       }},
      {"UnknownObjectKey", R"({"name": "A", "colour": 1, "tag": "Player"})", "/objects/0/colour",
       "unknown key \"colour\"", [](Roots r) { EXPECT_EQ(root(r, "A")->tag(), "Player"); }},
      {"LayerOutOfRange", R"({"name": "A", "layer": 40})", "/objects/0/layer",
       "expected a layer name or number 0..31, got 40", [](Roots r) { EXPECT_EQ(root(r, "A")->layer(), 0); }},
      {"ChildThatIsNotAnObject", R"({"name": "A", "children": [5, {"name": "B"}]})", "/objects/0/children/0",
       "expected a scene object",
       [](Roots r) {
         // The number 5 is skipped, so B becomes child 0 although it stands at index 1 in the
         // file.
         ASSERT_EQ(root(r, "A")->childCount(), 1u);
         EXPECT_EQ(root(r, "A")->child(0)->name(), "B");
       }},
      {"ObjectsNestedTooDeep", nested(70),
       "/objects/0" +
           [] {
             // D0 is at depth 0 and each level adds one /children/0, so 65 of them name D65, the
             // first object beyond the limit.
             std::string s;
             for (int i = 0; i < 65; ++i) s += "/children/0";
             return s;
           }(),
       "objects nested more than 64 deep",
       [](Roots r) {
         SceneObject* o = root(r, "D0");
         int depth = 0;
         while (o && o->childCount()) o = o->child(0), ++depth;
         // nested(70) writes D0 to D70. Counting down from D0 gives 64 steps, so D64 is the
         // deepest object kept, and D65 with all below it goes for the price of one warning.
         EXPECT_EQ(depth, 64);
       }},
      {"ReferenceToNoObject", mover(R"("Target": {"ref": "A/Nope"})"), kComp + "/Target", "no object at \"A/Nope\"",
       [](Roots r) { EXPECT_EQ(moverOf(r).Target, nullptr); }},
      {"ReferenceToObjectWithoutTheComponent",
       R"({"name": "A", "components": [{"type": "ProbeMover", "Partner": {"ref": "A/Child"}}], "children": [{"name": "Child"}]})",
       kComp + "/Partner", "\"A/Child\" has no ProbeMover", [](Roots r) { EXPECT_EQ(moverOf(r).Partner, nullptr); }},
      {"ReferenceWithoutRefObject", mover(R"("Target": "A")"), kComp + "/Target", "expected a reference"},
      {"ReferenceToTheWholeScene", mover(R"("Target": {"ref": "."})"), kComp + "/Target",
       "a scene has several root objects"},
      {"MissingPicture", mover(R"("Picture": {"sprite": "Test/nope"}, "HitPoints": 4)"), kComp + "/Picture",
       "picture \"Test/nope\" not found",
       [](Roots r) {
         // Unlike a missing sound, which leaves a null pointer, a missing picture must leave
         // something that can be drawn.
         ASSERT_NE(moverOf(r).Picture, nullptr) << "a missing picture shows as the placeholder";
         EXPECT_TRUE(moverOf(r).Picture->isPlaceholder());
         EXPECT_EQ(moverOf(r).HitPoints, 4);
       }},
      {"MissingPictureFolder", mover(R"("Frames": {"sprites": "Nope"})"), kComp + "/Frames",
       "picture folder \"Nope\" not found"},
      {"MissingClip", mover(R"("Sound": {"clip": "Audio/SFX/nope"})"), kComp + "/Sound",
       "sound \"Audio/SFX/nope\" not found", [](Roots r) { EXPECT_EQ(moverOf(r).Sound, nullptr); }},
      {"MissingMaterial", mover(R"("Mat": {"material": "Glow"})"), kComp + "/Mat", "material \"Glow\" not found"},
      {"MissingFont", mover(R"("Font": {"font": "Comic"})"), kComp + "/Font", "font \"Comic\" not found"},
      {"MissingTemplateValue", mover(R"("Spawn": {"template": "Probe/Nope"})"), kComp + "/Spawn",
       "template \"Probe/Nope\" not found", [](Roots r) { EXPECT_FALSE(moverOf(r).Spawn); }},
      {"MissingTemplateObject", R"({"template": "Probe/Nope", "name": "A"})", "/objects/0/template",
       "template \"Probe/Nope\" not found", [](Roots r) { EXPECT_EQ(r.size(), 1u); }},
      {"PathThatStepsUp", mover(R"("Picture": {"sprite": "../../etc/passwd"})"), kComp + "/Picture",
       "\"..\" is not allowed"},
      {"AbsolutePath", mover(R"("Sound": {"clip": "/etc/passwd"})"), kComp + "/Sound",
       "an absolute path is not allowed"},
      {"TemplatePathThatStepsUp", R"({"template": "../scenes/Features"})", "/objects/0/template",
       "\"..\" is not allowed"},
      {"UiUnknownOperation", menuWith(R"({"target": "A", "component": "ProbeMenu", "op": "Explode"})"),
       kComp + "/onClick/0/op", "ProbeMenu has no operation \"Explode\"",
       [](Roots r) { EXPECT_TRUE(root(r, "A")->component<ProbeMenu>()->onClick.empty()); }},
      {"UiArgumentOfTheWrongKind",
       menuWith(R"({"target": "A", "component": "ProbeMenu", "op": "Pick", "arg": "many"})"), kComp + "/onClick/0/arg",
       "expected ProbeMenu.Pick to take a whole number, got \"many\""},
      {"UiArgumentForAnOperationWithout",
       menuWith(R"({"target": "A", "component": "ProbeMenu", "op": "Close", "arg": 1})"), kComp + "/onClick/0/arg",
       "ProbeMenu.Close takes no argument"},
      {"UiTargetNotFound", menuWith(R"({"target": "Nope", "op": "Close"})"), kComp + "/onClick/0",
       "no object at \"Nope\""},
      {"UiTargetWithoutTheComponent", menuWith(R"({"target": "Rest", "component": "ProbeMenu", "op": "Close"})"),
       kComp + "/onClick/0", "\"Rest\" has no ProbeMenu"},
      {"TemplateThatContainsItself", R"({"template": "Probe/Loop", "name": "A"})", "/children/1/template",
       "the template \"Probe/Loop\" contains itself",
       [](Roots r) {
         // The place is /children/1 inside the template's own file, not a place in the scene. The
         // template's other child is still built and the copy that would recurse is left out,
         // hence the one child.
         ASSERT_NE(root(r, "A"), nullptr);
         EXPECT_EQ(root(r, "A")->childCount(), 1u);
       },
       "templates/Probe/Loop.json"},
      {"TemplateThatIsNotJson", R"({"template": "Probe/Broken", "name": "A"})", "/", "malformed JSON",
       [](Roots r) { EXPECT_EQ(root(r, "A"), nullptr); }, "templates/Probe/Broken.json"},
  };
}

class ContentErrorTest : public ContentTest, public ::testing::WithParamInterface<ErrorCase> {};

// Puts the broken object first and a good one after it, so that Rest shows whether reading went on
// past the mistake. A second warning fails the case too, since it would mean that one mistake is
// reported twice or has spoiled something else.
TEST_P(ContentErrorTest, GivesOneWarningWithFileAndPlaceAndLoadsTheRest) {
  const ErrorCase& c = GetParam();
  std::string text =
      R"({"objects": [)" + c.object + R"(, {"name": "Rest", "components": [{"type": "ProbeMover", "HitPoints": 7}]}]})";
  auto roots = scene(text);
  auto w = warnings();
  ASSERT_EQ(w.size(), 1u) << ::testing::PrintToString(w);
  std::string prefix = c.file + ": " + c.place + ": ";
  // rfind with position 0 can match at the very start and nowhere else, so a result of 0 means the
  // warning begins with the prefix.
  EXPECT_EQ(w[0].rfind(prefix, 0), 0u) << w[0] << "\n does not start with " << prefix;
  EXPECT_NE(w[0].find(c.what), std::string::npos) << w[0] << "\n does not say " << c.what;
  ASSERT_NE(root(roots, "Rest"), nullptr);
  EXPECT_EQ(moverOf(roots, "Rest").HitPoints, 7);
  if (c.check) c.check(roots);
}

// The last argument names each test after its case instead of its index, so a failure can be found
// and run by name.
INSTANTIATE_TEST_SUITE_P(Content, ContentErrorTest, ::testing::ValuesIn(errorCases()),
                         [](const auto& each) { return std::string(each.param.name); });

// A number outside its field's range is clamped into it with one warning that says so; a number
// that would not be finite is refused, and the field keeps what it had. (The JSON reader itself
// refuses 1e999 as malformed.)
TEST_F(ContentTest, NumbersOutsideTheirRangeAreClampedAndNonFiniteOnesRefused) {
  // The same idea as ErrorCase, but the warning is given with its place in front, because the
  // place can go deeper than the field: /size/1 is the second part of a vector and /startSize/0
  // the lower end of a range.
  struct Case {
    const char* name;
    std::string component;  // with the "type"
    std::string warning;    // after "scenes/Case.json: /objects/0/components/0"
    std::function<void(SceneObject&)> check;
  };
  // Two outcomes are kept apart. MoveSpeed has a range, so even 1e300 is compared with it first
  // and ends at 1000 instead of infinity. Offset and Tint are refused when a part goes beyond the
  // largest float, about 3.4e38: 1e39 drops the whole value, and the checks compare with a freshly
  // made ProbeMover to find the default.
  const std::vector<Case> cases = {
      {"HugeSpeed", R"("type": "ProbeMover", "MoveSpeed": 3.4e38)",
       "/MoveSpeed: MoveSpeed 3.4e+38 is outside 0..1000, clamped to 1000",
       [](SceneObject& o) { EXPECT_EQ(o.component<ProbeMover>()->MoveSpeed, 1000.f); }},
      {"NegativeSpeed", R"("type": "ProbeMover", "MoveSpeed": -2)",
       "/MoveSpeed: MoveSpeed -2 is outside 0..1000, clamped to 0",
       [](SceneObject& o) { EXPECT_EQ(o.component<ProbeMover>()->MoveSpeed, 0.f); }},
      {"SpeedTooLargeForAFloat", R"("type": "ProbeMover", "MoveSpeed": 1e300)",
       "/MoveSpeed: MoveSpeed 1e+300 is outside 0..1000, clamped to 1000",
       [](SceneObject& o) { EXPECT_EQ(o.component<ProbeMover>()->MoveSpeed, 1000.f); }},
      // A float would turn these into infinity.
      {"VectorPartBeyondAFloat", R"("type": "ProbeMover", "Offset": [1, 1e39, 0])",
       "/Offset: expected [x, y, z], got [1, 1e+39, 0]",
       [](SceneObject& o) { EXPECT_EQ(o.component<ProbeMover>()->Offset, ProbeMover().Offset); }},
      {"ColourPartBeyondAFloat", R"("type": "ProbeMover", "Tint": [1, 1, -1e39])", "/Tint: expected a colour",
       [](SceneObject& o) { EXPECT_EQ(o.component<ProbeMover>()->Tint, ProbeMover().Tint); }},
      {"FlatCamera", R"("type": "Camera", "orthographicSize": 0)",
       "/orthographicSize: orthographicSize 0 is outside 0.001..100000, clamped to 0.001",
       [](SceneObject& o) { EXPECT_FLOAT_EQ(o.component<Camera>()->orthographicSize, 0.001f); }},
      {"NegativeRadius", R"("type": "SphereCollider", "radius": -0.5)",
       "/radius: radius -0.5 is outside 0..100000, clamped to 0",
       [](SceneObject& o) { EXPECT_EQ(o.component<SphereCollider>()->radius(), 0.f); }},
      {"NegativeBoxSide", R"("type": "BoxCollider", "size": [2, -3, 1])",
       "/size/1: size -3 is outside 0..100000, clamped to 0",
       [](SceneObject& o) { EXPECT_EQ(o.component<BoxCollider>()->size(), Vector3(2, 0, 1)); }},
      {"WholeNumberField", R"("type": "Text", "fontSize": 0)", "/fontSize: fontSize 0 is outside 1..1000, clamped to 1",
       [](SceneObject& o) { EXPECT_EQ(o.component<Text>()->fontSize, 1); }},
      {"PartOfARange", R"("type": "ParticleSystem", "startSize": [-1, 2])",
       "/startSize/0: startSize -1 is outside 0..1000, clamped to 0",
       [](SceneObject& o) { EXPECT_EQ(o.component<ParticleSystem>()->startSize, FloatRange(0, 2)); }},
      {"FieldOfARecordInAList", R"("type": "Animator", "states": [{"name": "idle", "framesPerSecond": 5000}])",
       "/states/0/framesPerSecond: framesPerSecond 5000 is outside 0..1000, clamped to 1000",
       [](SceneObject& o) {
         // The range belongs to a field inside a list element, so the state itself must survive
         // with the clamped rate.
         ASSERT_EQ(o.component<Animator>()->states().size(), 1u);
         EXPECT_EQ(o.component<Animator>()->states()[0].framesPerSecond, 1000.f);
       }},
  };
  for (const auto& c : cases) {
    // The single-warning check below is per case, so the warnings of the case before have to go
    // first.
    h.log().clear();
    auto roots = scene(R"({"objects": [{"name": "A", "components": [{)" + c.component + "}]}]}");
    auto w = warnings();
    ASSERT_EQ(w.size(), 1u) << c.name << ": " << ::testing::PrintToString(w);
    std::string expected = "scenes/Case.json: /objects/0/components/0" + c.warning;
    // Compares just the beginning, so a warning may say more after the expected part; one that is
    // shorter fails.
    EXPECT_EQ(w[0].substr(0, expected.size()), expected) << c.name;
    ASSERT_NE(root(roots, "A"), nullptr) << c.name;
    c.check(*root(roots, "A"));
  }
  // Values inside their range are taken as they stand, bounds included.
  h.log().clear();
  // Takes the upper bound of one range and the lower bound of another, so a comparison that left
  // the bounds out would give a warning here.
  auto roots = scene(R"({"objects": [{"name": "A", "components": [{"type": "ProbeMover", "MoveSpeed": 1000},
      {"type": "Camera", "orthographicSize": 0.001}]}]})");
  EXPECT_EQ(warnings(), std::vector<std::string>{});
  EXPECT_EQ(root(roots, "A")->component<ProbeMover>()->MoveSpeed, 1000.f);
}

// A UI argument too large for a float is refused rather than handed on as infinity.
TEST_F(ContentTest, AUiArgumentBeyondAFloatIsRefused) {
  // Close takes no argument at all, yet the expected message is about the value: the argument is
  // judged as a number first, before the operation is asked whether it wants one.
  auto roots = scene(R"({"objects": [{"name": "A", "components": [{"type": "ProbeMenu",
      "onClick": [{"target": "A", "op": "Close", "arg": 1e300}]}]}]})");
  auto w = warnings();
  ASSERT_EQ(w.size(), 1u) << ::testing::PrintToString(w);
  EXPECT_EQ(w[0],
            "scenes/Case.json: /objects/0/components/0/onClick/0/arg: expected true, false, a number or a "
            "string, got 1e+300");
  // A bad argument drops the whole action. Keeping it without the argument would call the
  // operation in a way the file did not ask for.
  EXPECT_TRUE(root(roots, "A")->component<ProbeMenu>()->onClick.empty());
}

TEST_F(ContentTest, MalformedFileIsReportedWithWhereItBroke) {
  // The comma before the closing brace on the second line is the error. Text that is not JSON
  // builds nothing, unlike the mistakes above that cost one field or object.
  auto roots = scene("{\"objects\": [\n  {\"name\": \"A\",}\n]}");
  EXPECT_TRUE(roots.empty());
  auto w = warnings();
  ASSERT_EQ(w.size(), 1u);
  // Only the beginning is compared, up to the line number; the rest of the message is left open.
  EXPECT_EQ(w[0].rfind("scenes/Case.json: /: malformed JSON: parse error at line 2", 0), 0u) << w[0];
}

TEST_F(ContentTest, FileThatIsNotASceneBuildsNothing) {
  EXPECT_TRUE(scene(R"([{"name": "A"}])").empty());
  EXPECT_TRUE(scene(R"({"name": "A"})").empty());
  auto w = warnings();
  // Three warnings from two files: the list gives one, and the object gives two, for the key it
  // should not have and for the objects it lacks.
  ASSERT_EQ(w.size(), 3u) << ::testing::PrintToString(w);
  EXPECT_EQ(w[0], "scenes/Case.json: /: expected a scene {\"objects\": [...]}, got [{\"name\": \"A\"}]");
  EXPECT_EQ(w[1], "scenes/Case.json: /name: unknown key \"name\" (a scene has \"objects\")");
  EXPECT_EQ(w[2], "scenes/Case.json: /: a scene needs \"objects\": [...]");
}

TEST_F(ContentTest, AProblemIsReportedOnceHoweverOftenTheFileIsBuilt) {
  // The bad speed is met in each build, but the file reports it once. Both builds must still give
  // the object with its mover, so silence the second time does not mean that less was built.
  auto file = Content::parse("templates/Bad.json", R"({"components": [{"type": "ProbeMover", "MoveSpeed": "x"}]})");
  auto a = file->buildTemplate();
  auto b = file->buildTemplate();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a->component<ProbeMover>(), nullptr);
  EXPECT_EQ(h.warnings(), 1);
}

TEST_F(ContentTest, JsonPathsEscapeSlashesAndTildes) {
  scene(R"({"objects": [{"name": "A", "components": [{"type": "ProbeMover", "a/b~c": 1}]}]})");
  ASSERT_EQ(h.warnings(), 1);
  // JSON paths separate their steps with a slash, so within a key ~ is written ~0 and / is written
  // ~1. The key a/b~c therefore appears as a~1b~0c, and the place can be read in one way.
  EXPECT_TRUE(h.log().contains("scenes/Case.json: /objects/0/components/0/a~1b~0c: unknown field"));
}

// Walks one load through its stages: progress climbs to 0.9 while the file and its resources are
// read, holds there as long as activation is not allowed, and the scene appears in the step after
// it is.
TEST_F(ContentTest, AsynchronousLoadShowsRealProgressAndWaitsForActivation) {
  Content::install(h.engine(), {kFixtures, kDemo, kBaked});
  EXPECT_EQ(h.engine().scenes().order(), (std::vector<std::string>{"Features", "Second"}));
  auto op = h.engine().scenes().loadAsync("Features");
  // Set before the first step, so that the load cannot finish on its own in the loop below.
  op->allowActivation = false;
  std::vector<float> seen;
  // The count limits the loop, so a load that stalls fails the checks below instead of hanging the
  // test.
  for (int i = 0; i < 20 && op->progress < 0.9f; ++i) {
    h.step();
    seen.push_back(op->progress);
  }
  // Reading the file, then the pictures, clips and templates it names, a few per frame.
  ASSERT_GE(seen.size(), 3u) << ::testing::PrintToString(seen);
  EXPECT_GT(seen[0], 0.f);
  EXPECT_LT(seen[0], seen[1]);
  EXPECT_FLOAT_EQ(seen.back(), 0.9f);
  // Extra frames must change nothing: all is ready, and the scene's objects are not yet to be
  // found in the engine.
  h.step(3);
  EXPECT_FLOAT_EQ(op->progress, 0.9f);
  EXPECT_FALSE(op->done);
  EXPECT_EQ(h.engine().find("Level"), nullptr);
  op->allowActivation = true;
  h.step();
  EXPECT_TRUE(op->done);
  EXPECT_NE(h.engine().find("Level"), nullptr);
  // Features is the first name in the index checked above, so the scene that is now current has
  // index 0.
  EXPECT_EQ(h.engine().scenes().currentIndex(), 0);
  EXPECT_EQ(h.warnings(), 0);
}

using test::describe;

// Adds the list form beside the harness's describe() for one object, which it calls for each root.
// No roots give an empty array and not null, which the broken-text cases rely on when they
// compare.
nlohmann::json describe(const std::vector<std::unique_ptr<SceneObject>>& roots) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& r : roots) out.push_back(describe(*r));
  return out;
}

// Parses text a slice of `budget` bytes at a time, as an asynchronous load does.
std::shared_ptr<const ContentFile> parseSliced(const std::string& name, const std::string& text, std::size_t budget,
                                               const std::string& rootName = "Object", int* steps = nullptr) {
  ContentParse parse(name, text, rootName);
  int n = 1;
  // n counts the calls of step(), including the one that returns true: a text finished by the
  // first call gives 1.
  for (; !parse.step(budget); ++n) {
    // Even a budget of 0 has to move the parse on at each call, so more steps than bytes plus a
    // few means it is stuck. The failure is added by hand, because a fatal assertion cannot be
    // used in a function that returns a value.
    if (std::size_t(n) > text.size() + 4) {
      ADD_FAILURE() << name << " is not parsed after " << n << " steps";
      return nullptr;
    }
  }
  // Written on success alone; a caller that does not care passes nothing.
  if (steps) *steps = n;
  return parse.file();
}

// What building a file gives: the objects and the warnings, each file fresh.
struct Built {
  // Three things are compared between ways of parsing: the objects, the warnings and the resources
  // the file names. A difference in the last would make an asynchronous load prepare the wrong
  // resources.
  nlohmann::json objects;
  std::vector<std::string> warnings;
  std::vector<std::string> references;
  // Compares all members, the lists in order, so the same warnings in another order count as a
  // difference.
  bool operator==(const Built&) const = default;
};

void PrintTo(const Built& b, std::ostream* os) {
  *os << b.objects.dump() << "\nwarnings: " << ::testing::PrintToString(b.warnings)
      << "\nreferences: " << ::testing::PrintToString(b.references);
}

// Builds a parsed file and takes all it logged. The warnings of the parse are still in the log and
// belong to the result, so the log must be empty before the file is parsed; clearing it at the end
// prepares that for the next call.
Built built(test::Harness& h, const ContentFile& file, bool isTemplate) {
  // Templates it copies are read afresh, so their own problems are reported again.
  Engine::current().resources().clearCache();
  Built b;
  if (isTemplate) {
    auto root = file.buildTemplate();
    // A template that cannot be built is kept as JSON null, so both ways of parsing must agree on
    // failure as well.
    b.objects = root ? describe(*root) : nlohmann::json();
  } else {
    b.objects = describe(file.buildScene());
  }
  for (const auto& r : file.references()) b.references.push_back(std::to_string(int(r.kind)) + ":" + r.path);
  b.warnings = h.log().messages(LogLevel::Warning);
  h.log().clear();
  return b;
}

// The reference result for the sliced parses. Both helpers pass the same root name, since a
// template whose text has no name would otherwise get a different one and the objects would not
// compare equal.
Built wholeThenBuilt(test::Harness& h, const std::string& name, const std::string& text, bool isTemplate = false) {
  auto file = Content::parse(name, text, "Root");
  return built(h, *file, isTemplate);
}

Built slicedThenBuilt(test::Harness& h, const std::string& name, const std::string& text, std::size_t budget,
                      bool isTemplate = false) {
  auto file = parseSliced(name, text, budget, "Root");
  // parseSliced has already recorded the failure; the empty result avoids dereferencing a null
  // file.
  if (!file) return {};
  return built(h, *file, isTemplate);
}

// Each text is parsed once whole and then in slices of several sizes, and the complete results
// must match. The budgets run from 0, which forces the smallest steps, to 1 MB, which is far more
// than the short texts here need.
TEST_F(ContentTest, ASlicedParseGivesWhatAWholeParseGives) {
  struct File {
    std::string name;
    std::string text;
    bool isTemplate;
  };
  // The order counts: files[4] is picked out below as the odd scene, so new entries belong after
  // it. The short texts aim at what a slicer can trip over, such as a quote and bracket inside a
  // name, a repeated objects list, a byte order mark, and a root that is a list.
  std::vector<File> files = {
      {"scenes/Features.json", readFile(kFixtures / "scenes/Features.json"), false},
      {"scenes/Second.json", readFile(kFixtures / "scenes/Second.json"), false},
      {"templates/Probe/Panel.json", readFile(kFixtures / "templates/Probe/Panel.json"), true},
      {"templates/Probe/Loop.json", readFile(kFixtures / "templates/Probe/Loop.json"), true},
      // Warnings from inside elements and from the root's own members keep their places.
      {"scenes/Odd.json", R"( {"objects": [{"name": "A", "colour": 1}, 5,
         {"name": "B\"]", "components": [{"type": "ProbeMover", "Picture": {"sprite": "Test/nope"}, "HitPoints": "x"}]}],
         "template": "Probe/Panel", "extra": {"sprite": "Test/hero"}, "more": [1, [2], {"sprite": "Test/hero"}]} )",
       false},
      {"scenes/Repeated.json", R"({"objects": [{"name": "A"}], "objects": [{"name": "B", "tag": 3}]})", false},
      {"scenes/Empty.json", "\xEF\xBB\xBF{ }", false},
      {"scenes/NoObjects.json", R"({"objects": []})", false},
      {"scenes/List.json", R"([{"name": "A"}])", false},
      {"templates/Bare.json", R"({"components": [{"type": "ProbeMover", "Target": {"ref": "."}}], "children": [{}]})",
       true},
  };
  for (const auto& f : files) {
    Built whole = wholeThenBuilt(h, f.name, f.text, f.isTemplate);
    for (std::size_t budget : {std::size_t(0), std::size_t(1), std::size_t(64), std::size_t(1) << 20})
      EXPECT_EQ(slicedThenBuilt(h, f.name, f.text, budget, f.isTemplate), whole)
          << f.name << ", " << budget << " bytes a step";
  }
  // The odd scene's warnings name places inside the elements and in the root.
  Built odd = wholeThenBuilt(h, files[4].name, files[4].text);
  // The seven are the unknown colour key, the 5 that is no object, the missing picture, the text
  // given for HitPoints, and the root keys template, extra and more.
  EXPECT_EQ(odd.warnings.size(), 7u) << ::testing::PrintToString(odd.warnings);
  EXPECT_TRUE(std::find(odd.warnings.begin(), odd.warnings.end(),
                        "scenes/Odd.json: /objects/2/components/0/HitPoints: expected a whole number, got \"x\"") !=
              odd.warnings.end())
      << ::testing::PrintToString(odd.warnings);
}

// Text that is not JSON gives the message of the whole parse, with the same line and column, and
// builds nothing, whatever the slices.
TEST_F(ContentTest, ASlicedParseOfBrokenTextSaysWhatAWholeParseSays) {
  // A good object placed around the break, so that a sliced parse has already finished some
  // elements, or has more to come, when it meets the error.
  const std::string rest = R"({"name": "A", "components": [{"type": "ProbeMover", "HitPoints": 2}]})";
  struct Case {
    const char* name;
    std::string text;
  };
  // cases[0] and cases[20] are looked up by position below, so new entries go at the end. Texts
  // with a NUL byte are built with an explicit length, because a plain literal would stop at the
  // NUL; the length has to match the literal, so adjust it when the text changes.
  const std::vector<Case> cases = {
      {"BrokenInTheMiddleOfAnElement",
       "{\"objects\": [\n" + rest + ",\n  {\"name\": \"B\", \"layer\": 1 2},\n" + rest + "]}"},
      {"UnterminatedString", "{\"objects\": [" + rest + ", {\"name\": \"B}, " + rest + "]}"},
      {"UnterminatedStringAtTheEnd", "{\"objects\": [" + rest + ", {\"name\": \"B"},
      {"StrayClosingBracket", "{\"objects\": [" + rest + "]], \"x\": 1}"},
      {"MismatchedBrackets", "{\"objects\": [" + rest + ", {\"name\": \"B\"]}]}"},
      {"StrayOpeningBracket", "{\"objects\": [[" + rest + "]}"},
      {"TrailingCommaInTheList", "{\"objects\": [" + rest + ",]}"},
      {"TrailingCommaInTheRoot", "{\"objects\": [" + rest + "],}"},
      {"TextAfterTheRoot", "{\"objects\": [" + rest + "]} x"},
      {"SecondRoot", "{\"objects\": []}{}"},
      {"LiteralCutShort", "{\"objects\": [" + rest + ", tru]}"},
      {"NumberRunningOn", "{\"objects\": [1 2]}"},
      {"BadEscape", "{\"objects\": [{\"name\": \"a\\qb\"}]}"},
      {"EscapedQuoteThenEnd", "{\"objects\": [{\"name\": \"a\\\"}]}"},
      {"MissingColon", "{\"objects\" [" + rest + "]}"},
      {"KeyNotAString", "{objects: []}"},
      {"ControlCharacterInAString", "{\"objects\": [{\"name\": \"a\x01\"}]}"},
      {"ByteOrderMarkInside", "{\"objects\": [\xEF\xBB\xBF{}]}"},
      {"BrokenByteOrderMark", "\xEF\xBB{\"objects\": []}"},
      {"NulByte", std::string("{\"objects\": [{}\0]}", 18)},
      // A number runs up to a NUL byte in a slice, while the JSON library stops the whole text there.
      {"NulByteAfterANumber", std::string("{\"objects\":[{\"name\":\"Hero\"},0\0junk,{\"name\":\"Second\"}]}", 54)},
      {"NulByteInAString", std::string("{\"objects\": [{\"name\": \"a\0b\"}]}", 30)},
      {"NulByteInAKey", std::string("{\"obj\0ects\": []}", 16)},
      {"NulByteBetweenMembers", std::string("{\"objects\": []\0}", 16)},
      {"NulByteAfterTheRoot", std::string("{\"objects\": []}\0", 16)},
      {"NulByteAtTheStart", std::string("\0{\"objects\": []}", 16)},
      {"Empty", ""},
      {"OnlySpace", " \n "},
      {"Comment", "{\"objects\": [] /* no */}"},
  };
  for (const auto& c : cases) {
    Built whole = wholeThenBuilt(h, "scenes/Case.json", c.text);
    ASSERT_EQ(whole.warnings.size(), 1u) << c.name << ": " << ::testing::PrintToString(whole.warnings);
    EXPECT_EQ(whole.warnings[0].rfind("scenes/Case.json: /: malformed JSON: ", 0), 0u)
        << c.name << ": " << whole.warnings[0];
    // Elements before the break were fine, yet nothing of them may be built, just as when the text
    // is parsed whole.
    EXPECT_EQ(whole.objects, nlohmann::json::array()) << c.name;
    for (std::size_t budget : {std::size_t(0), std::size_t(16), std::size_t(1) << 20})
      EXPECT_EQ(slicedThenBuilt(h, "scenes/Case.json", c.text, budget), whole)
          << c.name << ", " << budget << " bytes a step";
  }
  // The break inside an element is placed in the file, not in the element.
  Built middle = wholeThenBuilt(h, "scenes/Case.json", cases[0].text);
  ASSERT_EQ(middle.warnings.size(), 1u);
  EXPECT_NE(middle.warnings[0].find("at line 3, column 28"), std::string::npos) << middle.warnings[0];
  // This text has a NUL right after a number. Twelve characters open the list, the Hero object
  // takes 15, then come the comma and the 0, which puts the NUL at column 30.
  Built nul = wholeThenBuilt(h, "scenes/Case.json", cases[20].text);
  ASSERT_EQ(nul.warnings.size(), 1u);
  EXPECT_EQ(nul.warnings[0],
            "scenes/Case.json: /: malformed JSON: parse error at line 1, column 30: a NUL byte, which a content file "
            "may not hold");
}

// A scene of a few MB: an asynchronous load parses it over several frames with its progress rising,
// and what it builds equals an immediate load of the file, warnings included.
TEST_F(ContentTest, AnAsynchronousLoadParsesABigSceneOverSeveralFrames) {
  // Declared first so that it is destroyed last of the test's locals, which keeps the folder there
  // while the load reads from it.
  TempFolder temp;
  const fs::path& dir = temp.dir;
  fs::create_directories(dir / "scenes");
  nlohmann::ordered_json objects = nlohmann::ordered_json::array();
  // Makes 3000 varied objects. Labels hold quotes and brackets to mislead a scan for the end of an
  // element. Targets point to the first of their ten, so number 2345 refers to Group 2340, and
  // that same object has the one wrong value.
  for (int i = 0; i < 3000; ++i) {
    nlohmann::ordered_json mover = {
        {"type", "ProbeMover"},
        {"MoveSpeed", 1.5 + i % 5},
        {"HitPoints", i == 2345 ? nlohmann::ordered_json("many") : nlohmann::ordered_json(i % 9)},
        {"Label", "mover \"" + std::to_string(i) + "\" {[,]}"},
        {"Points", {{0, 1, 0}, {i, 3, 0}}},
        {"Target", {{"ref", "Group " + std::to_string(i - i % 10)}}}};
    // Six objects name the same picture, so there are many places but one resource to load.
    if (i % 500 == 0) mover["Picture"] = {{"sprite", "Test/hero"}};
    nlohmann::ordered_json o = {{"name", "Group " + std::to_string(i)},
                                {"tag", i % 2 ? "Villager" : ""},
                                {"transform", {{"position", {i * 0.5, i % 7, 0}}}},
                                {"components", {mover}},
                                {"children", {{{"name", "Child"}, {"layer", i % 32}}}}};
    objects.push_back(std::move(o));
  }
  const std::string text = nlohmann::ordered_json{{"objects", objects}}.dump(2);
  // Guards the meaning of the test: a step takes 262,144 bytes, and 1.5 million bytes need at
  // least six of them.
  ASSERT_GT(text.size(), 1'500'000u);
  std::ofstream(dir / "scenes/Big.json", std::ios::binary) << text;

  // Gives the objects and warnings to compare with, and leaves the log empty, so the asynchronous
  // load starts from nothing.
  Built whole = wholeThenBuilt(h, "scenes/Big.json", text);
  ASSERT_EQ(whole.warnings,
            std::vector<std::string>{
                "scenes/Big.json: /objects/2345/components/0/HitPoints: expected a whole number, got \"many\""});

  Engine::current().resources().clearCache();
  // The temporary folder has to be among the roots for the name Big to be found.
  Content::install(h.engine(), {dir, kFixtures, kDemo, kBaked});
  auto op = h.engine().scenes().loadAsync("Big");
  op->allowActivation = false;
  std::vector<float> seen;
  for (int i = 0; i < 200 && op->progress < 0.9f; ++i) {
    h.step();
    seen.push_back(op->progress);
  }
  // At 256 KB a frame the parse alone takes six frames or more, each one moving the progress on,
  // and one more loads the picture the scene names.
  int steps = 0;
  // Repeats the parse with the budget of 256 KB a frame to learn how many steps it takes; the
  // parsed file is thrown away. If the engine's budget per frame changes, this number has to
  // follow.
  parseSliced("scenes/Big.json", text, 256 * 1024, "Object", &steps);
  EXPECT_GE(steps, 6);
  ASSERT_GE(seen.size(), std::size_t(steps) + 1) << ::testing::PrintToString(seen);
  EXPECT_GT(seen[0], 0.f);
  // Strictly rising: a frame that leaves the progress where it was fails too.
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_LT(seen[i - 1], seen[i]) << ::testing::PrintToString(seen);
  EXPECT_FLOAT_EQ(seen.back(), 0.9f);
  h.step(2);
  EXPECT_FLOAT_EQ(op->progress, 0.9f);
  EXPECT_EQ(h.engine().find("Group 0"), nullptr);
  // The wrong HitPoints value has already been parsed, but it is reported when the component is
  // built, which waits for activation.
  EXPECT_EQ(h.log().messages(LogLevel::Warning), std::vector<std::string>{}) << "nothing is built before activation";

  op->allowActivation = true;
  h.step();
  ASSERT_TRUE(op->done);
  EXPECT_EQ(describe(h.engine().scene().roots()), whole.objects);
  // Exactly the one warning of the whole parse, so slicing neither loses it nor repeats it, and
  // its place still counts from the start of the file.
  EXPECT_EQ(h.log().messages(LogLevel::Warning), whole.warnings);
}

TEST_F(ContentTest, AnAsynchronousLoadBuildsWhatAnImmediateLoadBuilds) {
  Content::install(h.engine(), {kFixtures, kDemo, kBaked});
  ASSERT_TRUE(h.engine().scenes().load("Features"));
  h.step();
  // Taken now, because the second load replaces these objects with its own.
  nlohmann::json immediate = describe(h.engine().scene().roots());
  ASSERT_EQ(h.warnings(), 0);

  // Forget the parsed file, so that the asynchronous load parses it again, in slices.
  Engine::current().resources().clearCache();
  Content::install(h.engine(), {kFixtures, kDemo, kBaked});
  auto op = h.engine().scenes().loadAsync("Features");
  // Activation is left allowed, so the load completes by itself; the count stops the loop if it
  // does not.
  for (int i = 0; i < 50 && !op->done; ++i) h.step();
  ASSERT_TRUE(op->done);
  EXPECT_EQ(describe(h.engine().scene().roots()), immediate);
  EXPECT_EQ(h.warnings(), 0);
}

// Eight levels of templates that each copy the next six times would make 1.7 million objects: the
// build stops at its bound with one warning naming the file, and the next build counts afresh.
TEST_F(ContentTest, TemplatesCopyingEachOtherBuildNoMoreThanTheBound) {
  // Writes a family of templates L0 to L8 in which each level but the last copies the next six
  // times. The leaves alone would number 6 to the power 8, or 1,679,616. The bound has to hold for
  // the build as a whole, since no single file is large or nested deeply.
  TempFolder temp;
  constexpr int kLevels = 8;
  for (int level = 0; level < kLevels; ++level) {
    nlohmann::json children = nlohmann::json::array();
    for (int i = 0; i < 6; ++i) children.push_back({{"template", "Fan/L" + std::to_string(level + 1)}});
    temp.write("templates/Fan/L" + std::to_string(level) + ".json",
               nlohmann::json{{"children", children}, {"components", {{{"type", "ProbeMover"}}}}}.dump());
  }
  temp.write("templates/Fan/L" + std::to_string(kLevels) + ".json", R"({"name": "Leaf"})");
  // Replaces the roots from SetUp, with the temporary folder in front.
  Engine::current().resources().setRoots({temp.dir, kFixtures});

  auto roots = scene(R"({"objects": [{"name": "Before"}, {"template": "Fan/L0"}, {"name": "After"}]})");
  std::size_t built = 0;
  for (const auto& r : roots) built += countObjects(*r);
  // The count covers all roots together and is exact: the build uses up its allowance and stops
  // there, without giving up what it has built.
  EXPECT_EQ(built, 100000u);
  ASSERT_EQ(warnings().size(), 1u) << ::testing::PrintToString(warnings());
  EXPECT_EQ(warnings()[0],
            "scenes/Case.json: builds more than 100000 objects with its templates; the objects beyond those are left "
            "out");
  ASSERT_GE(roots.size(), 1u);
  // Before comes ahead of the fan and must be there. After comes when the fan has used up the
  // allowance, so nothing is expected of it.
  EXPECT_EQ(roots[0]->name(), "Before");

  // A template of the same family within the bound builds whole, on its own budget.
  h.log().clear();
  // L5 is three levels above the leaves, so it makes 1 + 6 + 36 + 216 = 259 objects. It gets them
  // all although the scene before it ran into the bound, which shows that the count does not carry
  // over.
  auto small = Engine::current().resources().loadTemplate("Fan/L5");
  ASSERT_TRUE(small);
  auto tree = small.build();
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(countObjects(*tree), 1u + 6u + 36u + 216u);
  EXPECT_EQ(warnings(), std::vector<std::string>{});
}

TEST_F(ContentTest, ScenesAreFoundByNameOnlyInsideTheContentFolders) {
  Content::install(h.engine(), {kFixtures, kDemo, kBaked});
  auto& scenes = h.engine().scenes();
  EXPECT_TRUE(scenes.exists("Second"));
  EXPECT_FALSE(scenes.exists("Nope"));
  // index.json lies among the scenes but lists their order, so its name must not pass for a scene.
  EXPECT_FALSE(scenes.exists("index"));
  // Seen from the scenes folder this path leads to a template that does exist, so the answer false
  // comes from refusing to leave the folder and not from a missing file.
  EXPECT_FALSE(scenes.exists("../templates/Probe/Panel"));
  // Joining an absolute path to a folder with std::filesystem drops the folder, so such a name has
  // to be refused and not merely joined.
  EXPECT_FALSE(scenes.exists("/etc/passwd"));
  // Loads by position in the index, counted from 0, so this is Second.
  ASSERT_TRUE(scenes.load(1));
  h.step();
  EXPECT_NE(h.engine().findWithTag("Waypoint"), nullptr);
}

}  // namespace
}  // namespace bw
