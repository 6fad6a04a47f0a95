/*
 * Drives the story screen through its template and checks what a player would see: which pictures
 * are picked, how they fade, and which buttons show. Story builds a screen in a headless UI, and
 * its helpers set the chapter and language in the GameConfig statics before opening, since the
 * open call itself takes neither. Time moves forward only when a test runs or steps the harness,
 * so checks placed right after a call see the state before a frame has passed. PictureFolder adds
 * temporary art folders, searched ahead of the game's content, for chapters with too few pages.
 */
#include "frontend/InterstitialUI.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/GameConfig.h"
#include "platform/content/Resources.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Tween.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiFixture.h"
#include "platform/ui/UiLayout.h"
#include "support/Harness.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

// The interstitial screen built from the game's template under a canvas, beside a level panel that
// slides away when it opens, on a screen of the given size. Extra content folders (made in the
// test) are searched before the game's own.
class Story {
 public:
  // The game's content goes to the back of the list, so a test's folder is searched first. The
  // sprite cache is cleared after the roots change, or pictures found under an earlier test's
  // roots could be served again. The fixture is built in the initialiser list, before the body
  // asks for the current engine.
  explicit Story(int w = 1080, int h = 1920, std::vector<fs::path> before = {}) : ui(w, h) {
    GameConfig::RestoreStartValuesForTesting();
    before.push_back(BW_CONTENT_DIR);
    Engine::current().resources().setRoots(before);
    Engine::current().resources().clearCache();
    Canvas& canvas = ui.canvas();
    previous = &ui.ui("Levels", canvas, {0, 0}, {960, 1000});
    SceneObject* made =
        ui.engine().instantiate(Engine::current().resources().loadTemplate("Interstitial"), &canvas.object());
    EXPECT_NE(made, nullptr);
    root = made;
    screen = made->component<InterstitialUI>();
    // The template cannot know about the panel made above, so the link is set by hand. One test
    // sets it back to null after construction.
    screen->PreviousScreen = previous;
  }
  // The body runs before the members are destroyed, so the fixture still exists while the cache is
  // emptied. Both calls undo static state that would otherwise leak into the next test.
  ~Story() {
    Engine::current().resources().clearCache();
    GameConfig::RestoreStartValuesForTesting();
  }

  // An empty path means the screen itself. A path that leads nowhere would dereference null, so
  // callers must name parts that exist under their current names; after a setName the old path no
  // longer works.
  SceneObject& part(const std::string& path) { return path.empty() ? *root : *root->findChild(path); }
  float alpha(const std::string& path) { return part(path).component<CanvasGroup>()->alpha; }
  Button& button(const std::string& path) { return *part(path).component<Button>(); }
  // Pictures sit on a child called Image, while the fading alpha sits on the parent. An image
  // without a sprite gives an empty name.
  std::string shown(const std::string& parent) {
    auto& s = part(parent + "/Image").component<Image>()->sprite;
    return s ? s->name() : "";
  }
  // The chapter and language must be stored before the call, because the screen reads them from
  // GameConfig while it opens.
  void open(int chapter, int language, int level = 0, bool hideBack = false) {
    GameConfig::CurrentChapter = chapter;
    GameConfig::CurrentLanguage = language;
    screen->OpenLevelInterstitial(level, hideBack);
  }
  // Opens and waits for the slide and the first fade-in to end.
  void openAndSettle(int chapter, int language) {
    open(chapter, language);
    // The slide is over by 1 s and the first page takes 0.7 s more, so 2 s leaves some room.
    ui.h().run(2);
  }

  test::UiFixture ui;
  SceneObject* previous = nullptr;
  SceneObject* root = nullptr;
  InterstitialUI* screen = nullptr;
};

// A content folder of story pictures made for one test, each a copy of a small baked picture.
class PictureFolder {
 public:
  // The process id keeps test programs running side by side apart, and the counter separates
  // folders made within one process. With no names the folder is still created, but empty. The
  // names must differ, because copy_file throws when the target exists.
  explicit PictureFolder(const std::string& folder, const std::vector<std::string>& names) {
    static int n = 0;
    path_ = fs::temp_directory_path() / ("bw-story-" + std::to_string(getpid()) + "-" + std::to_string(n++));
    fs::create_directories(path_ / "art" / folder);
    for (const auto& name : names)
      fs::copy_file(fs::path(BW_DEMO_CONTENT_DIR) / "art/Test/hero.png", path_ / "art" / folder / (name + ".png"));
  }
  ~PictureFolder() {
    // The overload taking an error code does not throw, which matters in a destructor: a folder
    // that cannot be removed must not end the test run.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

TEST(InterstitialPictures, FolderAndLanguageFollowTheChapterAndLanguageNumbers) {
  // 3 and -1 lie outside the known numbers 0 to 2. Both fall back to the folder without a chapter
  // word and to English, so a bad number still gives usable strings.
  const struct {
    int number;
    const char* folder;
    const char* affix;
  } kCases[] = {
      {0, "ChapOneInterstitials", "en-us"},   {1, "ChapTwoInterstitials", "in-ta"},
      {2, "ChapThreeInterstitials", "in-hi"}, {3, "ChapInterstitials", "en-us"},
      {-1, "ChapInterstitials", "en-us"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(InterstitialUI::PicturesFolder(c.number), c.folder);
    EXPECT_EQ(InterstitialUI::LanguageAffix(c.number), c.affix);
  }
}

TEST(InterstitialPictures, KeepsTheLanguagesPicturesAndTheNineLetterOnesInFolderOrder) {
  // The filter looks at names alone, so one-pixel sprites will do. "02-forest" has exactly nine
  // letters and counts for every language, while "05-wide-forest" has fourteen and no affix, so it
  // is dropped everywhere. "in-ta-first" has the affix but no hyphen before it, and "04-in-tamil"
  // matches because "-in-ta" is found inside it.
  std::vector<std::shared_ptr<Sprite>> all;
  for (const char* name : {"01-home-en-us", "01-home-in-ta", "01-home-in-hi", "02-forest", "03-road-in-ta",
                           "03-road-en-us", "in-ta-first", "04-in-tamil", "05-wide-forest"})
    all.push_back(Sprite::solid(1, 1, Color::white(), name));
  auto names = [&](int language) {
    std::vector<std::string> out;
    for (const auto& s : InterstitialUI::PicturesFor(all, language)) out.push_back(s->name());
    return out;
  };
  // A hyphen must come before the affix; anywhere in the name after one counts.
  EXPECT_EQ(names(1), (std::vector<std::string>{"01-home-in-ta", "02-forest", "03-road-in-ta", "04-in-tamil"}));
  EXPECT_EQ(names(2), (std::vector<std::string>{"01-home-in-hi", "02-forest"}));
  // Numbers outside the known languages pick the same pictures as English, in line with
  // LanguageAffix.
  for (int english : {0, 3, -2})
    EXPECT_EQ(names(english), (std::vector<std::string>{"01-home-en-us", "02-forest", "03-road-en-us"}));
}

TEST(InterstitialPictures, EveryStoryChapterHasItsPagesInEveryLanguage) {
  test::UiFixture ui;
  for (int chapter : {0, 1}) {
    // Filled in by language 0, which therefore has to come first in the inner loop; the other
    // languages are compared with it.
    std::size_t pages = 0;
    for (int language : {0, 1, 2}) {
      SCOPED_TRACE(std::to_string(chapter) + " " + std::to_string(language));
      auto pictures = InterstitialUI::PicturesFor(
          Engine::current().resources().loadSprites(InterstitialUI::PicturesFolder(chapter)), language);
      EXPECT_GE(pictures.size(), 3u);
      if (language == 0) pages = pictures.size();
      EXPECT_EQ(pictures.size(), pages) << "every language tells the same pages";
      for (const auto& p : pictures) {
        // A nine-letter picture without an affix would pass the filter too, so the name is checked
        // to make sure the page really is in this language.
        EXPECT_NE(p->name().find("-" + InterstitialUI::LanguageAffix(language)), std::string::npos) << p->name();
        EXPECT_EQ(p->width(), 1080);
        EXPECT_EQ(p->height(), 1920);
      }
    }
  }
  EXPECT_EQ(ui.h().warnings(), 0);
}

TEST(InterstitialUITest, OpeningSlidesThePreviousScreenAwayThenFadesTheFirstPageAndTheBarsIn) {
  Story s;
  s.open(0, 0, 1);
  // The level is stored by the open call itself, before a frame has run.
  EXPECT_EQ(GameConfig::CurrentLevel, 1);
  EXPECT_TRUE(s.root->isActive());
  for (const char* b : {"NextButton", "PlayButton", "BackButton"}) EXPECT_FALSE(s.part(b).isActive()) << b;
  EXPECT_EQ(s.shown("FirstImage"), "01-village-en-us");
  EXPECT_EQ(s.shown("SecondImage"), "02-wizard-en-us");
  // Both pictures are already in place but fully transparent, so nothing flashes up while the
  // level panel is still sliding.
  EXPECT_EQ(s.alpha("FirstImage"), 0);
  EXPECT_EQ(s.alpha("SecondImage"), 0);

  s.ui.h().run(0.5);
  EXPECT_FALSE(s.part("NextButton").isActive()) << "nothing shows before the slide ends";
  s.ui.h().run(0.5);
  const Vector3 slid = s.previous->transform().localPosition();
  // The panel starts at 0 and ends at 1620, one and a half times the 1080 screen width, with its
  // height unchanged.
  EXPECT_NEAR(slid.x, 1080 + 540, 0.01);
  EXPECT_NEAR(slid.y, 0, 0.01);
  EXPECT_TRUE(s.part("NextButton").isActive());
  EXPECT_TRUE(s.part("BackButton").isActive());
  EXPECT_FALSE(s.part("PlayButton").isActive());
  EXPECT_EQ(s.alpha(""), 1);

  // The page fades in over 0.7 s, the bars over a whole second.
  s.ui.h().run(0.35);
  EXPECT_GT(s.alpha("FirstImage"), 0.2f);
  EXPECT_LT(s.alpha("FirstImage"), 1.f);
  EXPECT_LT(s.alpha("PaddingLeft"), 1.f);
  s.ui.h().run(0.4);
  // 0.35 + 0.4 = 0.75 s since the slide: past the page's 0.7 s but short of the bars' full second,
  // which is why the bar below is still below 1.
  EXPECT_EQ(s.alpha("FirstImage"), 1);
  EXPECT_LT(s.alpha("PaddingRight"), 1.f);
  s.ui.h().run(0.3);
  for (const char* bar : {"PaddingLeft", "PaddingRight", "PaddingTop", "PaddingBottom"})
    EXPECT_EQ(s.alpha(bar), 1) << bar;
  // The second image holds the next page and has to stay hidden until Next is pressed.
  EXPECT_EQ(s.alpha("SecondImage"), 0);
  EXPECT_EQ(s.ui.h().warnings(), 0);
}

TEST(InterstitialUITest, NextCrossFadesPageByPageAndTheLastBringsUpPlay) {
  Story s;
  s.openAndSettle(1, 1);
  const std::vector<std::string> pages = {"01-farms-in-ta", "02-spies-in-ta", "03-onward-in-ta"};
  EXPECT_EQ(s.shown("FirstImage"), pages[0]);
  for (std::size_t i = 1; i < pages.size(); ++i) {
    SCOPED_TRACE(i);
    s.screen->NextInterstitial();
    // No frame has run since the press: the animating flag, the count and the locked buttons all
    // change inside the call. That is what makes the second press below harmless.
    EXPECT_TRUE(s.screen->animating());
    EXPECT_EQ(s.screen->screenCount(), int(i));
    for (const char* b : {"NextButton", "PlayButton", "BackButton"}) EXPECT_FALSE(s.button(b).interactable) << b;
    // A second press during the fade is ignored.
    s.screen->NextInterstitial();
    EXPECT_EQ(s.screen->screenCount(), int(i));
    s.ui.h().run(0.35);
    EXPECT_LT(s.alpha("FirstImage"), 0.5f);
    // The two alphas are complementary at each moment, so the pages blend without a dip or a
    // bright spot in between.
    EXPECT_NEAR(s.alpha("FirstImage") + s.alpha("SecondImage"), 1, 1e-5);
    s.ui.h().run(0.4);
    EXPECT_FALSE(s.screen->animating());
    // Once the fade ends the images swap back to their roles: the first takes over the new page at
    // full alpha, and the second goes transparent and is loaded with the following page. After the
    // step to page 1, for example, the first shows pages[1] and the second pages[2].
    EXPECT_EQ(s.shown("FirstImage"), pages[i]);
    EXPECT_EQ(s.alpha("FirstImage"), 1);
    EXPECT_EQ(s.alpha("SecondImage"), 0);
    for (const char* b : {"NextButton", "PlayButton", "BackButton"}) EXPECT_TRUE(s.button(b).interactable) << b;
    // After the last page there is no following picture, so the second image is left unchecked.
    if (i + 1 < pages.size()) {
      EXPECT_EQ(s.shown("SecondImage"), pages[i + 1]);
    }
  }
  EXPECT_TRUE(s.part("PlayButton").isActive());
  EXPECT_FALSE(s.part("NextButton").isActive());
  EXPECT_TRUE(Tween::isTweening(s.part("PlayButton"))) << "play grows in";
  s.ui.h().run(0.7);
  EXPECT_NEAR(s.part("PlayButton").transform().localScale().x, 1, 1e-4);
  // Next on the last page does nothing.
  s.screen->NextInterstitial();
  EXPECT_FALSE(s.screen->animating());
  // The count is a zero-based page index, so it rests at 2 on the last of three pages.
  EXPECT_EQ(s.screen->screenCount(), 2);
}

TEST(InterstitialUITest, TheNextButtonOfTheTemplateTurnsThePage) {
  Story s;
  s.openAndSettle(0, 2);
  EXPECT_EQ(s.shown("FirstImage"), "01-village-in-hi");
  const auto corners = UiLayout::worldCorners(s.part("NextButton"));
  // Corners 0 and 2 lie diagonally opposite, so their average is the button's centre. Tapping
  // there tests the template's own wiring from button to screen, which the direct calls in the
  // other tests go around.
  s.ui.tap({(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2});
  EXPECT_EQ(s.screen->screenCount(), 1);
  EXPECT_TRUE(s.screen->animating());
}

TEST(InterstitialUITest, BackShowsOnlyWhenThereIsSomewhereToGoBackTo) {
  for (bool hideBack : {false, true}) {
    SCOPED_TRACE(hideBack);
    Story s;
    if (hideBack)
      s.open(0, 0, 0, true);
    else
      s.screen->OpenInterstitial(0);
    // The buttons stay hidden until the slide ends, so Back can be judged only after about a
    // second.
    s.ui.h().run(1.1);
    EXPECT_EQ(s.part("BackButton").isActive(), !hideBack);
    EXPECT_EQ(s.screen->showBack(), !hideBack);
  }
}

TEST(InterstitialUITest, TallScreensGetTheTopAndBottomBars) {
  const struct {
    int w, h;
    // Both limits must be met: 1125 by 2436 gets the bars, and one pixel less in width or in
    // height loses them.
    bool bars;
  } kCases[] = {{1125, 2436, true}, {1124, 2436, false}, {1125, 2435, false}, {1080, 1920, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Story s(c.w, c.h);
    s.open(0, 0);
    // The bars are decided during the open call, so no frame is needed before checking.
    EXPECT_EQ(s.part("PaddingTop").isActive(), c.bars);
    EXPECT_EQ(s.part("PaddingBottom").isActive(), c.bars);
    EXPECT_TRUE(s.part("PaddingLeft").isActive());
  }
}

TEST(InterstitialUITest, TheMenusChapterBackButtonIsHiddenWhenThereIsOne) {
  Story s;
  SceneObject& menu = s.ui.h().make("MenuUI");
  // The tree is put together from names and parents alone, which ties the screen to the path
  // ChaptersLevels/Buttons/Back under MenuUI. Renaming one of these in the menu would leave its
  // button showing.
  SceneObject& back = s.ui.h().make("Back", &s.ui.h().make("Buttons", &s.ui.h().make("ChaptersLevels", &menu)));
  s.open(0, 0);
  EXPECT_FALSE(back.isActive());
}

TEST(InterstitialUITest, ChaptersShortOfPicturesStillLeadToPlay) {
  const struct {
    const char* what;
    std::vector<std::string> files;
    int pictures;
    int warnings;
    // Cases without a chapter of their own use 2, whose folder name matches the one the pictures
    // are copied into below.
    int chapter = 2;
  } kCases[] = {
      {"two pages", {"01-one-en-us", "02-two-en-us", "03-three-in-ta"}, 2, 0},
      {"one page", {"01-one-en-us", "02-two-in-hi"}, 1, 1},
      {"no page in this language", {"01-one-in-hi"}, 0, 1},
      // A chapter past the last has no folder of its own ("ChapInterstitials").
      {"no folder", {}, 0, 1, 3},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // A case without files still gets a content root, but with a folder the screen does not ask
    // for, so the lookup finds nothing.
    PictureFolder folder(c.files.empty() ? "Elsewhere" : "ChapThreeInterstitials", c.files);
    Story s(1080, 1920, {folder.path()});
    s.openAndSettle(c.chapter, 0);
    EXPECT_EQ(int(s.screen->pictures().size()), c.pictures);
    EXPECT_EQ(s.ui.h().warnings(), c.warnings);
    // Two pages are enough for one turn, so Play arrives after Next. With one page or none, Play
    // must be there as soon as the screen settles, or the player would be stuck.
    if (c.pictures == 2) {
      EXPECT_TRUE(s.part("NextButton").isActive());
      s.screen->NextInterstitial();
      s.ui.h().run(0.7);
      EXPECT_EQ(s.shown("FirstImage"), "02-two-en-us");
    }
    EXPECT_TRUE(s.part("PlayButton").isActive());
    EXPECT_FALSE(s.part("NextButton").isActive());
    EXPECT_EQ(s.alpha("FirstImage"), c.pictures > 0 ? 1.f : 0.f) << "no white page without a picture";
    // With no page left to turn to, Next must not start a fade, even when the picture list is
    // empty.
    s.screen->NextInterstitial();
    EXPECT_FALSE(s.screen->animating());
  }
}

TEST(InterstitialUITest, OpeningAgainDuringACrossFadeStartsCleanly) {
  Story s;
  s.openAndSettle(0, 0);
  s.screen->NextInterstitial();
  // 0.3 s into a 0.7 s cross-fade, so the first opening still has unfinished tweens and locked
  // buttons when the second one starts.
  s.ui.h().run(0.3);
  s.open(0, 0);
  // Long enough for a leftover of the old fade to finish too. If it were still alive, it would
  // swap the pages or change the count, and the checks below would show it.
  s.ui.h().run(3);
  EXPECT_FALSE(s.screen->animating());
  EXPECT_EQ(s.screen->screenCount(), 0);
  EXPECT_EQ(s.shown("FirstImage"), "01-village-en-us");
  EXPECT_EQ(s.shown("SecondImage"), "02-wizard-en-us");
  EXPECT_EQ(s.alpha("FirstImage"), 1);
  EXPECT_EQ(s.alpha("SecondImage"), 0);
  // The interrupted fade had switched the buttons off and can no longer switch them back on, so
  // reopening has to do it.
  EXPECT_TRUE(s.button("NextButton").interactable);
  s.screen->NextInterstitial();
  EXPECT_EQ(s.screen->screenCount(), 1);
}

TEST(InterstitialUITest, NextWhileTheFirstPageStillFadesInTurnsThePageCleanly) {
  Story s;
  s.open(0, 0);
  s.ui.h().run(1.2);
  // Guards the premise of the test: 1.2 s is about 0.2 s into the first fade, so the page must
  // still be partly transparent.
  ASSERT_LT(s.alpha("FirstImage"), 1.f);
  s.screen->NextInterstitial();
  EXPECT_EQ(s.screen->screenCount(), 1);
  // 42 frames at 60 a second make up the 0.7 s fade. If the first page's fade-in kept running
  // beside the cross-fade, both would write the same alpha and the sum would leave 1.
  for (int i = 0; i < 42; ++i) {
    s.ui.h().step();
    EXPECT_NEAR(s.alpha("FirstImage") + s.alpha("SecondImage"), 1, 1e-5) << "frame " << i;
  }
  EXPECT_FALSE(s.screen->animating());
  EXPECT_EQ(s.shown("FirstImage"), "02-wizard-en-us");
  EXPECT_EQ(s.alpha("FirstImage"), 1);
  EXPECT_EQ(s.alpha("SecondImage"), 0);
}

TEST(InterstitialUITest, AScreenMissingAPartWarnsOnceAndStaysShut) {
  for (const char* part : {"FirstImage", "SecondImage/Image", "NextButton", "PlayButton"}) {
    SCOPED_TRACE(part);
    Story s;
    // A renamed part can no longer be found by its path. It is renamed before opening, so the
    // search at opening is the one that fails.
    s.part(part).setName("Elsewhere");
    s.open(0, 0, 1);
    s.ui.h().run(2);
    EXPECT_EQ(s.ui.h().warnings(), 1);
    EXPECT_FALSE(s.root->isActive());
    EXPECT_EQ(s.previous->transform().localPosition().x, 0) << "the level screen stays";
    // The level is recorded even though the screen refuses to open, so the choice of level does
    // not depend on the pictures.
    EXPECT_EQ(GameConfig::CurrentLevel, 1);
  }
}

TEST(InterstitialUITest, WithoutAPreviousScreenThePagesShowAtOnce) {
  Story s;
  s.screen->PreviousScreen = nullptr;
  s.open(0, 0);
  EXPECT_EQ(s.ui.h().warnings(), 1);
  // With no panel to slide there is nothing to wait for, so the buttons are up before a frame has
  // run and the fade needs just its own 0.7 s. The missing link still costs one warning.
  EXPECT_TRUE(s.part("NextButton").isActive());
  s.ui.h().run(0.7);
  EXPECT_EQ(s.alpha("FirstImage"), 1);
}

}  // namespace
}  // namespace bw
