// The game's own content: every scene and template under content/ loads from the baked folder
// without a warning, so every component type, field, reference, picture, clip and template it
// names exists. New files are picked up as they are added.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/io/ComponentTypes.h"
#include "platform/io/Content.h"
#include "platform/io/Resources.h"
#include "support/Harness.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = fs::path(BW_SOURCE_DIR) / "content";
const fs::path kBaked = BW_CONTENT_DIR;

// Resource paths of the .json files under content/<folder>, without the extension.
std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> out;
  fs::path dir = kSource / folder;
  if (!fs::exists(dir)) return out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file() || e.path().extension() != ".json") continue;
    std::string rel = fs::relative(e.path(), dir).replace_extension().generic_string();
    if (folder == "scenes" && rel == "index") continue;
    out.push_back(rel);
  }
  std::sort(out.begin(), out.end());
  return out;
}

class ContentFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { Content::install(h.engine(), {kBaked}); }
  void TearDown() override { Resources::setRoots({}); }
  test::Harness h;
};

TEST_F(ContentFilesTest, ComponentDescriptionsHaveNoFaults) {
  EXPECT_EQ(ComponentTypes::check(), std::vector<std::string>{});
  EXPECT_EQ(h.errors(), 0);
}

TEST_F(ContentFilesTest, EveryTemplateBuildsWithoutAWarning) {
  auto templates = filesIn("templates");
  ASSERT_FALSE(templates.empty());
  for (const auto& path : templates) {
    ObjectTemplate t = Resources::loadTemplate(path);
    ASSERT_TRUE(t) << path << " is not in the baked content";
    EXPECT_NE(t.build(), nullptr) << path;
  }
  EXPECT_EQ(h.log().messages(LogLevel::Warning), std::vector<std::string>{});
}

TEST_F(ContentFilesTest, EverySceneLoadsWithoutAWarning) {
  auto scenes = filesIn("scenes");
  ASSERT_FALSE(scenes.empty());
  for (const auto& name : scenes) {
    ASSERT_TRUE(h.engine().scenes().load(name)) << name << " is not in the baked content";
    h.step();
    EXPECT_EQ(h.engine().scenes().currentName(), name);
    EXPECT_FALSE(h.engine().scene().roots().empty()) << name << " has no objects";
  }
  EXPECT_EQ(h.log().messages(LogLevel::Warning), std::vector<std::string>{});
}

TEST_F(ContentFilesTest, TheSceneIndexNamesExistingScenesOnce) {
  auto order = h.engine().scenes().order();
  ASSERT_FALSE(order.empty());
  auto scenes = filesIn("scenes");
  for (const auto& name : order) EXPECT_TRUE(std::binary_search(scenes.begin(), scenes.end(), name)) << name;
  EXPECT_EQ(h.log().messages(LogLevel::Warning), std::vector<std::string>{});
}

}  // namespace
}  // namespace bw
