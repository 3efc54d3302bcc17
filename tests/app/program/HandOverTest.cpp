// Two processes: while a copy runs (this test holds its single-instance name), a second
// copy hands its first argument over and ends without showing anything. While that copy
// is ending, a second copy waits for it instead, and then runs as the only copy.
#include "framework/windows/CHandOverRecord.h"
#include "MessagePump.h"
#include "ProgramTestKit.h"
#include "StartupDriver.h"
#include "TestFiles.h"
#include <gtest/gtest.h>
#include <string>

namespace {

const UINT kAppId = 1116;
const size_t kCommandOffset = 400;

UINT g_uHandOverMessage = 0;
bool g_bReceived = false;
std::wstring g_strKey;
std::wstring g_strCommand;

LRESULT CALLBACK ReceiverProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == g_uHandOverMessage && wParam == kAppId) {
        CHandOverRecord record;
        if (record.Read(kAppId)) {
            g_bReceived = true;
            g_strKey = record.GetKey().GetString();
            g_strCommand = reinterpret_cast<const wchar_t*>(record.GetRecordAddress() + kCommandOffset);
        }
        return 0;
    }
    return ::DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

// The running copy's side: the single-instance name and a top-level window that the
// second copy's broadcast reaches.
class RunningCopy
{
public:
    RunningCopy()
    {
        m_hMutex = ::CreateMutexW(nullptr, TRUE, L"Global\\JXQ");
        g_uHandOverMessage = ::RegisterWindowMessageW(L"##DUIKIT_APPLICATION##");
        WNDCLASSW wc {};
        wc.lpfnWndProc = ReceiverProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"HandOverReceiver";
        ::RegisterClassW(&wc);
        m_hWnd = ::CreateWindowExW(0, L"HandOverReceiver", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
            wc.hInstance, nullptr);
    }
    ~RunningCopy() { End(); }
    bool IsReady() const { return m_hMutex && m_hWnd; }
    // As a copy does at the start of its end, while its window is still there.
    bool MarkEnding()
    {
        m_hEnding = ::CreateEventW(nullptr, TRUE, TRUE, L"Global\\JXQ.ending");
        return m_hEnding && ::SetEvent(m_hEnding);
    }
    // The copy is gone: its window, its name and its mark.
    void End()
    {
        if (m_hWnd)
            ::DestroyWindow(m_hWnd);
        if (m_hMutex) {
            ::ReleaseMutex(m_hMutex);
            ::CloseHandle(m_hMutex);
        }
        if (m_hEnding)
            ::CloseHandle(m_hEnding);
        m_hWnd = nullptr;
        m_hMutex = m_hEnding = nullptr;
    }

private:
    HANDLE m_hMutex { nullptr };
    HANDLE m_hEnding { nullptr };
    HWND m_hWnd { nullptr };
};

bool IsMarkedEnding()
{
    HANDLE hEnding = ::OpenEventW(SYNCHRONIZE, FALSE, L"Global\\JXQ.ending");
    const bool bSet = hEnding && ::WaitForSingleObject(hEnding, 0) == WAIT_OBJECT_0;
    if (hEnding)
        ::CloseHandle(hEnding);
    return bSet;
}

// Serves the broadcast while the second copy runs.
bool PumpUntilEnded(ProgramTestKit::ProgramProcess& process, DWORD dwTimeout, DWORD& dwExitCode)
{
    return MessagePump::RunUntil([&] { return process.WaitEnd(0, dwExitCode); }, dwTimeout);
}

} // namespace

TEST(HandOver, SecondCopyHandsItsArgumentOverAndEnds)
{
    RunningCopy running;
    ASSERT_TRUE(running.IsReady());
    const wchar_t* arguments[] = { L"X", L"" };
    for (const wchar_t* pszArgument : arguments) {
        g_bReceived = false;
        g_strKey.clear();
        g_strCommand = L"unset";
        ProgramTestKit::ProgramProcess second;
        ASSERT_TRUE(second.Start(ProgramTestKit::FixtureStageFolder(), pszArgument));
        DWORD dwExitCode = 0;
        ASSERT_TRUE(PumpUntilEnded(second, 30000, dwExitCode)) << "the second copy did not end";
        EXPECT_TRUE(g_bReceived) << "nothing was handed over";
        EXPECT_EQ(L"JXQ", g_strKey);
        EXPECT_EQ(std::wstring(pszArgument), g_strCommand);
        EXPECT_EQ(0u, dwExitCode);
    }
}

TEST(HandOver, SecondCopyWaitsForACopyThatIsEndingAndThenRunsAlone)
{
    const std::wstring strStage = ProgramTestKit::FixtureStageFolder();
    ASSERT_TRUE(ProgramTestKit::PointAtStandIn(strStage)) << "the stand-in service is not running";
    StartupDriver::AcceptAgreement(strStage);
    const std::wstring strLog = strStage + L"\\USER\\fixture_patch";
    ::DeleteFileW(strLog.c_str());
    RunningCopy ending;
    ASSERT_TRUE(ending.IsReady());
    ASSERT_TRUE(ending.MarkEnding());
    g_bReceived = false;

    ProgramTestKit::ProgramProcess second;
    ASSERT_TRUE(second.Start(strStage, L"X"));
    DWORD dwExitCode = 0;
    bool bEnded = false;
    const auto isWaiting = [&strLog] {
        return TestFiles::ReadFile(strLog).find("the copy before is ending") != std::string::npos;
    };
    MessagePump::RunUntil([&] {
        bEnded = second.WaitEnd(0, dwExitCode);
        return bEnded || g_bReceived || isWaiting();
    }, 60000);
    EXPECT_FALSE(g_bReceived) << "the second copy handed over to a copy that is ending";
    ASSERT_FALSE(bEnded) << "the second copy ended while the first was ending, code " << dwExitCode;
    ASSERT_TRUE(isWaiting()) << "the second copy does not wait for the first";
    EXPECT_EQ(nullptr, ProgramTestKit::FindVisibleWindow(second.GetId(), false))
        << "the second copy went on beside the copy that is ending";

    ending.End();
    // Running now, it is the copy that later starts hand over to.
    ASSERT_TRUE(MessagePump::RunUntil([&] {
        return second.WaitEnd(0, dwExitCode) || ProgramTestKit::FindVisibleWindow(second.GetId(), false);
    }, 60000)) << "the second copy did not go on once the first had ended";
    EXPECT_FALSE(IsMarkedEnding()) << "the second copy runs under the first one's mark";
    StartupDriver::DriveToLoginAndCancel(second, std::wstring());
    EXPECT_FALSE(g_bReceived);
}
