#pragma once
// The connection probe run before the login dialog: tests the servers named by the service
// information and publishes what it found.
//
// Every socket wait of a worker, the name look-up included, ends 1000 ms after the worker
// started, so the workers end by themselves and are joined, never terminated; the probe as a whole ends within about
// a second, well inside the 5000 ms the application waits for it. The workers fill a
// record of the probe's own; after the joins the probe publishes it under the results'
// lock. Readers take a copy under that lock (CopyProbeResults), as they do with the
// service information block, and get nothing while a run is still going on: the record
// the quote module holds is the reader's copy, which no probe thread ever writes.
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include "service/CheckConnect.h"

// Thread function (AfxBeginThread, no parameter); returns 0. A run starts from the
// results of the last one: a worker whose server is missing leaves its members as they are.
UINT __cdecl RunConnectionProbe(LPVOID pParam);

// Copies the results of the run that began last, once it has ended, under their lock.
// FALSE, with the record untouched, while that run is going on or before any run ended: a
// reader never gets an earlier run's results for the current one.
BOOL CopyProbeResults(checkconnect::_checkConnect& results);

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
