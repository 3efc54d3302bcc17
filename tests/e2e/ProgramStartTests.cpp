// The staged program, as a user starts it: its real skins and modules, the stand-in
// service on loopback, up to the login dialog and out again.
#include "StartupDriver.h"
#include "ProgramTestKit.h"
#include "TestFiles.h"
#include "platform/Win32.h"
#include <gtest/gtest.h>
#include <string>

TEST(ProgramStart, StagedProgramReachesItsLoginDialogAndEndsLeavingNoProcess)
{
    const std::wstring strStage = TestFiles::StageFolder();
    ASSERT_FALSE(strStage.empty()) << "ZELO_STAGE is not set";
    ASSERT_TRUE(TestFiles::Exists(strStage + L"\\SYS\\SET\\Zelo.ui")) << "the stage has no main skin package";
    ASSERT_TRUE(TestFiles::Exists(strStage + L"\\SYS\\DLL\\ZeloQuote.dll")) << "the stage has no quote module";
    ASSERT_TRUE(ProgramTestKit::PointAtStandIn(strStage)) << "the stand-in service is not running";
    StartupDriver::RunToLoginAndCancel(strStage, L"e2e_login.png");
}
