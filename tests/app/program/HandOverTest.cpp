// Two processes: while a copy runs (this test holds its single-instance name), a second
// copy hands its first argument over and ends without showing anything.
#include "framework/windows/CHandOverRecord.h"
#include "MessagePump.h"
#include "ProgramTestKit.h"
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
    ~RunningCopy()
    {
        ::DestroyWindow(m_hWnd);
        ::ReleaseMutex(m_hMutex);
        ::CloseHandle(m_hMutex);
    }
    bool IsReady() const { return m_hMutex && m_hWnd; }

private:
    HANDLE m_hMutex { nullptr };
    HWND m_hWnd { nullptr };
};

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
