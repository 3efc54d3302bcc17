#include "MessagePump.h"
#include <algorithm>

namespace MessagePump
{

void RunPending()
{
    // Bounded: a timer keeps posting while this runs, and the caller wants the queue of now.
    MSG msg;
    for (int nLeft = 1000; nLeft > 0 && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); --nLeft) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

bool RunUntil(const std::function<bool()>& fnDone, DWORD dwTimeout)
{
    const ULONGLONG ullEnd = ::GetTickCount64() + dwTimeout;
    MSG msg;
    for (;;) {
        if (fnDone())
            return true;
        const ULONGLONG ullNow = ::GetTickCount64();
        if (ullNow >= ullEnd)
            return false;
        if (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
            continue;
        }
        // Short slices: fnDone may also turn true through another thread, without a message.
        const DWORD dwWait = static_cast<DWORD>(std::min<ULONGLONG>(ullEnd - ullNow, 10));
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, dwWait, QS_ALLINPUT);
    }
}

void RunFor(DWORD dwMilliseconds)
{
    RunUntil([] { return false; }, dwMilliseconds);
}

} // namespace MessagePump
