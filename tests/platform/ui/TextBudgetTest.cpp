#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Fonts.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFixture.h"

namespace bw {
namespace {

// Many labels each at their own bounds would hold gigabytes of pictures together: past the total
// the labels may hold, a label shows nothing, one warning names the bound, and the pixels of a label
// that goes are free for another.
TEST(TextBudgetTest, LabelsTogetherStayWithinTheirPixelBound) {
  {
    test::UiFixture f(540, 960, true);
    Canvas& c = f.canvas();
    std::string page;
    for (int word = 0; word < 400; ++word) page += "WWWWWWWW ";
    std::vector<Text*> labels;
    for (int i = 0; i < 12; ++i) {
      SceneObject& o = f.ui("Page " + std::to_string(i), c, {0, 0}, {800, 120});
      auto& label = o.addComponent<Text>();
      label.text = page;
      label.wrap = true;
      label.fontSize = 120;
      labels.push_back(&label);
    }
    const std::int64_t before = Text::heldPixels();
    int shown = 0;
    for (Text* label : labels) shown += label->rendered(1.f, 4000.f) != nullptr;
    EXPECT_GE(shown, 1);
    EXPECT_LT(shown, 12);
    EXPECT_LE(Text::heldPixels(), Text::kMaxTextPixels);
    EXPECT_GT(Text::heldPixels(), before);
    const auto warnings = f.h().log().messages(LogLevel::Warning);
    int named = 0;
    for (const auto& w : warnings) named += w.find("33554432 pixels they may hold together") != std::string::npos;
    EXPECT_EQ(named, 1) << ::testing::PrintToString(warnings);

    // A label that changes gives its pixels back at once.
    const std::int64_t full = Text::heldPixels();
    labels[0]->text = "short";
    labels[0]->rendered(1.f, 0);
    EXPECT_LT(Text::heldPixels(), full);
  }
  EXPECT_EQ(Text::heldPixels(), 0) << "every label gone, every pixel given back";
  Fonts::closeAll();
}

}  // namespace
}  // namespace bw
