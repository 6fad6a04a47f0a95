/*
 * Instantiates the credits template at two window sizes and compares the labels under its scroll
 * content with the credits text file. One walk over the labels in child order gathers their text
 * and carries the bottom edge of the previous label along, so the children must be ordered both as
 * the text reads and from top to bottom.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "frontend/CreditsRoll.h"
#include "platform/content/Resources.h"
#include "platform/scene/ObjectTemplate.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFixture.h"
#include "platform/ui/UiLayout.h"
#include "support/Harness.h"

namespace bw {
namespace {

// Trailing newlines are dropped because the joined labels end without one.
std::string creditsFile() {
  std::ifstream in(std::string(BW_CONTENT_DIR) + "/text/credits-en-us.txt");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// The labels of the credits template, at two window sizes: together they say the credits text
// word for word, each fits its box (nothing cut, nothing over the next), and the content holds
// them all.
TEST(CreditsContent, TheRollShowsTheWholeCreditsTextInBoxesThatHoldIt) {
  for (const auto& [w, h] : {std::pair{1080, 1920}, std::pair{540, 960}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    test::UiFixture ui(w, h);
    SceneObject* view = ui.engine().instantiate(Resources::loadTemplate("Credits"), &ui.canvas().object());
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->getComponent<CreditsRoll>(), nullptr);
    ScrollView* scroll = view->getComponent<ScrollView>();
    ASSERT_NE(scroll, nullptr);
    SceneObject* content = scroll->content.get();
    ASSERT_NE(content, nullptr);
    ui.h().step();

    std::string said;
    float previousBottom = 0;
    for (std::size_t i = 0; i < content->childCount(); ++i) {
      SceneObject* label = content->child(i);
      Text* text = label->getComponent<Text>();
      ASSERT_NE(text, nullptr) << label->name();
      const Vector2 needed = text->preferredSize();
      const UiRect& r = *label->rect();
      EXPECT_LE(needed.y, r.sizeDelta.y) << label->name();
      EXPECT_LE(needed.x, r.sizeDelta.x) << label->name();
      // Positions go down from 0 as negative numbers: a label at -100 that is 40 tall ends at
      // -140, and the next must start at -140 or lower.
      const float top = r.anchoredPosition.y;
      EXPECT_LE(top, previousBottom) << label->name() << " overlaps the one before";
      previousBottom = top - r.sizeDelta.y;
      said += (said.empty() ? "" : "\n") + text->text;
    }
    EXPECT_LE(-previousBottom, content->rect()->sizeDelta.y);
    std::string expected = creditsFile();
    // Blank lines have no label of their own, so they are taken out. Each pass removes one newline
    // and searches again from the start, which brings a run of any length down to one.
    for (std::size_t at; (at = expected.find("\n\n")) != std::string::npos;) expected.erase(at, 1);
    EXPECT_EQ(said, expected);
    EXPECT_EQ(ui.h().warnings(), 0);
  }
}

}  // namespace
}  // namespace bw
