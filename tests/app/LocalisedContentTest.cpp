// The game's words and pictures in every language: each localised picture and label comes in its
// three forms, and the testers' pseudo-language (longer than any of them) fits every label.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/PseudoLanguage.h"
#include "core/Events.h"
#include "core/GameConfig.h"
#include "frontend/LocalizedSprite.h"
#include "platform/content/Content.h"
#include "platform/content/Resources.h"
#include "platform/io/Application.h"
#include "platform/io/Screen.h"
#include "platform/loop/Engine.h"
#include "platform/render/Picture.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFixture.h"
#include "platform/ui/UiLayout.h"
#include "support/Files.h"
#include "support/Harness.h"
#include "support/Json.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

// The file-walking tests read this source folder directly, while the tests that run the engine
// load from the installed content roots.
const fs::path kSource = fs::path(BW_SOURCE_DIR) / "content";
// Entry i here, in kLabelNames and in the sprite field names below stands for the same language,
// so the orders must stay in step. Each suffix is six characters long, and the tests cut a fixed
// six to reach a picture's base name.
const char* const kSuffixes[] = {"-en-us", "-in-ta", "-in-hi"};
const char* const kLabelNames[] = {"English", "Tamil", "Hindi"};

// The game's content and the demo scenes' own (content/demo/): both hold localised pictures and labels.
const fs::path kRoots[] = {kSource, kSource / "demo"};

// Content files under <root>/<folder> by resource path, without the extension.
std::vector<std::string> filesIn(const fs::path& root, const std::string& folder) {
  // A root without this folder gives an empty list rather than a failure, since the two roots need
  // not hold the same folders.
  std::vector<std::string> out;
  if (!fs::exists(root / folder)) return out;
  for (const auto& e : fs::recursive_directory_iterator(root / folder)) {
    if (!e.is_regular_file() || e.path().extension() != ".json") continue;
    // Only the last extension goes, so "Level1.1.json" becomes "Level1.1" and keeps the dot of its
    // name.
    std::string rel = fs::relative(e.path(), root / folder).replace_extension().generic_string();
    if (folder == "scenes" && rel == "index") continue;
    out.push_back(rel);
  }
  // Directory iteration has no set order; sorting makes each run visit files and report failures
  // in the same order.
  std::sort(out.begin(), out.end());
  return out;
}

using test::Json;

Json readJson(const fs::path& p) {
  // An ASSERT_ macro needs a void function, so a file that does not parse is recorded as a failure
  // and the walk goes on.
  Json j = Json::parse(test::readFile(p));
  EXPECT_FALSE(j.isDiscarded()) << p << ": " << j;
  return j;
}

// Walks depth first, handing each object to `fn` before its children. Only "children" lengthens
// the path: root "Canvas" of file "Menu" is reported as "Menu/Canvas" and its child "Title" as
// "Menu/Canvas/Title". The file's outermost object is handed over too, so `fn` must cope with
// objects that have no components or name.
template <class Fn>
void eachObject(const Json& o, const std::string& where, Fn&& fn) {
  if (o.isArray()) {
    for (const auto& r : o) eachObject(r, where, fn);
    return;
  }
  if (!o.isObject()) return;
  fn(o, where + "/" + o.value("name", "?"));
  for (const auto& child : o["children"]) eachObject(child, where + "/" + o.value("name", "?"), fn);
  eachObject(o["roots"], where, fn);
  eachObject(o["objects"], where, fn);
}

// Every scene and template file with its objects, as written.
template <class Fn>
void eachContentObject(Fn&& fn) {
  // The path handed on leaves out the root, so a failure message does not tell the game's file
  // from a demo file of the same name.
  for (const fs::path& root : kRoots)
    for (const char* folder : {"scenes", "templates"})
      for (const auto& path : filesIn(root, folder)) eachObject(readJson(root / folder / (path + ".json")), path, fn);
}

TEST(LocalisedContent, EveryLocalisedPictureHasItsThreeLanguages) {
  // Finding any one form is enough to demand all three: "title-en-us" loses its last six
  // characters and enters the set as "title", as its Tamil or Hindi form would. Pictures with no
  // language suffix are not looked at.
  std::set<fs::path> bases;
  for (const fs::path& root : kRoots) {
    if (!fs::exists(root / "art")) continue;
    for (const auto& e : fs::recursive_directory_iterator(root / "art")) {
      if (e.path().extension() != ".svg") continue;
      std::string rel = fs::relative(e.path(), root / "art").replace_extension().generic_string();
      for (const char* s : kSuffixes)
        if (rel.size() > std::string(s).size() && rel.ends_with(s))
          bases.insert(root / "art" / rel.substr(0, rel.size() - 6));
    }
  }
  // With no bases the loop below would check nothing and pass.
  ASSERT_FALSE(bases.empty());
  for (const auto& base : bases)
    for (const char* s : kSuffixes) EXPECT_TRUE(fs::exists(base.string() + s + ".svg")) << base << s;
}

TEST(LocalisedContent, EveryLocalisedImageNamesItsThreePicturesOfOneSet) {
  int images = 0;
  eachContentObject([&](const Json& o, const std::string& where) {
    for (const auto& c : o["components"]) {
      if (c.value("type", "") != "LocalizedSprite") continue;
      ++images;
      std::string base;
      const char* fields[] = {"EnglishSprite", "TamilSprite", "HindiSprite"};
      for (int i = 0; i < 3; ++i) {
        const Json& f = c[fields[i]];
        if (!f.isObject()) {
          ADD_FAILURE() << where << " has no " << fields[i];
          continue;
        }
        const std::string sprite = f.value("sprite", "");
        EXPECT_TRUE(sprite.ends_with(kSuffixes[i])) << where << ": " << sprite;
        // For a name shorter than six characters the unsigned count wraps to a huge one, which
        // substr clamps to the whole string; nothing is thrown, and the suffix check above has
        // already failed.
        const std::string own = sprite.substr(0, sprite.size() - 6);
        // The English picture sets the base the other two must share. If its field is missing the
        // base stays empty, so the others are reported as well.
        if (i == 0) base = own;
        EXPECT_EQ(own, base) << where << ": " << fields[i] << " is of another picture";
      }
    }
  });
  EXPECT_GE(images, 3) << "the title and the end screen's two headers";
}

TEST(LocalisedContent, EveryLocalisedLabelHasItsThreeLanguages) {
  int sets = 0;
  eachContentObject([&](const Json& o, const std::string& where) {
    std::set<std::string> present;
    for (const auto& child : o["children"])
      for (const char* name : kLabelNames)
        if (child.value("name", "") == name) {
          // The name alone does not count: a child called "English" that carries no Text
          // component, such as a picture, is no label.
          for (const auto& c : child["components"]) {
            if (c.value("type", "") != "Text") continue;
            present.insert(name);
          }
        }
    // An object with none of the three is not a label set; a single one makes the other two
    // required.
    if (present.empty()) return;
    ++sets;
    for (const char* name : kLabelNames) EXPECT_TRUE(present.count(name)) << where << " has no " << name << " label";
  });
  EXPECT_GE(sets, 3) << "the banner and the end screen's two labels";
}

TEST(PseudoLanguage, WidensAndAccentsEnglishAndKeepsEverythingElse) {
  EXPECT_EQ(PseudoLanguage::Of("Settings"), "[Šéţţîñĝš~~~]");
  EXPECT_EQ(PseudoLanguage::Of("Villagers Saved: 0/12"), "[Vîļļáĝéŕš~~~ Šávéď:~~ 0/12~]");
  EXPECT_EQ(PseudoLanguage::Of(""), "");
  // Rewriting a label that is already rewritten changes nothing, so a label can be passed every frame.
  EXPECT_EQ(PseudoLanguage::Of(PseudoLanguage::Of("Play")), PseudoLanguage::Of("Play"));
  // The brackets go around the whole text and not each line, and the line break stays where it
  // was.
  EXPECT_EQ(PseudoLanguage::Of("Tap to\nplay"), "[Ţáp~ ţö\npļáý~]");
}

// Every label of every scene and template, as laid out on the reference screen, holds its words in
// the pseudo-language. Labels of Tamil or Hindi are left out: a pseudo-language run shows English.
class PseudoLanguageFit : public ::testing::Test {
 protected:
  void SetUp() override {
    GameConfig::RestoreStartValuesForTesting();
    h.engine().screen().setSize(1080, 1920);
    Content::install(h.engine(), {BW_DEMO_CONTENT_DIR, BW_CONTENT_DIR});
  }
  void TearDown() override {
    GameConfig::RestoreStartValuesForTesting();
    Engine::current().resources().setRoots({});
  }

  // Tests for plain ASCII, which an empty string also passes. Without the cast, a platform with
  // signed char would see the UTF-8 bytes of Tamil and Hindi as negative numbers, below 0x80, and
  // let them through.
  static bool english(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  }

  // Swaps each label's words for the pseudo-language, compares the size they need with the label's
  // box, and puts the words back. Misfits are added to `overflows` instead of failing at once, so
  // one run lists them all.
  void measure(SceneObject& root, const std::string& where, std::vector<std::string>& overflows) {
    for (Text* label : root.findAllInSubtree<Text>(true)) {
      if (label->text.empty() || !english(label->text)) continue;
      if (!UiLayout::canvasOf(label->object())) continue;
      const std::string before = label->text;
      // Used only in the message, to show how much the wider words added.
      const Vector2 english = label->preferredSize();
      label->text = PseudoLanguage::Of(before);
      const Vector2 room = UiLayout::size(label->object());
      // Room and need are both read while the longer words are in place. In a box 300 wide, a need
      // of 300.4 passes and 300.6 is reported; the message rounds need up and room down so that
      // the gap stays visible.
      const Vector2 need = label->preferredSize();
      label->text = before;
      // Half a canvas unit of rounding in the shaper's pixels.
      if (need.x > room.x + 0.5f || need.y > room.y + 0.5f)
        overflows.push_back(where + " \"" + label->object().name() + "\" (" + before + "): needs " +
                            std::to_string(int(std::ceil(need.x))) + " x " + std::to_string(int(std::ceil(need.y))) +
                            " (English " + std::to_string(int(english.x)) + " x " + std::to_string(int(english.y)) +
                            "), has " + std::to_string(int(room.x)) + " x " + std::to_string(int(room.y)));
    }
  }

  test::Harness h;
};

TEST_F(PseudoLanguageFit, NoLabelOverflowsItsBox) {
  std::vector<std::string> overflows;
  int measured = 0;
  std::vector<std::string> templates, scenes;
  for (const fs::path& root : kRoots) {
    for (auto& path : filesIn(root, "templates")) templates.push_back(path);
    for (auto& name : filesIn(root, "scenes")) scenes.push_back(name);
  }
  for (const auto& path : templates) {
    // The template needs a canvas above it, because measure() skips labels that have none.
    SceneObject& canvas = h.make("Canvas");
    canvas.makeRect();
    canvas.addComponent<Canvas>();
    if (ObjectTemplate t = Engine::current().resources().loadTemplate(path)) {
      if (SceneObject* o = h.engine().instantiate(t, &canvas)) {
        // Counts the labels found, including the empty or non-English ones that measure() passes
        // over.
        measured += int(o->findAllInSubtree<Text>(true).size());
        measure(*o, "template " + path, overflows);
      }
    }
    h.engine().destroy(&canvas);
    h.step();
  }
  for (const auto& name : scenes) {
    ASSERT_TRUE(h.engine().scenes().load(name)) << name;
    h.step();
    for (const auto& root : h.engine().scene().roots()) {
      measured += int(root->findAllInSubtree<Text>(true).size());
      measure(*root, "scene " + name, overflows);
    }
  }
  // Labels the game writes as it plays, at their longest.
  struct Written {
    const char* templatePath;
    // Path of child names from the template's root object down to the label.
    const char* label;
    const char* text;
  };
  const Written written[] = {
      {"GameEndUI", "Wrapper/Board/ScoreWrap/English", "Score: 999999"},
      {"GameEndUI", "Wrapper/Board/VillagersMultiplier/English", "Villagers Saved: 99/99"},
  };
  for (const Written& w : written) {
    SceneObject& canvas = h.make("Canvas");
    canvas.makeRect();
    canvas.addComponent<Canvas>();
    SceneObject* o = h.engine().instantiate(Engine::current().resources().loadTemplate(w.templatePath), &canvas);
    ASSERT_NE(o, nullptr) << w.templatePath;
    SceneObject* label = o->findChild(w.label);
    ASSERT_NE(label, nullptr) << w.label;
    // Only the English label is written, and measure() then widens it like any other, so the
    // numbers are tested along with the longer words.
    label->component<Text>()->text = w.text;
    measure(*label, std::string("written ") + w.templatePath, overflows);
    h.engine().destroy(&canvas);
    h.step();
  }
  // Guards against a pass in which hardly any labels were found.
  EXPECT_GT(measured, 20);
  EXPECT_EQ(overflows, std::vector<std::string>{});
}

// A player in Tamil never waits for the English or Hindi words of the menu to be read: only the
// pictures shown are read in full, the others only for their size.
TEST(LocalisedContent, TheMenuReadsOnlyThePicturesOfThePlayersLanguage) {
  // Settings and events outlive a single test, so both are reset before the menu starts and again
  // at the end, after the inner block has destroyed the fixture.
  GameConfig::RestoreStartValuesForTesting();
  Events::resetInstance();
  {
    test::UiFixture ui(540, 960, true);
    // Stored before the scene loads, so no frame of the menu runs under another language.
    ui.h().prefs().setInt(GameConfig::kLanguageKey, 1);
    Content::install(ui.engine(), {BW_CONTENT_DIR});
    ASSERT_TRUE(ui.engine().scenes().load("Menu"));
    ui.h().step(120);
    int tamilRead = 0, localised = 0;
    for (const auto& root : ui.engine().scene().roots()) {
      for (LocalizedSprite* image : root->findAllInSubtree<LocalizedSprite>(true)) {
        const Sprite* english = image->EnglishSprite.get();
        const Sprite* tamil = image->TamilSprite.get();
        const Sprite* hindi = image->HindiSprite.get();
        // Sprites that share one picture share its read count, which could not show whose language
        // caused the read.
        if (!english || !tamil || !hindi || english->picture() == tamil->picture()) continue;
        ++localised;
        const std::string where = image->object().name();
        EXPECT_EQ(english->picture()->reads(), 0) << where;
        EXPECT_EQ(hindi->picture()->reads(), 0) << where;
        // At most one, not exactly one, since a picture that is not on show need not be read; the
        // total below proves that some Tamil picture was.
        EXPECT_LE(tamil->picture()->reads(), 1) << where;
        tamilRead += tamil->picture()->reads();
      }
    }
    // Without a localised image the loop would have compared nothing.
    EXPECT_GT(localised, 0);
    EXPECT_GT(tamilRead, 0);
    EXPECT_EQ(ui.h().warnings(), 0);
  }
  Events::resetInstance();
  GameConfig::RestoreStartValuesForTesting();
}

}  // namespace
}  // namespace bw
