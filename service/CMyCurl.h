#pragma once
// The one HTTP and HTTPS client of the program: one object per request, used by one
// thread, over the libcurl easy interface. Public operations return 0 or 899.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/CStringT.h"

typedef void CURL;
struct curl_slist;

struct CurlFormField
{
    unsigned char kind { 0 };  // 0 name/value field, 1 file part
    std::string name;
    std::string value;         // for a file part: the file's path, UTF-8
    std::string fileName;      // kept, not sent
    std::string contentType;   // empty: none given
};

struct CurlHeader
{
    std::string name;
    std::string value;
};

// How long a transfer may wait before it ends with a time-out, so that a server that never
// answers or stops sending mid-way cannot hold the caller's thread for ever. A bound of 0
// or less is off.
const long kDefaultConnectTimeoutMs = 10000;  // name look-up, TCP and TLS handshake
const long kDefaultStallTimeoutMs = 30000;    // no byte sent or received for this long
const long kDefaultPostTimeoutMs = 10000;     // the whole of a service request

struct CurlTransferBounds
{
    long connectTimeoutMs { kDefaultConnectTimeoutMs };
    long stallTimeoutMs { kDefaultStallTimeoutMs };
    long postTimeoutMs { kDefaultPostTimeoutMs };
};

// The texts that a dump upload carries besides the dump file itself.
struct CurlUploadValues
{
    std::string md5, id, pn, vc, vn, pm, os, im, st;
};

class CMyCurl
{
public:
    enum { kFailure = 899 };

    // construction
    CMyCurl();
    ~CMyCurl();
    CMyCurl(const CMyCurl&) = delete;
    CMyCurl& operator=(const CMyCurl&) = delete;

    // operations: requests
    int RequestJSON(const CStringW& url, const CStringW& body, CStringA& response, CStringW& error);
    int RequestJSON(const char* url, const CStringA& body, CStringA& response, CStringW& error);
    int GetFile(const CStringW& url, std::string& data, CStringW& error);
    int RequestForm(const char* url, const CStringW& body, CStringA& response, CStringW& error);
    // feedbackOrigin is "http://host:8705"; the dump goes to its "/upload".
    int UploadFile(const char* feedbackOrigin, const CStringW& dumpPath, const CurlUploadValues& values,
                   CStringA& response, CStringW& error);

    // operations: one transfer
    void AddHeader(const std::string& name, const std::string& value);
    void AddFormField(const std::string& name, const std::string& value);
    void AddFormFile(const std::string& name, const std::string& path, const std::string& fileName,
                     const std::string& contentType);
    bool Get(const std::string& url, const std::string& user, const std::string& password);
    bool PostForm(const std::string& body);
    bool Upload();

    // attributes
    const std::string& GetResponse() const { return m_strResponse; }
    const std::vector<CurlHeader>& GetResponseHeaders() const { return m_responseHeaders; }
    // The HTTP status of the last transfer (0 when none was received).
    long GetHttpStatus() const { return m_nHttpStatus; }
    // Whether the last transfer got a connection to the server (name resolved, TCP
    // connected); false when it failed before.
    bool HasConnected() const { return m_bConnected; }
    std::string GetErrorText() const;
    // In-memory answers beyond this size end the transfer with a write error.
    void SetMaxResponseSize(size_t nBytes) { m_nMaxResponse = nBytes; }
    // Apply to every later transfer of this object.
    void SetTransferBounds(const CurlTransferBounds& bounds) { m_bounds = bounds; }

    // helpers
    std::string Escape(const std::string& text) const;
    std::string EscapeUrlFileName(const std::string& url) const;
    static const std::string& CaBundlePath();
    // A value for a form body ("name=value&..."): its UTF-8 bytes percent-encoded, so that
    // "&", "=" or "%" in a user's text cannot add or change fields.
    static CStringW EncodeFormValue(const CStringW& value);

private:
    struct WriteTarget
    {
        int flag { 0 };
        CMyCurl* owner { nullptr };
    };

    void SetUrl(const std::string& url);
    void PrepareRequest();
    bool ApplyMethod();
    void ResetRequest();
    void ParseResponseHeaders();
    bool Perform(int nKind);
    int Finish(bool bOk, const wchar_t* pszWhat, CStringW& error);

    static size_t WriteCallback(char* data, size_t size, size_t count, void* target);
    static int SockoptCallback(void* clientp, intptr_t socket, int purpose);
    static int ProgressCallback(void* clientp, int64_t dltotal, int64_t dlnow, int64_t ultotal, int64_t ulnow);
    size_t WriteBody(const char* data, size_t n);
    bool HasStalled(int64_t nMovedBytes);

    // state
    int m_nSendBufferBase { 65536 };
    CURL* m_hCurl { nullptr };
    FILE* m_pDownloadFile { nullptr };
    std::string m_strDownloadPath;
    std::string m_strUrl;
    int m_nRequestKind { 0 };  // 0 idle, 1 form post, 2 multipart upload, 3 get
    WriteTarget m_bodyTarget { 0, this };
    WriteTarget m_headerTarget { 1, this };
    int m_nLastResult { 0 };
    std::vector<CurlFormField> m_formFields;
    std::vector<CurlHeader> m_requestHeaders;
    std::vector<CurlHeader> m_responseHeaders;
    std::string m_strResponse;
    std::string m_strResponseHeaderText;
    std::string m_strUserAgent { "Mozilla/5.0" };
    char m_szErrorBuffer[256] {};
    std::string m_strCustomMethod;
    curl_slist* m_pHeaderList { nullptr };
    long m_nHttpStatus { 0 };
    bool m_bConnected { false };
    size_t m_nMaxResponse { 256u * 1024 * 1024 };
    CurlTransferBounds m_bounds;
    // The stall watch of the running transfer: bytes moved so far and when that last changed.
    int64_t m_nMovedBytes { 0 };
    ULONGLONG m_nLastMoveTick { 0 };
    bool m_bStalled { false };
};

// Opens a file whose 8-bit path and mode are UTF-8.
FILE* OpenFileUtf8(const std::string& path, const char* mode);
