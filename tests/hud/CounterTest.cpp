#include "hud/Counter.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/Text.h"
#include "support/Harness.h"

namespace bw {
namespace {

class CounterTest : public ::testing::Test {
 protected:
  void TearDown() override { Counter::Reset(0, 0, nullptr); }
  test::Harness h;
};

// The count shows its start only while the label is below the target; the words before the number
// of a label stay, and a label that does not end in a number is left as it is.
TEST_F(CounterTest, UpdateShowsTheStartWhileTheLabelIsBelowTheTarget) {
  const struct {
    const char* label;
    int score, start;
    const char* shown;
  } kCases[] = {
      {"120", 500, 0, "0"},
      {"Score: 120", 500, 0, "Score: 0"},
      {"Score: 120 ", 500, 7, "Score: 7"},
      {"-5", 0, 3, "3"},
      {"500", 500, 0, "500"},
      {"Score: 900", 500, 0, "Score: 900"},
      {"Score: ", 500, 0, "Score: "},
      {"", 500, 0, ""},
      {"ten", 500, 0, "ten"},
      {"99999999999", 500, 0, "99999999999"},  // beyond an int: not read as a small number
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    Text& text = h.make("Label").addComponent<Text>();
    text.text = c.label;
    Counter::Reset(c.score, c.start, &text);
    Counter::Update();
    EXPECT_EQ(text.text, c.shown);
  }
}

TEST_F(CounterTest, ALabelThatIsGoneIsLeftAlone) {
  SceneObject& o = h.make("Label");
  Text& text = o.addComponent<Text>();
  text.text = "1";
  Counter::Reset(10, 0, &text);
  h.engine().destroy(&o);
  h.step();
  Counter::Update();
  EXPECT_EQ(Counter::text.get(), nullptr);
  EXPECT_EQ(Counter::score, 10);
}

TEST_F(CounterTest, ItsObjectStaysAcrossSceneLoads) {
  SceneObject& o = h.make("Counter");
  o.addComponent<Counter>();
  EXPECT_TRUE(o.keepAcrossScenes());
}

}  // namespace
}  // namespace bw
