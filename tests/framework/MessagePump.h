#pragma once
#include "platform/Win32.h"
#include <functional>

// The calling thread's message loop, run for a while: timer ticks and tasks handed to this
// thread arrive as messages and run only while messages are pumped. Every pump can hand each
// message to a pre-translation first (a dialog's, as its modal loop does); it returns true
// when it took the message.
namespace MessagePump
{
using PreTranslate = bool (*)(MSG& msg);

// Handles every message already queued, then returns.
void RunPending(PreTranslate fnPreTranslate = nullptr);
// Pumps until fnDone is true or dwTimeout ms have passed; returns fnDone's last answer.
// fnDone is asked whenever the queue has run empty, and at least every 10 ms.
bool RunUntil(const std::function<bool()>& fnDone, DWORD dwTimeout, PreTranslate fnPreTranslate = nullptr);
// Pumps for about dwMilliseconds. Only for a wait whose length is the point (a gap longer than
// the double-click time); to see that something did not come, use RunQueued.
void RunFor(DWORD dwMilliseconds, PreTranslate fnPreTranslate = nullptr);
// Pumps until everything queued for this thread before the call has been handled: the posted
// messages (a sentinel posted behind them has come back) and the input. What those handlers
// post or set going anew may still be waiting. False when the sentinel did not come back
// within dwTimeout (a handler ran a loop of its own that long).
bool RunQueued(DWORD dwTimeout = 10000, PreTranslate fnPreTranslate = nullptr);
// Waits without pumping (the thread stays busy) until a message has been posted to this
// thread; false when none came within dwTimeout.
bool WaitForPosted(DWORD dwTimeout);
}
