// A second copy of a program for the hand-over tests: HandOverSender <key> <application id>
// [<command line>] hands its text to the running copy and ends; the exit code is 0 when
// the record could be left.
#include "framework/runtime/DuiSystem.h"
#include <shellapi.h>

int main()
{
    int nArgs = 0;
    LPWSTR* ppArgs = ::CommandLineToArgvW(::GetCommandLineW(), &nArgs);
    if (!ppArgs || nArgs < 3)
        return 2;
    const CString strKey = ppArgs[1];
    const UINT uAppID = static_cast<UINT>(_wtoi(ppArgs[2]));
    const CString strCommand = nArgs > 3 ? CString(ppArgs[3]) : CString();
    ::LocalFree(ppArgs);
    return DuiSystem::SendToRunningInstance(0, uAppID, 1, strKey, strCommand) ? 0 : 1;
}
