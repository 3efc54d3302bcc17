/*
 * Keeps two replaceable hooks and uses them in Relaunch: the before-hook runs first, then either
 * the launch hook or a shell open followed by exit.
 */
#include "app/handlers/ProgramRelaunch.h"
#include "platform/Win32.h"
#include <shellapi.h>
#include <cstdlib>

namespace ProgramRelaunch
{
namespace {

// Function-local statics give each hook one instance, empty until its setter runs.
std::function<void()>& BeforeRelaunchHook()
{
    static std::function<void()> fnHook;
    return fnHook;
}

std::function<void(const CStringW&)>& LaunchHook()
{
    static std::function<void(const CStringW&)> fnHook;
    return fnHook;
}

} // namespace

void SetBeforeRelaunchHook(std::function<void()> fnBeforeRelaunch)
{
    BeforeRelaunchHook() = std::move(fnBeforeRelaunch);
}

void SetLaunchHook(std::function<void(const CStringW&)> fnLaunch)
{
    LaunchHook() = std::move(fnLaunch);
}

void Relaunch(const CStringW& strProgramFile)
{
    if (BeforeRelaunchHook())
        BeforeRelaunchHook()();
    // With a launch hook set, Relaunch neither starts the program nor exits; it returns to its
    // caller.
    if (LaunchHook()) {
        LaunchHook()(strProgramFile);
        return;
    }
    ::ShellExecuteW(nullptr, L"open", strProgramFile, nullptr, nullptr, SW_SHOWNORMAL);
    // The new copy takes over at once; nothing of this run is torn down.
    std::exit(0);
}

} // namespace ProgramRelaunch
