#pragma once
// The connection probe run before the login dialog: tests the servers named by the service
// information and fills g_checkConnect.
//
// Every socket wait of a worker ends 1000 ms after the worker started, so the workers end
// by themselves and are joined, never terminated; the probe as a whole ends within about
// a second, well inside the 5000 ms the application waits for it. The workers fill a copy
// that the probe thread writes into g_checkConnect after the joins, so the record never
// changes while the quote module may read it.
#include "platform/Win32.h"
#include "platform/CStringT.h"

// Thread function (AfxBeginThread, no parameter); returns 0.
UINT __cdecl RunConnectionProbe(LPVOID pParam);

// The workers; pParam is the probe's job (see ConnectionProbe.cpp). Each returns 0.
UINT __cdecl ProbeServerEcho(LPVOID pParam);
UINT __cdecl ProbeServerConnect(LPVOID pParam);
UINT __cdecl ProbeTradeAddress(LPVOID pParam);
UINT __cdecl MaskServerAddress(LPVOID pParam);

// "10.1.2.3:6000" -> "**.*.2.3:6000": every character before the second "." becomes "*".
CStringW MaskHostPort(const CStringW& hostPort);
// The base with everything from an "ostrel" after its first character replaced by
// "******.**:****"; unchanged when there is none.
CStringW HideServiceBase(const CStringW& base);

// The longest wait of one worker, and the greeting the first "ai" server echoes.
const DWORD kProbeWorkerMs = 1000;
extern const char kProbeGreeting[];  // "ostrelRD2"
