// Resources by path: the path rules, the order of the content folders, picture folders in name
// order, one warning per missing resource, and files parsed once.
#include "platform/content/Resources.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/Content.h"
#include "platform/io/ResourcePath.h"
#include "platform/loop/Engine.h"
#include "platform/render/Material.h"
#include "platform/render/Picture.h"
#include "platform/render/Sprite.h"
#include "support/Harness.h"
#include "support/SoundFiles.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

// The build has to define BW_CONTENT_DIR, or this file does not compile.
const fs::path kBaked = BW_CONTENT_DIR;
// The demo and test scenes and their pictures (art/Test/), searched before the game's.
const fs::path kDemo = BW_DEMO_CONTENT_DIR;

// One row of the path table. The reason is matched by a fragment, so a message can be reworded
// around it without touching the table.
struct PathCase {
  const char* path;
  const char* problem;  // part of the reason, or empty for a good path
};

// The good paths show what the rules must leave alone: a dot inside a name ("Level1.1") and a
// space ("HP BG") are fine, while a name that is exactly "." or ".." is refused wherever it
// stands.
TEST(ResourcePathTest, AcceptsOnlyRelativeSlashSeparatedNames) {
  const PathCase cases[] = {
      {"Hero/idle", ""},
      {"Villagers/1", ""},
      {"Audio/SFX/pop-1", ""},
      {"Level1.1", ""},
      {"HP BG", ""},
      {"", "empty"},
      {"/etc/passwd", "absolute"},
      {"..", "\"..\""},
      {"../secret", "\"..\""},
      {"Hero/../../secret", "\"..\""},
      {"Hero/./idle", "\".\""},
      {"Hero//idle", "empty names"},
      {"Hero/", "empty names"},
      {"Hero\\idle", "backslashes"},
      {"C:/Windows", "':'"},
      {"Hero\nidle", "control characters"},
  };
  for (const auto& c : cases) {
    std::string problem = ResourcePath::problem(c.path);
    // Good paths need their own branch: searching for an empty fragment succeeds at position 0 of
    // any string, so a wrongly refused path would pass the find() check.
    if (*c.problem) {
      EXPECT_NE(problem.find(c.problem), std::string::npos) << "\"" << c.path << "\": " << problem;
      // A refused path also gives no file name, so a caller of file() gets nothing to open even if
      // it never asked problem().
      EXPECT_TRUE(ResourcePath::file("/root", "art", c.path, ".png").empty()) << c.path;
    } else {
      EXPECT_EQ(problem, "") << c.path;
    }
  }
  // The extension is appended by file(), and the path given must not carry it: "art", "Hero/idle"
  // and ".png" become art/Hero/idle.png below the root.
  EXPECT_EQ(ResourcePath::file("/root", "art", "Hero/idle", ".png"), fs::path("/root/art/Hero/idle.png"));
}

// A content folder made for one test.
class Folder {
 public:
  // The process id keeps test processes running side by side apart, and the counter keeps the
  // folders of one process apart: in process 4120 the first two end in -4120-0 and -4120-1.
  Folder() {
    static int n = 0;
    path_ = fs::temp_directory_path() / ("bw-resources-" + std::to_string(getpid()) + "-" + std::to_string(n++));
    fs::create_directories(path_);
  }
  // Uses the overload that fills an error code, because an exception leaving a destructor would
  // end the whole test run. A folder that cannot be removed is left behind silently.
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  // Parent folders are made first, since a stream does not create them. An existing file is
  // replaced, which the cache tests use to change a template after it was loaded. The temporary
  // stream closes at the end of the statement, so the text is in the file before the next lookup.
  void write(const std::string& rel, const std::string& text) const {
    fs::create_directories((path_ / rel).parent_path());
    std::ofstream(path_ / rel, std::ios::binary) << text;
  }
  // Overwriting is asked for explicitly; by default copy_file fails when the target exists.
  void copy(const fs::path& from, const std::string& rel) const {
    fs::create_directories((path_ / rel).parent_path());
    fs::copy_file(from, path_ / rel, fs::copy_options::overwrite_existing);
  }

 private:
  // The directory lives as long as this object, so a Folder must outlast the lookups that still
  // read from it.
  fs::path path_;
};

// GoogleTest builds a new fixture for each test, so the harness, with its engine and its count of
// warnings, starts afresh every time.
class ResourcesTest : public ::testing::Test {
 protected:
  Resources& res() { return h.engine().resources(); }
  test::Harness h;
};

// Each engine reads its own content folders and keeps what it loaded to itself: a picture or a
// parsed file of one is not the other's, and a new engine starts with no folders and nothing loaded.
TEST(ResourcesOfAnEngine, TwoEnginesKeepTheirOwnFoldersAndWhatTheyLoaded) {
  Folder one, two;
  one.copy(kDemo / "art/Test/hero.png", "art/Hero.png");
  one.write("templates/Thing.json", R"({"name": "First"})");
  two.write("templates/Other.json", R"({"name": "Other"})");
  Engine first;
  first.resources().setRoots({one.path()});
  auto hero = first.resources().loadSprite("Hero");
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(first.resources().loadTemplate("Thing").build()->name(), "First");

  Engine second;
  EXPECT_TRUE(second.resources().roots().empty()) << "a new engine has no content folders";
  // pathOf() answers with an empty string for a picture these resources did not load.
  EXPECT_EQ(second.resources().pathOf(hero.get()), "") << "the first engine's picture is not the second's";
  std::string problem;
  EXPECT_EQ(second.resources().findSprite("Hero", problem), nullptr);
  EXPECT_NE(problem.find("not found"), std::string::npos) << problem;

  second.resources().setRoots({two.path()});
  EXPECT_EQ(second.resources().findSprite("Hero", problem), nullptr) << "only its own folders are searched";
  EXPECT_FALSE(second.resources().findTemplate("Thing", problem));
  EXPECT_EQ(second.resources().loadTemplate("Other").build()->name(), "Other");
  EXPECT_EQ(first.resources().roots(), std::vector<fs::path>{one.path()});
  EXPECT_FALSE(first.resources().findTemplate("Other", problem));

  // The same folder in both: each parses the file for itself and keeps its own copy.
  second.resources().setRoots({one.path()});
  // The order matters here: the first engine has already parsed the old text and the second has
  // not read this file yet. A cache shared by both would give them the same name. The second
  // engine's earlier failure to find "Thing" must not stick either, now that its folders are set
  // anew.
  one.write("templates/Thing.json", R"({"name": "Second"})");
  EXPECT_EQ(second.resources().loadTemplate("Thing").build()->name(), "Second");
  EXPECT_EQ(first.resources().loadTemplate("Thing").build()->name(), "First");
  // Compares pointers, not contents. hero is still held, so a separately loaded picture cannot
  // turn up at the same address.
  EXPECT_EQ(first.resources().loadSprite("Hero"), hero);
  EXPECT_NE(second.resources().loadSprite("Hero"), hero);
}

// "Thing" is in both folders and must come from the first; "Other" is only in the second, so the
// search has to go on past a folder without it. A hidden duplicate is normal and gives no warning.
TEST_F(ResourcesTest, EarlierFoldersComeFirst) {
  Folder designer, game;
  designer.write("templates/Thing.json", R"({"name": "Designer's"})");
  game.write("templates/Thing.json", R"({"name": "Game's"})");
  game.write("templates/Other.json", R"({"name": "Other"})");
  res().setRoots({designer.path(), game.path()});
  EXPECT_EQ(res().loadTemplate("Thing").build()->name(), "Designer's");
  EXPECT_EQ(res().loadTemplate("Other").build()->name(), "Other");
  // locate() takes the path below a content folder with its kind folder and extension, where
  // loadTemplate() takes the bare name.
  EXPECT_EQ(res().locate("templates/Other.json"), game.path() / "templates/Other.json");
  EXPECT_EQ(h.warnings(), 0);
}

// Names are compared byte by byte, not as numbers or words: "10" comes before "9" because '1' is
// less than '9', and "B" before "a" because capitals have the lower codes. "b" and "B" must be two
// files, so the test needs a file system that tells case apart.
TEST_F(ResourcesTest, AFolderGivesItsPicturesInByteOrderOfTheirNames) {
  Folder f;
  const fs::path hero = kDemo / "art/Test/hero.png";
  // Made out of order, so that a listing in order of creation does not pass by luck.
  for (const char* name : {"b", "9", "a", "10", "B"}) f.copy(hero, std::string("art/Set/") + name + ".png");
  f.write("art/Set/notes.txt", "not a picture");
  res().setRoots({f.path()});
  auto sprites = res().loadSprites("Set");
  std::vector<std::string> paths;
  for (auto& s : sprites) paths.push_back(res().pathOf(s.get()));
  EXPECT_EQ(paths, (std::vector<std::string>{"Set/10", "Set/9", "Set/B", "Set/a", "Set/b"}));
  // The pictures of a folder are the same as those asked for one by one.
  EXPECT_EQ(res().loadSprite("Set/a"), sprites[3]);
  EXPECT_EQ(h.warnings(), 0);
}

TEST_F(ResourcesTest, EachKindIsFoundByItsPath) {
  res().setRoots({kDemo, kBaked});
  auto hero = res().loadSprite("Test/hero");
  ASSERT_NE(hero, nullptr);
  EXPECT_GT(hero->width(), 0);
  EXPECT_EQ(res().loadSprite("Test/hero"), hero);

  auto pop = res().loadClip("Audio/SFX/pop-1");
  ASSERT_NE(pop, nullptr);
  EXPECT_GT(pop->length(), 0);
  // The leading "Audio/" may be left out. Both spellings have to reach the same clip, and pathOf()
  // reports the long one.
  EXPECT_EQ(res().loadClip("SFX/pop-1"), pop);
  EXPECT_EQ(res().pathOf(pop.get()), "Audio/SFX/pop-1");
  EXPECT_NE(res().loadClip("Audio/Music/test-theme"), nullptr);

  auto material = res().loadMaterial("SpriteDefaultMaterial");
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->name(), "SpriteDefaultMaterial");
  EXPECT_EQ(res().loadMaterial("SpriteDefaultMaterial"), material);

  // A font is answered with the path of its file, not with a loaded object. It comes from kBaked,
  // the second folder searched.
  EXPECT_EQ(res().fontPath("NotoSans-Regular"), kBaked / "fonts/NotoSans-Regular.ttf");
  EXPECT_EQ(h.warnings(), 0);
}

TEST_F(ResourcesTest, AMissingOrRefusedResourceGivesNothingAndOneWarning) {
  Folder f;
  f.write("templates/Secret.json", R"({"name": "Secret"})");
  // "inner" is never created, so the lookups run against a content folder that does not exist, and
  // that must not throw.
  res().setRoots({f.path() / "inner"});
  struct Case {
    const char* what;
    std::function<bool()> missing;  // true when the lookup gave nothing
    const char* warning;
  };
  const Case cases[] = {
      {"picture", [this] { return res().loadSprite("Hero/nope") == nullptr; }, "picture \"Hero/nope\" not found"},
      {"folder", [this] { return res().loadSprites("Villagers/9").empty(); },
       "picture folder \"Villagers/9\" not found"},
      {"clip", [this] { return res().loadClip("Audio/SFX/nope") == nullptr; }, "sound \"Audio/SFX/nope\" not found"},
      {"material", [this] { return res().loadMaterial("Glow") == nullptr; }, "material \"Glow\" not found"},
      {"font", [this] { return res().fontPath("Comic").empty(); }, "font \"Comic\" not found"},
      {"template", [this] { return !res().loadTemplate("Nope"); }, "template \"Nope\" not found"},
      {"template outside", [this] { return !res().loadTemplate("../templates/Secret"); }, "\"..\" is not allowed"},
      {"absolute", [this] { return res().loadSprite("/etc/passwd") == nullptr; }, "an absolute path is not allowed"},
  };
  for (const auto& c : cases) {
    // The log is emptied for each case, so the count below belongs to this case alone.
    h.log().clear();
    EXPECT_TRUE(c.missing()) << c.what;
    // The second, identical lookup must fail again but stay quiet: two failures, one warning.
    EXPECT_TRUE(c.missing()) << c.what;
    auto w = h.log().messages(LogLevel::Warning);
    // ASSERT rather than EXPECT, because w[0] is read next and would not exist if nothing was
    // logged.
    ASSERT_EQ(w.size(), 1u) << c.what << ": " << ::testing::PrintToString(w);
    EXPECT_NE(w[0].find(c.warning), std::string::npos) << w[0];
  }
}

TEST_F(ResourcesTest, ATemplateFileIsParsedOnce) {
  Folder f;
  f.write("templates/Thing.json", R"({"name": "First"})");
  res().setRoots({f.path()});
  EXPECT_EQ(res().loadTemplate("Thing").build()->name(), "First");
  // The change on disk goes unnoticed until clearCache() drops the parsed file.
  f.write("templates/Thing.json", R"({"name": "Second"})");
  EXPECT_EQ(res().loadTemplate("Thing").build()->name(), "First");
  res().clearCache();
  EXPECT_EQ(res().loadTemplate("Thing").build()->name(), "Second");
}

// What is loaded with a scene but never shown or heard costs its header only, so a picture or a
// sound is read in full when first used; a file gone by then is reported once, when it is missed.
TEST_F(ResourcesTest, PicturesAndSoundsAreReadInFullOnlyWhenFirstUsed) {
  Folder f;
  f.copy(kDemo / "art/Test/hero.png", "art/Hero.png");
  // 22050 samples at 44100 a second last 0.5 s, the length expected below.
  ASSERT_TRUE(test::writeOggClip(f.path() / "audio/SFX/beep.ogg", std::vector<std::int16_t>(22050, 8000), 44100));
  res().setRoots({f.path()});

  auto hero = res().loadSprite("Hero");
  ASSERT_NE(hero, nullptr);
  EXPECT_GT(hero->width(), 0);
  // The width is already known although no pixels are in memory.
  EXPECT_FALSE(hero->picture()->hasPixels());
  auto beep = res().loadClip("SFX/beep");
  ASSERT_NE(beep, nullptr);
  EXPECT_NEAR(beep->length(), 0.5f, 0.01f);
  EXPECT_EQ(h.warnings(), 0);

  // Removed after loadClip() and before the first play(), so the length is known but the samples
  // can no longer be read.
  fs::remove(f.path() / "audio/SFX/beep.ogg");
  auto& speaker = h.make("speaker").addComponent<AudioSource>();
  speaker.setClip(beep);
  // The first round runs into the missing file and reports it; the second must fail just as
  // silently to the ear but add no further warning.
  for (int round = 0; round < 2; ++round) {
    speaker.play();
    h.step();
    EXPECT_FALSE(speaker.isPlaying());
    EXPECT_EQ(AudioDevice::current()->lastRms(), 0.f);
  }
  EXPECT_EQ(h.warnings(), 1);
  EXPECT_TRUE(h.log().contains("beep.ogg"));
  EXPECT_NEAR(beep->length(), 0.5f, 0.01f);
}

}  // namespace
}  // namespace bw
