/*
 * Parses short literals and holds the reader to exact answers about kinds, lookups, equality and
 * the text written back. The cases run from well-formed values, through whole numbers too large
 * for a double, to broken text and missing places. The last test turns to reads that must fail the
 * running test.
 */
#include "support/Json.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace bw::test {
namespace {

// What the tests of the program read its state dump with: a wrong reading would let a broken
// dump pass, so the reader itself is held to what the JSON says.
TEST(Json, ReadsValuesOfEveryKindAndTheirPlaces) {
  const Json j = Json::parse(R"({"run": {"frames": 3, "dt": 0.25, "headless": true, "scene": "Menu"},
    "touches": [[100.5, 799.5]], "none": null, "twice": 1, "twice": 2})");
  ASSERT_TRUE(j.isObject());
  EXPECT_EQ(j["run"]["frames"].integer(), 3);
  EXPECT_TRUE(j["run"]["frames"].isInteger());
  EXPECT_FALSE(j["run"]["dt"].isInteger());
  EXPECT_DOUBLE_EQ(j["run"]["dt"].number(), 0.25);
  EXPECT_TRUE(j["run"]["headless"].boolean());
  EXPECT_EQ(j["run"]["scene"], "Menu");
  EXPECT_EQ(j["touches"], Json::parse("[[100.5, 799.5]]"));
  EXPECT_EQ(j["touches"][0].size(), 2u);
  EXPECT_TRUE(j["none"].isNull());
  EXPECT_TRUE(j.contains("none"));
  EXPECT_EQ(j["twice"], 2) << "the last member of a name, as the game's reader takes it";
  EXPECT_EQ(j["run"].value("scene", "?"), "Menu");
  EXPECT_EQ(j["run"].value("missing", "?"), "?");
  EXPECT_EQ(j["run"].without("dt").text(), R"({"frames":3,"headless":true,"scene":"Menu"})");
}

TEST(Json, NumbersAreEqualByValueWhetherWrittenWholeOrNot) {
  EXPECT_EQ(Json::parse("[1, 2.0, -3]"), Json::parse("[1.0, 2, -3.0]"));
  EXPECT_NE(Json::parse("[1, 2]"), Json::parse("[1, 2.5]"));
  EXPECT_EQ(Json::parse("[18446744073709551615, -1]").text(), "[18446744073709551615,-1]");
  // In whole_ both values have the same 64 bits, as -1 is held in two's complement, so comparing
  // those bits alone would call them equal.
  EXPECT_NE(Json::parse("18446744073709551615"), Json::parse("-1"));
  // 9007199254740993 is 2^53 + 1, which a double rounds to 2^53, so equality through number_ alone
  // would miss the difference.
  EXPECT_NE(Json::parse("9007199254740993"), Json::parse("9007199254740992")) << "whole numbers keep every bit";
}

TEST(Json, TextThatIsNotJsonAndMissingPlacesReadAsNothing) {
  const Json broken = Json::parse(R"({"objects": [)");
  EXPECT_TRUE(broken.isDiscarded());
  EXPECT_NE(broken, broken) << "nothing read is equal to nothing else read";
  EXPECT_TRUE(broken["objects"].isNull());
  const Json j = Json::parse(R"({"a": [1]})");
  // A miss gives null, and a lookup in null gives null again, so a chain needs no check at each
  // step.
  EXPECT_TRUE(j["b"]["c"][3].isNull());
  EXPECT_EQ(j["a"][5].integer(7), 7);
}

TEST(Json, AFieldReadAsTheWrongKindFailsTheTest) {
  const Json j = Json::parse(R"({"GameWon": "yes", "Score": 1.5})");
  EXPECT_NONFATAL_FAILURE((void)j["GameWon"].boolean(), "expected true or false");
  EXPECT_NONFATAL_FAILURE((void)j["Missing"].boolean(), "found null");
  // 1.5 is a number but not a whole one; the form with a fallback would cut it to 1 instead of
  // failing.
  EXPECT_NONFATAL_FAILURE((void)j["Score"].integer(), "expected an integer");
  EXPECT_NONFATAL_FAILURE((void)j["Score"].string(), "expected a text");
  EXPECT_FALSE(j["GameWon"].boolean(false)) << "with a fallback, no failure";
}

}  // namespace
}  // namespace bw::test
