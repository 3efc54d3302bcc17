#pragma once
// The feedback server: the "/exception" form of a crash, the "/upload" of its dump and the
// user's "/feedback" form. Plain HTTP; its host is a setting of "SYS\SET\QRN.ini",
// section "FEEDBACK": "Report" is the origin of "/exception" (default port), "Upload" the
// origin of "/upload" and "/feedback" (port 8705 of the same host when not given).
#include "platform/CStringT.h"
#include "service/CrashReport.h"

CStringA GetFeedbackReportOrigin();
CStringA GetFeedbackUploadOrigin();

// "id=%s&pl=PC&pn=%s&vc=%s&vn=%s&pm=%s&os=%s&st=%s&im=%s&dev=PC", every value URL-encoded.
CStringW BuildExceptionForm(const DumpRecord& record);
// Posts the "/exception" form of the dump; body receives the form, which the feedback
// dialog appends to its own. The answer is not evaluated.
void PostExceptionReport(const DumpRecord& record, CStringW& body);
// Uploads the dump. As the upload's reader has always answered: FALSE when the server
// acknowledged it ("code" "0000"), TRUE otherwise.
BOOL ParseReportAck(const DumpRecord& record);
// {"code":"0000"} (a JSON object whose "code" is that string) and nothing else.
bool IsReportAcknowledged(const CStringA& answer);

// The user's description with the dump's MD5 and the exception form as its tail; TRUE only
// when the server took it (transfer done, HTTP 2xx). Nothing personal is logged.
BOOL PostFeedbackForm(const CStringW& md5, const CStringW& feedback, const CStringW& userName,
                      const CStringW& phone, const CStringW& email, const CStringW& tail);
