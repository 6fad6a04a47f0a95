/*
 * Checks what CommandLine::parse makes of argument lists: good ones must give options that a
 * function in the row inspects, and bad ones must give no options and an error holding an expected
 * phrase. Each row of the two tables runs as its own test, named from its text by test::caseName.
 * The plain tests at the end cover the usage text, the argc/argv overload and the way from a
 * --renderer value through Renderer::choiceNamed to a RendererChoice. The cases share no state, so
 * they can run in any order.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "platform/render/Renderer.h"
#include "support/CaseName.h"

namespace bw {
namespace {

using Args = std::vector<std::string>;

// One accepted argument list. The text in what is printed for the case and also becomes the test's
// name, and gtest needs names to be unique within a suite, so two rows must not share it.
struct GoodCase {
  const char* what;
  Args args;
  std::function<void(const CommandLine&)> check;
};

// The case as the test list prints it.
void PrintTo(const GoodCase& c, std::ostream* os) { *os << c.what; }

class CommandLineGood : public ::testing::TestWithParam<GoodCase> {};

// The ASSERT leaves the test body when parsing fails, so check never runs on a missing result; the
// parser's own error is printed instead.
TEST_P(CommandLineGood, Reads) {
  auto parsed = CommandLine::parse(GetParam().args);
  ASSERT_TRUE(parsed.options) << parsed.error;
  EXPECT_TRUE(parsed.error.empty());
  GetParam().check(*parsed.options);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineGood,
    ::testing::Values(
        GoodCase{"nothing: a window, the first scene",
                 {},
                 [](const CommandLine& c) {
                   EXPECT_FALSE(c.headless);
                   EXPECT_TRUE(c.scene.empty());
                   EXPECT_FALSE(c.frames);
                   EXPECT_FALSE(c.frameTime);
                   EXPECT_FALSE(c.seed);
                   EXPECT_FALSE(c.dumpState);
                 }},
        GoodCase{"a headless run",
                 {"--headless", "--frames", "30", "--dt", "0.02", "--seed", "4294967295", "--dump-state"},
                 [](const CommandLine& c) {
                   EXPECT_TRUE(c.headless);
                   EXPECT_EQ(c.frames, 30);
                   // Compared exactly, not within a tolerance: the parsed text has to give the
                   // same float as the literal.
                   EXPECT_EQ(c.frameTime, 0.02f);
                   // The largest value 32 unsigned bits can hold. The bad table refuses
                   // 4294967296, one more, so the two rows together fix the upper limit.
                   EXPECT_EQ(c.seed, 4294967295u);
                   EXPECT_TRUE(c.dumpState);
                 }},
        GoodCase{"values after '='",
                 {"--frames=0", "--scene=Level1.1", "--data-dir=/tmp/a=b"},
                 [](const CommandLine& c) {
                   // Zero is a valid count, while the bad table refuses -1.
                   EXPECT_EQ(c.frames, 0);
                   EXPECT_EQ(c.scene, "Level1.1");
                   // Only the first '=' parts name from value, so "--data-dir=/tmp/a=b" keeps the
                   // second one inside the path.
                   EXPECT_EQ(c.dataDir, "/tmp/a=b");
                 }},
        GoodCase{"repeatable options keep their order",
                 {"--content", "a", "--content=b", "--screenshot", "x@home.png@3", "--screenshot", "y.png@1"},
                 [](const CommandLine& c) {
                   // The two spellings, "--content a" and "--content=b", feed one list in the
                   // order given.
                   EXPECT_EQ(c.contentDirs, (std::vector<std::filesystem::path>{"a", "b"}));
                   EXPECT_EQ(c.screenshots, (std::vector<CommandLine::Screenshot>{{"x@home.png", 3}, {"y.png", 1}}));
                 }},
        GoodCase{"frames without headless, screenshot on the last frame",
                 {"--frames", "5", "--screenshot", "s.png@5", "--record", "r.txt", "--bot"},
                 [](const CommandLine& c) {
                   EXPECT_FALSE(c.headless);
                   // With 5 frames a screenshot at frame 5 is still accepted, so the limit is
                   // inclusive; the bad table has 11 refused against 10.
                   EXPECT_EQ(c.frames, 5);
                   EXPECT_EQ(c.record, "r.txt");
                   EXPECT_TRUE(c.bot);
                   // No --bot-skill is given here, so this is the default, the top of the accepted
                   // range.
                   EXPECT_EQ(c.botSkill, 1.f) << "the bot at its best";
                 }},
        GoodCase{"the bot at a lower skill",
                 {"--bot", "--bot-skill", "0.35"},
                 [](const CommandLine& c) {
                   EXPECT_TRUE(c.bot);
                   // Within gtest's few-ULP tolerance, as 0.35 has no exact binary form.
                   EXPECT_FLOAT_EQ(c.botSkill, 0.35f);
                 }},
        GoodCase{"the bot at either end of its skill",
                 {"--bot-skill=0", "--bot"},
                 [](const CommandLine& c) { EXPECT_EQ(c.botSkill, 0.f); }},
        GoodCase{"help, version, verbose",
                 {"-h", "--version", "--verbose", "--replay", "in.txt"},
                 [](const CommandLine& c) {
                   // Asking for help does not end the parsing: the options after -h are still
                   // read, down to the replay file.
                   EXPECT_TRUE(c.help);
                   EXPECT_TRUE(c.version);
                   EXPECT_TRUE(c.verbose);
                   EXPECT_EQ(c.replay, "in.txt");
                 }},
        GoodCase{"the testers' panel and the pseudo-language",
                 {"--tuning", "--language", "pseudo"},
                 [](const CommandLine& c) {
                   EXPECT_TRUE(c.tuning);
                   EXPECT_EQ(c.language, "pseudo");
                 }},
        GoodCase{"a player's run: no panel, the saved language",
                 {"--headless"},
                 [](const CommandLine& c) {
                   EXPECT_FALSE(c.tuning);
                   // An empty string stands for no language named on the command line.
                   EXPECT_TRUE(c.language.empty());
                 }}),
    [](const auto& each) { return test::caseName(each.param.what); });

// One refused argument list. It has no description of its own, so the joined arguments serve as
// printed text and test name, and no two rows may have the same ones.
struct BadCase {
  Args args;
  const char* message;  // a part of the error
};

// Joins the arguments with single spaces: {"--frames", "ten"} gives "--frames ten". The test on
// out keeps a space from coming before the first argument.
std::string args(const Args& a) {
  std::string out;
  for (const std::string& s : a) out += (out.empty() ? "" : " ") + s;
  return out;
}

// The case as the test list prints it.
void PrintTo(const BadCase& c, std::ostream* os) { *os << args(c.args); }

class CommandLineBad : public ::testing::TestWithParam<BadCase> {};

// A refusal needs both halves: no options, and the expected phrase somewhere in the error. As the
// phrase is searched for, the wording around it can change without touching the table. An empty
// phrase would match any error, so each row needs real text.
TEST_P(CommandLineBad, IsRefusedWithAClearMessage) {
  auto parsed = CommandLine::parse(GetParam().args);
  EXPECT_FALSE(parsed.options);
  EXPECT_NE(parsed.error.find(GetParam().message), std::string::npos) << parsed.error;
}

// Several rows sit just past a limit: seed 4294967296, or frame 11 of 10. "inf" and "nan" are here
// because common number parsers take them as numbers, so parsing alone would not stop them; nan
// also compares false with both ends of a range. Other rows use valid options in a combination
// that is refused, such as --bot with --replay.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineBad,
    ::testing::Values(
        BadCase{{"--bogus"}, "unknown option \"--bogus\""}, BadCase{{"--bogus=3"}, "unknown option \"--bogus\""},
        BadCase{{"level1"}, "unexpected argument \"level1\""}, BadCase{{"--frames"}, "--frames needs a value"},
        BadCase{{"--headless", "--scene"}, "--scene needs a value"},
        BadCase{{"--scene="}, "--scene needs a value that is not empty"},
        BadCase{{"--frames", "ten"}, "--frames expects a whole number"},
        BadCase{{"--frames", "-1"}, "--frames expects a whole number"},
        BadCase{{"--frames", "3.5"}, "--frames expects a whole number"},
        BadCase{{"--frames", "99999999999999999999"}, "--frames expects a whole number"},
        BadCase{{"--dt", "0"}, "--dt expects a frame time"}, BadCase{{"--dt", "-0.1"}, "--dt expects a frame time"},
        BadCase{{"--dt", "inf"}, "--dt expects a frame time"}, BadCase{{"--dt", "1/60"}, "--dt expects a frame time"},
        BadCase{{"--seed", "-1"}, "--seed expects a whole number"},
        BadCase{{"--seed", "4294967296"}, "--seed expects a whole number"},
        BadCase{{"--headless=yes"}, "--headless takes no value"},
        BadCase{{"--frames", "1", "--frames", "2"}, "--frames is given twice"},
        BadCase{{"--record", "a", "--replay", "b"}, "--record with --replay needs --headless"},
        BadCase{{"--bot", "--replay", "b"}, "--bot and --replay"},
        BadCase{{"--audio-out", "mix.wav"}, "--audio-out needs --headless"},
        BadCase{{"--screenshot", "shot.png"}, "--screenshot expects FILE@FRAME"},
        BadCase{{"--screenshot", "@4"}, "file name before '@'"},
        BadCase{{"--screenshot", "s.png@0"}, "frame number of 1 or more"},
        BadCase{{"--screenshot", "s.png@x"}, "frame number of 1 or more"},
        BadCase{{"--frames", "10", "--screenshot", "s.png@11"}, "after the last frame (10)"},
        BadCase{{"--language", "klingon"}, "--language expects pseudo"},
        BadCase{{"--language", "en-us"}, "--language expects pseudo"},
        BadCase{{"--tuning=1"}, "--tuning takes no value"},
        BadCase{{"--bot", "--bot-skill", "1.5"}, "--bot-skill expects a number from 0 to 1"},
        BadCase{{"--bot", "--bot-skill", "-0.1"}, "--bot-skill expects a number from 0 to 1"},
        BadCase{{"--bot", "--bot-skill", "nan"}, "--bot-skill expects a number from 0 to 1"},
        BadCase{{"--bot", "--bot-skill", "high"}, "--bot-skill expects a number from 0 to 1"},
        BadCase{{"--bot-skill", "0.5"}, "--bot-skill needs --bot"}),
    [](const auto& each) { return test::caseName(args(each.param.args)); });

// The list is kept by hand, so a new option is covered only once it is added here. The entry
// "--language pseudo" requires the value to be shown beside the option.
TEST(CommandLine, UsageNamesEveryOption) {
  const std::string usage = CommandLine::usage();
  for (const char* o :
       {"--headless", "--scene", "--frames", "--dt", "--seed", "--data-dir", "--content", "--record", "--replay",
        "--screenshot", "--dump-state", "--help", "--version", "--bot", "--bot-skill", "--tuning", "--language pseudo"})
    EXPECT_NE(usage.find(o), std::string::npos) << o;
}

// The count of 4 includes the program name. Were that name parsed too, it would be refused as an
// unexpected argument, as "level1" is in the bad table.
TEST(CommandLine, ArgvSkipsTheProgramName) {
  const char* argv[] = {"bubblewake", "--headless", "--frames", "2"};
  auto parsed = CommandLine::parse(4, argv);
  ASSERT_TRUE(parsed.options) << parsed.error;
  EXPECT_TRUE(parsed.options->headless);
  EXPECT_EQ(parsed.options->frames, 2);
}

// The renderer the command line asks for, as the window takes it.
TEST(RendererChoice, TheCommandLineNamesIt) {
  const struct {
    const char* value;
    RendererChoice choice;
  } good[] = {{"auto", RendererChoice::Auto}, {"software", RendererChoice::Software}, {"gpu", RendererChoice::Gpu}};
  for (const auto& c : good) {
    auto parsed = CommandLine::parse({"--renderer", c.value});
    ASSERT_TRUE(parsed.options) << parsed.error;
    // The option's value goes through both steps, so the names parse accepts and those choiceNamed
    // knows have to agree.
    EXPECT_EQ(Renderer::choiceNamed(parsed.options->renderer), c.choice) << c.value;
  }
  // With no --renderer at all, the default must also resolve to Auto.
  auto unset = CommandLine::parse(std::vector<std::string>{});
  ASSERT_TRUE(unset.options);
  EXPECT_EQ(Renderer::choiceNamed(unset.options->renderer), RendererChoice::Auto);
  // An unknown name is refused while parsing, before any renderer is looked up.
  auto bad = CommandLine::parse({"--renderer", "opengl"});
  EXPECT_FALSE(bad.options);
  EXPECT_NE(bad.error.find("--renderer expects auto, software or gpu"), std::string::npos) << bad.error;
}

}  // namespace
}  // namespace bw
