/*
 * Tests how an image chooses one of its language pictures, both when it first wakes and when a
 * language change is raised on the event bus. `Pictures` builds the images, sets the global
 * language and raises the event; the tests then read the picture's name, the warning and error
 * counts and the number of listeners. The language and the bus are process-wide, so the fixture
 * resets both before and after each test. A test that wants a certain start language must set it
 * after building the fixture and before creating the image.
 */
#include "frontend/LocalizedSprite.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/Events.h"
#include "core/GameConfig.h"
#include "core/LanguageChangeEvent.h"
#include "platform/render/Sprite.h"
#include "platform/ui/UiFixture.h"
#include "support/Harness.h"

namespace bw {
namespace {

// Localised images under a canvas, with the game state and the bus fresh for each test.
class Pictures {
 public:
  Pictures() {
    GameConfig::RestoreStartValuesForTesting();
    Events::resetInstance();
    canvas = &ui.canvas();
  }
  // This body runs before `ui` is destroyed, so the images are torn down after the bus was reset.
  ~Pictures() {
    Events::resetInstance();
    GameConfig::RestoreStartValuesForTesting();
  }

  // An image with the pictures named in `languages` ("et" for English and Tamil, and so on),
  // shown under `parent` (the canvas when none).
  LocalizedSprite& image(const std::string& name, const std::string& languages, SceneObject* parent = nullptr) {
    SceneObject& o = ui.ui(name, parent ? *parent : canvas->object(), {0, 0}, {400, 100});
    // The component is added while the object is inactive, so that its pictures are assigned
    // before it first wakes. Restoring the object's own flag wakes it only if its parents are
    // active too.
    const bool shown = o.isActive();
    o.setActive(false);
    auto& img = o.addComponent<LocalizedSprite>();
    if (languages.find('e') != std::string::npos)
      img.EnglishSprite = Sprite::solid(4, 1, Color::white(), name + "-en-us");
    if (languages.find('t') != std::string::npos)
      img.TamilSprite = Sprite::solid(4, 1, Color::white(), name + "-in-ta");
    if (languages.find('h') != std::string::npos)
      img.HindiSprite = Sprite::solid(4, 1, Color::white(), name + "-in-hi");
    o.setActive(shown);
    return img;
  }
  static std::string shown(const LocalizedSprite& img) { return img.sprite ? img.sprite->name() : "none"; }
  // The event is raised without a language, so the global must be set first for listeners to read
  // the new value.
  void change(int language) {
    GameConfig::CurrentLanguage = language;
    Events::instance().Raise(LanguageChangeEvent{});
  }

  test::UiFixture ui;
  Canvas* canvas = nullptr;
};

TEST(LocalizedSprite, ShowsTheCurrentLanguageFromTheStartAsAFilledImageThatKeepsItsShape) {
  Pictures p;
  GameConfig::CurrentLanguage = 1;
  LocalizedSprite& img = p.image("Title", "eth");
  EXPECT_EQ(Pictures::shown(img), "Title-in-ta");
  EXPECT_EQ(img.type, ImageType::Filled);
  EXPECT_EQ(img.fillMethod, FillMethod::Horizontal);
  EXPECT_TRUE(img.preserveAspect);
  EXPECT_EQ(p.ui.h().warnings(), 0);
}

TEST(LocalizedSprite, PicksThePictureByLanguageAndFallsBackToEnglish) {
  // In this table an image without a Tamil picture counts as English-only, even where Hindi is
  // set: "eh" with language 2 gives X-en-us and no warning, while "et" with 2 gives X-en-us and
  // one.
  const struct {
    const char* pictures;
    int language;
    const char* expected;
    int warnings;
  } kCases[] = {
      {"eth", 0, "X-en-us", 0},
      {"eth", 1, "X-in-ta", 0},
      {"eth", 2, "X-in-hi", 0},
      // English-only images, whatever the language.
      {"e", 1, "X-en-us", 0},
      {"e", 2, "X-en-us", 0},
      {"eh", 2, "X-en-us", 0},
      // A picture missing in one language: the English words rather than a blank, said once.
      {"et", 2, "X-en-us", 1},
      {"eh", 0, "X-en-us", 0},
      // A number that is no language shows English, as the story pictures do.
      {"eth", 3, "X-en-us", 0},
      {"eth", -1, "X-en-us", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.pictures) + " " + std::to_string(c.language));
    Pictures p;
    LocalizedSprite& img = p.image("X", c.pictures);
    p.change(c.language);
    EXPECT_EQ(Pictures::shown(img), c.expected);
    // The second raise shows that the warning is not repeated for the same gap.
    p.change(c.language);
    EXPECT_EQ(p.ui.h().warnings(), c.warnings);
  }
}

TEST(LocalizedSprite, EveryImageSwitchesAtOnceAlsoTheOnesOnAHiddenPanel) {
  Pictures p;
  SceneObject& panel = p.ui.ui("Settings", *p.canvas, {0, 0}, {1000, 1000});
  LocalizedSprite& title = p.image("Title", "eth");
  LocalizedSprite& label = p.image("Label", "eth", &panel);
  p.ui.h().step();
  panel.setActive(false);
  p.change(2);
  EXPECT_EQ(Pictures::shown(title), "Title-in-hi");
  EXPECT_EQ(Pictures::shown(label), "Label-in-hi");
  panel.setActive(true);
  p.change(0);
  EXPECT_EQ(Pictures::shown(label), "Label-en-us");
  // Still two after hiding and showing the panel: the label kept its registration while hidden and
  // did not add another on its return.
  EXPECT_EQ(Events::instance().ListenerCount<LanguageChangeEvent>(), 2u);
}

TEST(LocalizedSprite, ADestroyedImageStopsListening) {
  Pictures p;
  LocalizedSprite& img = p.image("Title", "eth");
  p.image("Other", "eth");
  ASSERT_EQ(Events::instance().ListenerCount<LanguageChangeEvent>(), 2u);
  p.ui.engine().destroy(&img.object());
  p.ui.h().step();
  EXPECT_EQ(Events::instance().ListenerCount<LanguageChangeEvent>(), 1u);
  p.change(1);
  EXPECT_EQ(p.ui.h().errors(), 0);
}

TEST(LocalizedSprite, AnImageNeverShownNeitherListensNorLeavesAListenerBehind) {
  Pictures p;
  SceneObject& hidden = p.ui.ui("Hidden", *p.canvas, {0, 0}, {10, 10});
  hidden.setActive(false);
  // The image's own flag is on, but its parent is hidden, so it never becomes active in the tree.
  LocalizedSprite& img = p.image("Never", "eth", &hidden);
  EXPECT_EQ(Events::instance().ListenerCount<LanguageChangeEvent>(), 0u);
  EXPECT_EQ(img.sprite, nullptr);
  p.ui.engine().destroy(&hidden);
  p.ui.h().step();
  EXPECT_EQ(Events::instance().ListenerCount<LanguageChangeEvent>(), 0u);
}

}  // namespace
}  // namespace bw
