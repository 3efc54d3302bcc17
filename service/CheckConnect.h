#pragma once
// The connection probe's results. The quote module reads this record by reference
// (ZeloDlg_SetQRNInfo) in this member order with these types: keep both.
#include "platform/Win32.h"
#include "platform/CStringT.h"

namespace checkconnect {

struct _checkConnect
{
    INT32 spare1 { 0 };
    INT32 spare2 { 0 };
    INT32 quoteOk { 0 };     // the first quote server took a connection
    CStringW quoteText;      // "(" + masked host:port + ")"
    INT32 aiOk { 0 };        // the first "ai" server echoed the greeting
    CStringW aiText;         // "(" + masked host:port + ")"
    INT32 tradeOk { 0 };     // always 0: no connection is tried
    CStringW tradeText;      // masked host:port of the current trade server, no parentheses
    CStringW baseText;       // "(" + the current service base, host hidden + ")"
};

} // namespace checkconnect
