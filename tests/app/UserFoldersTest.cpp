/*
 * Checks which folder UserFolders::dataFolder gives the game and how files from an older, doubled
 * folder (bubblewake/bubblewake) reach it. The fixture points XDG_DATA_HOME at an empty folder, a
 * test lays out files there, and folder() makes the call that also moves them. The tests then
 * compare file contents to see which copy won.
 */
#include "platform/io/UserFolders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "app/Files.h"
#include "platform/io/Log.h"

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
    // The name holds just the process id, so a folder left by an earlier test or run could bear it
    // too.
    fs::remove_all(home_);
    fs::create_directories(home_);
    if (const char* v = std::getenv("XDG_DATA_HOME")) saved_ = v;
    ::setenv("XDG_DATA_HOME", home_.c_str(), 1);
  }
  ~UserDataHome() override {
    // A variable that was not set is removed again, since an empty value is not the same as none.
    if (saved_) {
      ::setenv("XDG_DATA_HOME", saved_->c_str(), 1);
    } else {
      ::unsetenv("XDG_DATA_HOME");
    }
    // With an error code remove_all reports failure without throwing; an exception leaving a
    // destructor would end the program.
    std::error_code ec;
    fs::remove_all(home_, ec);
  }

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
  // Compares the folders themselves, not the spelling of their paths; both have to exist.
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
  // Called for its effect on the files: the second call finds prefs.json in place and leaves the
  // old one alone.
  folder();
  EXPECT_EQ(readFile(dir / "prefs.json"), R"({"old": 1})");
  EXPECT_EQ(readFile(home_ / "bubblewake/bubblewake/prefs.json"), R"({"older": 0})");
}

TEST_F(UserDataHome, ANewerFileIsNeverReplacedByTheOldOne) {
  writeFile(home_ / "bubblewake/prefs.json", R"({"new": 2})");
  writeFile(home_ / "bubblewake/bubblewake/prefs.json", R"({"old": 1})");
  writeFile(home_ / "bubblewake/bubblewake/analytics.jsonl", "{}\n");
  const fs::path dir = folder();
  EXPECT_EQ(readFile(dir / "prefs.json"), R"({"new": 2})");
  EXPECT_EQ(readFile(dir / "analytics.jsonl"), "{}\n") << "what the new folder lacks still moves";
  // The file that was not moved stays in the old folder, so neither copy is lost.
  EXPECT_TRUE(fs::exists(home_ / "bubblewake/bubblewake/prefs.json"));
}

}  // namespace
}  // namespace bw
