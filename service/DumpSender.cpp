#include "service/DumpSender.h"
#include "service/CrashHandler.h"

UINT __cdecl SendPendingDumps(LPVOID pParam)
{
    if (pParam)
        SetCrashInfo(*static_cast<const CrashInfo*>(pParam));
    return 0;
}
