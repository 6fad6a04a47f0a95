#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/io/Log.h"
#include "support/CaseName.h"

namespace bw {
namespace {

struct EchoCase {
  std::string text;
  std::string quoted;
  std::string printable;
};

// The case as the test list prints it.
void PrintTo(const EchoCase& c, std::ostream* os) { *os << c.quoted; }

class EchoedNames : public ::testing::TestWithParam<EchoCase> {};

// Names and paths from outside reach the log and the error messages only in a form that keeps
// each message on one line and of bounded length.
TEST_P(EchoedNames, AreQuotedWithEscapesAndCut) {
  const EchoCase& c = GetParam();
  EXPECT_EQ(Log::quoted(c.text, 8), c.quoted);
  EXPECT_EQ(Log::printable(c.text, 8), c.printable);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EchoedNames,
    ::testing::Values(EchoCase{"a.rec", "\"a.rec\"", "a.rec"}, EchoCase{"", "\"\"", ""},
                      EchoCase{"12345678", "\"12345678\"", "12345678"},
                      EchoCase{"123456789", "\"12345678\"...", "\"12345678\"..."},
                      EchoCase{"a\nb", "\"a\\nb\"", "\"a\\nb\""}, EchoCase{"t\tr\r", "\"t\\tr\\r\"", "\"t\\tr\\r\""},
                      EchoCase{std::string("n\0l", 3), "\"n\\x00l\"", "\"n\\x00l\""},
                      EchoCase{"say \"hi\"", "\"say \\\"hi\\\"\"", "\"say \\\"hi\\\"\""},
                      EchoCase{"back\\slash", "\"back\\\\sla\"...", "\"back\\\\sla\"..."},
                      EchoCase{"\x1b[2J", "\"\\x1b[2J\"", "\"\\x1b[2J\""}, EchoCase{"ü", "\"ü\"", "ü"}),
    [](const auto& each) { return "Case" + std::to_string(each.index) + "_" + test::caseName(each.param.text); });

TEST(EchoedNames, AHugeNameIsCutAtTheDefaultBound) {
  const std::string huge(50'000'000, 'x');
  const std::string q = Log::quoted(huge);
  EXPECT_EQ(q.size(), Log::kQuoteLimit + 5) << "the quotes and the dots";
  EXPECT_EQ(q.substr(q.size() - 4), "\"...");
}

}  // namespace
}  // namespace bw
