// The whole start-up of the program on the fixture skins and modules, on the display.
#include "StartupDriver.h"
#include "ProgramTestKit.h"
#include <gtest/gtest.h>

TEST(FullStartup, FixtureProgramReachesItsLoginDialogAndEndsLeavingNoProcess)
{
    const std::wstring strStage = ProgramTestKit::FixtureStageFolder();
    ASSERT_TRUE(ProgramTestKit::PointAtStandIn(strStage)) << "the stand-in service is not running";
    StartupDriver::RunToLoginAndCancel(strStage, L"app_fixture_login.png");
}
