#include "MessagePump.h"
#include <algorithm>

namespace MessagePump
{
namespace {

// The sentinels come back to a message-only window of the pumping thread, so that a loop of
// a handler's own (a modal dialog's) dispatches them as well, and no thread message is lost.
const wchar_t kSentinelClass[] = L"TestMessagePumpSentinel";
const UINT kSentinel = WM_APP + 0x3A7;
thread_local UINT_PTR t_nLastSentinel = 0;
thread_local UINT_PTR t_nArrivedSentinel = 0;

LRESULT CALLBACK SentinelProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == kSentinel) {
        t_nArrivedSentinel = std::max<UINT_PTR>(t_nArrivedSentinel, wParam);
        return 0;
    }
    return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

HWND SentinelWindow()
{
    thread_local HWND t_hWnd = nullptr;
    if (t_hWnd && ::IsWindow(t_hWnd))
        return t_hWnd;
    WNDCLASSW wc {};
    wc.lpfnWndProc = &SentinelProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = kSentinelClass;
    ::RegisterClassW(&wc);   // fails harmlessly once registered
    t_hWnd = ::CreateWindowExW(0, kSentinelClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    return t_hWnd;
}

void Dispatch(MSG& msg, PreTranslate fnPreTranslate)
{
    if (fnPreTranslate && fnPreTranslate(msg))
        return;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
}

// Handles what is queued now; bounded, because a timer keeps posting while this runs.
void Drain(PreTranslate fnPreTranslate)
{
    MSG msg;
    for (int nLeft = 1000; nLeft > 0 && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); --nLeft)
        Dispatch(msg, fnPreTranslate);
}

bool InputWaits()
{
    return HIWORD(::GetQueueStatus(QS_INPUT)) != 0;
}

// Waits a short slice for messages of the mask; false once ullEnd has passed. Short slices:
// what a caller waits for may also come through another thread, without a message.
bool WaitSlice(ULONGLONG ullEnd, DWORD dwWakeMask)
{
    const ULONGLONG ullNow = ::GetTickCount64();
    if (ullNow >= ullEnd)
        return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<ULONGLONG>(ullEnd - ullNow, 10)), dwWakeMask);
    return true;
}

} // namespace

void RunPending(PreTranslate fnPreTranslate)
{
    Drain(fnPreTranslate);
}

bool RunUntil(const std::function<bool()>& fnDone, DWORD dwTimeout, PreTranslate fnPreTranslate)
{
    const ULONGLONG ullEnd = ::GetTickCount64() + dwTimeout;
    for (;;) {
        Drain(fnPreTranslate);
        if (fnDone())
            return true;
        if (!WaitSlice(ullEnd, QS_ALLINPUT))
            return false;
    }
}

void RunFor(DWORD dwMilliseconds, PreTranslate fnPreTranslate)
{
    RunUntil([] { return false; }, dwMilliseconds, fnPreTranslate);
}

bool RunQueued(DWORD dwTimeout, PreTranslate fnPreTranslate)
{
    HWND hSentinel = SentinelWindow();
    if (!hSentinel)
        return false;
    // Posted messages are taken before input, so the input goes first, and the sentinel is
    // posted behind what the input's handlers posted; input that comes meanwhile starts over.
    UINT_PTR nSentinel = 0;
    return RunUntil([&] {
        if (InputWaits()) {
            nSentinel = 0;
            return false;
        }
        if (nSentinel == 0) {
            nSentinel = ++t_nLastSentinel;
            if (!::PostMessageW(hSentinel, kSentinel, nSentinel, 0))
                nSentinel = 0;
            return false;
        }
        return t_nArrivedSentinel >= nSentinel;
    }, dwTimeout, fnPreTranslate);
}

bool WaitForPosted(DWORD dwTimeout)
{
    const ULONGLONG ullEnd = ::GetTickCount64() + dwTimeout;
    MSG msg;
    for (;;) {
        if (::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_POSTMESSAGE))
            return true;
        if (!WaitSlice(ullEnd, QS_POSTMESSAGE))
            return false;
    }
}

} // namespace MessagePump
