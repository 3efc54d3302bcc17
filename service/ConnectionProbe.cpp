#include "service/ConnectionProbe.h"
#include "service/CheckConnect.h"

checkconnect::_checkConnect g_checkConnect;

UINT __cdecl RunConnectionProbe(LPVOID /*pParam*/)
{
    // Not probing yet: every result stays 0.
    g_checkConnect.spare1 = g_checkConnect.spare2 = 0;
    g_checkConnect.quoteOk = g_checkConnect.aiOk = g_checkConnect.tradeOk = 0;
    return 0;
}
