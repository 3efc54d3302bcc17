#pragma once
// Login "%s/v2/generalLogin", usage time "%s/v1/useTimeLog" and the product tree
// "%s/v1/getTree"; all go to the "tf" base at "currentBase".
#include "platform/CStringT.h"
#include "service/UseTimeRecords.h"

BOOL QRNGeneralLogin(const CStringW& account, const CStringW& password, CStringW& message);
// Base64 of the SHA-512 digest of the password's ANSI bytes; empty when libcrypto is missing.
CStringW HashLoginPassword(const CStringW& password);
BOOL ParseLoginAnswer(const CStringA& answer, CStringW& message);

// Makes, sends and settles one usage record (UseTimeRecords): the body kept from an earlier
// attempt when one is given, else a new one for the period.
BOOL PostUseTimeLog(CStringW sdt, CStringW edt, CStringW postJson);
// The body of a usage record of the period sdt..edt ("%Y-%m-%d %H:%M:%S") that the account
// member used (the signed-in one when empty); the local address is refreshed for it.
CStringW MakeUseTimeRecord(const CStringW& sdt, const CStringW& edt, const CStringW& member);
// Sends a record's body once, as it is; stores nothing. Unreachable when no connection to
// the service could be made.
UseTimeOutcome SendUseTimeRecord(const CStringW& body);
// What an answer with this HTTP status makes of a record. A JSON object is the service's
// answer: with a success status, a "code" other than "00000" refuses the record and no
// "code" takes it; with a lasting client error (4xx but 408 and 429) it is a refusal when it
// carries a "code" (the service's own reply; a gateway's JSON has none). Any other status or
// answer, or an answer that is no JSON object, is no delivery.
UseTimeOutcome UseTimeAnswerOutcome(long nHttpStatus, const CStringA& answer);
// TRUE when a successful status with this answer takes the record.
BOOL ParseUseTimeAnswer(const CStringA& answer);
// The end ("edt") of the period that a usage record's body reports; empty when the body
// does not name one.
CStringW UseTimeRecordEnd(const CStringW& body);
CStringW GetLocalIPAddress();

BOOL QRNGetTree(CStringW& code);
BOOL ParseTreeList(const CStringA& answer, CStringW& code);
