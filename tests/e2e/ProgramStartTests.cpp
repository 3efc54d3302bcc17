// The staged program, as a user starts it: its real skins and modules, the stand-in
// service on loopback, up to the login dialog and out again.
#include "StartupDriver.h"
#include "ProgramTestKit.h"
#include "TestFiles.h"
#include "platform/Win32.h"
#include <gtest/gtest.h>
#include <string>

namespace {

// The stand-in's HTTPS port from its ports file, 0 when it is not running.
int StandInPort()
{
    std::string strPath = "Z:" ZELO_STANDIN_PORTS;
    for (auto& ch : strPath)
        if (ch == '/')
            ch = '\\';
    const std::string strPorts = TestFiles::ReadFile(std::wstring(strPath.begin(), strPath.end()));
    const size_t nKey = strPorts.find("\"https\"");
    if (nKey == std::string::npos)
        return 0;
    const size_t nColon = strPorts.find(':', nKey);
    return nColon == std::string::npos ? 0 : std::atoi(strPorts.c_str() + nColon + 1);
}

} // namespace

TEST(ProgramStart, StagedProgramReachesItsLoginDialogAndEndsLeavingNoProcess)
{
    const std::wstring strStage = ProgramTestKit::StageFolder();
    ASSERT_FALSE(strStage.empty()) << "ZELO_STAGE is not set";
    if (!TestFiles::Exists(strStage + L"\\SYS\\SET\\Zelo.ui") || !TestFiles::Exists(strStage + L"\\SYS\\DLL\\ZeloQuote.dll"))
        GTEST_SKIP() << "the stage has no SYS\\SET\\Zelo.ui or SYS\\DLL\\ZeloQuote.dll yet (the skin packages and "
                        "modules are built elsewhere); the fixture start-up in app_program_processes runs instead";
    const int nPort = StandInPort();
    ASSERT_NE(0, nPort) << "the stand-in service is not running";
    const std::wstring strQrn = L"[SYS]\r\nQRN=https://127.0.0.1:" + std::to_wstring(nPort) + L"\r\n";
    TestFiles::WriteFile(strStage + L"\\SYS\\SET\\QRN.ini", std::string(strQrn.begin(), strQrn.end()));
    StartupDriver::RunToLoginAndCancel(strStage, L"e2e_login.png");
}
