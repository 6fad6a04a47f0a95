/*
 * Checks the text format of recorded input from writing to playback. Some tests let an
 * InputRecorder write a file, load it with InputRecording::read() and step a RecordingPlayer
 * through it by frame number; others hand text straight to parse(). A refused recording comes back
 * empty, with the reason in the caller's error string. The recorder writes the end line only when
 * it is closed or destroyed, and a version 2 file without that line is refused, so the recorders
 * sit in an inner scope that ends before the file is read.
 */
#include "platform/input/InputRecording.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <ostream>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/input/InputRecorder.h"
#include "platform/input/RecordingPlayer.h"
#include "platform/io/Log.h"
#include "platform/io/Screen.h"
#include "support/Files.h"

namespace bw {
namespace {

// A screen of the given size, as an engine's would be.
Screen screenOf(int w, int h) {
  Screen s;
  s.setSize(w, h);
  return s;
}
// A Screen left at its default size. The tests count on that being the reference size, at which
// positions are written and played back unscaled.
const Screen kFullSize;

namespace fs = std::filesystem;

// Each test passes a name of its own, so that no test here reads or overwrites the file of
// another.
fs::path tempFile(const std::string& name) { return test::scratchFile("bw-input-test", name); }

// Binary mode keeps the line ends as they are on disk, since the result is compared byte for byte.
// A file that cannot be opened reads as an empty string.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Frames with awkward floats (ones that print with many digits), several fingers, back presses.
std::vector<FrameInput> sampleFrames() {
  // One third has no exact decimal form, so a writer that rounds too early is caught. The last
  // frame lies off the screen on purpose: its position has to be kept, not clamped.
  return {
      {{}, false}, {{{0.1f, 1919.9f}}, false}, {{{1.f / 3.f, 2.f / 3.f}, {1e-7f, 540.f}}, true},
      {{}, true},  {{{-3.5f, 1e6f}}, false},
  };
}

TEST(InputRecording, WhatIsRecordedReplaysExactlyFrameByFrame) {
  const fs::path file = tempFile("round-trip.txt");
  const auto frames = sampleFrames();
  std::string error;
  {
    auto rec = InputRecorder::open(file, 1.f / 60.f, 1234567u, error);
    ASSERT_NE(rec, nullptr) << error;
    // Frames count from 1 while the vector counts from 0. The 0.5 is a decoy: the run was opened
    // with a fixed step of 1/60, so playback must give 1/60 and ignore the time passed here.
    for (std::size_t i = 0; i < frames.size(); ++i) rec->write(std::int64_t(i + 1), frames[i], 0.5f, kFullSize);
    EXPECT_TRUE(rec->close());
  }
  auto read = InputRecording::read(file, error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->frameTime, 1.f / 60.f);
  EXPECT_EQ(read->seed, 1234567u);
  // The recording is moved into the player, so the header has to be checked before this line.
  RecordingPlayer player(std::move(*read));
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const std::int64_t n = std::int64_t(i + 1);
    EXPECT_FALSE(player.finished(n));
    EXPECT_EQ(player.sample(n), frames[i]) << "frame " << n;
    EXPECT_EQ(player.frameTimeOf(n), 1.f / 60.f) << "a fixed-step run's frames take the header's time";
  }
  // There are five frames, so 6 is the first number past the end, where the player gives no
  // touches and no back press.
  EXPECT_TRUE(player.finished(6));
  EXPECT_EQ(player.sample(6), FrameInput{});
}

TEST(InputRecording, ATimedRunKeepsEachFramesOwnTime) {
  const fs::path file = tempFile("timed.txt");
  std::string error;
  {
    // A frame time of 0 in the header marks a timed run, in which the frames carry their own
    // times. Nothing calls close() here; the recorder's destructor completes the file.
    auto rec = InputRecorder::open(file, 0.f, 9u, error);
    ASSERT_NE(rec, nullptr) << error;
    rec->write(1, {{{10, 20}}, false}, 0.0171f, kFullSize);
    rec->write(2, {}, 1.f / 3.f, kFullSize);
  }
  auto read = InputRecording::read(file, error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->frameTime, 0.f);
  RecordingPlayer player(std::move(*read));
  EXPECT_EQ(player.frameTimeOf(1), 0.0171f);
  EXPECT_EQ(player.frameTimeOf(2), 1.f / 3.f);
}

TEST(InputRecording, AFrameLeftOutKeepsTheFingersButNotTheBackPress) {
  std::string error;
  // Also covers what a hand-edited file may hold: a comment, an empty line, a Windows line end,
  // and no dt or seed line, which leaves both fields unset.
  auto rec = InputRecording::parse(
      "bubblewake-input 1\n"
      "# hand-written\n"
      "\n"
      "2 1 100 200 back\r\n"
      "5 0\n"
      "6 2 1 2 3 4\n",
      "hand.txt", error);
  ASSERT_TRUE(rec) << error;
  EXPECT_FALSE(rec->frameTime);
  EXPECT_FALSE(rec->seed);
  RecordingPlayer p(std::move(*rec));
  // Frame 1 comes before the first line of the file, so there is nothing to carry over yet.
  EXPECT_EQ(p.sample(1), FrameInput{});
  EXPECT_EQ(p.sample(2), (FrameInput{{{100, 200}}, true}));
  // Frames 3 and 4 have no line. They repeat the finger of frame 2 but not its back press, which
  // would otherwise count as three presses; the "5 0" line then lifts the finger.
  EXPECT_EQ(p.sample(3), (FrameInput{{{100, 200}}, false}));
  EXPECT_EQ(p.sample(4), (FrameInput{{{100, 200}}, false}));
  EXPECT_EQ(p.sample(5), FrameInput{});
  EXPECT_EQ(p.sample(6).touches.size(), 2u);
  EXPECT_TRUE(p.finished(7));
}

struct BadCase {
  const char* what;
  const char* text;
  int line;
  const char* message;  // a part of the message
};

// The case as the test list prints it.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.what; }

class CorruptRecording : public ::testing::TestWithParam<BadCase> {};

// Runs once for each BadCase in the list below.
TEST_P(CorruptRecording, IsRefusedWithTheFileAndLine) {
  const BadCase& c = GetParam();
  std::string error;
  auto rec = InputRecording::parse(c.text, "touches.rec", error);
  EXPECT_FALSE(rec);
  const std::string where = "touches.rec:" + std::to_string(c.line) + ": ";
  // rfind() with position 0 can match only at the very start, so this asks whether the message
  // begins with file and line.
  EXPECT_EQ(error.rfind(where, 0), 0u) << error;
  EXPECT_NE(error.find(c.message), std::string::npos) << error;
}

// Several rows sit just past a limit: 4294967296 is one more than 32 bits hold, 216001 one more
// than the last frame allowed, and the long checksum has 17 digits where 64 bits need 16. The cut
// recording ends inside a number, yet its last line still parses, so only the missing end line
// gives it away. A check may name a frame without a line of its own, as "check 4" after frame 5
// does, but not one still to come.
INSTANTIATE_TEST_SUITE_P(
    Cases, CorruptRecording,
    ::testing::Values(
        BadCase{"empty", "", 1, "empty file"},
        BadCase{"not a recording", "{\"touches\": []}\n1 0\n", 1, "not an input recording"},
        BadCase{"no version", "bubblewake-input\n", 1, "version"},
        BadCase{"newer version", "bubblewake-input 3\n1 0\n", 1, "version 3 of the format is not supported"},
        BadCase{"unknown header", "bubblewake-input 1\nspeed 3\n", 2, "unknown header line \"speed\""},
        BadCase{"header after frames", "bubblewake-input 1\n1 0\nseed 4\n", 3, "expected a frame line"},
        BadCase{"negative dt", "bubblewake-input 1\ndt -0.1\n", 2, "frame time"},
        BadCase{"seed not a number", "bubblewake-input 1\nseed many\n", 2, "seed"},
        BadCase{"seed too big", "bubblewake-input 1\nseed 4294967296\n", 2, "seed"},
        BadCase{"frame 0", "bubblewake-input 1\n0 0\n", 2, "frame number from 1 to 216000"},
        BadCase{"negative frame", "bubblewake-input 1\n-4 0\n", 2, "frame number"},
        BadCase{"frames going back", "bubblewake-input 1\n1 0\n3 0\n2 0\n", 4, "must rise"},
        BadCase{"no count", "bubblewake-input 1\n1\n", 2, "number of touches"},
        BadCase{"negative count", "bubblewake-input 1\n1 -1\n", 2, "number of touches"},
        BadCase{"count not a number", "bubblewake-input 1\n1 x\n", 2, "got \"x\""},
        BadCase{"absurd count", "bubblewake-input 1\n1 999\n", 2, "number of touches"},
        BadCase{"too few positions", "bubblewake-input 1\n1 2 10 20 30\n", 2, "2 touches but 1 positions"},
        BadCase{"position not a number", "bubblewake-input 1\n1 1 10 abc\n", 2, "got \"abc\""},
        BadCase{"position not finite", "bubblewake-input 1\n1 1 nan 5\n", 2, "position"},
        BadCase{"extra position", "bubblewake-input 1\n1 1 10 20 30\n", 2, "unexpected \"30\""},
        BadCase{"bad frame time", "bubblewake-input 1\n1 0 dt=0\n", 2, "dt="},
        BadCase{"garbage at the end", "bubblewake-input 1\n1 0\n2 0 jump\n", 3, "unexpected \"jump\""},
        BadCase{"frame number past the bound", "bubblewake-input 1\n9223372036854775807 0\n", 2, "from 1 to 216000"},
        BadCase{"bytes outside ASCII", "bubblewake-input 2\n1 0 \xff\xfe\nend\n", 2, "\"\\xff\\xfe\""},
        BadCase{"frame number of a run of days", "bubblewake-input 2\n10000000 0\nend\n", 2, "from 1 to 216000"},
        BadCase{"frame number just past the bound", "bubblewake-input 2\n216001 0\nend\n", 2, "from 1 to 216000"},
        BadCase{"frame time past the bound", "bubblewake-input 2\n1 0 dt=100000\nend\n", 2, "at most 60"},
        BadCase{"cut: no end line", "bubblewake-input 2\ndt 0.02\n1 0\n2 1 10 2", 4,
                "recording ends without its end line"},
        BadCase{"cut before any frame", "bubblewake-input 2\n", 1, "without its end line"},
        BadCase{"a frame after the end", "bubblewake-input 2\n1 0\nend\n\n2 0\n", 5, "nothing may follow the end line"},
        BadCase{"words after end", "bubblewake-input 2\n1 0\nend now\n", 3, "nothing after \"end\""},
        BadCase{"check before its frame", "bubblewake-input 2\n1 0\ncheck 2 ab\n2 0\nend\n", 3, "after that frame"},
        BadCase{"checks going back", "bubblewake-input 2\n1 0\n2 0\ncheck 2 ab\ncheck 1 ab\nend\n", 5,
                "after the check of frame 2"},
        BadCase{"a frame before a check", "bubblewake-input 2\n1 0\n5 0\ncheck 4 ab\n4 0\nend\n", 5, "must rise"},
        BadCase{"checksum not hexadecimal", "bubblewake-input 2\n1 0\ncheck 1 xyz\nend\n", 3, "hexadecimal"},
        BadCase{"checksum too long", "bubblewake-input 2\n1 0\ncheck 1 00000000000000001\nend\n", 3, "hexadecimal"},
        BadCase{"checksum missing", "bubblewake-input 2\n1 0\ncheck 1\nend\n", 3, "a frame number and a checksum"},
        BadCase{"checks in an old recording", "bubblewake-input 1\n1 0\ncheck 1 ab\n", 3, "expected a frame line"}),
    [](const auto& each) {
      // GoogleTest accepts only letters, digits and underscores in these names and needs them
      // unique, so "cut: no end line" becomes "cut__no_end_line". Two cases must not differ in
      // punctuation alone.
      std::string n = each.param.what;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// The format before positions were kept in reference units: the pixels of the screen it was
// played on, no checks and no end line.
TEST(InputRecording, AnOldRecordingStillPlaysItsPixelsAsTheyAre) {
  std::string error;
  auto rec = InputRecording::read(fs::path(BW_SOURCE_DIR) / "tests/fixtures/demo/finger-left-right-v1.rec", error);
  ASSERT_TRUE(rec) << error;
  EXPECT_EQ(rec->version, 1);
  EXPECT_FALSE(rec->inReferenceUnits());
  EXPECT_EQ(rec->seed, 1u);
  EXPECT_GT(rec->lastFrame(), 300);
  EXPECT_TRUE(rec->checks.empty());
  const Screen half = screenOf(540, 960);
  RecordingPlayer player(std::move(*rec));
  // A half-size screen would show any scaling: in reference units 540, 500 would come out as 270,
  // 250. Version 1 positions must ignore the screen.
  player.setScreen(&half);
  const FrameInput first = player.sample(1);
  EXPECT_EQ(first.touches, (std::vector<Vector2>{{540, 500}}));
}

// A run recorded in a half-size window replays in the same place on a full-size screen, and on
// the half-size one again.
TEST(InputRecording, PositionsAreKeptInReferenceUnitsWhateverTheWindow) {
  const fs::path file = tempFile("half-window.rec");
  std::string error;
  const Screen half = screenOf(540, 960);
  {
    auto rec = InputRecorder::open(file, 0.02f, 3, error);
    ASSERT_NE(rec, nullptr) << error;
    rec->write(1, {{{100.5f, 799.5f}, {0, 960}}, false}, 0.02f, half);
    // A check belongs after the frame it names; the parser refuses one that comes earlier.
    rec->writeCheck(1, 0xfeedu);
  }
  auto read = InputRecording::read(file, error);
  ASSERT_TRUE(read) << error;
  // The half-size window doubles on the way in: 100.5 becomes 201, 799.5 becomes 1599 and 960
  // becomes 1920.
  EXPECT_EQ(read->frames.at(0).input.touches, (std::vector<Vector2>{{201, 1599}, {0, 1920}}));
  EXPECT_EQ(read->checks, (std::vector<InputRecording::Check>{{1, 0xfeedu}}));
  // Copied, not moved, because a second player needs the same recording.
  RecordingPlayer halfSize(*read);
  halfSize.setScreen(&half);
  EXPECT_EQ(halfSize.sample(1).touches, (std::vector<Vector2>{{100.5f, 799.5f}, {0, 960}}));
  RecordingPlayer fullSize(*read);
  fullSize.setScreen(&kFullSize);
  EXPECT_EQ(fullSize.sample(1).touches, (std::vector<Vector2>{{201, 1599}, {0, 1920}}));
  std::uint64_t sum = 0;
  EXPECT_TRUE(fullSize.checksumOf(1, sum));
  EXPECT_EQ(sum, 0xfeedu);
  // Frame 2 has no check, which is told by the return value and not by a special sum.
  EXPECT_FALSE(fullSize.checksumOf(2, sum));
}

TEST(InputRecording, TheWholeTextReadsBackAsTheSameRecording) {
  InputRecording rec;
  rec.frameTime = 0.f;
  // Larger than a signed 32-bit number can hold, so the seed has to stay unsigned all the way
  // through.
  rec.seed = 4000000000u;
  rec.frames = {{1, {{{0.1f, 3.f}}, true}, 0.0171f}, {5, {}, 0.5f}, {9, {{{1e-7f, -2.f}}, false}, 0}};
  // 0 and the largest 64-bit value are both valid checksums, and frame 3 has a check although it
  // has no frame line.
  rec.checks = {{1, 0}, {3, 0xffffffffffffffffu}, {9, 42}};
  std::string error;
  auto back = InputRecording::parse(rec.text(), "text.rec", error);
  ASSERT_TRUE(back) << error << "\n" << rec.text();
  EXPECT_EQ(*back, rec);
  // Writing the parsed recording again must give the same text, which would also show a difference
  // that == does not look at.
  EXPECT_EQ(back->text(), rec.text());
}

TEST(InputRecording, OnlyARegularFileOfBoundedSizeIsRead) {
  std::string error;
  // This device never reaches an end, so the kind of file has to be checked before reading starts.
  EXPECT_FALSE(InputRecording::read("/dev/zero", error));
  EXPECT_NE(error.find("/dev/zero: not a regular file"), std::string::npos) << error;
  EXPECT_FALSE(InputRecording::read(fs::temp_directory_path(), error));
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;

  const fs::path big = tempFile("big.rec");
  std::ofstream(big) << "bubblewake-input 2\n";
  // One byte over the limit, the smallest size that must be refused.
  fs::resize_file(big, InputRecording::kMaxBytes + 1);  // sparse: nothing is written
  EXPECT_FALSE(InputRecording::read(big, error));
  EXPECT_NE(error.find("more than the 16777216"), std::string::npos) << error;
  fs::remove(big);
}

TEST(InputRecording, ARecorderThatCannotStartSaysSoOnce) {
  // Has to exist before open() is called to catch what it logs. The reason belongs in error alone;
  // a caller that prints it would otherwise report the failure twice.
  Log::Capture log;
  std::string error;
  const fs::path dir = tempFile("taken-by-a-folder");
  // A folder under that name makes opening the file fail whatever the user's permissions are.
  fs::create_directories(dir);
  EXPECT_EQ(InputRecorder::open(dir, 0.f, 1, error), nullptr);
  EXPECT_FALSE(error.empty());
  // front() is evaluated only when the check fails, and then there is at least one entry.
  EXPECT_TRUE(log.entries().empty()) << log.messages().front();
}

TEST(InputRecording, EachFrameIsOnDiskAsSoonAsItIsWritten) {
  const fs::path file = tempFile("flushed.rec");
  std::string error;
  auto rec = InputRecorder::open(file, 0.02f, 1, error);
  ASSERT_NE(rec, nullptr) << error;
  rec->write(1, {{{5, 6}}, false}, 0.02f, kFullSize);
  // rec is still alive here, so neither close() nor the destructor can have helped the text onto
  // the disk.
  EXPECT_EQ(readAll(file), "bubblewake-input 2\ndt 0.02\nseed 1\n1 1 5 6\n");
  // Not closed: a replay of it is refused as cut.
  EXPECT_FALSE(InputRecording::read(file, error));
  EXPECT_NE(error.find(":4: recording ends without its end line"), std::string::npos) << error;
}

TEST(InputRecording, AMissingFileIsNamedInTheError) {
  std::string error;
  // No test creates this file, so the read fails on opening it.
  EXPECT_FALSE(InputRecording::read(tempFile("nowhere/none.txt"), error));
  EXPECT_NE(error.find("none.txt"), std::string::npos) << error;
}

TEST(InputRecording, TheRecorderSaysWhenItCannotWrite) {
  std::string error;
  const fs::path dir = tempFile("a-folder");
  fs::create_directories(dir);
  EXPECT_EQ(InputRecorder::open(dir, 0.f, 1, error), nullptr);
  EXPECT_NE(error.find("a-folder"), std::string::npos) << error;
}

TEST(InputRecording, TheFileIsPlainText) {
  const fs::path file = tempFile("plain.txt");
  std::string error;
  {
    auto rec = InputRecorder::open(file, 0.02f, 42, error);
    ASSERT_NE(rec, nullptr) << error;
    rec->write(1, {{{540, 960}}, false}, 0.02f, kFullSize);
    rec->write(2, {{}, true}, 0.02f, kFullSize);
  }
  // The exact bytes are the contract: 0.02 in its short form, whole positions without a decimal
  // point, "back" after the touches, and no dt= on the frame lines because the step is fixed.
  EXPECT_EQ(readAll(file), "bubblewake-input 2\ndt 0.02\nseed 42\n1 1 540 960\n2 0 back\nend\n");
}

}  // namespace
}  // namespace bw
