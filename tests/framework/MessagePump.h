#pragma once
#include "platform/Win32.h"
#include <functional>

// The calling thread's message loop, run for a while: timer ticks and tasks handed to this
// thread arrive as messages and run only while messages are pumped.
namespace MessagePump
{
// Handles every message already queued, then returns.
void RunPending();
// Pumps for about dwMilliseconds.
void RunFor(DWORD dwMilliseconds);
// Pumps until fnDone is true or dwTimeout ms have passed; returns fnDone's last answer.
bool RunUntil(const std::function<bool()>& fnDone, DWORD dwTimeout);
}
