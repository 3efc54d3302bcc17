#pragma once
#include "platform/CStringT.h"
#include <functional>

// Starting the replaced program after a self-update. The running copy still holds the
// single-instance mutex, so the application releases it in the hook set here before the
// new copy starts; otherwise the new copy would hand its command line over and quit.
namespace ProgramRelaunch
{
// Run just before the new program is started (the application releases its mutex here).
void SetBeforeRelaunchHook(std::function<void()> fnBeforeRelaunch);
// Replaces the start of the program and the end of this process (tests record the path).
void SetLaunchHook(std::function<void(const CStringW&)> fnLaunch);
// Runs the hook, opens the program file with the shell and ends this process at once.
void Relaunch(const CStringW& strProgramFile);
}
