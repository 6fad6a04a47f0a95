#include "support/ServiceReset.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/Events.h"
#include "core/GameConfig.h"
#include "platform/audio/AudioDevice.h"
#include "platform/input/Input.h"
#include "platform/io/Analytics.h"
#include "platform/io/Application.h"
#include "platform/io/Comfort.h"
#include "platform/io/Log.h"
#include "platform/io/Prefs.h"
#include "platform/io/Random.h"
#include "platform/render/Letterbox.h"
#include "platform/scene/Scenes.h"

namespace bw::test {

namespace {

// The user's data folder of every run inside the tests: a folder of the test program's own, so
// that no test reads or writes the settings and analytics of whoever runs the tests.
struct DataHome {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("bw-test-data-" + std::to_string(::getpid()));
  DataHome() { ::setenv("XDG_DATA_HOME", dir.c_str(), 1); }
  ~DataHome() { empty(); }
  void empty() const {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

DataHome& dataHome() {
  static DataHome home;
  return home;
}

}  // namespace

// Everything the game keeps for the whole process goes back to how a fresh start has it, so that
// no test sees what the one before it left, whatever order they run in.
void resetServices() {
  dataHome().empty();
  Letterbox::allowTallViews(false);
  Scenes::setGate(nullptr);
  Input::reset();
  Log::reset();
  Random::reset();
  Analytics::reset();
  Comfort::reset();
  Prefs::setActive(nullptr);
  AudioDevice::clearPlayedLog();
  AudioDevice::setMasterVolume(1.f);
  AudioDevice::setMixFileLimit(AudioDevice::kMaxMixFileBytes);
  GameConfig::RestoreStartValuesForTesting();
  Events::resetInstance();
}

namespace {

// Before a suite (its shared set-up may already run the game) and before each of its tests. The
// sound device is closed only between suites: opening one for every test doubles the suite's time,
// and what plays on it belongs to sources that go with their engine.
class ServiceReset : public ::testing::EmptyTestEventListener {
  void OnTestSuiteStart(const ::testing::TestSuite&) override {
    AudioDevice::close();
    resetServices();
  }
  void OnTestStart(const ::testing::TestInfo&) override { resetServices(); }
};

[[maybe_unused]] const bool kInstalled = [] {
  dataHome();
  ::testing::UnitTest::GetInstance()->listeners().Append(new ServiceReset);
  return true;
}();

}  // namespace
}  // namespace bw::test
