#include "platform/io/Device.h"

#include <gtest/gtest.h>

#include "platform/io/Log.h"

namespace bw {
namespace {

// Tests and headless runs have no haptics: each pulse is counted and leaves a debug line where
// it happened, and nothing louder.
TEST(Device, VibrateWithoutHapticsIsCountedAndLoggedAtDebugLevel) {
  Log::Capture log;
  const int before = Device::vibrateCount();
  Device::vibrate();
  Device::vibrate();
  EXPECT_EQ(Device::vibrateCount(), before + 2);
  EXPECT_EQ(log.count(LogLevel::Debug), 2);
  EXPECT_TRUE(log.contains("vibrate"));
  EXPECT_TRUE(log.messages(LogLevel::Info).empty());
}

}  // namespace
}  // namespace bw
