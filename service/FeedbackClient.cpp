/*
 * Sends crash reports and user feedback to the feedback server over HTTP. The server origins come
 * from the FEEDBACK section of the QRN ini file, with trailing slashes stripped. The report origin
 * falls back to a built-in host, and the upload origin falls back to the report origin on port
 * 8705. A DumpRecord is sent in one of two ways: as a form-encoded exception post, or as a file
 * upload whose JSON answer counts as an acknowledgement only when its "code" is "0000". User
 * feedback goes as its own form post, checked by HTTP status.
 */
#include "service/FeedbackClient.h"

#include <rapidjson/document.h>

#include <cstdio>

#include "framework/runtime/DuiSystem.h"
#include "service/CMyCurl.h"
#include "service/CTextCodec.h"
#include "service/QRNInfo.h"
#include "service/ServiceJson.h"

namespace {

const wchar_t kBuiltInFeedbackHost[] = L"http://feedback.kestrava.com.tw";

CStringW ReadFeedbackSetting(const wchar_t* key)
{
    // Values longer than the 512-character buffer are truncated by GetPrivateProfileStringW.
    wchar_t szValue[512] = {};
    ::GetPrivateProfileStringW(L"FEEDBACK", key, L"", szValue, 512, GetQrnIniPath());
    CStringW value(szValue);
    value.Trim();
    // Trailing slashes are stripped so that appending "/exception" or "/feedback" gives one slash;
    // "x//" becomes "x".
    while (!value.IsEmpty() && value[value.GetLength() - 1] == L'/')
        value = value.Left(value.GetLength() - 1);
    return value;
}

CStringA Utf8(const CStringW& text)
{
    return CStringA(CTextCodec::ToUtf8(text).c_str());
}

CStringW FromUtf8(const CStringA& text)
{
    return CTextCodec::FromUtf8(text.GetString(), text.GetLength());
}

CStringW FromAnsi(const CStringA& text)
{
    return CTextCodec::FromAnsi(text.GetString(), text.GetLength());
}

CStringW Encoded(const CStringW& value)
{
    return CMyCurl::EncodeFormValue(value);
}

} // namespace

CStringA GetFeedbackReportOrigin()
{
    const CStringW origin = ReadFeedbackSetting(L"Report");
    return Utf8(origin.IsEmpty() ? CStringW(kBuiltInFeedbackHost) : origin);
}

CStringA GetFeedbackUploadOrigin()
{
    const CStringW origin = ReadFeedbackSetting(L"Upload");
    if (!origin.IsEmpty())
        return Utf8(origin);
    // The port is appended to the whole report origin, so origin O becomes "O:8705".
    return GetFeedbackReportOrigin() + ":8705";
}

CStringW BuildExceptionForm(const DumpRecord& record)
{
    CStringW body;
    // Each value is percent-encoded; the three version texts are read as ANSI and the others as
    // UTF-8, matching how the record holds them.
    body.Format(L"id=%s&pl=PC&pn=%s&vc=%s&vn=%s&pm=%s&os=%s&st=%s&im=%s&dev=PC",
                Encoded(FromUtf8(record.product)).GetString(), Encoded(FromAnsi(record.info.strAppVersion)).GetString(),
                Encoded(FromAnsi(record.info.strQuoteVersion)).GetString(),
                Encoded(FromAnsi(record.info.strTradeVersion)).GetString(), Encoded(FromUtf8(record.md5)).GetString(),
                Encoded(FromUtf8(record.info.strOs)).GetString(), Encoded(FromUtf8(record.report)).GetString(),
                Encoded(FromUtf8(record.mac)).GetString());
    return body;
}

void PostExceptionReport(const DumpRecord& record, CStringW& body)
{
    body = BuildExceptionForm(record);
    // The form carries the signed-in account: only the dump's digest is printed.
    std::printf("post exception: %s\n", record.md5.GetString());
    CMyCurl curl;
    CStringA answer;
    CStringW error;
    // The answer is only printed; the result of this post does not reach the caller.
    curl.RequestForm(GetFeedbackReportOrigin() + "/exception", body, answer, error);
    std::printf("\nexception response: %s\n", answer.GetString());
}

bool IsReportAcknowledged(const CStringA& answer)
{
    rapidjson::Document document;
    if (!ParseServiceAnswer(document, answer) || !document.IsObject())
        return false;
    const auto code = document.FindMember("code");
    // Only a string "code" equal to "0000" counts; a numeric 0 or a missing code does not.
    return code != document.MemberEnd() && code->value.IsString() && std::strcmp(code->value.GetString(), "0000") == 0;
}

BOOL ParseReportAck(const DumpRecord& record)
{
    CurlUploadValues values;
    values.md5 = record.md5.GetString();
    values.id = record.product.GetString();
    values.pn = record.info.strAppVersion.GetString();
    values.vc = record.info.strQuoteVersion.GetString();
    values.vn = record.info.strTradeVersion.GetString();
    values.pm = record.md5.GetString();
    values.os = record.info.strOs.GetString();
    values.im = record.mac.GetString();
    values.st = record.report.GetString();
    CMyCurl curl;
    CStringA answer;
    CStringW error;
    // A transport failure returns TRUE without parsing, the same value as an unacknowledged
    // answer.
    if (curl.UploadFile(GetFeedbackUploadOrigin(), FromUtf8(record.path), values, answer, error) != 0)
    {
        std::printf("%s\n", CTextCodec::ToUtf8(error).c_str());
        return TRUE;
    }
    std::printf("Ack: %s\n", answer.GetString());
    rapidjson::Document document;
    // The result of this parse is only used for the log line; the decision is made by
    // IsReportAcknowledged.
    if (!ParseServiceAnswer(document, answer))
        std::printf("document.Parse() failed!!!\n");
    // Returns FALSE only for an acknowledged upload; SendListedDump marks the dump sent only on
    // FALSE.
    return IsReportAcknowledged(answer) ? FALSE : TRUE;
}

BOOL PostFeedbackForm(const CStringW& md5, const CStringW& feedback, const CStringW& userName,
                      const CStringW& phone, const CStringW& email, const CStringW& tail)
{
    CStringW body;
    // The tail is appended as given, without encoding, so the caller supplies it already
    // form-encoded.
    body.Format(L"MD5=%s&feedback=%s&username=%s&phoneNo=%s&email=%s&%s", Encoded(md5).GetString(),
                Encoded(feedback).GetString(), Encoded(userName).GetString(), Encoded(phone).GetString(),
                Encoded(email).GetString(), tail.GetString());
    CMyCurl curl;
    CStringA answer;
    CStringW error;
    const int nResult = curl.RequestForm(GetFeedbackUploadOrigin() + "/feedback", body, answer, error);
    const long nStatus = curl.GetHttpStatus();
    // A transport error or any status outside 200 to 299 is logged and returns FALSE.
    if (nResult != 0 || nStatus < 200 || nStatus > 299)
    {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"crash feedback: the post failed (HTTP %ld) %s", nStatus,
                            error.GetString());
        return FALSE;
    }
    std::printf("\nfeedback response: %s\n", answer.GetString());
    return TRUE;
}
