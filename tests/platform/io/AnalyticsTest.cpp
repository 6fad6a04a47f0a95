/*
 * Sends events through the static Analytics and compares the places they end up in: the run's own
 * record, the queue waiting for delivery, and the queue's file with one JSON object per line. The
 * record keeps what the queue drops, so the two are checked apart. A later run of the game is
 * imitated by resetting or letting go of the file and then setting it again, which reads the queue
 * back. Each test works in a folder of its own and leaves Analytics reset, since its state
 * outlives the fixture.
 */
#include "platform/io/Analytics.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/io/Log.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

class AnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel test processes apart and the counter keeps the tests of one
    // process apart.
    static int counter = 0;
    dir_ = fs::temp_directory_path() /
           ("bw-analytics-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // The folder is removed but not created, so a test that needs it beforehand has to make it
    // itself.
    fs::remove_all(dir_);
    Analytics::clear();
  }
  void TearDown() override {
    // Reset comes before the folder is deleted, and keeps this test's events out of the next one.
    Analytics::reset();
    // With an error code, a folder that can't be removed does not throw out of the teardown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // The lines of a queue file, each checked for its own id and time and then shown without them.
  std::vector<nlohmann::json> readLines(const fs::path& p) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(p);
    for (std::string line; std::getline(in, line);) {
      // A line that is not valid JSON throws here and so fails the test.
      nlohmann::json j = nlohmann::json::parse(line);
      // The type is tested first, because get on a value of another type would throw instead of
      // reporting the line.
      EXPECT_TRUE(j["id"].is_string() && j["id"].get<std::string>().size() == 32) << line;
      EXPECT_TRUE(j["time"].is_number_integer() && j["time"].get<std::int64_t>() > 0) << line;
      // Id and time differ from run to run; without them the rest can be compared exactly.
      j.erase("id");
      j.erase("time");
      lines.push_back(j);
    }
    return lines;
  }

  fs::path dir_;
};

TEST_F(AnalyticsTest, MemorySinkKeepsEveryEventInOrder) {
  Analytics::send("levelStart", {{"level", "Level1.1"}, {"playCount", 2}});
  Analytics::send("levelEnd", {{"finishedLevel", true}, {"time", 31.5f}});

  const auto& sent = Analytics::sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].name, "levelStart");
  // A text literal must arrive as a string, not as a bool.
  EXPECT_EQ(sent[0].values.at("level"), AnalyticsValue(std::string("Level1.1")));
  EXPECT_EQ(sent[0].values.at("playCount"), AnalyticsValue(2));
  EXPECT_EQ(sent[1].name, "levelEnd");
  EXPECT_EQ(sent[1].values.at("finishedLevel"), AnalyticsValue(true));
  EXPECT_EQ(sent[1].values.at("time"), AnalyticsValue(31.5f));

  Analytics::clear();
  EXPECT_TRUE(Analytics::sent().empty());
}

TEST_F(AnalyticsTest, FileGetsOneJsonLinePerEventWithItsTypes) {
  // Neither the test's folder nor "data" exists yet, so setting the file has to create both.
  const fs::path file = dir_ / "data" / "analytics.jsonl";
  ASSERT_TRUE(Analytics::setFile(file));
  Analytics::send("levelStart", {{"level", "Level2.1"}, {"playCount", 1}});
  Analytics::send(
      "levelEnd",
      {{"finishedLevel", false}, {"time", 0.1f}, {"wonCount", 0}, {"killerName", "Fly \"big\""}, {"lostCount", -3}});
  // Each line is flushed as it is sent, so it is on disk before the file is closed.
  auto lines = readLines(file);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], nlohmann::json::parse(R"({"event":"levelStart","values":{"level":"Level2.1","playCount":1}})"));

  const auto& v = lines[1]["values"];
  EXPECT_EQ(lines[1]["event"], "levelEnd");
  EXPECT_TRUE(v["finishedLevel"].is_boolean());
  EXPECT_EQ(v["finishedLevel"], false);
  EXPECT_TRUE(v["time"].is_number_float());
  // 0.1 has no exact binary form, so it is compared at the float precision it was sent with.
  EXPECT_EQ(v["time"].get<float>(), 0.1f);
  EXPECT_TRUE(v["wonCount"].is_number_integer());
  EXPECT_EQ(v["lostCount"].get<int>(), -3);
  EXPECT_TRUE(v["killerName"].is_string());
  EXPECT_EQ(v["killerName"], "Fly \"big\"");

  // A later run appends to the same file.
  Analytics::setFile({});
  ASSERT_TRUE(Analytics::setFile(file));
  Analytics::send("levelStart", {});
  lines = readLines(file);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], nlohmann::json::parse(R"({"event":"levelStart","values":{}})"));
  // Two events before the file was let go and one after: changing the file does not clear the
  // run's record.
  EXPECT_EQ(Analytics::sent().size(), 3u);
}

TEST_F(AnalyticsTest, UnopenableFileWarnsOnceAndEventsStillReachMemory) {
  fs::create_directories(dir_);
  // A plain file stands where a folder is needed, so the path below it can't be created or opened.
  std::ofstream(dir_ / "plain-file") << "x";
  Log::Capture cap;
  EXPECT_FALSE(Analytics::setFile(dir_ / "plain-file" / "analytics.jsonl"));
  EXPECT_NO_THROW(Analytics::send("levelStart", {{"level", "Level1.1"}}));
  EXPECT_NO_THROW(Analytics::send("levelEnd", {}));
  // One failed open and two sends give one warning in total, not one each.
  EXPECT_EQ(cap.count(LogLevel::Warning), 1);
  EXPECT_TRUE(cap.contains("plain-file"));
  EXPECT_EQ(Analytics::sent().size(), 2u);
}

// A device is no analytics file: it is refused as it is opened, with one warning.
TEST_F(AnalyticsTest, ADeviceIsRefusedWithOneWarning) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "needs a device that is always full";
  Log::Capture cap;
  EXPECT_FALSE(Analytics::setFile("/dev/full"));
  EXPECT_TRUE(cap.contains("not a regular file"));
  // Writes to this device fail for lack of space, so a file that had been kept despite the refusal
  // would show up as further trouble here.
  for (int i = 0; i < 3; ++i) EXPECT_NO_THROW(Analytics::send("levelEnd", {{"time", 1.f}}));
  EXPECT_EQ(cap.count(LogLevel::Warning), 1);
  EXPECT_EQ(Analytics::sent().size(), 3u);
}

// Reduces events to their names, so that content and order are checked in one comparison.
std::vector<std::string> namesOf(const std::vector<QueuedEvent>& events) {
  std::vector<std::string> names;
  for (const auto& e : events) names.push_back(e.event.name);
  return names;
}

TEST_F(AnalyticsTest, FullQueueDropsTheOldestAndKeepsTheNewestInTheFileToo) {
  const fs::path file = dir_ / "analytics.jsonl";
  ASSERT_TRUE(Analytics::setFile(file));
  Analytics::setQueueLimit(3);
  // With room for three, e3 pushes out e0 and e4 pushes out e1, which leaves e2, e3 and e4.
  for (int i = 0; i < 5; ++i) Analytics::send("e" + std::to_string(i), {{"n", i}});

  EXPECT_EQ(namesOf(Analytics::queued()), (std::vector<std::string>{"e2", "e3", "e4"}));
  // The file has three lines as well: dropping an event also takes its line out, where plain
  // appending would have left five.
  const auto lines = readLines(file);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["event"], "e2");
  EXPECT_EQ(lines[2]["values"]["n"], 4);
  // Every event of this run is still in the run's own record.
  EXPECT_EQ(Analytics::sent().size(), 5u);
}

TEST_F(AnalyticsTest, QueueComesBackFromItsFileWithItsIdsTimesAndTypes) {
  const fs::path file = dir_ / "analytics.jsonl";
  ASSERT_TRUE(Analytics::setFile(file));
  Analytics::send("levelEnd", {{"finishedLevel", true}, {"time", 2.5f}, {"level", "Level1.1"}, {"n", 7}});
  Analytics::send("levelStart", {});
  // This is a copy, so it survives the reset below and can be compared with what is loaded.
  const auto before = Analytics::queued();
  ASSERT_EQ(before.size(), 2u);
  EXPECT_NE(before[0].id, before[1].id);
  // Not strictly less, as two sends in a row may read the same clock value.
  EXPECT_LE(before[0].timeUnixNano, before[1].timeUnixNano);

  // Stands for the end of the run: the queue in memory goes, the file stays.
  Analytics::reset();
  EXPECT_EQ(Analytics::queueSize(), 0u);
  // A line from an older game without id or time, and a line that is not an event at all.
  std::ofstream(file, std::ios::app) << R"({"event":"levelStart","values":{"level":"Level1.1"}})"
                                     << "\n"
                                     << "not json\n";
  Log::Capture cap;
  ASSERT_TRUE(Analytics::setFile(file));
  // The one warning is for the line that is not JSON; the event without id and time is taken
  // without complaint.
  EXPECT_EQ(cap.count(LogLevel::Warning), 1);
  const auto after = Analytics::queued();
  // Two events of its own and the older one make three; the unreadable line adds none.
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0].id, before[0].id);
  EXPECT_EQ(after[0].timeUnixNano, before[0].timeUnixNano);
  EXPECT_EQ(after[0].event.values, before[0].event.values);
  EXPECT_EQ(after[2].event.name, "levelStart");
  // What the older line lacks is filled in on loading, so it can be accepted by id like the
  // others.
  EXPECT_EQ(after[2].id.size(), 32u);
  EXPECT_GT(after[2].timeUnixNano, 0);
}

TEST_F(AnalyticsTest, AcceptedEventsLeaveTheQueueAndItsFileOthersStay) {
  const fs::path file = dir_ / "analytics.jsonl";
  ASSERT_TRUE(Analytics::setFile(file));
  for (int i = 0; i < 4; ++i) Analytics::send("e" + std::to_string(i), {});
  // Asking for two gives the oldest two and leaves them queued; they go only once they are
  // accepted.
  const auto q = Analytics::queued(2);
  ASSERT_EQ(namesOf(q), (std::vector<std::string>{"e0", "e1"}));
  // An id that matches nothing is passed over and does not keep the other two from being removed.
  Analytics::accepted({q[0].id, q[1].id, "an id nobody has"});
  EXPECT_EQ(namesOf(Analytics::queued()), (std::vector<std::string>{"e2", "e3"}));
  // Sending goes on into the rewritten file.
  Analytics::send("e4", {});
  const auto lines = readLines(file);
  // Four events less two accepted plus one new one make three lines.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["event"], "e2");
  EXPECT_EQ(lines[2]["event"], "e4");
}

}  // namespace
}  // namespace bw
