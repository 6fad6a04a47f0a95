/*
 * Runs the Prefs store against real files in a temporary folder and checks that values keep their
 * exact type and bits, and that damaged files, a second process, interrupted saves and failing
 * saves lose nothing that could be kept. A store loads when it is constructed, so a test prepares
 * the file first, then opens a store, changes and saves it, and opens another on the same path to
 * see what reached the disk. Log captures count the warnings, because how often the player's log
 * is told is part of what is checked. Two fixtures build on the basic one: one for damaged
 * contents, one that blocks the path and drives the retry clock by hand.
 */
#include "platform/io/Prefs.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <ostream>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/io/Log.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

// Binary mode, so the comparison is of the bytes on disk with no line-end translation.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Replaces the whole content. The stream closes on return, so a store opened next sees all of it.
void writeFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Unlike ==, this tells -0 from 0 and finds a NaN equal to itself.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Compares stored entries exactly: same keys, same types, floats bit for bit.
void expectEntries(const std::map<std::string, Prefs::Value>& actual,
                   const std::map<std::string, Prefs::Value>& expected) {
  // Equal sizes plus every expected key found means that there are no extra keys either.
  ASSERT_EQ(actual.size(), expected.size());
  for (const auto& [key, value] : expected) {
    auto it = actual.find(key);
    ASSERT_NE(it, actual.end()) << key;
    // The types must match before std::get below, which throws when the variant holds another one.
    ASSERT_EQ(it->second.index(), value.index()) << key;
    if (auto* f = std::get_if<float>(&value))
      EXPECT_TRUE(sameBits(std::get<float>(it->second), *f)) << key;
    else
      EXPECT_EQ(it->second, value) << key;
  }
}

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    dir_ =
        fs::temp_directory_path() / ("bw-prefs-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Only the folder is made; the file is missing until a test writes or saves it.
    file_ = dir_ / "prefs.json";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // The folder's files but the lock every store on it takes.
  std::vector<std::string> filesInDir() const {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir_))
      if (e.path().filename() != "prefs.json.lock") names.push_back(e.path().filename().string());
    // Directory order is unspecified, so the names are sorted to compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
  fs::path file_;
};

TEST_F(PrefsTest, EveryTypeRoundTripsAsTheTypeItWasSetWith) {
  // Values that a careless format would lose: 1 next to 1.0, a third that needs all its digits,
  // negative zero, the smallest and largest floats, infinity and NaN, which JSON numbers can't
  // express, and text with quotes, a line break and non-Latin letters.
  const std::map<std::string, Prefs::Value> values = {
      {"sound", 1},
      {"one", 1.0f},
      {"volume", 0.8f},
      {"third", 1.0f / 3.0f},
      {"negZero", -0.0f},
      {"tiny", std::numeric_limits<float>::denorm_min()},
      {"huge", std::numeric_limits<float>::max()},
      {"inf", -std::numeric_limits<float>::infinity()},
      {"nan", std::numeric_limits<float>::quiet_NaN()},
      {"low", std::numeric_limits<int>::min()},
      {"high", std::numeric_limits<int>::max()},
      {"name", std::string("தமிழ் \"quoted\"\n")},
      {"", std::string()},
  };
  Log::Capture cap;
  {
    Prefs p(file_);
    for (const auto& [key, value] : values) {
      // Exactly one of the three matches, so each value goes in through the setter of its own
      // type.
      if (auto* i = std::get_if<int>(&value)) p.setInt(key, *i);
      if (auto* f = std::get_if<float>(&value)) p.setFloat(key, *f);
      if (auto* s = std::get_if<std::string>(&value)) p.setString(key, *s);
    }
    EXPECT_TRUE(p.changed());
    ASSERT_TRUE(p.save());
    EXPECT_FALSE(p.changed());
  }
  Prefs back(file_);
  expectEntries(back.entries(), values);
  // Loading does not count as a change, so a store that was only read has nothing to save.
  EXPECT_FALSE(back.changed());
  EXPECT_EQ(cap.count(LogLevel::Warning), 0);

  // The file records each type, so an int 1 and a float 1.0 stay apart for anyone reading it.
  auto doc = nlohmann::json::parse(readFile(file_));
  EXPECT_EQ(doc["version"], 1);
  // An entry is an object whose single key names the type.
  EXPECT_EQ(doc["entries"]["sound"], nlohmann::json({{"int", 1}}));
  EXPECT_TRUE(doc["entries"]["one"]["float"].is_number_float());
  EXPECT_EQ(doc["entries"]["name"]["string"], "தமிழ் \"quoted\"\n");
  EXPECT_EQ(filesInDir(), std::vector<std::string>{"prefs.json"});  // no temp file left behind
}

TEST_F(PrefsTest, GetOfAnotherTypeOrMissingKeyGivesTheFallback) {
  Prefs p;
  p.setInt("sound", 2);
  p.setFloat("volume", 0.5f);
  p.setString("name", "x");

  EXPECT_EQ(p.getInt("sound", 7), 2);
  // The stored int 2 is not converted: asking for it as a float gives the fallback 7.
  EXPECT_EQ(p.getFloat("sound", 7.f), 7.f);
  EXPECT_EQ(p.getString("sound", "fb"), "fb");
  EXPECT_EQ(p.getInt("volume", 7), 7);
  EXPECT_EQ(p.getFloat("volume"), 0.5f);
  EXPECT_EQ(p.getInt("name"), 0);
  EXPECT_EQ(p.getFloat("name"), 0.f);
  EXPECT_EQ(p.getInt("missing"), 0);
  EXPECT_EQ(p.getFloat("missing"), 0.f);
  EXPECT_EQ(p.getString("missing"), "");
  EXPECT_FALSE(p.hasKey("missing"));

  // Setting another type replaces the entry and its type.
  p.setFloat("sound", 1.f);
  EXPECT_EQ(p.getInt("sound", -1), -1);
  EXPECT_EQ(p.getFloat("sound"), 1.f);
}

TEST_F(PrefsTest, ChangedOnlyWhenSomethingReallyChanged) {
  Prefs p(file_);
  p.setInt("sound", 1);
  p.setFloat("volume", 0.f);
  ASSERT_TRUE(p.save());

  // Setting equal values and deleting a key that isn't there must not cause another write.
  p.setInt("sound", 1);
  p.setFloat("volume", 0.f);
  p.deleteKey("missing");
  EXPECT_FALSE(p.changed());

  p.setFloat("volume", -0.f);  // a different stored value, even though it compares equal
  EXPECT_TRUE(p.changed());
  // Saved again so that the store is unchanged before the delete, whose own effect is then
  // visible.
  ASSERT_TRUE(p.save());
  p.deleteKey("sound");
  EXPECT_TRUE(p.changed());
  EXPECT_FALSE(p.hasKey("sound"));
  p.saveIfChanged();
  EXPECT_FALSE(p.changed());
  p.deleteAll();
  EXPECT_TRUE(p.entries().empty());
  EXPECT_TRUE(p.changed());
  p.saveIfChanged();
  // An emptied store is written as such; the old entries do not come back from the file.
  EXPECT_TRUE(Prefs(file_).entries().empty());
}

TEST_F(PrefsTest, MissingFileStartsEmptyWithoutWarning) {
  Log::Capture cap;
  Prefs p(file_);
  EXPECT_TRUE(p.entries().empty());
  EXPECT_FALSE(p.changed());
  // Nothing at all is logged, at any level: a first start is an ordinary case.
  EXPECT_TRUE(cap.entries().empty());
}

// One damaged file and what should survive it. An empty kept map also tells the test to expect the
// file moved away instead of copied.
struct CorruptCase {
  const char* name;
  std::string bytes;
  std::map<std::string, Prefs::Value> kept;
  const char* mentions;  // part of what the warning must say was wrong
};

// The case as the test list prints it.
void PrintTo(const CorruptCase& c, std::ostream* os) { *os << c.name; }

// Takes the folder handling from the plain fixture and the case from the parameter interface.
class PrefsCorruptTest : public PrefsTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(PrefsCorruptTest, WarnsOnceSetsFileAsideAndKeepsWhatWasReadable) {
  const CorruptCase& c = GetParam();
  writeFile(file_, c.bytes);

  // The capture has to exist before the store, which logs its warning while being constructed.
  Log::Capture cap;
  Prefs p(file_);
  // Asserted, since the next line takes the first message.
  ASSERT_EQ(cap.count(LogLevel::Warning), 1);
  const std::string warning = cap.messages(LogLevel::Warning)[0];
  EXPECT_NE(warning.find(file_.string()), std::string::npos) << warning;
  EXPECT_NE(warning.find(c.mentions), std::string::npos) << warning;
  expectEntries(p.entries(), c.kept);
  // Unreadable parts give the fallback, as if the key was never stored.
  EXPECT_EQ(p.getInt("music", 5), 5);

  // The original bytes are kept aside, never overwritten.
  const fs::path aside = dir_ / "prefs.json.corrupt-1";
  ASSERT_TRUE(fs::exists(aside));
  EXPECT_EQ(readFile(aside), c.bytes);
  // With nothing readable the file is moved aside and its name is free. With something readable it
  // is copied, and the store counts as changed so that a save will replace the damaged original.
  if (c.kept.empty()) {
    EXPECT_FALSE(fs::exists(file_));
  } else {
    // The original stays in place until a save rewrites it with the good entries.
    EXPECT_EQ(readFile(file_), c.bytes);
    EXPECT_TRUE(p.changed());
  }

  p.setInt("language", 2);
  ASSERT_TRUE(p.save());
  cap.clear();
  Prefs again(file_);
  // The save has mended the file: loading it again gives no warning and finds the kept entries
  // plus the new one.
  EXPECT_EQ(cap.count(LogLevel::Warning), 0);
  auto expected = c.kept;
  expected["language"] = 2;
  expectEntries(again.entries(), expected);
  EXPECT_EQ(readFile(aside), c.bytes);
}

// An entry counts only when it is complete. In the truncated cases the last int may have had more
// digits, so it is dropped, and a repeated "sound" cut off at 4 leaves the earlier 3. 4294967296
// is 2 to the power 32 and would wrap to 0 in an int, so it is refused, as is 1e405, which is
// beyond a double. An unknown version still gives its entries. The NUL byte is added as a char
// because it would end a string literal passed as a pointer.
INSTANTIATE_TEST_SUITE_P(
    Files, PrefsCorruptTest,
    ::testing::Values(
        CorruptCase{"Empty", "", {}, "empty"},
        CorruptCase{"Truncated",
                    R"({"version":1,"entries":{"sound":{"int":0},"volume":{"float":0.25},"music":{"int":1)",
                    {{"sound", 0}, {"volume", 0.25f}},
                    "parse error"},
        CorruptCase{"TruncatedInsideANumber",
                    R"({"version":1,"entries":{"sound":{"int":0},"music":{"int":1)",
                    {{"sound", 0}},
                    "parse error"},
        CorruptCase{"TruncatedInsideARepeatedEntry",
                    R"({"version":1,"entries":{"sound":{"int":3},"volume":{"float":0.5},"sound":{"int":4)",
                    {{"sound", 3}, {"volume", 0.5f}},
                    "parse error"},
        CorruptCase{"NotJson", "sound=1\nmusic=0\n", {}, "parse error"},
        CorruptCase{"JsonArray", R"([{"sound":{"int":1}}])", {}, "array"},
        CorruptCase{"EntryOfWrongType",
                    R"({"version":1,"entries":{"sound":{"int":0},"music":{"int":"on"},"volume":{"float":0.5}}})",
                    {{"sound", 0}, {"volume", 0.5f}},
                    "\"music\""},
        CorruptCase{"IntThatIsAFloat", R"({"version":1,"entries":{"music":{"int":1.5}}})", {}, "\"music\""},
        CorruptCase{"IntOutOfRange", R"({"version":1,"entries":{"music":{"int":4294967296}}})", {}, "range"},
        CorruptCase{"EntryNotAnObject",
                    R"({"version":1,"entries":{"music":1,"sound":{"int":1}}})",
                    {{"sound", 1}},
                    "\"music\""},
        CorruptCase{"NonUtf8Bytes",
                    "{\"version\":1,\"entries\":{\"sound\":{\"int\":1},\"name\":{\"string\":\"\xff\xfe\"}}}",
                    {{"sound", 1}},
                    "UTF-8"},
        CorruptCase{"NumberBeyondDouble",
                    R"({"version":1,"entries":{"sound":{"int":1},"volume":{"float":1e405}}})",
                    {{"sound", 1}},
                    "overflow"},
        CorruptCase{"UnknownVersion", R"({"version":7,"entries":{"sound":{"int":1}}})", {{"sound", 1}}, "version"},
        CorruptCase{"DeeplyNested", std::string(5000, '[') + std::string(5000, ']'), {}, "nested"},
        CorruptCase{"NulByteInsideAnEntry",
                    std::string(R"({"version":1,"entries":{"sound":{"int":1},"music":{"int":)") + '\0' + "1}}}",
                    {{"sound", 1}},
                    "NUL"}),
    [](const auto& each) { return std::string(each.param.name); });

TEST_F(PrefsTest, AFolderInPlaceOfTheFileIsSetAside) {
  // The inner folder makes it non-empty, so it must be moved as a whole and its contents can be
  // checked afterwards.
  fs::create_directories(file_ / "inner");
  Log::Capture cap;
  Prefs p(file_);
  EXPECT_EQ(cap.count(LogLevel::Warning), 1);
  EXPECT_TRUE(cap.contains("not a regular file"));
  EXPECT_TRUE(fs::is_directory(dir_ / "prefs.json.corrupt-1" / "inner"));
  // The name is free again, so an ordinary save works in the same session.
  p.setInt("sound", 1);
  EXPECT_TRUE(p.save());
  EXPECT_EQ(Prefs(file_).getInt("sound"), 1);
}

TEST_F(PrefsTest, ASecondBrokenFileDoesNotReplaceTheFirstOneSetAside) {
  writeFile(file_, "first");
  {
    Log::Capture cap;
    Prefs p(file_);
  }
  // The first broken file has been moved away by now, so this creates a new one. Setting it aside
  // has to take the next number, as 1 is in use.
  writeFile(file_, "second");
  {
    Log::Capture cap;
    Prefs p(file_);
    EXPECT_TRUE(cap.contains("prefs.json.corrupt-2"));
  }
  EXPECT_EQ(readFile(dir_ / "prefs.json.corrupt-1"), "first");
  EXPECT_EQ(readFile(dir_ / "prefs.json.corrupt-2"), "second");
}

// Two games on one data folder: while another process holds the folder, a start leaves that
// game's save in progress alone and says that the folder is shared, and both go on saving; a later
// start alone clears what was left over.
TEST_F(PrefsTest, ASecondGameOnTheFolderLeavesTheFirstsSaveInProgressAlone) {
  // The other process reports on "ready" and is told what to do on "done". In each pair, index 0
  // is the reading end and index 1 the writing end.
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  // Forked before this process opens a store on the folder, so the child takes the lock by itself
  // and does not inherit one.
  const pid_t other = ::fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    // The other game: it opens the store, saves while told to, and leaves when told.
    int code = 0;
    {
      // The store lives in an inner block because _exit runs no destructors. _exit itself is
      // needed so that the child doesn't go on into the rest of the test program.
      Prefs first(file_);
      char c = 1;
      // This first byte says that the store is open and the folder is held.
      if (::write(ready[1], &c, 1) != 1) code = 1;
      // Each 's' asks for one save and is answered with a byte; any other byte ends the loop. Exit
      // code 1 means that the pipe failed, 2 that a save did.
      for (int i = 0; code == 0 && ::read(done[0], &c, 1) == 1 && c == 's'; ++i) {
        first.setInt("sound", i);
        if (!first.save()) code = 2;
        if (::write(ready[1], &c, 1) != 1) code = 1;
      }
    }
    ::_exit(code);
  }
  char c = 0;
  // Blocks until the child holds the folder. Without this wait the second store might open first
  // and see no other game.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  // Named like a store's own temporary file and cut off in the middle, as a save in progress would
  // look.
  const fs::path inProgress = dir_ / "prefs.json.tmp-Live01";
  writeFile(inProgress, R"({"version":1,"entr)");
  {
    Log::Capture cap;
    Prefs second(file_);
    EXPECT_TRUE(fs::exists(inProgress)) << "the other game's temporary file is kept";
    ASSERT_EQ(cap.count(LogLevel::Warning), 1);
    EXPECT_TRUE(cap.contains("Another copy of the game is running on the data folder"));
    for (int i = 0; i < 20; ++i) {
      c = 's';
      // Asks for the other save just before saving here, so the two may overlap. The read at the
      // end of the round waits for the answer, which keeps the processes in step.
      ASSERT_EQ(::write(done[1], &c, 1), 1);
      second.setInt("music", i);
      EXPECT_TRUE(second.save());
      ASSERT_EQ(::read(ready[0], &c, 1), 1);
    }
    EXPECT_TRUE(fs::exists(inProgress));
  }
  c = 'q';
  ASSERT_EQ(::write(done[1], &c, 1), 1);
  int status = -1;
  // The child must be gone before the last store is opened, or the folder would still count as
  // shared.
  ASSERT_EQ(::waitpid(other, &status, 0), other);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);

  Log::Capture cap;
  Prefs alone(file_);
  EXPECT_EQ(cap.count(LogLevel::Warning), 0);
  // With no other process holding the folder, the leftover can be cleared without harming a save.
  EXPECT_FALSE(fs::exists(inProgress)) << "nobody runs who could own it now";
}

// Stores of one program share the folder's lock: reading the file back beside the game's own store
// is no second game.
TEST_F(PrefsTest, TwoStoresOfOneProgramShareTheFoldersLock) {
  Log::Capture cap;
  {
    Prefs p(file_);
    p.setInt("sound", 1);
    ASSERT_TRUE(p.save());
    // Opened while p is still alive, so both stores hold the folder at once.
    Prefs q(file_);
    expectEntries(q.entries(), {{"sound", 1}});
  }
  EXPECT_EQ(cap.count(LogLevel::Warning), 0);
}

// A save that died after writing its temp file (complete or half written) but before the rename.
TEST_F(PrefsTest, CrashBeforeRenameLeavesTheLastGoodFile) {
  {
    Prefs p(file_);
    p.setInt("sound", 0);
    p.setFloat("volume", 0.3f);
    ASSERT_TRUE(p.save());
  }
  // This one is complete and valid, yet its 1 for "sound" must not win: before the rename a save
  // has not happened.
  writeFile(dir_ / "prefs.json.tmp-Ab12Cd", R"({"version":1,"entries":{"sound":{"int":1}}})");
  writeFile(dir_ / "prefs.json.tmp-zz9Q01", R"({"version":1,"entr)");
  // It has the ".tmp-" part but another file's name in front, so the clean-up has to leave it.
  writeFile(dir_ / "notes.txt.tmp-123456", "someone else's");

  Log::Capture cap;
  Prefs p(file_);
  EXPECT_EQ(cap.count(LogLevel::Warning), 0);
  expectEntries(p.entries(), {{"sound", 0}, {"volume", 0.3f}});
  // Both leftovers of prefs.json are gone, the foreign file is still there.
  EXPECT_EQ(filesInDir(), (std::vector<std::string>{"notes.txt.tmp-123456", "prefs.json"}));

  p.setInt("music", 1);
  ASSERT_TRUE(p.save());
  EXPECT_EQ(cap.count(LogLevel::Warning), 0);
}

TEST_F(PrefsTest, SaveCreatesMissingFolders) {
  // Neither "a" nor "b" exists, so the save has to create two levels.
  const fs::path nested = dir_ / "a" / "b" / "prefs.json";
  Prefs p(nested);
  p.setString("name", "x");
  ASSERT_TRUE(p.save());
  EXPECT_EQ(Prefs(nested).getString("name"), "x");
}

TEST_F(PrefsTest, SaveToAnUnwritablePlaceFailsWithAWarning) {
  writeFile(dir_ / "plain-file", "not a folder");
  const fs::path underAFile = dir_ / "plain-file" / "prefs.json";
  const fs::path takenByAFolder = dir_ / "taken" / "prefs.json";
  Log::Capture cap;
  Prefs first(underAFile);
  Prefs second(takenByAFolder);
  // Opening a store on a path that can't be written is no fault yet; the trouble is reported when
  // it tries to save.
  EXPECT_TRUE(cap.entries().empty());
  // A folder that appears where the file should go cannot be replaced by it.
  fs::create_directories(takenByAFolder / "child");
  for (Prefs* p : {&first, &second}) {
    SCOPED_TRACE(p->file().string());
    // Cleared for each store, so the count below is of its own failed save.
    cap.clear();
    p->setInt("sound", 1);
    EXPECT_FALSE(p->save());
    // A failed save keeps the change pending, so a later one can still write it.
    EXPECT_TRUE(p->changed());
    EXPECT_EQ(cap.count(LogLevel::Warning), 1);
    EXPECT_TRUE(cap.contains(p->file().string()));
  }
  // The failed saves left no temp file behind.
  for (auto& e : fs::recursive_directory_iterator(dir_))
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

// Many small entries, as a file close to the most a load accepts holds them.
std::string manyEntries(int count) {
  // Keys have six digits for any count up to 900000 and values have one, so an entry takes 18
  // characters and its comma one more. 53000 entries make 53000 * 19 - 1 = 1006999, and with 26
  // around them 1007025.
  std::string text = "{\"version\":1,\"entries\":{";
  for (int i = 0; i < count; ++i)
    text += (i ? ",\"" : "\"") + std::to_string(100000 + i) + "\":{\"int\":" + std::to_string(i % 10) + "}";
  return text + "}}";
}

TEST_F(PrefsTest, AFileNearTheSizeBoundLoadsSavesAndLoadsAgain) {
  const std::string text = manyEntries(53000);
  ASSERT_GT(text.size(), 1000000u);
  // The bound is 1 MiB, 1048576 bytes.
  ASSERT_LE(text.size(), std::size_t(1) << 20);
  writeFile(file_, text);
  Log::Capture cap;
  Prefs p(file_);
  ASSERT_EQ(p.entries().size(), 53000u);
  // Key 100007 held 7. Another single digit keeps the length, so the sizes before and after can be
  // compared.
  p.setInt("100007", 5);
  ASSERT_TRUE(p.save());
  // One more byte per entry would add 53000 and push the file over the bound, so there is no room
  // for indentation.
  EXPECT_LE(fs::file_size(file_), text.size() + 1) << "written as compactly as it came";
  Prefs back(file_);
  EXPECT_EQ(cap.count(LogLevel::Warning), 0) << cap.messages(LogLevel::Warning)[0];
  expectEntries(back.entries(), p.entries());
}

TEST_F(PrefsTest, SettingsTooLargeToLoadAgainAreNotSavedAndTheOldFileStays) {
  Log::Capture cap;
  Prefs p(file_);
  p.setInt("sound", 1);
  ASSERT_TRUE(p.save());
  // The last good state, compared byte for byte after the refused save.
  const std::string before = readFile(file_);

  // Either text alone fits, but 700000 + 400000 = 1100000 is over 1048576.
  p.setString("bigSave", std::string(700000, 'x'));
  p.setString("other", std::string(400000, 'y'));
  p.setInt("music", 0);
  EXPECT_FALSE(p.save());
  EXPECT_TRUE(p.changed());
  ASSERT_EQ(cap.count(LogLevel::Warning), 1);
  const std::string warning = cap.messages(LogLevel::Warning)[0];
  // The warning names the big entries with their sizes, so one can see what to shrink. Only the
  // leading digits are matched, which leaves the exact count open.
  EXPECT_NE(warning.find("\"bigSave\" (700"), std::string::npos) << warning;
  EXPECT_NE(warning.find("\"other\""), std::string::npos) << warning;
  EXPECT_NE(warning.find(std::to_string(1 << 20)), std::string::npos) << warning;
  EXPECT_EQ(readFile(file_), before);
  // The refusal leaves no temporary file either.
  EXPECT_EQ(filesInDir(), std::vector<std::string>{"prefs.json"});

  // Once it fits again it is saved, and reads back.
  p.deleteKey("other");
  EXPECT_TRUE(p.save());
  Prefs back(file_);
  expectEntries(back.entries(), p.entries());
  // Still the one from the refused save; the good save and the reload add none.
  EXPECT_EQ(cap.count(LogLevel::Warning), 1);
}

// The frame loop asks for a save every frame; after a failure the tries wait 1, 2, 4 ... up to 60 s.
class PrefsRetryTest : public PrefsTest {
 protected:
  void SetUp() override {
    // The base has to run first, since it sets the folder that the new path is built from.
    PrefsTest::SetUp();
    file_ = dir_ / "blocked" / "prefs.json";
    block();
  }
  // A plain file where the folder should be.
  void block() {
    // Also removes the folder an earlier successful save made here, with its file, so a later read
    // finds only what was saved after the block.
    fs::remove_all(dir_ / "blocked");
    writeFile(dir_ / "blocked", "in the way");
  }
  void unblock() { fs::remove(dir_ / "blocked"); }
  // Steps frames of a quarter second until a save succeeds; the time it did, or -1.
  double frameUntilSaved(Prefs& p, double until) {
    // The time is a member and is not wound back, so the next call goes on where this one stopped.
    // Quarter seconds are exact in a double, which lets the tests compare times with ==.
    for (; now_ <= until; now_ += 0.25) {
      p.saveIfChanged();
      if (!p.changed()) return now_;
    }
    return -1;
  }
  void unblockAt(Prefs& p, double when) {
    // Steps up to the frame before the given time and checks that nothing was saved by then. For 2
    // the last frame is 1.75, and the clock stands at 2 when the path is freed.
    EXPECT_EQ(frameUntilSaved(p, when - 0.25), -1);
    unblock();
  }

  // The time the stores see through setClock; no test waits in real time.
  double now_ = 0;
};

TEST_F(PrefsRetryTest, AFailedSaveIsRetriedAfterAWaitThatDoublesUpToAMinute) {
  Log::Capture cap;
  Prefs p(file_);
  p.setClock([this] { return now_; });
  p.setInt("sound", 1);
  // Tries at 0, 1, 3, 7, 15, 31, 63, then every 60 s: 123, 183.
  unblockAt(p, 182.75);
  // The path is free from 182.75, but the store tries again only at 123 + 60 = 183. Doubling stops
  // after 32: the next wait would be 64 and is held at 60.
  EXPECT_EQ(frameUntilSaved(p, 300), 183);
  EXPECT_EQ(cap.count(LogLevel::Warning), 1) << "one warning for the whole streak";
  EXPECT_EQ(Prefs(file_).getInt("sound"), 1);
}

TEST_F(PrefsRetryTest, ASuccessfulSaveStartsTheNextStreakAfreshWithItsOwnWarning) {
  Log::Capture cap;
  Prefs p(file_);
  p.setClock([this] { return now_; });
  p.setInt("sound", 1);
  unblockAt(p, 2);
  // Tries at 0 and 1 failed and the next wait is 2 s, so the path freed at 2 is first used at 3.
  EXPECT_EQ(frameUntilSaved(p, 10), 3);

  block();
  now_ = 50;
  p.setInt("sound", 2);
  unblockAt(p, 50.75);
  // The try at 50 fails and the next comes at 51. Had the old streak gone on, the wait would have
  // been 4 s and the save would have come at 54.
  EXPECT_EQ(frameUntilSaved(p, 60), 51) << "the wait starts again at 1 s";
  EXPECT_EQ(cap.count(LogLevel::Warning), 2);
  EXPECT_TRUE(cap.contains(file_.string()));
}

TEST_F(PrefsRetryTest, AnExplicitSaveOrLettingTheStoreGoTriesAtOnce) {
  Log::Capture cap;
  {
    Prefs p(file_);
    p.setClock([this] { return now_; });
    p.setInt("sound", 1);
    // This first try fails and starts the wait. The clock stands still throughout the test, so the
    // wait never runs out by itself.
    p.saveIfChanged();
    unblock();
    p.saveIfChanged();
    EXPECT_TRUE(p.changed()) << "still waiting";
    // An explicit save does not look at the wait.
    EXPECT_TRUE(p.save());

    block();
    p.setInt("sound", 2);
    // The success above ended the streak, so this try is made at once, fails, and starts a new
    // wait with its own warning.
    p.saveIfChanged();
    unblock();
    p.saveIfChanged();
    EXPECT_TRUE(p.changed());
  }
  // Leaving the game while a retry was held back still writes what changed.
  EXPECT_EQ(Prefs(file_).getInt("sound"), 2);
  EXPECT_EQ(cap.count(LogLevel::Warning), 2);
}

}  // namespace
}  // namespace bw
