#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "service/CMyCurl.h"
#include "service/CTextCodec.h"
#include "tests/service/ServiceTestSupport.h"

namespace {

// Holds two non-ASCII letters, so the bytes on the wire differ between the ANSI code page and
// UTF-8 whenever the code page is not UTF-8.
const wchar_t kAccentedBody[] = L"{\"name\":\"Jos\u00e9 M\u00fcller\"}";

// Returns the one recorded body for a tag, or a marker such as "<3 requests>", so an equality
// check against an expected body fails visibly when zero or several requests arrived instead of
// one.
std::string BodyOf(const std::string& tag)
{
    const auto records = StandIn::Records(tag);
    return records.size() == 1 ? records[0].body : std::string("<") + std::to_string(records.size()) + " requests>";
}

} // namespace

TEST(HttpClient, JsonBodyTravelsInAnsiCodePageAndFormBodyInUtf8)
{
    const std::string jsonTag = StandIn::UniqueTag("json");
    CStringA response;
    CStringW error;
    CMyCurl json;
    // RequestJSON takes the wide body and must send it converted to the ANSI code page rather than
    // UTF-8; on failure the error text is printed with the assertion.
    ASSERT_EQ(0, json.RequestJSON(StandIn::Base(jsonTag) + L"/v1/useTimeLog", kAccentedBody, response, error))
        << CTextCodec::ToUtf8(error);
    EXPECT_TRUE(error.IsEmpty());
    EXPECT_NE(-1, response.Find("\"00000\""));
    EXPECT_EQ(ToAnsiBytes(kAccentedBody), BodyOf(jsonTag));
    if (::GetACP() != CP_UTF8)
    {
        EXPECT_NE(ToUtf8Bytes(kAccentedBody), BodyOf(jsonTag));
    }

    const std::string formTag = StandIn::UniqueTag("form");
    CMyCurl form;
    // RequestForm, unlike RequestJSON, sends its body as UTF-8 and declares that charset in the
    // Content-Type checked below.
    ASSERT_EQ(0, form.RequestForm((StandIn::BaseA(formTag) + "/v1/useTimeLog").c_str(), L"name=Jos\u00e9", response, error));
    const auto records = StandIn::Records(formTag);
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(ToUtf8Bytes(L"name=Jos\u00e9"), records[0].body);
    // EncodeFormValue percent-encodes reserved characters and the UTF-8 bytes of non-ASCII ones: é
    // becomes %C3%A9, and the percent sign itself becomes %25, so decoding cannot misread it.
    EXPECT_STREQ(L"a%26b%3Dc%20d%2F%C3%A9%25", CMyCurl::EncodeFormValue(L"a&b=c d/\u00e9%").GetString());
    EXPECT_EQ("application/x-www-form-urlencoded; charset=utf-8", records[0].Header("Content-Type"));
}

TEST(HttpClient, SendsEmptyExpectOnceAndNoContinueHandshake)
{
    const std::string tag = StandIn::UniqueTag("expect");
    CMyCurl curl;
    curl.AddHeader("X-Probe", "1");
    // An Expect header with an empty value is added next to a probe header; the server must see
    // Expect empty while the probe arrives intact.
    curl.AddHeader("Expect", "");
    CStringA response;
    CStringW error;
    // The 2000-byte body is compared by length afterwards, so a body that was held back or cut
    // short fails the check.
    ASSERT_EQ(0, curl.RequestJSON((StandIn::BaseA(tag) + "/v1/useTimeLog").c_str(), CStringA(std::string(2000, 'x').c_str()),
                                  response, error));
    const auto records = StandIn::Records(tag);
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ("", records[0].Header("Expect"));
    EXPECT_EQ("1", records[0].Header("X-Probe"));
    // User-Agent is set by CMyCurl itself; this test adds only X-Probe and Expect.
    EXPECT_EQ("Mozilla/5.0", records[0].Header("User-Agent"));
    EXPECT_EQ(2000u, records[0].body.size());
}

TEST(HttpClient, DownloadEscapesOnlyTheFileNamePart)
{
    const std::string tag = StandIn::UniqueTag("escape");
    std::string data;
    CStringW error;
    CMyCurl curl;
    // The space in the file name must reach the server as %20, while the tag and directory parts
    // arrive unchanged.
    ASSERT_EQ(0, curl.GetFile(StandIn::Base(tag) + L"/tree/future tree.json", data, error)) << CTextCodec::ToUtf8(error);
    EXPECT_NE(std::string::npos, data.find("\"TX\""));
    const auto records = StandIn::Records(tag);
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ("/" + tag + "/tree/future%20tree.json", records[0].path);

    // Only the part after the last slash is escaped. In the URL form, "x y" in the directory stays
    // raw while "a b" becomes a%20b. A string with no slash is escaped whole.
    EXPECT_EQ("a%20b%3Fc", curl.EscapeUrlFileName("a b?c"));
    EXPECT_EQ("https://h:1/x y/a%20b", curl.EscapeUrlFileName("https://h:1/x y/a b"));
}

TEST(HttpClient, FailuresGive899AndTheErrorText)
{
    // Each case makes the transfer itself fail rather than return an error status: a certificate
    // that cannot be verified, a dropped connection, a redirect from HTTPS to plain HTTP, and an
    // answer too large to accept.
    const struct { const char* name; std::string url; } cases[] = {
        { "untrusted certificate", "https://127.0.0.1:" + std::to_string(StandIn::UntrustedPort()) + "/v1/useTimeLog" },
        { "connection dropped", StandIn::BaseA(StandIn::UniqueTag("drop") + "/fail") + "/v1/useTimeLog" },
        { "redirect to plain HTTP", StandIn::BaseA(StandIn::UniqueTag("redir") + "/redirect-http") + "/v1/useTimeLog" },
        { "oversized answer", StandIn::BaseA(StandIn::UniqueTag("huge") + "/huge") + "/v1/useTimeLog" },
    };
    for (const auto& c : cases)
    {
        CStringA response = "unchanged";
        CStringW error;
        CMyCurl curl;
        EXPECT_EQ(899, curl.RequestJSON(c.url.c_str(), CStringA("{}"), response, error)) << c.name;
        // rfind at position 0 tests for a prefix. The prefix "CMyCurl::RequestJSON => " is 24
        // characters long, so a length above 24 proves some error text follows it.
        EXPECT_EQ(0, CTextCodec::ToUtf8(error).rfind("CMyCurl::RequestJSON => ", 0)) << c.name << ": " << CTextCodec::ToUtf8(error);
        EXPECT_GT(error.GetLength(), 24) << c.name;
        // A failed call must not write a partial answer into response.
        EXPECT_STREQ("unchanged", response.GetString()) << c.name;
    }
    std::string data = "unchanged";
    CStringW error;
    CMyCurl curl;
    // GetFile keeps the same contract under its own prefix and leaves data untouched when the
    // download is cut off.
    EXPECT_EQ(899, curl.GetFile(CTextCodec::FromUtf8(StandIn::BaseA(StandIn::UniqueTag("cut") + "/cut") + "/files/zelo-notes.txt"),
                                data, error));
    EXPECT_EQ("unchanged", data);
    EXPECT_EQ(0, CTextCodec::ToUtf8(error).rfind("CMyCurl::GetFile => ", 0));
}

TEST(HttpClient, HttpsRedirectIsFollowedAndErrorStatusIsNoFailure)
{
    CStringA response;
    CStringW error;
    CMyCurl redirected;
    const std::string tag = StandIn::UniqueTag("hop");
    ASSERT_EQ(0, redirected.RequestJSON((StandIn::BaseA(tag + "/redirect-https") + "/v1/useTimeLog").c_str(), CStringA("{}"),
                                        response, error));
    EXPECT_NE(-1, response.Find("00000"));
    bool bSawLocation = false;
    // The Location checked here can only come from the redirect hop, so the headers of that hop
    // must stay in GetResponseHeaders after the redirect is followed.
    for (const CurlHeader& header : redirected.GetResponseHeaders())
    {
        // The value holds colons of its own (scheme and port): all of it must stay.
        if (header.name == "Location")
        {
            bSawLocation = true;
            EXPECT_EQ(StandIn::BaseA(tag) + "/v1/useTimeLog", header.value);
        }
    }
    EXPECT_TRUE(bSawLocation);

    // A 500 answer is a completed transfer: RequestJSON returns 0, GetHttpStatus reports the code,
    // and the error page body still lands in response.
    CMyCurl status;
    ASSERT_EQ(0, status.RequestJSON((StandIn::BaseA(StandIn::UniqueTag("e") + "/status500") + "/v1/useTimeLog").c_str(),
                                    CStringA("{}"), response, error));
    EXPECT_EQ(500, status.GetHttpStatus());
    EXPECT_NE(-1, response.Find("<html>"));
}

TEST(HttpClient, FormPostTimesOutButDownloadDoesNot)
{
    const std::string slow = StandIn::UniqueTag("slow") + "/timeout";
    CStringA response;
    CStringW error;
    CMyCurl post;
    const DWORD start = ::GetTickCount();
    // The /timeout suffix makes the server answer slowly. The request must give up between 9 and
    // 11.9 seconds after it starts.
    EXPECT_EQ(899, post.RequestJSON((StandIn::BaseA(slow) + "/v1/useTimeLog").c_str(), CStringA("{}"), response, error));
    // Unsigned DWORD subtraction gives the right span even if GetTickCount wraps around between
    // the two readings.
    const DWORD elapsed = ::GetTickCount() - start;
    EXPECT_GE(elapsed, 9000u);
    EXPECT_LT(elapsed, 11900u) << "the post waited for the whole answer";

    std::string data;
    CMyCurl download;
    // The same slow path must still complete a download, so downloads are not cut off by the
    // request time limit.
    EXPECT_EQ(0, download.GetFile(StandIn::Base(slow) + L"/files/zelo-notes.txt", data, error)) << CTextCodec::ToUtf8(error);
    EXPECT_FALSE(data.empty());
}

TEST(HttpClient, StalledTransfersFailWithinTheirBound)
{
    // Only the stall bound is lowered, to 1000 ms; the other bounds keep their defaults.
    CurlTransferBounds bounds;
    bounds.stallTimeoutMs = 1000;
    TempProgramFolder folder(L"stall");
    const CStringW dump = folder.File(L"stall.dmp");
    // The dump file must exist for the upload case to reach the stalling server at all.
    WriteWholeFile(dump, "MDMP");
    const std::string stalled = StandIn::UniqueTag("stall") + "/stall";
    // Each case runs one kind of transfer against the same stalling path and names the prefix its
    // error must start with. The upload reports under RequestJSON's prefix.
    const struct { const char* name; const char* error; std::function<int(CMyCurl&, CStringW&)> run; } cases[] = {
        { "download", "CMyCurl::GetFile => ",
          [&](CMyCurl& curl, CStringW& error) {
              std::string data;
              return curl.GetFile(StandIn::Base(stalled) + L"/files/zelo-notes.txt", data, error);
          } },
        { "service request", "CMyCurl::RequestJSON => ",
          [&](CMyCurl& curl, CStringW& error) {
              CStringA response;
              return curl.RequestJSON((StandIn::BaseA(stalled) + "/v1/useTimeLog").c_str(), CStringA("{}"), response, error);
          } },
        { "dump upload", "CMyCurl::RequestJSON => ",
          [&](CMyCurl& curl, CStringW& error) {
              CStringA response;
              const std::string origin = "http://127.0.0.1:" + std::to_string(StandIn::HttpPort()) + "/" + stalled;
              return curl.UploadFile(origin.c_str(), dump, CurlUploadValues(), response, error);
          } },
    };
    for (const auto& c : cases)
    {
        CMyCurl curl;
        curl.SetTransferBounds(bounds);
        CStringW error;
        const DWORD dwStart = ::GetTickCount();
        EXPECT_EQ(899, c.run(curl, error)) << c.name;
        const DWORD dwElapsed = ::GetTickCount() - dwStart;
        // The 900 ms floor allows for GetTickCount's coarse resolution. The 4000 ms ceiling leaves
        // room for setup while still catching a transfer that ignored its 1000 ms bound.
        EXPECT_GE(dwElapsed, 900u) << c.name << " ended before its stall bound";
        EXPECT_LT(dwElapsed, 4000u) << c.name << " outlived its stall bound of 1000 ms";
        EXPECT_EQ(0, CTextCodec::ToUtf8(error).rfind(c.error, 0)) << c.name << ": " << CTextCodec::ToUtf8(error);
        EXPECT_NE(-1, error.Find(L"Timeout")) << c.name << ": " << CTextCodec::ToUtf8(error);
    }
}

TEST(HttpClient, ConnectionThatNeverCompletesFailsAfterTheConnectTimeOut)
{
    // A listening socket that never accepts: the TCP handshake completes in the system's
    // queue, the TLS handshake never does.
    WSADATA wsa {};
    // Winsock must be started in this process before any socket call below.
    ASSERT_EQ(0, ::WSAStartup(MAKEWORD(2, 2), &wsa));
    const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_NE(INVALID_SOCKET, listener);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The zeroed address has port 0, so the system picks a free loopback port, which getsockname
    // then reads back into address.
    ASSERT_EQ(0, ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)));
    ASSERT_EQ(0, ::listen(listener, 4));
    int nLength = sizeof(address);
    ASSERT_EQ(0, ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &nLength));
    const std::string url = "https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/v1/useTimeLog";

    CurlTransferBounds bounds;
    bounds.connectTimeoutMs = 1000;
    // The stall bound is set far above the connect bound, so a failure near 1000 ms can only come
    // from the connect bound, which must also cover the TLS handshake.
    bounds.stallTimeoutMs = 60000;
    CMyCurl curl;
    curl.SetTransferBounds(bounds);
    CStringA response;
    CStringW error;
    const DWORD dwStart = ::GetTickCount();
    EXPECT_EQ(899, curl.RequestJSON(url.c_str(), CStringA("{}"), response, error));
    const DWORD dwElapsed = ::GetTickCount() - dwStart;
    EXPECT_GE(dwElapsed, 900u);
    EXPECT_LT(dwElapsed, 4000u) << "the connection outlived its time-out of 1000 ms";
    EXPECT_NE(-1, error.Find(L"Timeout")) << CTextCodec::ToUtf8(error);
    ::closesocket(listener);
    ::WSACleanup();
}

TEST(HttpClient, UploadSendsPartsInOrder)
{
    TempProgramFolder folder(L"upload");
    const CStringW dump = folder.File(L"crash 01.dmp");
    // The content holds zero bytes and high bytes, so the length of 16 is given explicitly;
    // without it the string would end at the first zero.
    WriteWholeFile(dump, std::string("MDMP\x93\xa7\0\0dumpdata", 16));
    CurlUploadValues values;
    values.md5 = "0123456789abcdef0123456789abcdef";
    values.id = "JXQ";
    values.pn = "19";
    values.vc = "1.2";
    values.vn = "3.4";
    // pm is given the same value as md5.
    values.pm = values.md5;
    values.os = "Windows 10 x64";
    values.im = "001122AABBCC";
    values.st = "report";
    const std::string origin = "http://127.0.0.1:" + std::to_string(StandIn::HttpPort());
    CStringA response;
    CStringW error;
    CMyCurl curl;
    EXPECT_EQ(0, curl.UploadFile(origin.c_str(), dump, values, response, error)) << CTextCodec::ToUtf8(error);
    // The upload is recorded under the tag "upload", alongside any earlier uploads, so back()
    // picks the latest one.
    const auto records = StandIn::Records("upload");
    ASSERT_FALSE(records.empty());
    const std::string& body = records.back().body;
    size_t at = 0;
    // Each part name is searched from where the previous one was found, so a part that appears
    // only before its predecessor fails as out of order.
    for (const char* part : { "\"MD5\"", "\"uploadfile\"; filename=\"crash 01.dmp\"", "\"pl\"", "\"id\"", "\"pn\"", "\"vc\"", "\"vn\"",
                              "\"pm\"", "\"os\"", "\"im\"", "\"st\"", "\"dev\"" })
    {
        const size_t next = body.find(std::string("name=") + part, at);
        ASSERT_NE(std::string::npos, next) << part << " missing or out of order";
        at = next;
    }
    // The raw file bytes, zeros included, must appear unchanged inside the multipart body.
    EXPECT_NE(std::string::npos, body.find(std::string("MDMP\x93\xa7\0\0dumpdata", 16)));
    EXPECT_EQ(0u, records.back().Header("Content-Type").rfind("multipart/form-data; boundary=", 0));

    CMyCurl missing;
    // UploadFile fails with 899 when the file to upload does not exist.
    EXPECT_EQ(899, missing.UploadFile(origin.c_str(), folder.File(L"none.dmp"), values, response, error));
}
