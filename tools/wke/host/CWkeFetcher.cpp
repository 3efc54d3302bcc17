// libcurl brings in winsock2.h, which must come before windows.h.
#include <winsock2.h>

#include "CWkeFetcher.h"

#include "CFetchConnection.h"
#include "CRendererInbox.h"
#include "PageLimits.h"
#include "RendererProtocol.h"
#include "WkeText.h"

#include <curl/curl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <new>

const wchar_t CWkeFetcher::kTooLarge[] = L"\x7DB2\x9801\x904E\x5927";  // too large
const wchar_t CWkeFetcher::kPastPageBudget[] = L"\x7DB2\x9801\x5716\x7247\x8D85\x904E\x4E0A\x9650";  // the page's pictures past their limit

namespace {

const int kWorkers = 2;        // started with the library
const int kMaxWorkers = 12;    // started as views wait
const int kPerView = 6;        // fetches of one view at a time, as a browser runs a host's
const int kMaxRedirects = 8;   // of an image, as of a page
// A wake the window's queue refused is posted again after this.
const std::chrono::milliseconds kRewake(20);
// A worker that found no memory to take its next job tries again after this.
const std::chrono::milliseconds kOutOfMemoryPause(10);

static_assert(CURL_LOCK_DATA_LAST <= 16, "a lock for each kind of data shared");

void LockShared(CURL*, curl_lock_data data, curl_lock_access, void* locks)
{
    static_cast<std::mutex*>(locks)[data].lock();
}

void UnlockShared(CURL*, curl_lock_data data, void* locks)
{
    static_cast<std::mutex*>(locks)[data].unlock();
}

bool IsWebAddress(const std::wstring& url)
{
    return url.compare(0, 7, L"http://") == 0 || url.compare(0, 8, L"https://") == 0;
}

// The CA bundle lies beside the program; a program run from elsewhere finds the library's.
std::string CaBundle()
{
    std::wstring bundle = ModuleFolder(nullptr) + L"curl-ca-bundle.crt";
    if (::GetFileAttributesW(bundle.c_str()) == INVALID_FILE_ATTRIBUTES) {
        HMODULE self = nullptr;
        ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(&kWorkers), &self);
        bundle = ModuleFolder(self) + L"curl-ca-bundle.crt";
    }
    return ToUtf8(bundle);
}

} // namespace

CWkeFetcher::CWkeFetcher(HWND hTarget, UINT message)
    : m_hTarget(hTarget), m_message(message), m_trust(CaBundle())
{
    // The workers' TLS sessions are shared: a connection a worker opens to a host another worker
    // has met resumes its session instead of a whole handshake.
    m_share = curl_share_init();
    if (m_share) {
        curl_share_setopt(m_share, CURLSHOPT_LOCKFUNC, LockShared);
        curl_share_setopt(m_share, CURLSHOPT_UNLOCKFUNC, UnlockShared);
        curl_share_setopt(m_share, CURLSHOPT_USERDATA, static_cast<std::mutex*>(m_shareLocks));
        curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    }
    m_workers.reserve(kMaxWorkers);
    // Workers that cannot start now are started as views wait.
    try {
        for (int i = 0; i < kWorkers; ++i)
            m_workers.emplace_back([this] { Run(); });
    } catch (...) {
    }
}

CWkeFetcher::~CWkeFetcher()
{
    if (!m_bStopped)
        Stop(INFINITE);
    if (m_share)
        curl_share_cleanup(m_share);
}

bool CWkeFetcher::Stop(DWORD milliseconds)
{
    m_bStopped = true;
    bool ended = true;
    {
        std::unique_lock<std::mutex> guard(m_lock);
        m_bStopping = true;
        m_wake.notify_all();
        m_clockWake.notify_all();
        const auto none = [this] { return m_nAlive == 0; };
        if (milliseconds == INFINITE)
            m_ended.wait(guard, none);
        else
            ended = m_ended.wait_for(guard, std::chrono::milliseconds(milliseconds), none);
    }
    if (m_clock.joinable())
        ended ? m_clock.join() : m_clock.detach();
    for (std::thread& worker : m_workers)
        ended ? worker.join() : worker.detach();
    return ended;
}

CWkeFetcher::CAlive::CAlive(CWkeFetcher& fetcher) : m_fetcher(fetcher)
{
    std::lock_guard<std::mutex> guard(m_fetcher.m_lock);
    ++m_fetcher.m_nAlive;
}

CWkeFetcher::CAlive::~CAlive()
{
    std::lock_guard<std::mutex> guard(m_fetcher.m_lock);
    --m_fetcher.m_nAlive;
    m_fetcher.m_ended.notify_all();
}

void CWkeFetcher::Fetch(uintptr_t view, unsigned request, const std::wstring& url, bool image)
{
    // Made before the lock: what a worker and the window then do with it needs no memory.
    CQueue entry(1);
    CFetchResult& job = entry.front().result;
    job.view = view;
    job.request = request;
    job.image = image;
    job.url = url;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const auto wanted = m_firstWanted.emplace(view, 0u).first;
        if (request < wanted->second)
            return;
        // A new page's pictures begin with the whole budget.
        if (image) {
            CPictureBudget& budget = m_pictureBudgets[view];
            if (budget.request < request)
                budget = CPictureBudget { request };
        }
        ++m_queued[view];
        m_jobs.splice(m_jobs.end(), entry);
        AddWorkerIfBusy();
    }
    m_wake.notify_one();
}

void CWkeFetcher::Remind(uintptr_t view, unsigned request, ULONGLONG at)
{
    CQueue entry(1);
    entry.front().result.view = view;
    entry.front().result.request = request;
    entry.front().result.reminder = true;
    entry.front().at = at;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const auto wanted = m_firstWanted.emplace(view, 0u).first;
        if (request < wanted->second || m_bStopping)
            return;
        if (!m_clock.joinable())
            m_clock = std::thread([this] { RunClock(); });
        m_reminders.splice(m_reminders.end(), entry);
    }
    m_clockWake.notify_one();
}

// Reached from a view's destructor: it makes nothing, unless the view has no entry yet, which
// may then be left unmade (the view has nothing to drop).
void CWkeFetcher::Cancel(uintptr_t view, unsigned request)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto wanted = m_firstWanted.find(view);
    if (wanted == m_firstWanted.end()) {
        try {
            wanted = m_firstWanted.emplace(view, 0u).first;
        } catch (...) {
            return;
        }
    }
    wanted->second = std::max(wanted->second, request);
    const unsigned first = wanted->second;
    const auto stale = [&](const CEntry& entry) { return entry.result.view == view && entry.result.request < first; };
    m_jobs.remove_if(stale);
    m_finished.remove_if(stale);
    m_reminders.remove_if(stale);
    const auto budget = m_pictureBudgets.find(view);
    if (budget != m_pictureBudgets.end() && budget->second.request < first)
        m_pictureBudgets.erase(budget);
    const auto queued = m_queued.find(view);
    if (queued == m_queued.end())
        return;
    queued->second = static_cast<int>(std::count_if(m_jobs.begin(), m_jobs.end(),
        [view](const CEntry& entry) { return entry.result.view == view; }));
    if (queued->second == 0)
        m_queued.erase(queued);
}

bool CWkeFetcher::IsWanted(uintptr_t view, unsigned request)
{
    std::lock_guard<std::mutex> guard(m_lock);
    return IsWantedLocked(view, request);
}

bool CWkeFetcher::IsWantedLocked(uintptr_t view, unsigned request) const
{
    if (m_bStopping)
        return false;
    const auto found = m_firstWanted.find(view);
    return found == m_firstWanted.end() || request >= found->second;
}

bool CWkeFetcher::ChargePicture(uintptr_t view, unsigned request, uint64_t needed, uint64_t& charged)
{
    if (needed <= charged)
        return true;
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_pictureBudgets.find(view);
    if (found == m_pictureBudgets.end() || found->second.request != request) {
        charged = 0;  // a page no longer wanted: its budget, and what was taken of it, are gone
        return false;
    }
    // Those under way share what is left; once one did not fit, no other begins while the others
    // hold as much. The refused picture's own bytes are given back first, under the same lock: the
    // mark is of what stays held, never of what was asked.
    CPictureBudget& budget = found->second;
    if (needed - charged > RendererProtocol::kMaxPageImageBytes - budget.used) {
        budget.used -= std::min(charged, budget.used);
        charged = 0;
        budget.fullAt = std::min(budget.fullAt, budget.used);
        return false;
    }
    budget.used += needed - charged;
    charged = needed;
    return true;
}

void CWkeFetcher::GiveBackPicture(uintptr_t view, unsigned request, uint64_t bytes) noexcept
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_pictureBudgets.find(view);
    if (found != m_pictureBudgets.end() && found->second.request == request)
        found->second.used -= std::min(bytes, found->second.used);
}

bool CWkeFetcher::IsPastPageBudget(const CFetchResult& job)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_pictureBudgets.find(job.view);
    return found != m_pictureBudgets.end() && found->second.request == job.request
        && found->second.used >= found->second.fullAt;
}

bool CWkeFetcher::TakeFinished(CFetchResult& result)
{
    CQueue taken;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_nWindowSeen = ::GetTickCount64();
        if (m_finished.empty()) {
            m_bWakePosted = false;
            return false;
        }
        taken.splice(taken.end(), m_finished, m_finished.begin());
    }
    result = std::move(taken.front().result);
    return true;
}

void CWkeFetcher::Finished(CQueue& done)
{
    m_finished.splice(m_finished.end(), done);
    WakeWindow();
}

// One wake at a time: the window takes everything that waits when it comes, or comes back for
// what it left. A wake the window's queue refused, or one it has not come for in a while, is
// posted again by the clock.
void CWkeFetcher::WakeWindow()
{
    if (m_bWakePosted || m_finished.empty())
        return;
    m_bWakePosted = ::PostMessageW(m_hTarget, m_message, 0, 0) != FALSE;
    m_nWindowSeen = ::GetTickCount64();
    if (!m_clock.joinable()) {
        try {
            m_clock = std::thread([this] { RunClock(); });
        } catch (...) {
            // The next fetch that finishes posts again.
        }
    }
    m_clockWake.notify_one();
}

// A view runs a few fetches at a time, and the views take turns: a view that already runs one
// leaves the last worker the pool may have to views that run none.
bool CWkeFetcher::MayStart(uintptr_t view) const
{
    const auto running = m_running.find(view);
    if (running == m_running.end())
        return true;
    if (running->second >= kPerView)
        return false;
    const int idle = static_cast<int>(m_workers.size()) - m_nRunning;
    return m_workers.size() < static_cast<size_t>(kMaxWorkers) || idle >= 2;
}

CWkeFetcher::CQueue::iterator CWkeFetcher::NextJob()
{
    auto next = m_queued.upper_bound(m_lastServed);
    while (next != m_queued.end() && !MayStart(next->first))
        ++next;
    if (next == m_queued.end()) {
        next = m_queued.begin();
        while (next != m_queued.end() && !MayStart(next->first))
            ++next;
    }
    if (next == m_queued.end())
        return m_jobs.end();
    const uintptr_t view = next->first;
    return std::find_if(m_jobs.begin(), m_jobs.end(), [view](const CEntry& entry) { return entry.result.view == view; });
}

void CWkeFetcher::AddWorkerIfBusy()
{
    if (m_bStopping || m_workers.size() >= static_cast<size_t>(kMaxWorkers))
        return;
    int waiting = 0;  // fetches that could start, of every view
    for (const auto& queued : m_queued) {
        const auto running = m_running.find(queued.first);
        const int started = running == m_running.end() ? 0 : running->second;
        waiting += std::min(queued.second, std::max(kPerView - started, 0));
    }
    const int idle = static_cast<int>(m_workers.size()) - m_nRunning;
    if (waiting <= idle)
        return;
    try {
        m_workers.emplace_back([this] { Run(); });
    } catch (...) {
        // The workers there are serve the views in turn.
    }
}

// Out of memory ends the fetch it hit, reported to its view; between fetches the worker waits a
// moment and goes on.
void CWkeFetcher::Run()
{
    const CAlive alive(*this);
    CFetchConnection connection(*this, m_trust, m_share);
    // One worker reads the CA bundle while the first page is read, so that its pictures find the
    // TLS set-up ready; the others serve what needs none meanwhile.
    bool readAhead = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        readAhead = !m_bTrustReadAhead;
        m_bTrustReadAhead = true;
    }
    if (readAhead)
        m_trust.Store();
    for (;;) {
        try {
            if (!RunNext(connection))
                return;
        } catch (...) {
            std::unique_lock<std::mutex> guard(m_lock);
            if (m_wake.wait_for(guard, kOutOfMemoryPause, [this] { return m_bStopping; }))
                return;
        }
    }
}

bool CWkeFetcher::RunNext(CFetchConnection& connection)
{
    CQueue job;
    {
        std::unique_lock<std::mutex> guard(m_lock);
        m_wake.wait(guard, [this] { return m_bStopping || NextJob() != m_jobs.end(); });
        if (m_bStopping)
            return false;
        const auto next = NextJob();
        const uintptr_t view = next->result.view;
        ++m_running[view];  // the one step that may need memory: nothing is taken before it
        job.splice(job.end(), m_jobs, next);
        const auto queued = m_queued.find(view);
        if (queued != m_queued.end() && --queued->second <= 0)
            m_queued.erase(queued);
        ++m_nRunning;
        m_lastServed = view;
        AddWorkerIfBusy();
    }
    CFetchResult& result = job.front().result;
    RunJob(result, connection);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        --m_nRunning;
        const auto running = m_running.find(result.view);
        if (running != m_running.end() && --running->second <= 0)
            m_running.erase(running);
        if (IsWantedLocked(result.view, result.request))
            Finished(job);
    }
    m_wake.notify_one();  // a fetch the finished one held back may run now
    return true;
}

void CWkeFetcher::RunClock()
{
    const CAlive alive(*this);
    try {
        std::unique_lock<std::mutex> guard(m_lock);
        while (!m_bStopping) {
            const ULONGLONG now = ::GetTickCount64();
            ULONGLONG next = ULLONG_MAX;
            for (auto reminder = m_reminders.begin(); reminder != m_reminders.end();) {
                const auto current = reminder++;
                if (current->at <= now)
                    m_finished.splice(m_finished.end(), m_reminders, current);
                else
                    next = std::min(next, current->at);
            }
            WakeWindow();
            if (!m_bWakePosted && !m_finished.empty())
                next = std::min<ULONGLONG>(next, now + kRewake.count());
            // A window that left fetches for later and is held back from coming for them (a
            // program whose own posted messages never let its timers come) is woken again.
            if (m_bWakePosted && !m_finished.empty()) {
                if (m_nWindowSeen + CRendererInbox::kOverlookedMs <= now) {
                    ::PostMessageW(m_hTarget, m_message, 0, 0);
                    m_nWindowSeen = now;
                }
                next = std::min<ULONGLONG>(next, m_nWindowSeen + CRendererInbox::kOverlookedMs);
            }
            if (next == ULLONG_MAX)
                m_clockWake.wait(guard);
            else
                m_clockWake.wait_for(guard, std::chrono::milliseconds(next - now));
        }
    } catch (...) {
        // No wait fails but the clock's own: reminders are then left to the fetches that finish.
    }
}

void CWkeFetcher::RunJob(CFetchResult& job, CFetchConnection& connection)
{
    try {
        job.finalUrl = job.url;
        if (!IsWanted(job.view, job.request))
            return;
        if (job.image && IsPastPageBudget(job)) {
            job.error = kPastPageBudget;
            return;
        }
        if (IsWebAddress(job.url))
            Transfer(job, connection);
        else
            ReadFile(job);
    } catch (...) {
        // The answer did not fit in memory (or the transfer failed otherwise): its view is told so
        // and the worker goes on.
        std::string().swap(job.body);
        std::wstring().swap(job.redirect);
        try {
            job.error = L"\x8A18\x61B6\x9AD4\x4E0D\x8DB3";  // out of memory
        } catch (...) {
        }
    }
}

void CWkeFetcher::Transfer(CFetchResult& job, CFetchConnection& connection)
{
    std::wstring url = job.url;
    CFetchConnection::CTimes times = CFetchConnection::StartTimes();
    for (int hops = 0;; ++hops) {
        connection.Ask(url, job, times);
        if (!job.image || job.redirect.empty())
            return;
        // An image's redirect is followed here: each hop asks the policy, as a page's does.
        const std::wstring next = job.redirect;
        job.redirect.clear();
        if (!m_policy.AllowsFrom(url, next)) {
            job.refused = next;
            job.error = L"\x5716\x7247\x5C0E\x5411\x88AB\x62D2\x7D55";  // the image's redirect was refused
            return;
        }
        if (hops == kMaxRedirects) {
            job.error = L"\x91CD\x65B0\x5C0E\x5411\x904E\x591A";  // too many redirects
            return;
        }
        if (!IsWanted(job.view, job.request))
            return;
        url = next;
    }
}

// A local picture takes its size from its page's budget before it is read, as one from the
// network takes its declared length, and gives it back when it fails.
void CWkeFetcher::ReadFile(CFetchResult& job)
{
    FILE* file = _wfopen(job.url.c_str(), L"rb");
    if (!file) {
        job.error = L"\x7121\x6CD5\x958B\x555F\x6A94\x6848";  // the file cannot be opened
        return;
    }
    uint64_t charged = 0;
    try {
        ReadFileWithin(job, file, charged);
    } catch (...) {
        std::fclose(file);
        GiveBackPicture(job.view, job.request, charged);
        throw;
    }
    std::fclose(file);
    if (!job.error.empty())
        GiveBackPicture(job.view, job.request, charged);
}

void CWkeFetcher::ReadFileWithin(CFetchResult& job, FILE* file, uint64_t& charged)
{
    const size_t bound = job.image ? RendererProtocol::kMaxImageBytes : PageLimits::kMaxPageBytes;
    // An image past its bound fails unread, as one from the network does.
    struct _stat64 status {};
    if (job.image && _fstat64(_fileno(file), &status) == 0) {
        const uint64_t size = static_cast<uint64_t>(std::max<__int64>(status.st_size, 0));
        if (size > bound) {
            job.error = kTooLarge;
            return;
        }
        if (!ChargePicture(job.view, job.request, size, charged)) {
            job.error = kPastPageBudget;
            return;
        }
    }
    char buffer[65536];
    size_t n;
    // A byte past the bound, so that a page cut at the bound is known to be cut.
    while (job.body.size() <= bound
        && (n = std::fread(buffer, 1, std::min(sizeof buffer, bound + 1 - job.body.size()), file)) > 0)
        job.body.append(buffer, n);
    // A picture that grew past its bound, or past its page's budget, while it was read.
    if (job.image && job.body.size() > bound) {
        std::string().swap(job.body);
        job.error = kTooLarge;
        return;
    }
    if (job.image && !ChargePicture(job.view, job.request, job.body.size(), charged)) {
        std::string().swap(job.body);
        job.error = kPastPageBudget;
        return;
    }
    job.status = 200;
    // A file's type from its extension, as a server would send it.
    static const struct { const wchar_t* extension; const char* type; } kTypes[] = {
        { L".png", "image/png" }, { L".jpg", "image/jpeg" }, { L".jpeg", "image/jpeg" }, { L".gif", "image/gif" },
        { L".bmp", "image/bmp" }, { L".txt", "text/plain" },
    };
    const size_t dot = job.url.rfind(L'.');
    const std::wstring extension = dot == std::wstring::npos ? std::wstring() : job.url.substr(dot);
    job.contentType = "text/html";
    for (const auto& known : kTypes)
        if (_wcsicmp(extension.c_str(), known.extension) == 0)
            job.contentType = known.type;
}
