#pragma once
// Helpers of the window tests: real windows on the test's display, real messages.
#include "MessagePump.h"
#include "platform/Platform.h"

namespace WindowTest
{
// Dispatches the thread's messages until pDone() holds or the time runs out.
template <typename TDone>
bool PumpUntil(TDone pDone, DWORD dwTimeoutMs = 5000)
{
    return MessagePump::RunUntil(pDone, dwTimeoutMs);
}

// A hidden top-level window of the platform's default class.
inline BOOL CreateTopLevel(CWnd& wnd, LPCTSTR lpszTitle = L"test", DWORD dwStyle = WS_OVERLAPPEDWINDOW)
{
    return wnd.CreateEx(0, nullptr, lpszTitle, dwStyle, 10, 10, 300, 200, nullptr, nullptr);
}
} // namespace WindowTest
