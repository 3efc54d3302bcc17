/*
 * Each CMyCurl object wraps one libcurl easy handle for form posts, multipart uploads and GET
 * downloads. Setup for the whole process runs once before the first handle: global init, the
 * bundle paths and cleanup at exit. The CA store is parsed on the first TLS context and shared by
 * every handle. A request queues headers and form fields, then Get, PostForm or Upload builds the
 * header list (PrepareRequest), picks the method and calls Perform. Perform runs the transfer,
 * discards the queued request state and splits the received header text into pairs. Body and
 * header bytes arrive through WriteCallback, and the progress callback aborts transfers that stop
 * moving.
 */
#include "service/CMyCurl.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "service/CTextCodec.h"

namespace {

// Full path of the program's own bundle, next to the executable. It is set only inside
// SetUpCurlOnce.
std::string g_strCaBundle;
// A second bundle, read only when the environment names one: how the run command lets the
// staged program trust the local stand-in service. The stage's own bundle holds the public
// roots alone.
const char kExtraCaBundleVariable[] = "ZELO_EXTRA_CA_BUNDLE";
std::string g_strExtraCaBundle;
std::once_flag g_curlSetUp;
// The trusted roots, read from the bundle once per process: parsing some 150 certificates
// costs about a second under Wine, which every request paid when each handle read the file.
X509_STORE* g_pCaStore = nullptr;
std::once_flag g_caStoreLoaded;

void GlobalCleanup()
{
    curl_global_cleanup();
}

X509_STORE* SharedCaStore()
{
    // Runs at most once even if several threads start TLS at the same time. If the main bundle
    // fails to load, g_pCaStore stays null for the rest of the process, and nothing retries.
    std::call_once(g_caStoreLoaded, [] {
        X509_STORE* pStore = X509_STORE_new();
        if (pStore && X509_STORE_load_file(pStore, g_strCaBundle.c_str()) != 1) {
            X509_STORE_free(pStore);
            pStore = nullptr;
        }
        // A second bundle that cannot be read adds nothing; the program's roots stay.
        if (pStore && !g_strExtraCaBundle.empty())
            X509_STORE_load_file(pStore, g_strExtraCaBundle.c_str());
        g_pCaStore = pStore;
    });
    return g_pCaStore;
}

// Each TLS context of a handle verifies against the shared store. Without the bundle no
// store is set and every peer is refused, as a missing CA file was before.
CURLcode UseSharedCaStore(CURL* /*hCurl*/, void* pSslContext, void* /*pUser*/)
{
    if (X509_STORE* pStore = SharedCaStore())
        SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(pSslContext), pStore);
    return CURLE_OK;
}

// Runs once per process, before the first handle; later threads wait for it to finish.
void SetUpCurlOnce()
{
    std::call_once(g_curlSetUp, [] {
        // curl_global_init has to come before any curl_easy_init, and it is not safe to run
        // concurrently, so it sits inside call_once.
        curl_global_init(CURL_GLOBAL_ALL);
        char szPath[1024] = {};
        // The executable's path is kept up to its last backslash. For example, "C:\App\app.exe"
        // becomes "C:\App\". With no backslash, the path is empty and the bundle name is relative
        // to the current directory.
        const DWORD nLength = ::GetModuleFileNameA(nullptr, szPath, 1023);
        std::string path(szPath, nLength < 1024 ? nLength : 0);
        const size_t slash = path.rfind('\\');
        path = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
        g_strCaBundle = path + "curl-ca-bundle.crt";
        char szExtra[1024] = {};
        // The call returns 0 when the variable is unset and the needed size when it does not fit,
        // so only a value shorter than 1024 is taken.
        const DWORD nExtra = ::GetEnvironmentVariableA(kExtraCaBundleVariable, szExtra, 1024);
        if (nExtra > 0 && nExtra < 1024)
            g_strExtraCaBundle.assign(szExtra, nExtra);
        std::atexit(GlobalCleanup);
    });
}

// 4 MiB (4194304 bytes), the body limit set by the JSON, form and upload requests.
const size_t kMaxJsonAnswer = 4u * 1024 * 1024;

// Read callback for a file part. fread returns the items read, and 0 at end of file ends the part.
size_t ReadFromFile(char* buffer, size_t size, size_t count, void* file)
{
    return std::fread(buffer, size, count, static_cast<FILE*>(file));
}

} // namespace

// The UTF-8 path and mode are widened, so paths outside the ANSI code page still open.
FILE* OpenFileUtf8(const std::string& path, const char* mode)
{
    const CStringW widePath = CTextCodec::FromUtf8(path);
    const CStringW wideMode = CTextCodec::FromUtf8(mode, -1);
    return _wfopen(widePath, wideMode);
}

// ---- construction ----

CMyCurl::CMyCurl()
{
    SetUpCurlOnce();
    m_hCurl = curl_easy_init();
    // With no handle, every request method returns false and Escape returns an empty string.
    if (m_hCurl == nullptr)
        return;
    // An empty cookie list turns on the cookie engine without reading a file. Cookies from
    // responses then apply to later requests on this handle.
    curl_easy_setopt(m_hCurl, CURLOPT_COOKIELIST, "");
    curl_easy_setopt(m_hCurl, CURLOPT_WRITEFUNCTION, &CMyCurl::WriteCallback);
    // No header function is set, so libcurl also sends header bytes through WriteCallback, with
    // the header target. WriteCallback tells the two apart by the target's flag.
    curl_easy_setopt(m_hCurl, CURLOPT_WRITEDATA, &m_bodyTarget);
    curl_easy_setopt(m_hCurl, CURLOPT_HEADERDATA, &m_headerTarget);
    curl_easy_setopt(m_hCurl, CURLOPT_ERRORBUFFER, m_szErrorBuffer);
    curl_easy_setopt(m_hCurl, CURLOPT_XFERINFOFUNCTION, &CMyCurl::ProgressCallback);
    // The xferinfo callback that the stall watch depends on only runs while progress reporting is
    // on.
    curl_easy_setopt(m_hCurl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(m_hCurl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(m_hCurl, CURLOPT_FOLLOWLOCATION, 1L);
    // A redirect must not move a service request off TLS.
    curl_easy_setopt(m_hCurl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(m_hCurl, CURLOPT_PROTOCOLS_STR, "http,https");
    // An empty string accepts every encoding libcurl supports, and the body is decoded before
    // WriteCallback sees it.
    curl_easy_setopt(m_hCurl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(m_hCurl, CURLOPT_SOCKOPTFUNCTION, &CMyCurl::SockoptCallback);
    curl_easy_setopt(m_hCurl, CURLOPT_SOCKOPTDATA, this);
    // No CA file of curl's own: the handle takes the process's store (UseSharedCaStore).
    curl_easy_setopt(m_hCurl, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(m_hCurl, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(m_hCurl, CURLOPT_SSL_CTX_FUNCTION, &UseSharedCaStore);
    curl_easy_setopt(m_hCurl, CURLOPT_SSL_VERIFYPEER, 1L);
    // A value of 2 also requires the certificate's name to match the host.
    curl_easy_setopt(m_hCurl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(m_hCurl, CURLOPT_AUTOREFERER, 1L);
    curl_easy_setopt(m_hCurl, CURLOPT_BUFFERSIZE, 32768L);
    curl_easy_setopt(m_hCurl, CURLOPT_VERBOSE, 0L);
}

CMyCurl::~CMyCurl()
{
    if (m_hCurl != nullptr)
    {
        // Progress reports stop before the handle is cleaned up, so none reaches the object being
        // destroyed.
        curl_easy_setopt(m_hCurl, CURLOPT_XFERINFOFUNCTION, nullptr);
        curl_easy_cleanup(m_hCurl);
    }
    if (m_pDownloadFile != nullptr)
        std::fclose(m_pDownloadFile);
    if (m_pHeaderList != nullptr)
        curl_slist_free_all(m_pHeaderList);
}

const std::string& CMyCurl::CaBundlePath()
{
    // Setup runs here so the path is filled even when no handle has been made yet.
    SetUpCurlOnce();
    return g_strCaBundle;
}

// ---- public requests ----

int CMyCurl::RequestJSON(const CStringW& url, const CStringW& body, CStringA& response, CStringW& error)
{
    // The URL goes out as UTF-8 and the body in the ANSI code page. The response is handed back as
    // raw bytes.
    const std::string strUrl = CTextCodec::ToUtf8(url);
    const std::string strBody = CTextCodec::ToAnsi(body);
    return RequestJSON(strUrl.c_str(), CStringA(strBody.data(), static_cast<int>(strBody.size())), response, error);
}

int CMyCurl::RequestJSON(const char* url, const CStringA& body, CStringA& response, CStringW& error)
{
    SetMaxResponseSize(kMaxJsonAnswer);
    // SetUrl ignores an empty string, so a null url reuses the URL of the previous request.
    SetUrl(url ? url : "");
    const bool bOk = PostForm(std::string(body.GetString(), static_cast<size_t>(body.GetLength())));
    if (bOk)
        response = CStringA(m_strResponse.data(), static_cast<int>(m_strResponse.size()));
    return Finish(bOk, L"CMyCurl::RequestJSON => %s", error);
}

int CMyCurl::GetFile(const CStringW& url, std::string& data, CStringW& error)
{
    // Only the last path segment is escaped. No limit is set here, so the value from the last
    // SetMaxResponseSize stays in force.
    const bool bOk = Get(EscapeUrlFileName(CTextCodec::ToUtf8(url)), "", "");
    if (bOk)
        data = m_strResponse;
    return Finish(bOk, L"CMyCurl::GetFile => %s", error);
}

int CMyCurl::RequestForm(const char* url, const CStringW& body, CStringA& response, CStringW& error)
{
    SetMaxResponseSize(kMaxJsonAnswer);
    SetUrl(url ? url : "");
    AddHeader("Content-Type", "application/x-www-form-urlencoded; charset=utf-8");
    const bool bOk = PostForm(CTextCodec::ToUtf8(body));
    if (bOk)
        response = CStringA(m_strResponse.data(), static_cast<int>(m_strResponse.size()));
    return Finish(bOk, L"CMyCurl::RequestJSON => %s", error);
}

int CMyCurl::UploadFile(const char* feedbackOrigin, const CStringW& dumpPath, const CurlUploadValues& values,
                        CStringA& response, CStringW& error)
{
    SetMaxResponseSize(kMaxJsonAnswer);
    // The URL is the origin plus "/upload". The part's file name is the last path component, so
    // "C:\dumps\a.dmp" is sent as "a.dmp". Parts go out in the order they are added below.
    SetUrl(std::string(feedbackOrigin ? feedbackOrigin : "") + "/upload");
    AddHeader("Content-Type", "multipart/form-data");
    const std::string path = CTextCodec::ToUtf8(dumpPath);
    const size_t slash = path.find_last_of("\\/");
    AddFormField("MD5", values.md5);
    AddFormFile("uploadfile", path, slash == std::string::npos ? path : path.substr(slash + 1), "");
    AddFormField("pl", "PC");
    AddFormField("id", values.id);
    AddFormField("pn", values.pn);
    AddFormField("vc", values.vc);
    AddFormField("vn", values.vn);
    AddFormField("pm", values.pm);
    AddFormField("os", values.os);
    AddFormField("im", values.im);
    AddFormField("st", values.st);
    AddFormField("dev", "PC");
    const bool bOk = Upload();
    if (bOk)
        response = CStringA(m_strResponse.data(), static_cast<int>(m_strResponse.size()));
    return Finish(bOk, L"CMyCurl::RequestJSON => %s", error);
}

int CMyCurl::Finish(bool bOk, const wchar_t* pszWhat, CStringW& error)
{
    // Returns 0 on success. On failure it returns kFailure, and error holds libcurl's text for the
    // last result.
    if (bOk)
    {
        error.Empty();
        return 0;
    }
    error.Format(pszWhat, CTextCodec::FromAnsi(GetErrorText()).GetString());
    return kFailure;
}

// ---- one transfer ----

void CMyCurl::AddHeader(const std::string& name, const std::string& value)
{
    // Queued headers last for the next transfer only, because ResetRequest clears them.
    m_requestHeaders.push_back(CurlHeader { name, value });
}

void CMyCurl::AddFormField(const std::string& name, const std::string& value)
{
    CurlFormField field;
    // Kind 0 is a plain field. Kind 1 is a file part whose value is the file's path.
    field.kind = 0;
    field.name = name;
    field.value = value;
    m_formFields.push_back(field);
}

void CMyCurl::AddFormFile(const std::string& name, const std::string& path, const std::string& fileName,
                          const std::string& contentType)
{
    CurlFormField field;
    field.kind = 1;
    field.name = name;
    field.value = path;
    field.fileName = fileName;
    field.contentType = contentType;
    m_formFields.push_back(field);
}

void CMyCurl::SetUrl(const std::string& url)
{
    // An empty URL or a missing handle leaves the URL of the previous request in place.
    if (url.empty() || m_hCurl == nullptr)
        return;
    m_strUrl = url;
    curl_easy_setopt(m_hCurl, CURLOPT_URL, m_strUrl.c_str());
}

bool CMyCurl::Get(const std::string& url, const std::string& user, const std::string& password)
{
    if (m_hCurl == nullptr)
        return false;
    SetUrl(url);
    // PrepareRequest has to come before ApplyMethod. ApplyMethod returns false when no custom
    // method is queued, so GET is the default.
    PrepareRequest();
    if (!ApplyMethod())
        curl_easy_setopt(m_hCurl, CURLOPT_HTTPGET, 1L);
    if (!user.empty())
    {
        curl_easy_setopt(m_hCurl, CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(m_hCurl, CURLOPT_PASSWORD, password.c_str());
    }
    return Perform(3);
}

bool CMyCurl::PostForm(const std::string& body)
{
    if (m_hCurl == nullptr)
        return false;
    PrepareRequest();
    if (!ApplyMethod())
        curl_easy_setopt(m_hCurl, CURLOPT_POST, 1L);
    // A negative bound becomes 0, which libcurl treats as no limit.
    curl_easy_setopt(m_hCurl, CURLOPT_TIMEOUT_MS, std::max(m_bounds.postTimeoutMs, 0L));
    std::string fields;
    for (const CurlFormField& field : m_formFields)
    {
        // Queued plain fields are escaped into "name=value&" pairs, trailing "&" included. For
        // example, a="x y" and b="1" give "a=x%20y&b=1&".
        if (field.kind == 0)
            fields += Escape(field.name) + "=" + Escape(field.value) + "&";
    }
    // A non-empty body wins, and the queued fields are then not sent.
    const std::string& chosen = body.empty() ? fields : body;
    // An explicit size lets the body hold NUL bytes. libcurl does not copy POSTFIELDS, so chosen
    // has to live until Perform returns, and it does here.
    curl_easy_setopt(m_hCurl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(chosen.size()));
    curl_easy_setopt(m_hCurl, CURLOPT_POSTFIELDS, chosen.c_str());
    const bool bOk = Perform(1);
    // Only the form post has a time-out on the whole; a later download is bounded by its stall.
    curl_easy_setopt(m_hCurl, CURLOPT_TIMEOUT_MS, 0L);
    return bOk;
}

bool CMyCurl::Upload()
{
    if (m_hCurl == nullptr)
        return false;
    PrepareRequest();
    curl_mime* pMime = curl_mime_init(m_hCurl);
    std::vector<FILE*> openFiles;
    bool bOpened = true;
    for (const CurlFormField& field : m_formFields)
    {
        curl_mimepart* pPart = curl_mime_addpart(pMime);
        curl_mime_name(pPart, field.name.c_str());
        if (field.kind == 0)
        {
            curl_mime_data(pPart, field.value.c_str(), field.value.size());
            continue;
        }
        // The file is streamed through ReadFromFile, and the _wstat64 size gives the part its
        // length.
        FILE* pFile = OpenFileUtf8(field.value, "rb");
        if (pFile == nullptr)
        {
            // If a file fails to open, the transfer is skipped. ResetRequest below drops the
            // queued request so the next one starts clean.
            bOpened = false;
            break;
        }
        openFiles.push_back(pFile);
        struct _stat64 status {};
        _wstat64(CTextCodec::FromUtf8(field.value), &status);
        curl_mime_data_cb(pPart, static_cast<curl_off_t>(status.st_size), &ReadFromFile, nullptr, nullptr, pFile);
        curl_mime_filename(pPart, field.fileName.c_str());
        if (!field.contentType.empty())
            curl_mime_type(pPart, field.contentType.c_str());
    }
    bool bOk = false;
    if (bOpened)
    {
        curl_easy_setopt(m_hCurl, CURLOPT_MIMEPOST, pMime);
        bOk = Perform(2);
        // The handle's mime pointer is cleared before curl_mime_free, so the handle never refers
        // to freed parts.
        curl_easy_setopt(m_hCurl, CURLOPT_MIMEPOST, nullptr);
    }
    else
        ResetRequest();
    // Files are closed only after the transfer, because the read callback reads from them while it
    // runs.
    for (FILE* pFile : openFiles)
        std::fclose(pFile);
    curl_mime_free(pMime);
    return bOk;
}

bool CMyCurl::Perform(int nKind)
{
    // Kind 1 is a form post, 2 an upload and 3 a GET. The kind is nonzero only during the
    // transfer, because ResetRequest sets it back to 0.
    m_nRequestKind = nKind;
    m_nHttpStatus = 0;
    m_bConnected = false;
    m_szErrorBuffer[0] = 0;
    curl_easy_setopt(m_hCurl, CURLOPT_CONNECTTIMEOUT_MS, std::max(m_bounds.connectTimeoutMs, 0L));
    m_nMovedBytes = 0;
    // The stall clock starts here, so a transfer that never moves a byte is measured from its
    // start.
    m_nLastMoveTick = ::GetTickCount64();
    m_bStalled = false;
    m_nLastResult = curl_easy_perform(m_hCurl);
    // The stall watch ends a transfer through the progress callback; it is a time-out.
    if (m_bStalled && m_nLastResult == CURLE_ABORTED_BY_CALLBACK)
        m_nLastResult = CURLE_OPERATION_TIMEDOUT;
    long nStatus = 0;
    curl_easy_getinfo(m_hCurl, CURLINFO_RESPONSE_CODE, &nStatus);
    m_nHttpStatus = nStatus;
    long nConnects = 0;
    curl_easy_getinfo(m_hCurl, CURLINFO_NUM_CONNECTS, &nConnects);
    // Counts as connected once any connection was made or any HTTP status arrived.
    m_bConnected = nConnects > 0 || nStatus > 0;
    // Runs after every transfer, successful or not. Queued headers, fields, download target and
    // method therefore apply once.
    ResetRequest();
    ParseResponseHeaders();
    return m_nLastResult == CURLE_OK;
}

std::string CMyCurl::GetErrorText() const
{
    return curl_easy_strerror(static_cast<CURLcode>(m_nLastResult));
}

void CMyCurl::PrepareRequest()
{
    // An Expect header is always sent, empty unless the caller queued one, so the caller's value
    // stands in place of libcurl's own.
    bool bHasExpect = false;
    for (const CurlHeader& header : m_requestHeaders)
        bHasExpect = bHasExpect || header.name == "Expect";
    if (!bHasExpect)
        AddHeader("Expect", "");
    m_responseHeaders.clear();
    m_strResponse.clear();
    m_strResponseHeaderText.clear();
    curl_easy_setopt(m_hCurl, CURLOPT_USERAGENT, m_strUserAgent.c_str());
    if (m_pHeaderList != nullptr)
        curl_slist_free_all(m_pHeaderList);
    m_pHeaderList = nullptr;
    for (const CurlHeader& header : m_requestHeaders)
    {
        // An empty value is written as "Name;", libcurl's form for a header with no content. For
        // example, the empty Expect header becomes "Expect;".
        const std::string line = header.value.empty() ? header.name + ";" : header.name + ": " + header.value;
        m_pHeaderList = curl_slist_append(m_pHeaderList, line.c_str());
    }
    curl_easy_setopt(m_hCurl, CURLOPT_HTTPHEADER, m_pHeaderList);
}

bool CMyCurl::ApplyMethod()
{
    // Any earlier custom verb and upload mode are cleared first, so one request's method does not
    // carry over into the next.
    curl_easy_setopt(m_hCurl, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(m_hCurl, CURLOPT_UPLOAD, 0L);
    if (m_strCustomMethod.empty())
        return false;
    if (m_strCustomMethod == "POST")
        curl_easy_setopt(m_hCurl, CURLOPT_POST, 1L);
    else if (m_strCustomMethod == "GET")
        curl_easy_setopt(m_hCurl, CURLOPT_HTTPGET, 1L);
    else if (m_strCustomMethod == "PUT")
        curl_easy_setopt(m_hCurl, CURLOPT_UPLOAD, 1L);
    else
        curl_easy_setopt(m_hCurl, CURLOPT_CUSTOMREQUEST, m_strCustomMethod.c_str());
    return true;
}

void CMyCurl::ResetRequest()
{
    m_nRequestKind = 0;
    m_requestHeaders.clear();
    m_formFields.clear();
    if (m_pDownloadFile != nullptr)
        std::fclose(m_pDownloadFile);
    m_pDownloadFile = nullptr;
    m_strDownloadPath.clear();
    m_strCustomMethod.clear();
    // -1 marks the size of the next upload as unknown.
    curl_easy_setopt(m_hCurl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(-1));
    curl_easy_setopt(m_hCurl, CURLOPT_HTTPHEADER, nullptr);
    if (m_pHeaderList != nullptr)
        curl_slist_free_all(m_pHeaderList);
    m_pHeaderList = nullptr;
}

void CMyCurl::ParseResponseHeaders()
{
    static const char kBlank[] = " \t\r\n";
    size_t start = 0;
    while (start < m_strResponseHeaderText.size())
    {
        size_t end = m_strResponseHeaderText.find('\n', start);
        if (end == std::string::npos)
            end = m_strResponseHeaderText.size();
        const std::string line = m_strResponseHeaderText.substr(start, end - start);
        start = end + 1;
        const size_t colon = line.find(':');
        // Lines without a colon are skipped, such as the status line and the blank line that ends
        // each header block.
        if (colon == std::string::npos)
            continue;
        // Skips the colon and any colons right after it. Trimming then turns "Content-Type:
        // text/html\r" into the name "Content-Type" and the value "text/html".
        const size_t valueStart = line.find_first_not_of(':', colon);
        std::string name = line.substr(0, colon);
        std::string value = valueStart == std::string::npos ? std::string() : line.substr(valueStart);
        auto trim = [](std::string& s) {
            const size_t first = s.find_first_not_of(kBlank);
            if (first == std::string::npos)
            {
                s.clear();
                return;
            }
            s = s.substr(first, s.find_last_not_of(kBlank) - first + 1);
        };
        trim(name);
        trim(value);
        // Headers keep their order and duplicates are kept. The text is cleared only in
        // PrepareRequest, so the headers of every redirect hop are listed.
        m_responseHeaders.push_back(CurlHeader { name, value });
    }
}

// ---- helpers ----

std::string CMyCurl::Escape(const std::string& text) const
{
    if (m_hCurl == nullptr)
        return std::string();
    // Percent-escapes every byte outside the unreserved set. A missing handle or a failed escape
    // gives an empty string.
    char* escaped = curl_easy_escape(m_hCurl, text.c_str(), static_cast<int>(text.size()));
    if (escaped == nullptr)
        return std::string();
    const std::string result(escaped);
    curl_free(escaped);
    return result;
}

CStringW CMyCurl::EncodeFormValue(const CStringW& value)
{
    // Needs no handle, only the global setup. The value is escaped as UTF-8 and widened back, so
    // "a b" becomes "a%20b".
    SetUpCurlOnce();
    const std::string bytes = CTextCodec::ToUtf8(value);
    char* escaped = curl_easy_escape(nullptr, bytes.c_str(), static_cast<int>(bytes.size()));
    if (escaped == nullptr)
        return CStringW();
    const CStringW result = CTextCodec::FromUtf8(escaped, -1);
    curl_free(escaped);
    return result;
}

std::string CMyCurl::EscapeUrlFileName(const std::string& url) const
{
    const size_t slash = url.rfind('/');
    if (slash == std::string::npos)
        return Escape(url);
    return url.substr(0, slash + 1) + Escape(url.substr(slash + 1));
}

// ---- callbacks ----

size_t CMyCurl::WriteCallback(char* data, size_t size, size_t count, void* target)
{
    WriteTarget* pTarget = static_cast<WriteTarget*>(target);
    if (pTarget == nullptr || pTarget->owner == nullptr)
        return 0;
    const size_t n = size * count;
    if (pTarget->flag == 1)
    {
        pTarget->owner->m_strResponseHeaderText.append(data, n);
        return n;
    }
    return pTarget->owner->WriteBody(data, n);
}

size_t CMyCurl::WriteBody(const char* data, size_t n)
{
    // With no download path the body is held in memory. For example, with the 4194304-byte limit,
    // holding 4194000 bytes and receiving 400 more returns 0, and the transfer fails.
    if (m_strDownloadPath.empty())
    {
        // An answer larger than the caller allows is cut off here rather than held whole.
        if (m_strResponse.size() + n > m_nMaxResponse)
            return 0;
        m_strResponse.append(data, n);
        return n;
    }
    if (m_pDownloadFile == nullptr)
    {
        // The file is opened on the first body chunk, so an answer with no body creates no file.
        m_pDownloadFile = OpenFileUtf8(m_strDownloadPath, "wb");
        if (m_pDownloadFile == nullptr)
            return 0;
    }
    return std::fwrite(data, 1, n, m_pDownloadFile);
}

int CMyCurl::SockoptCallback(void* clientp, intptr_t socket, int /*purpose*/)
{
    const CMyCurl* pThis = static_cast<const CMyCurl*>(clientp);
    // The send buffer is the object's base plus 32 bytes, or 65536 plus 32 without an object.
    // Returning 0 tells libcurl the socket is fine.
    const int nSize = (pThis ? pThis->m_nSendBufferBase : 65536) + 32;
    ::setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&nSize), sizeof(nSize));
    return 0;
}

int CMyCurl::ProgressCallback(void* clientp, int64_t /*dltotal*/, int64_t dlnow, int64_t /*ultotal*/, int64_t ulnow)
{
    CMyCurl* pThis = static_cast<CMyCurl*>(clientp);
    // A nonzero return aborts the transfer. Received and sent counts are summed, so movement in
    // either direction counts as progress.
    return pThis != nullptr && pThis->HasStalled(dlnow + ulnow) ? 1 : 0;
}

// A transfer may take as long as it keeps moving; one that moved no byte, sent or received,
// for the stall bound (counted from its start) has stalled.
bool CMyCurl::HasStalled(int64_t nMovedBytes)
{
    const ULONGLONG nNow = ::GetTickCount64();
    if (nMovedBytes != m_nMovedBytes)
    {
        m_nMovedBytes = nMovedBytes;
        m_nLastMoveTick = nNow;
        return false;
    }
    // A bound of 0 or less turns the watch off. For example, with a 30000 ms bound and the last
    // move at tick 1000, a check at tick 31000 reports a stall.
    if (m_bounds.stallTimeoutMs <= 0 || nNow - m_nLastMoveTick < static_cast<ULONGLONG>(m_bounds.stallTimeoutMs))
        return false;
    m_bStalled = true;
    return true;
}
