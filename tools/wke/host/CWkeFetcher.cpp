// libcurl brings in winsock2.h, which must come before windows.h.
#include <winsock2.h>

#include "CWkeFetcher.h"

#include "PageLimits.h"
#include "RendererProtocol.h"
#include "WkeText.h"

#include <curl/curl.h>
#include <shlwapi.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

const long kConnectTimeoutMs = 10000;   // name look-up, TCP and TLS handshake
const long kStallSeconds = 30;          // no byte received for this long
const long kDeadlineMs = 60000;         // a whole transfer, however it trickles
const int kWorkers = 2;                 // started with the library
const int kMaxWorkers = 6;              // started as views wait: views that stall hold one each
const int kMaxRedirects = 8;            // of an image, as of a page

struct CTransfer {
    CWkeFetcher* fetcher;
    uintptr_t view;
    unsigned request;
    std::string* body;
    bool image;
    bool overBound { false };
};

// A picture past what its renderer is handed fails as too large; a page past its bound is cut.
size_t BoundOf(bool image)
{
    return image ? RendererProtocol::kMaxImageBytes : PageLimits::kMaxPageBytes;
}

// Past its bound the answer is read no further: an image's fails, a page keeps what came and a
// byte more, by which the page is known to be cut (where the navigator cuts every page).
size_t WriteBody(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<CTransfer*>(user);
    const size_t n = size * count;
    const size_t bound = BoundOf(transfer->image);
    std::string& body = *transfer->body;
    if (body.size() + n > bound) {
        transfer->overBound = true;
        if (!transfer->image)
            body.append(data, bound + 1 - body.size());
        return 0;
    }
    body.append(data, n);
    return n;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* transfer = static_cast<CTransfer*>(user);
    return transfer->fetcher->IsWanted(transfer->view, transfer->request) ? 0 : 1;
}

// Why a transfer failed: the reason a person reads first, then the network library's own words.
std::wstring FailureOf(CURLcode code, const char* message)
{
    const std::wstring detail = FromUtf8(message[0] ? message : curl_easy_strerror(code));
    if (code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST)
        return L"\x7121\x6CD5\x9023\x7DDA\x5230\x4F3A\x670D\x5668: " + detail;  // cannot reach the server
    if (code == CURLE_OPERATION_TIMEDOUT)
        return L"\x9023\x7DDA\x903E\x6642: " + detail;  // timed out
    if (code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_CONNECT_ERROR || code == CURLE_SSL_CACERT_BADFILE)
        return L"\x5B89\x5168\x9023\x7DDA\x5931\x6557: " + detail;  // the secure connection failed
    return L"\x7121\x6CD5\x53D6\x5F97\x7DB2\x9801: " + detail;  // the page cannot be had
}

// Asks url once: the answer with its type and status, the address it redirects to (not
// followed), or the reason it failed.
CURLcode Ask(CURL* curl, const std::wstring& url, CTransfer& transfer, char* message, CFetchResult& result)
{
    result.body.clear();
    result.contentType.clear();
    result.redirect.clear();
    result.error.clear();
    result.status = 0;
    result.finalUrl = url;
    transfer.overBound = false;
    message[0] = '\0';
    const std::string address = ToUtf8(url);
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    const CURLcode code = curl_easy_perform(curl);
    char* effective = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
        result.finalUrl = FromUtf8(effective);
    char* type = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
        result.contentType = type;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    // A page stopped past its bound came as far as it is shown.
    const bool pageCut = transfer.overBound && !transfer.image;
    const bool answered = code == CURLE_OK || pageCut;
    char* location = nullptr;
    if (answered && result.status >= 300 && result.status < 400
        && curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location && *location) {
        result.redirect = FromUtf8(location);
        result.body.clear();
    }
    if (transfer.overBound && transfer.image)
        result.error = L"\x7DB2\x9801\x904E\x5927";  // too large
    else if (!answered)
        result.error = FailureOf(code, message);
    else if (result.status >= 400)
        result.error = L"\x4F3A\x670D\x5668\x56DE\x61C9 HTTP " + std::to_wstring(result.status);  // the server answered
    return code;
}

// A fetch past its deadline: never asked, or stopped where it was.
void GiveUp(CFetchResult& result)
{
    result.error = L"\x9023\x7DDA\x903E\x6642";  // timed out
    result.late = true;
}

} // namespace

CWkeFetcher::CWkeFetcher(HWND hTarget, UINT message)
    : m_hTarget(hTarget), m_message(message)
{
    // The CA bundle lies beside the program; a program run from elsewhere finds the library's.
    std::wstring bundle = ModuleFolder(nullptr) + L"curl-ca-bundle.crt";
    if (::GetFileAttributesW(bundle.c_str()) == INVALID_FILE_ATTRIBUTES) {
        HMODULE self = nullptr;
        ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(&kConnectTimeoutMs), &self);
        bundle = ModuleFolder(self) + L"curl-ca-bundle.crt";
    }
    m_caBundle = ToUtf8(bundle);
    for (int i = 0; i < kWorkers; ++i)
        m_workers.emplace_back([this] { Run(); });
}

CWkeFetcher::~CWkeFetcher()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bStopping = true;
        m_jobs.clear();
        m_queued.clear();
    }
    m_wake.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
}

void CWkeFetcher::Fetch(uintptr_t view, unsigned request, const std::wstring& url, bool image, ULONGLONG deadline)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const auto found = m_firstWanted.find(view);
        if (found != m_firstWanted.end() && request < found->second)
            return;
        m_jobs.push_back({ view, request, url, image, deadline });
        ++m_queued[view];
        AddWorkerIfAllBusy();
    }
    m_wake.notify_one();
}

void CWkeFetcher::Cancel(uintptr_t view, unsigned request)
{
    std::lock_guard<std::mutex> guard(m_lock);
    unsigned& first = m_firstWanted[view];
    first = std::max(first, request);
    m_jobs.erase(std::remove_if(m_jobs.begin(), m_jobs.end(), [&](const CJob& job) {
        return job.view == view && job.request < first;
    }), m_jobs.end());
    const auto left = std::count_if(m_jobs.begin(), m_jobs.end(), [&](const CJob& job) { return job.view == view; });
    if (left == 0)
        m_queued.erase(view);
    else
        m_queued[view] = static_cast<int>(left);
}

// A view runs one fetch at a time and the views take turns, so that one page's slow answers
// never hold more than one worker, however many it asks for.
std::deque<CWkeFetcher::CJob>::iterator CWkeFetcher::NextJob()
{
    const auto waits = [this](uintptr_t view) { return m_running.find(view) == m_running.end(); };
    auto next = m_queued.upper_bound(m_lastServed);
    while (next != m_queued.end() && !waits(next->first))
        ++next;
    if (next == m_queued.end()) {
        next = m_queued.begin();
        while (next != m_queued.end() && !waits(next->first))
            ++next;
    }
    if (next == m_queued.end())
        return m_jobs.end();
    const uintptr_t view = next->first;
    return std::find_if(m_jobs.begin(), m_jobs.end(), [view](const CJob& job) { return job.view == view; });
}

void CWkeFetcher::AddWorkerIfAllBusy()
{
    if (m_bStopping || m_workers.size() >= static_cast<size_t>(kMaxWorkers))
        return;
    int waiting = 0;  // views with a job and none running
    for (const auto& queued : m_queued)
        if (m_running.find(queued.first) == m_running.end())
            ++waiting;
    const int idle = static_cast<int>(m_workers.size()) - m_nRunning;
    if (waiting > idle)
        m_workers.emplace_back([this] { Run(); });
}

bool CWkeFetcher::IsWanted(uintptr_t view, unsigned request)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_bStopping)
        return false;
    const auto found = m_firstWanted.find(view);
    return found == m_firstWanted.end() || request >= found->second;
}

void CWkeFetcher::Run()
{
    for (;;) {
        CJob job;
        {
            std::unique_lock<std::mutex> guard(m_lock);
            m_wake.wait(guard, [this] { return m_bStopping || NextJob() != m_jobs.end(); });
            if (m_bStopping)
                return;
            const auto next = NextJob();
            job = *next;
            m_jobs.erase(next);
            if (--m_queued[job.view] == 0)
                m_queued.erase(job.view);
            ++m_running[job.view];
            ++m_nRunning;
            m_lastServed = job.view;
        }
        try {
            RunJob(job);
        } catch (...) {
            // Not even the failure could be reported: the answer is dropped, the worker goes on.
        }
        {
            std::lock_guard<std::mutex> guard(m_lock);
            --m_nRunning;
            if (--m_running[job.view] == 0)
                m_running.erase(job.view);
        }
        m_wake.notify_all();  // the view's next fetch may run now
    }
}

void CWkeFetcher::RunJob(const CJob& job)
{
    if (!IsWanted(job.view, job.request))
        return;
    std::unique_ptr<CFetchResult> result(new CFetchResult);
    result->view = job.view;
    result->request = job.request;
    result->image = job.image;
    result->url = job.url;
    result->finalUrl = job.url;
    try {
        const bool web = job.url.compare(0, 7, L"http://") == 0 || job.url.compare(0, 8, L"https://") == 0;
        if (job.deadline && ::GetTickCount64() >= job.deadline)
            GiveUp(*result);
        else if (web)
            Transfer(job, *result);
        else
            ReadFile(job, *result);
    } catch (const std::bad_alloc&) {
        // The answer did not fit in memory: its view is told so and the worker goes on.
        std::string().swap(result->body);
        result->redirect.clear();
        result->error = L"\x8A18\x61B6\x9AD4\x4E0D\x8DB3";  // out of memory
    }
    if (!IsWanted(job.view, job.request))
        return;
    if (::PostMessageW(m_hTarget, m_message, 0, reinterpret_cast<LPARAM>(result.get())))
        result.release();
}

void CWkeFetcher::Transfer(const CJob& job, CFetchResult& result)
{
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.error = L"the network library could not start";
        return;
    }
    CTransfer transfer { this, job.view, job.request, &result.body, job.image };
    char message[CURL_ERROR_SIZE] {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
    curl_easy_setopt(curl, CURLOPT_CAINFO, m_caBundle.c_str());
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Every redirect is seen here or by the page's view, and goes through the navigation policy.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Mozilla/5.0 (Windows) wke");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    std::wstring url = job.url;
    for (int hops = 0;; ++hops) {
        // A fetch with a deadline ends by it, whatever its hops.
        long timeout = kDeadlineMs;
        if (job.deadline) {
            const ULONGLONG now = ::GetTickCount64();
            if (now >= job.deadline) {
                GiveUp(result);
                break;
            }
            timeout = static_cast<long>(std::min<ULONGLONG>(job.deadline - now, kDeadlineMs));
        }
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeout);
        if (Ask(curl, url, transfer, message, result) == CURLE_OPERATION_TIMEDOUT && timeout < kDeadlineMs)
            result.late = true;
        if (!job.image || result.redirect.empty())
            break;
        // An image's redirect is followed here: each hop asks the policy, as a page's does.
        const std::wstring next = result.redirect;
        result.redirect.clear();
        if (!m_policy.AllowsFrom(url, next)) {
            result.refused = next;
            result.error = L"\x5716\x7247\x5C0E\x5411\x88AB\x62D2\x7D55";  // the image's redirect was refused
            break;
        }
        if (hops == kMaxRedirects) {
            result.error = L"\x91CD\x65B0\x5C0E\x5411\x904E\x591A";  // too many redirects
            break;
        }
        if (!IsWanted(job.view, job.request))
            break;
        url = next;
    }
    curl_easy_cleanup(curl);
}

void CWkeFetcher::ReadFile(const CJob& job, CFetchResult& result)
{
    FILE* file = _wfopen(job.url.c_str(), L"rb");
    if (!file) {
        result.error = L"\x7121\x6CD5\x958B\x555F\x6A94\x6848";  // the file cannot be opened
        return;
    }
    char buffer[65536];
    size_t n;
    // A byte past the bound, so that a page cut at the bound is known to be cut.
    const size_t bound = BoundOf(job.image) + 1;
    while (result.body.size() < bound
        && (n = std::fread(buffer, 1, std::min(sizeof buffer, bound - result.body.size()), file)) > 0)
        result.body.append(buffer, n);
    std::fclose(file);
    result.status = 200;
    // A file's type from its extension, as a server would send it.
    static const struct { const wchar_t* extension; const char* type; } kTypes[] = {
        { L".png", "image/png" }, { L".jpg", "image/jpeg" }, { L".jpeg", "image/jpeg" }, { L".gif", "image/gif" },
        { L".bmp", "image/bmp" }, { L".txt", "text/plain" },
    };
    const size_t dot = job.url.rfind(L'.');
    const std::wstring extension = dot == std::wstring::npos ? std::wstring() : job.url.substr(dot);
    result.contentType = "text/html";
    for (const auto& known : kTypes)
        if (_wcsicmp(extension.c_str(), known.extension) == 0)
            result.contentType = known.type;
}
