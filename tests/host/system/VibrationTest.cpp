// Vibrations: asked for through the host, refused when the player's switch is off or the length is
// out of range; natively nothing vibrates, and the call says so.
#include <gtest/gtest.h>

#include <vector>

#include "host/system/Settings.h"
#include "host/system/Vibration.h"
#include "support/HeadlessWorld.h"

using namespace Host;

namespace {

class Vibrations : public TestSupport::HeadlessWorldTest {
 protected:
  void SetUp() override {
    HeadlessWorldTest::SetUp();
    Vibration::SetObserver([this](int ms) { asked.push_back(ms); });
  }
  void TearDown() override {
    Vibration::SetObserver(nullptr);
    Settings::DeleteKey(Vibration::SettingKey);
    HeadlessWorldTest::TearDown();
  }
  std::vector<int> asked;
};

TEST_F(Vibrations, OnUnlessSwitchedOffAndOnlyForSensibleLengths) {
  EXPECT_TRUE(Vibration::Enabled()) << "on by default";
  EXPECT_FALSE(Vibration::Vibrate(200)) << "no motor natively";
  EXPECT_FALSE(Vibration::Vibrate(0));
  EXPECT_FALSE(Vibration::Vibrate(5000));
  EXPECT_EQ(asked, std::vector<int>{200});

  Vibration::SetEnabled(false);
  EXPECT_EQ(Settings::GetInt(Vibration::SettingKey, -1), 0) << "kept in the settings store";
  EXPECT_FALSE(Vibration::Vibrate(200));
  EXPECT_EQ(asked.size(), 1u) << "switched off: not asked for";
  Vibration::SetEnabled(true);
  Vibration::Vibrate(70);
  EXPECT_EQ(asked, (std::vector<int>{200, 70}));
}

}  // namespace
