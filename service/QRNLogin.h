#pragma once
// Login "%s/v2/generalLogin", usage time "%s/v1/useTimeLog" and the product tree
// "%s/v1/getTree"; all go to the "tf" base at "currentBase".
#include "platform/CStringT.h"

BOOL QRNGeneralLogin(const CStringW& account, const CStringW& password, CStringW& message);
// Base64 of the SHA-512 digest of the password's ANSI bytes; empty when libcrypto is missing.
CStringW HashLoginPassword(const CStringW& password);
BOOL ParseLoginAnswer(const CStringA& answer, CStringW& message);

BOOL PostUseTimeLog(CStringW sdt, CStringW edt, CStringW postJson);
BOOL ParseUseTimeAnswer(const CStringA& answer);
// The end ("edt") of the period that a usage record's body reports; empty when the body
// does not name one.
CStringW UseTimeRecordEnd(const CStringW& body);
CStringW GetLocalIPAddress();

BOOL QRNGetTree(CStringW& code);
BOOL ParseTreeList(const CStringA& answer, CStringW& code);
