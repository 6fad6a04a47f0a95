// The game's own content and the demo scenes': every scene and template under content/ (and
// content/demo/) loads from the baked folders without a warning, so every component type, field, reference, picture,
// clip and template it names exists. New files are picked up as they are added.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/content/Content.h"
#include "platform/content/Resources.h"
#include "platform/content/SceneDescription.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/loop/Engine.h"
#include "support/Harness.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = fs::path(BW_SOURCE_DIR) / "content";
const fs::path kBaked = BW_CONTENT_DIR;
const fs::path kDemoSource = kSource / "demo";
const fs::path kDemoBaked = BW_DEMO_CONTENT_DIR;

// Resource paths of the .json files under content/<folder> and content/demo/<folder>, without the
// extension, with the baked folder each is in.
std::vector<std::pair<std::string, fs::path>> filesIn(const std::string& folder) {
  std::vector<std::pair<std::string, fs::path>> out;
  for (const auto& [source, baked] : {std::pair{kSource, kBaked}, std::pair{kDemoSource, kDemoBaked}}) {
    fs::path dir = source / folder;
    if (!fs::exists(dir)) continue;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
      if (!e.is_regular_file() || e.path().extension() != ".json") continue;
      std::string rel = fs::relative(e.path(), dir).replace_extension().generic_string();
      if (folder == "scenes" && rel == "index") continue;
      out.emplace_back(rel, baked);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// An unreadable file gives an empty string, which the slice test takes as not baked.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using test::describe;

// What a file builds, and the resources it names.
nlohmann::json describe(const ContentFile& file, bool isTemplate) {
  // One array holds the described objects first and then a [kind, path] pair for each reference,
  // so a single comparison covers both, order included. A template without a root adds no object.
  nlohmann::json out = nlohmann::json::array();
  if (isTemplate) {
    if (auto root = file.buildTemplate()) out.push_back(describe(*root));
  } else {
    for (const auto& r : file.buildScene()) out.push_back(describe(*r));
  }
  for (const auto& r : file.references()) out.push_back({int(r.kind), r.path});
  return out;
}

class ContentFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { Content::install(h.engine(), {kDemoBaked, kBaked}); }
  void TearDown() override { Engine::current().resources().setRoots({}); }
  test::Harness h;
};

TEST_F(ContentFilesTest, ComponentDescriptionsHaveNoFaults) {
  EXPECT_EQ(ComponentTypes::check(), std::vector<std::string>{});
  EXPECT_EQ(h.errors(), 0);
}

TEST_F(ContentFilesTest, EveryTemplateBuildsWithoutAWarning) {
  auto templates = filesIn("templates");
  ASSERT_FALSE(templates.empty());
  for (const auto& [path, baked] : templates) {
    ObjectTemplate t = Engine::current().resources().loadTemplate(path);
    ASSERT_TRUE(t) << path << " is not in the baked content";
    EXPECT_NE(t.build(), nullptr) << path;
  }
  EXPECT_EQ(h.log().messages(LogLevel::Warning), std::vector<std::string>{});
}

TEST_F(ContentFilesTest, EverySceneLoadsWithoutAWarning) {
  auto scenes = filesIn("scenes");
  ASSERT_FALSE(scenes.empty());
  for (const auto& [name, baked] : scenes) {
    ASSERT_TRUE(h.engine().scenes().load(name)) << name << " is not in the baked content";
    h.step();
    EXPECT_EQ(h.engine().scenes().currentName(), name);
    EXPECT_FALSE(h.engine().scene().roots().empty()) << name << " has no objects";
  }
  EXPECT_EQ(h.log().messages(LogLevel::Warning), std::vector<std::string>{});
}

// The game's scenes and templates parsed in slices, as an asynchronous load parses them, give the
// same objects, fields and resources as parsed in one piece.
TEST_F(ContentFilesTest, EveryFileParsedInSlicesGivesWhatItGivesInOnePiece) {
  int files = 0;
  for (const std::string folder : {"scenes", "templates"}) {
    for (const auto& [path, baked] : filesIn(folder)) {
      std::string name = folder + "/" + path + ".json";
      std::string text = readFile(baked / name);
      ASSERT_FALSE(text.empty()) << name << " is not in the baked content";
      bool isTemplate = folder == "templates";
      std::string rootName = fs::path(path).filename().string();
      nlohmann::json whole = describe(*Content::parse(name, text, rootName), isTemplate);
      ASSERT_FALSE(whole.empty()) << name;
      for (std::size_t budget : {std::size_t(0), std::size_t(512), std::size_t(256) * 1024}) {
        ContentParse parse(name, text, rootName);
        for (std::size_t steps = 1; !parse.step(budget); ++steps) ASSERT_LE(steps, text.size()) << name;
        EXPECT_EQ(describe(*parse.file(), isTemplate), whole) << name << ", " << budget << " bytes a step";
      }
      ++files;
    }
  }
  EXPECT_GT(files, 2);
  EXPECT_EQ(h.log().messages(LogLevel::Warning), std::vector<std::string>{});
}

TEST_F(ContentFilesTest, EverySceneLoadsAsynchronouslyAsItLoadsAtOnce) {
  for (const auto& [name, baked] : filesIn("scenes")) {
    ASSERT_TRUE(h.engine().scenes().load(name)) << name;
    h.step();
    nlohmann::json immediate = nlohmann::json::array();
    for (const auto& r : h.engine().scene().roots()) immediate.push_back(describe(*r));

    // Forgotten, so that the asynchronous load parses the file again, in slices.
    Engine::current().resources().clearCache();
    Content::install(h.engine(), {kDemoBaked, kBaked});
    auto op = h.engine().scenes().loadAsync(name);
    for (int i = 0; i < 200 && !op->done; ++i) h.step();
    ASSERT_TRUE(op->done) << name;
    nlohmann::json async = nlohmann::json::array();
    for (const auto& r : h.engine().scene().roots()) async.push_back(describe(*r));
    EXPECT_EQ(async, immediate) << name;
  }
  EXPECT_EQ(h.log().messages(LogLevel::Warning), std::vector<std::string>{});
}

TEST_F(ContentFilesTest, TheSceneIndexNamesExistingScenesOnce) {
  auto order = h.engine().scenes().order();
  ASSERT_FALSE(order.empty());
  std::vector<std::string> scenes;
  for (const auto& [name, baked] : filesIn("scenes")) scenes.push_back(name);
  std::sort(scenes.begin(), scenes.end());
  for (const auto& name : order) EXPECT_TRUE(std::binary_search(scenes.begin(), scenes.end(), name)) << name;
  EXPECT_EQ(h.log().messages(LogLevel::Warning), std::vector<std::string>{});
}

// What ships is the game: the baked game content (which is installed and packed for the browser)
// holds exactly the scenes its index lists, and the demo and test scenes live only in the demo
// folder, whose index lists the game's scenes in their order and then its own.
TEST(ShippedContent, HoldsTheGamesScenesAndNoDemo) {
  test::Harness h;
  Content::install(h.engine(), {kBaked});
  std::vector<std::string> order = h.engine().scenes().order();
  ASSERT_GE(order.size(), 10u);
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(kBaked / "scenes"))
    if (e.path().filename() != "index.json") files.push_back(e.path().stem().string());
  std::vector<std::string> listed = order;
  std::sort(listed.begin(), listed.end());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, listed);
  for (const auto& name : order) {
    EXPECT_FALSE(fs::exists(kDemoSource / "scenes" / (name + ".json"))) << name << " is a game scene and a demo";
    EXPECT_EQ(name.find("Demo"), std::string::npos) << name;
  }
  EXPECT_FALSE(fs::exists(kBaked / "art/Test/hero.png")) << "the test scene's pictures are the demo folder's";

  Content::install(h.engine(), {kDemoBaked, kBaked});
  const std::vector<std::string> withDemos = h.engine().scenes().order();
  ASSERT_GT(withDemos.size(), order.size());
  EXPECT_EQ(std::vector<std::string>(withDemos.begin(), withDemos.begin() + std::ptrdiff_t(order.size())), order);
  EXPECT_NE(std::find(withDemos.begin(), withDemos.end(), "HeroDemo"), withDemos.end());
  EXPECT_EQ(h.log().messages(LogLevel::Warning), std::vector<std::string>{});
  Engine::current().resources().setRoots({});
}

}  // namespace
}  // namespace bw
