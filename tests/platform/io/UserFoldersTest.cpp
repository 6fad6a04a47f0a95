/*
 * Checks where the game's user data goes and how files from a doubled folder are carried over.
 * UserDataHome points XDG_DATA_HOME at a temporary folder, lays out old and new files there and
 * then calls dataFolder, which does the moving. DataFolderRules sets HOME and XDG_DATA_HOME case
 * by case and looks only at the path userDataHome returns. Both fixtures change the environment of
 * the whole process, so they save it in the constructor and put it back in the destructor.
 */
#include "platform/io/UserFolders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "platform/io/Log.h"
#include "support/Files.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::writeFile;

// A user data folder of the test's own: XDG_DATA_HOME points into a temporary folder while it
// lives, so the real home is never touched.
class UserDataHome : public ::testing::Test {
 protected:
  UserDataHome() {
    home_ = fs::temp_directory_path() / ("bw-data-home-" + std::to_string(::getpid()));
    fs::remove_all(home_);
    fs::create_directories(home_);
    // The value is copied before setenv runs, because the pointer from getenv may not outlive the
    // change. An empty optional means the variable was unset, which is not the same as set to an
    // empty string.
    if (const char* v = std::getenv("XDG_DATA_HOME")) saved_ = v;
    ::setenv("XDG_DATA_HOME", home_.c_str(), 1);
  }
  ~UserDataHome() override {
    if (saved_) {
      ::setenv("XDG_DATA_HOME", saved_->c_str(), 1);
    } else {
      ::unsetenv("XDG_DATA_HOME");
    }
    // With an error code the removal cannot throw for a file system error, which would end the
    // process if it left a destructor.
    std::error_code ec;
    fs::remove_all(home_, ec);
  }

  // Old files are moved during this call, so tests must write their files before it. Calling it
  // again repeats the check for old files.
  fs::path folder() {
    std::string error;
    fs::path dir = UserFolders::dataFolder("bubblewake", error);
    EXPECT_FALSE(dir.empty()) << error;
    return dir;
  }

  Log::Capture log_;
  fs::path home_;
  std::optional<std::string> saved_;
};

TEST_F(UserDataHome, TheGameHasOneFolderNamedOnce) {
  // Compares the directories themselves rather than their spelling, so it also needs the folder to
  // have been created.
  EXPECT_TRUE(fs::equivalent(folder(), home_ / "bubblewake"));
  EXPECT_FALSE(fs::exists(home_ / "bubblewake/bubblewake"));
}

TEST_F(UserDataHome, FilesOfTheDoubledFolderMoveUpOnce) {
  writeFile(home_ / "bubblewake/bubblewake/prefs.json", R"({"old": 1})");
  writeFile(home_ / "bubblewake/bubblewake/analytics.jsonl", "{}\n");
  const fs::path dir = folder();
  EXPECT_EQ(readFile(dir / "prefs.json"), R"({"old": 1})");
  EXPECT_EQ(readFile(dir / "analytics.jsonl"), "{}\n");
  EXPECT_FALSE(fs::exists(home_ / "bubblewake/bubblewake")) << "the emptied folder goes";
  EXPECT_TRUE(log_.contains("Moved"));

  // Once moved, the new files are the game's: a later old file is left where it is.
  writeFile(home_ / "bubblewake/bubblewake/prefs.json", R"({"older": 0})");
  // The second call finds a prefs.json already in place, so the doubled folder and its file both
  // stay.
  folder();
  EXPECT_EQ(readFile(dir / "prefs.json"), R"({"old": 1})");
  EXPECT_EQ(readFile(home_ / "bubblewake/bubblewake/prefs.json"), R"({"older": 0})");
}

// The choice is made file by file: prefs.json exists in both places and stays put, while
// analytics.jsonl is missing from the new folder and moves.
TEST_F(UserDataHome, ANewerFileIsNeverReplacedByTheOldOne) {
  writeFile(home_ / "bubblewake/prefs.json", R"({"new": 2})");
  writeFile(home_ / "bubblewake/bubblewake/prefs.json", R"({"old": 1})");
  writeFile(home_ / "bubblewake/bubblewake/analytics.jsonl", "{}\n");
  const fs::path dir = folder();
  EXPECT_EQ(readFile(dir / "prefs.json"), R"({"new": 2})");
  EXPECT_EQ(readFile(dir / "analytics.jsonl"), "{}\n") << "what the new folder lacks still moves";
  EXPECT_TRUE(fs::exists(home_ / "bubblewake/bubblewake/prefs.json"));
}

// The XDG base directory rules, with HOME and XDG_DATA_HOME as a case gives them (null: unset).
struct FolderCase {
  const char* name;
  const char* home;
  const char* dataHome;
  const char* expected;  // null: refused
};

class DataFolderRules : public ::testing::TestWithParam<FolderCase> {
 protected:
  // Only variables that are set get an entry, so a name missing from the map tells the destructor
  // to unset it.
  DataFolderRules() {
    for (const char* v : {"HOME", "XDG_DATA_HOME"})
      if (const char* now = std::getenv(v)) saved_[v] = now;
  }
  ~DataFolderRules() override {
    for (const char* v : {"HOME", "XDG_DATA_HOME"}) {
      auto it = saved_.find(v);
      if (it != saved_.end()) {
        ::setenv(v, it->second.c_str(), 1);
      } else {
        ::unsetenv(v);
      }
    }
  }
  // Null has to unset the variable, since an empty value is a case of its own in the table.
  static void put(const char* name, const char* value) {
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  std::map<std::string, std::string> saved_;
};

TEST_P(DataFolderRules, FollowTheBaseDirectoryRulesAndNeverTheRoot) {
  const FolderCase& c = GetParam();
  put("HOME", c.home);
  put("XDG_DATA_HOME", c.dataHome);
  std::string error;
  const fs::path got = UserFolders::userDataHome(error);
  if (c.expected) {
    EXPECT_EQ(got, fs::path(c.expected)) << error;
  } else {
    // A refusal shows as an empty path together with a message for the player or the log.
    EXPECT_TRUE(got.empty()) << got;
    EXPECT_FALSE(error.empty());
  }
}

std::string caseName(const ::testing::TestParamInfo<FolderCase>& info) { return info.param.name; }

// Only an absolute XDG_DATA_HOME is used; an empty or relative one falls back to .local/share
// under HOME. A root folder does not fall back: "/" as XDG_DATA_HOME is refused even though HOME
// is usable.
INSTANTIATE_TEST_SUITE_P(Cases, DataFolderRules,
                         ::testing::Values(FolderCase{"AbsoluteDataHome", "/home/ann", "/data/ann", "/data/ann"},
                                           FolderCase{"UnsetDataHome", "/home/ann", nullptr, "/home/ann/.local/share"},
                                           FolderCase{"EmptyDataHome", "/home/ann", "", "/home/ann/.local/share"},
                                           FolderCase{"RelativeDataHomeIsIgnored", "/home/ann", "data",
                                                      "/home/ann/.local/share"},
                                           FolderCase{"RootHomeIsRefused", "/", nullptr, nullptr},
                                           FolderCase{"RootDataHomeIsRefused", "/home/ann", "/", nullptr},
                                           FolderCase{"RelativeHomeIsRefused", "ann", nullptr, nullptr}),
                         caseName);

// HOME set but empty is no home: the account's own folder is taken, never the root's.
TEST_F(DataFolderRules, AnEmptyHomeNeverMeansTheRoot) {
  put("HOME", "");
  put("XDG_DATA_HOME", nullptr);
  std::string error;
  const fs::path got = UserFolders::userDataHome(error);
  // Joining an empty HOME with the fallback would give exactly this path. The account's own folder
  // differs from machine to machine, so no fixed path can be expected instead.
  EXPECT_NE(got, fs::path("/.local/share"));
}

}  // namespace
}  // namespace bw
