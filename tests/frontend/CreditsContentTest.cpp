/*
 * Compares the credits template with the credits text files, for each language and at two window
 * sizes. The language is set first, then the template is put on a canvas and stepped once, so that
 * the roll has settled on its content. The labels are then walked from top to bottom, checking
 * their boxes and gathering their text, which must equal the file's.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "core/GameConfig.h"
#include "frontend/CreditsRoll.h"
#include "platform/content/Resources.h"
#include "platform/loop/Engine.h"
#include "platform/scene/ObjectTemplate.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFixture.h"
#include "platform/ui/UiLayout.h"
#include "support/Harness.h"

namespace bw {
namespace {

// Newlines at the end are dropped because the text gathered from the labels has none after its
// last line. A file that cannot be opened reads as empty text here and raises no error.
std::string creditsFile(const std::string& affix) {
  std::ifstream in(std::string(BW_CONTENT_DIR) + "/text/credits-" + affix + ".txt");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// The labels of the credits template in each language, at two window sizes: together they say that
// language's credits text word for word, each fits its box (nothing cut, nothing over the next), the
// content holds them all, and it is the one content shown and scrolled.
TEST(CreditsContent, TheRollShowsTheWholeCreditsTextOfTheLanguageInBoxesThatHoldIt) {
  for (const auto& [language, affix] : {std::pair{0, "en-us"}, std::pair{1, "in-ta"}, std::pair{2, "in-hi"}})
    for (const auto& [w, h] : {std::pair{1080, 1920}, std::pair{540, 960}}) {
      SCOPED_TRACE(std::string(affix) + " " + std::to_string(w) + " x " + std::to_string(h));
      GameConfig::CurrentLanguage = language;
      test::UiFixture ui(w, h);
      SceneObject* view =
          ui.engine().instantiate(Engine::current().resources().loadTemplate("Credits"), &ui.canvas().object());
      ASSERT_NE(view, nullptr);
      ASSERT_NE(view->component<CreditsRoll>(), nullptr);
      ScrollView* scroll = view->component<ScrollView>();
      ASSERT_NE(scroll, nullptr);
      ui.h().step();
      SceneObject* content = scroll->content.get();
      ASSERT_NE(content, nullptr);
      EXPECT_TRUE(content->isActiveInTree());
      // The view's other children must be switched off, or a second language's text would show
      // together with this one.
      for (std::size_t i = 0; i < view->childCount(); ++i)
        if (view->child(i) != content) {
          EXPECT_FALSE(view->child(i)->isActive()) << view->child(i)->name();
        }

      std::string said;
      float previousBottom = 0;
      for (std::size_t i = 0; i < content->childCount(); ++i) {
        SceneObject* label = content->child(i);
        Text* text = label->component<Text>();
        ASSERT_NE(text, nullptr) << label->name();
        const Vector2 needed = text->preferredSize();
        const UiRect& r = *label->rect();
        EXPECT_LE(needed.y, r.sizeDelta.y) << label->name();
        EXPECT_LE(needed.x, r.sizeDelta.x) << label->name();
        // Positions run downwards from the content's top, so they get more negative. A label at 0
        // with height 100 ends at -100, and the next must start at -100 or lower.
        const float top = r.anchoredPosition.y;
        EXPECT_LE(top, previousBottom) << label->name() << " overlaps the one before";
        previousBottom = top - r.sizeDelta.y;
        said += (said.empty() ? "" : "\n") + text->text;
      }
      // The last label's bottom, with its sign turned, is the height that the labels take up.
      EXPECT_LE(-previousBottom, content->rect()->sizeDelta.y);
      std::string expected = creditsFile(affix);
      // Blank lines in the file have no label of their own, so each run of newlines is cut down to
      // one. Searching again from the start after each erase also handles longer runs: three
      // newlines become two, then one.
      for (std::size_t at; (at = expected.find("\n\n")) != std::string::npos;) expected.erase(at, 1);
      EXPECT_EQ(said, expected);
      EXPECT_EQ(ui.h().warnings(), 0);
    }
  // The language is a static value and would otherwise carry over into later tests.
  GameConfig::CurrentLanguage = 0;
}

}  // namespace
}  // namespace bw
