// libcurl brings in winsock2.h, which must come before windows.h.
#include <winsock2.h>

#include "CWkeFetcher.h"

#include "CHtmlDocument.h"

#include <curl/curl.h>
#include <objidl.h>
#include <gdiplus.h>
#include <shlwapi.h>

#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// Handed to libcurl as its connect timeout, covering the name look-up and both handshakes; the
// transfer as a whole has no overall limit, only the stall rule below.
const long kConnectTimeoutMs = 10000;   // name look-up, TCP and TLS handshake
// Paired with a low-speed limit of one byte per second: a transfer that moves less than that for
// 30 seconds running ends as timed out.
const long kStallSeconds = 30;          // no byte received for this long
// The cap on a body, 32 MiB; WriteBody aborts a download that would pass it, and ReadFile stops
// reading at it.
const size_t kMaxBody = 32u * 1024 * 1024;
// Two workers share one queue, so at most two fetches run at once; any further job waits in
// m_jobs.
const int kWorkers = 2;

// The context both libcurl callbacks receive as their user pointer; it lives on Transfer's stack
// for the length of curl_easy_perform.
struct CTransfer {
    CWkeFetcher* fetcher;
    uintptr_t view;
    unsigned request;
    std::string* body;
    // Set when the cap is hit, so Transfer reports the size rather than libcurl's generic write
    // error.
    bool tooLarge { false };
};

// Returning fewer bytes than offered, here 0, makes libcurl abort the transfer. The check comes
// before appending, so a body never passes kMaxBody: with 10 bytes of room left, a 16-byte chunk
// is refused whole.
size_t WriteBody(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<CTransfer*>(user);
    const size_t n = size * count;
    if (transfer->body->size() + n > kMaxBody) {
        transfer->tooLarge = true;
        return 0;
    }
    transfer->body->append(data, n);
    return n;
}

// Called by libcurl again and again during a transfer, even while no data moves; a non-zero return
// aborts it, which is how Cancel and the destructor reach a running download.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* transfer = static_cast<CTransfer*>(user);
    return transfer->fetcher->IsWanted(transfer->view, transfer->request) ? 0 : 1;
}

// The folder of a module, with its trailing backslash; nullptr means the executable. A path cut at
// MAX_PATH, or one without a backslash, gives an empty string.
std::wstring ModuleFolder(HMODULE module)
{
    wchar_t path[MAX_PATH] {};
    const DWORD n = ::GetModuleFileNameW(module, path, MAX_PATH);
    std::wstring folder(path, n < MAX_PATH ? n : 0);
    const size_t slash = folder.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash + 1);
}

} // namespace

std::wstring CWkeFetcher::FromUtf8(const std::string& text)
{
    return CHtmlDocument::FromCodePage(text, CP_UTF8);
}

// Two passes: the first call measures the UTF-8 length, the second fills the buffer. Empty input
// returns early, since a length of 0 makes the measuring call fail.
std::string CWkeFetcher::ToUtf8(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(n > 0 ? n : 0, '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &narrow[0], n, nullptr, nullptr);
    return narrow;
}

CWkeFetcher::CWkeFetcher(HWND hTarget, UINT message)
    : m_hTarget(hTarget), m_message(message)
{
    // The CA bundle lies beside the program; a program run from elsewhere finds the library's.
    std::wstring bundle = ModuleFolder(nullptr) + L"curl-ca-bundle.crt";
    // With no bundle beside the executable, the folder of the module holding this code is tried,
    // found from the address of one of its own constants.
    if (::GetFileAttributesW(bundle.c_str()) == INVALID_FILE_ATTRIBUTES) {
        HMODULE self = nullptr;
        ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(&kMaxBody), &self);
        bundle = ModuleFolder(self) + L"curl-ca-bundle.crt";
    }
    // Kept as UTF-8 because CURLOPT_CAINFO takes a narrow string; it stays unchanged while the
    // workers run.
    m_caBundle = ToUtf8(bundle);
    // The workers start last, once every field they read is set.
    for (int i = 0; i < kWorkers; ++i)
        m_workers.emplace_back([this] { Run(); });
}

CWkeFetcher::~CWkeFetcher()
{
    {
        // Setting the flag and clearing the queue under the lock means no worker takes a new job
        // afterwards; a busy worker finishes or aborts its transfer, as IsWanted now says false,
        // before join returns.
        std::lock_guard<std::mutex> guard(m_lock);
        m_bStopping = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
}

void CWkeFetcher::Fetch(uintptr_t view, unsigned request, const std::wstring& url, bool image)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Jobs run first in, first out; request numbers matter only for cancelling.
        m_jobs.push_back({ view, request, url, image });
    }
    m_wake.notify_one();
}

void CWkeFetcher::Cancel(uintptr_t view, unsigned request)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Replaces the view's threshold outright, so a later call with a smaller number lowers it
    // again; entries are never erased.
    m_firstWanted[view] = request;
}

bool CWkeFetcher::IsWanted(uintptr_t view, unsigned request)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Once stopping, nothing is wanted, which also aborts running transfers through Progress.
    if (m_bStopping)
        return false;
    const auto found = m_firstWanted.find(view);
    // No threshold means every request is wanted; e.g. after Cancel(v, 5), request 4 is dropped
    // while 5 and 6 go through.
    return found == m_firstWanted.end() || request >= found->second;
}

void CWkeFetcher::Run()
{
    for (;;) {
        CJob job;
        {
            std::unique_lock<std::mutex> guard(m_lock);
            // The predicate covers spurious wakeups; stopping wins over any job left in the queue.
            m_wake.wait(guard, [this] { return m_bStopping || !m_jobs.empty(); });
            if (m_bStopping)
                return;
            job = m_jobs.front();
            m_jobs.pop_front();
        }
        // A job cancelled while it waited in the queue is skipped without touching the network.
        if (!IsWanted(job.view, job.request))
            continue;
        std::unique_ptr<CFetchResult> result(new CFetchResult);
        result->view = job.view;
        result->request = job.request;
        result->image = job.image;
        result->url = job.url;
        result->finalUrl = job.url;
        const bool web = job.url.compare(0, 7, L"http://") == 0 || job.url.compare(0, 8, L"https://") == 0;
        if (web)
            Transfer(job, *result);
        else
            ReadFile(job, *result);
        // Decoded here on the worker, so the window's thread receives ready pixels.
        if (job.image && result->error.empty())
            Decode(*result);
        // Checked again, since a cancel may have come while the fetch ran.
        if (!IsWanted(job.view, job.request))
            continue;
        // Ownership passes through lParam only if the post succeeded; otherwise the unique_ptr
        // frees the result here.
        if (::PostMessageW(m_hTarget, m_message, 0, reinterpret_cast<LPARAM>(result.get())))
            result.release();
    }
}

void CWkeFetcher::Transfer(const CJob& job, CFetchResult& result)
{
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.error = L"the network library could not start";
        return;
    }
    // The write callback appends straight into the result's body.
    CTransfer transfer { this, job.view, job.request, &result.body };
    // libcurl writes a specific message here on failure; it stays empty on success, so detail
    // falls back to curl_easy_strerror.
    char message[CURL_ERROR_SIZE] {};
    const std::string url = ToUtf8(job.url);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
    curl_easy_setopt(curl, CURLOPT_CAINFO, m_caBundle.c_str());
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // libcurl follows up to 8 redirects itself, and both the first request and every later hop are
    // limited to http and https.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 8L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    // Keeps libcurl from using signals for its timeouts, which matters with transfers on threads
    // other than the main one.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // An empty string makes libcurl offer every encoding it supports and decode the body itself.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Mozilla/5.0 (Windows) wke");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // Progress callbacks are off by default; without this Progress never runs and a transfer
    // cannot be cancelled.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // Blocks this worker until the transfer ends, fails or is aborted by a callback.
    const CURLcode code = curl_easy_perform(curl);
    char* effective = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
        result.finalUrl = FromUtf8(effective);
    char* type = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
        result.contentType = type;
    // Stays 0 when no response came.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    // The reason a person reads first, then the network library's own words.
    const std::wstring detail = FromUtf8(message[0] ? message : curl_easy_strerror(code));
    // The size check comes first, since the aborted write otherwise shows as a generic error; a
    // status of 400 or more counts only when libcurl itself succeeded, and the body is kept then.
    if (transfer.tooLarge)
        result.error = L"\x7DB2\x9801\x904E\x5927";  // the page is too large
    else if (code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST)
        result.error = L"\x7121\x6CD5\x9023\x7DDA\x5230\x4F3A\x670D\x5668: " + detail;  // cannot reach the server
    else if (code == CURLE_OPERATION_TIMEDOUT)
        result.error = L"\x9023\x7DDA\x903E\x6642: " + detail;  // timed out
    else if (code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_CONNECT_ERROR || code == CURLE_SSL_CACERT_BADFILE)
        result.error = L"\x5B89\x5168\x9023\x7DDA\x5931\x6557: " + detail;  // the secure connection failed
    else if (code != CURLE_OK)
        result.error = L"\x7121\x6CD5\x53D6\x5F97\x7DB2\x9801: " + detail;  // the page cannot be had
    else if (result.status >= 400)
        result.error = L"\x4F3A\x670D\x5668\x56DE\x61C9 HTTP " + std::to_wstring(result.status);  // the server answered
    // Cleanup comes after every getinfo call, since the strings they return belong to the handle.
    curl_easy_cleanup(curl);
}

void CWkeFetcher::ReadFile(const CJob& job, CFetchResult& result)
{
    // The url is a local path here, opened as it stands.
    FILE* file = _wfopen(job.url.c_str(), L"rb");
    if (!file) {
        result.error = L"\x7121\x6CD5\x958B\x555F\x6A94\x6848";  // the file cannot be opened
        return;
    }
    char buffer[65536];
    size_t n;
    // A read error ends the loop like the end of the file, and what was read so far is kept.
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0 && result.body.size() < kMaxBody)
        result.body.append(buffer, n);
    std::fclose(file);
    // A file that opened counts as a success with status 200, as a server's answer would.
    result.status = 200;
    // A file's type from its extension, as a server would send it.
    static const struct { const wchar_t* extension; const char* type; } kTypes[] = {
        { L".png", "image/png" }, { L".jpg", "image/jpeg" }, { L".jpeg", "image/jpeg" }, { L".gif", "image/gif" },
        { L".bmp", "image/bmp" }, { L".txt", "text/plain" },
    };
    // The last dot anywhere in the path is taken, so a file with no extension in a dotted folder
    // gets an extension that matches nothing and is read as HTML.
    const size_t dot = job.url.rfind(L'.');
    const std::wstring extension = dot == std::wstring::npos ? std::wstring() : job.url.substr(dot);
    result.contentType = "text/html";
    // Case is ignored, so .PNG gives image/png; unknown extensions stay text/html.
    for (const auto& known : kTypes)
        if (_wcsicmp(extension.c_str(), known.extension) == 0)
            result.contentType = known.type;
}

void CWkeFetcher::Decode(CFetchResult& result)
{
    // A memory stream over the body, so GDI+ decodes from bytes without a file.
    IStream* stream = ::SHCreateMemStream(reinterpret_cast<const BYTE*>(result.body.data()),
        static_cast<UINT>(result.body.size()));
    if (!stream) {
        result.error = L"the image cannot be read";
        return;
    }
    {
        // The inner block destroys the Bitmap, and its hold on the stream, before Release drops
        // the stream below.
        Gdiplus::Bitmap bitmap(stream);
        Gdiplus::BitmapData data {};
        const Gdiplus::Rect all(0, 0, static_cast<INT>(bitmap.GetWidth()), static_cast<INT>(bitmap.GetHeight()));
        // A zero-sized image counts as a failure; LockBits converts any source format to 32-bit
        // premultiplied pixels.
        if (bitmap.GetLastStatus() != Gdiplus::Ok || all.Width <= 0 || all.Height <= 0
            || bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &data) != Gdiplus::Ok) {
            result.error = L"the image cannot be decoded";
        } else {
            result.width = all.Width;
            result.height = all.Height;
            result.pixels.resize(static_cast<size_t>(all.Width) * all.Height);
            // Rows are copied one by one, since Stride may be wider than four bytes per pixel or
            // negative for bottom-up data; adding Stride handles both.
            for (int row = 0; row < all.Height; ++row)
                std::memcpy(&result.pixels[static_cast<size_t>(row) * all.Width],
                    static_cast<const BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(row) * data.Stride,
                    static_cast<size_t>(all.Width) * 4);
            bitmap.UnlockBits(&data);
        }
    }
    stream->Release();
    // The encoded bytes are dropped whether decoding worked or not; only the pixels travel on.
    result.body.clear();
}
