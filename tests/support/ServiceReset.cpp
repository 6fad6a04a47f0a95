#include "support/ServiceReset.h"

#include <gtest/gtest.h>

#include "core/Events.h"
#include "core/GameConfig.h"
#include "platform/audio/AudioDevice.h"
#include "platform/content/Content.h"
#include "platform/content/Resources.h"
#include "platform/input/Input.h"
#include "platform/io/Analytics.h"
#include "platform/io/Log.h"
#include "platform/io/Prefs.h"
#include "platform/io/Random.h"
#include "platform/render/Application.h"
#include "platform/render/Screen.h"

namespace bw::test {

// Everything the game keeps for the whole process goes back to how a fresh start has it, so that
// no test sees what the one before it left, whatever order they run in.
void resetServices() {
  Screen::reset();
  Application::reset();
  Input::reset();
  Log::reset();
  Random::reset();
  Analytics::reset();
  Prefs::setActive(nullptr);
  Resources::setRoots({});
  Content::clearCache();
  AudioDevice::clearPlayedLog();
  AudioDevice::setMasterVolume(1.f);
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
  ::testing::UnitTest::GetInstance()->listeners().Append(new ServiceReset);
  return true;
}();

}  // namespace
}  // namespace bw::test
