#pragma once
// The service-information request "%s/v3/getInfo" with its base choice and failover, the
// backup base list "VURUZ.ini" and the overrides of "QRN.ini".
//
// Thread rule. QRNGetInfo runs on one thread at a time (the update dialog's timer thread);
// its failover index is that thread's alone. It and the parse, load and save functions
// change the service information block only under QRN::CInfoLock (see QRN.h);
// GetCurrentBase takes the lock too, so any thread may ask for the base.
#include <rapidjson/document.h>

#include "platform/CStringT.h"

BOOL QRNGetInfo(CStringW& code);
BOOL ParseQRNInfo(const CStringA& answer, CStringW& code);
void SaveBackupBases();
void LoadBackupBases();

// The "tf" entry at "currentBase": the base address of every later request. FALSE (and
// nothing to send to) when the list is empty or the index is outside it.
BOOL GetCurrentBase(CStringW& base);
// One of the two built-in service origins, used while no backup list is known.
CStringW GetBuiltInBase(int nIndex);

bool GetJsonString(const rapidjson::Value& value, const char* key, CStringW& out);
// "%XX" becomes the byte, "+" a space; a "%" without two more characters is dropped.
// The caller frees the result with delete[].
char* UrlDecode(const char* text);

// Paths of the two settings files under the program folder.
CStringW GetQrnIniPath();
CStringW GetBackupBasesPath();
