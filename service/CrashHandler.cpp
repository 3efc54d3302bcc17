#include "service/CrashHandler.h"

CStringW g_strNtdllModule;

namespace {
CrashInfo g_crashInfo;
}

LONG WINAPI OnCrash(EXCEPTION_POINTERS* /*pExceptionInfo*/)
{
    return EXCEPTION_EXECUTE_HANDLER;
}

void SetCrashInfo(const CrashInfo& info)
{
    g_crashInfo = info;
}

CrashInfo GetCrashInfo()
{
    return g_crashInfo;
}
