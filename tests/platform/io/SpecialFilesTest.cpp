// Files the game opens by itself in its data folder: what stands under their names may be no
// regular file, and must not hold up the start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/audio/AudioClip.h"
#include "platform/io/Analytics.h"
#include "platform/io/Log.h"
#include "platform/io/RegularFile.h"
#include "platform/render/Picture.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

class SpecialFiles : public ::testing::Test {
 protected:
  fs::path dir_ = fs::temp_directory_path() / ("bw-special-files-" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir_); }
  void TearDown() override {
    Analytics::reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
};

// Opening a FIFO for appending blocks until a reader comes: the analytics file is refused instead,
// with one warning, and events still reach the memory sink.
TEST_F(SpecialFiles, AnAnalyticsFifoIsRefusedAtOnce) {
  const fs::path fifo = dir_ / "analytics.jsonl";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Log::Capture log;
  EXPECT_FALSE(Analytics::setFile(fifo));
  ASSERT_EQ(log.messages(LogLevel::Warning).size(), 1u);
  EXPECT_NE(log.messages(LogLevel::Warning)[0].find("not a regular file"), std::string::npos);
  Analytics::send("levelStart", {});
  EXPECT_EQ(Analytics::sent().size(), 1u);
}

// A FIFO with a reader would open; it is still no file the game writes to.
TEST_F(SpecialFiles, AFifoWithAReaderIsNoRegularFileEither) {
  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::string problem;
  EXPECT_LT(RegularFile::open(fifo, O_WRONLY | O_APPEND, problem), 0);
  EXPECT_EQ(problem, "it is not a regular file");
  EXPECT_LT(RegularFile::open(fifo, O_RDONLY, problem), 0);
  ::close(reader);
  EXPECT_FALSE(RegularFile::read("/dev/zero", 1024, problem));
  EXPECT_EQ(problem, "it is not a regular file");
}

// Pictures and sounds in a content folder are opened by the libraries by name: a FIFO under one's
// name is refused before they could wait on it.
TEST_F(SpecialFiles, AFifoInPlaceOfAPictureOrSoundIsRefusedAtOnce) {
  const fs::path png = dir_ / "fifo.png", ogg = dir_ / "fifo.ogg";
  ASSERT_EQ(::mkfifo(png.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(ogg.c_str(), 0600), 0);
  std::string problem;
  EXPECT_EQ(Picture::fromFile(png, problem), nullptr);
  EXPECT_EQ(problem, "cannot be opened: it is not a regular file");
  Log::Capture log;
  EXPECT_EQ(AudioClip::load(ogg), nullptr);
  EXPECT_TRUE(log.contains("it is not a regular file"));
}

TEST_F(SpecialFiles, ARegularFileIsReadWholeUpToItsBound) {
  std::ofstream(dir_ / "f", std::ios::binary) << "twelve bytes";
  std::string problem;
  EXPECT_EQ(RegularFile::read(dir_ / "f", 12, problem), "twelve bytes");
  EXPECT_FALSE(RegularFile::read(dir_ / "f", 11, problem));
  EXPECT_EQ(problem, "it has 12 bytes, more than the 11 such a file may have");
  EXPECT_FALSE(RegularFile::read(dir_ / "missing", 11, problem));
  EXPECT_EQ(problem, "No such file or directory");
}

}  // namespace
}  // namespace bw
