// The whole start-up of the program on the fixture skins and modules, on the display.
#include "StartupDriver.h"
#include "ProgramTestKit.h"
#include <gtest/gtest.h>

TEST(FullStartup, FixtureProgramReachesItsLoginDialogAndEndsLeavingNoProcess)
{
    StartupDriver::RunToLoginAndCancel(ProgramTestKit::FixtureStageFolder(), L"app_fixture_login.png");
}
