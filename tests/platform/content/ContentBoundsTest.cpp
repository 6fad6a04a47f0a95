// What a content file may hold and what it may be: keys in one object, its size, and a name that
// is no regular file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/content/Content.h"
#include "platform/content/ContentFile.h"
#include "platform/loop/Engine.h"
#include "support/Harness.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

std::string objectWithKeys(std::size_t keys, const std::string& prefix = "k") {
  std::string text = "{";
  for (std::size_t i = 0; i < keys; ++i) text += (i ? ",\"" : "\"") + prefix + std::to_string(i) + "\":1";
  return text + "}";
}

bool anyContains(const std::vector<std::string>& lines, const std::string& part) {
  for (const auto& l : lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

class ContentBounds : public ::testing::Test {
 protected:
  std::vector<std::string> warnings() { return h.log().messages(LogLevel::Warning); }
  test::Harness h;
  fs::path dir_ = fs::temp_directory_path() / ("bw-content-bounds-" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir_); }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
};

// An object of more keys than any object needs is refused with the bound named, in a component
// deep in a scene and as the root of a template alike.
TEST_F(ContentBounds, AnObjectOfTooManyKeysIsRefusedNamingTheBound) {
  const std::string scene = R"({"objects": [{"name": "A", "components": [)" + objectWithKeys(5000) + "]}]}";
  auto file = Content::parse("scenes/Keys.json", scene);
  EXPECT_FALSE(file->valid());
  EXPECT_TRUE(anyContains(warnings(), "scenes/Keys.json")) << ::testing::PrintToString(warnings());
  EXPECT_TRUE(anyContains(warnings(), "5000 keys, more than the 4096 an object may have"))
      << ::testing::PrintToString(warnings());
  auto root = Content::parse("templates/Keys.json", objectWithKeys(4097));
  EXPECT_FALSE(root->valid());
}

// At the bound an object is read, and a repeated key is still found wherever it is: only its last
// occurrence counts.
TEST_F(ContentBounds, AnObjectAtTheBoundIsReadAndItsRepeatedKeysFound) {
  std::string text = objectWithKeys(4094, "x");
  text.back() = ',';
  text += R"("name": "First", "name": "Last"})";
  auto file = Content::parse("templates/Many.json", text, "Root");
  ASSERT_TRUE(file->valid());
  auto root = file->buildTemplate();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->name(), "Last");
  EXPECT_TRUE(anyContains(warnings(), "the key \"name\" is given again below")) << ::testing::PrintToString(warnings());
}

// A file larger than a content file may be is not read at all, and says how large it is.
TEST_F(ContentBounds, AFileOverTheSizeBoundIsNotRead) {
  const fs::path big = dir_ / "Big.json";
  {
    std::ofstream out(big, std::ios::binary);
    out << R"({"objects": [], "pad": ")";
    out << std::string(std::size_t(Content::kMaxFileBytes), ' ');
    out << "\"}";
  }
  EXPECT_EQ(Content::read(Engine::current().resources(), big, "scenes/Big.json", "Big"), nullptr);
  EXPECT_TRUE(anyContains(warnings(), "scenes/Big.json: cannot be read: it has " + std::to_string(fs::file_size(big)) +
                                          " bytes, more than the " + std::to_string(Content::kMaxFileBytes)))
      << ::testing::PrintToString(warnings());
}

// A FIFO under a content file's name would block the read for good: it is refused at once.
TEST_F(ContentBounds, AFifoInPlaceOfAFileIsRefusedWithoutWaiting) {
  const fs::path fifo = dir_ / "Fifo.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(Content::read(Engine::current().resources(), fifo, "scenes/Fifo.json", "Fifo"), nullptr);
  EXPECT_TRUE(anyContains(warnings(), "scenes/Fifo.json: cannot be read: it is not a regular file"))
      << ::testing::PrintToString(warnings());
}

}  // namespace
}  // namespace bw
