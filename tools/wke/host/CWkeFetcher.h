// Fetches pages and images off the user-interface thread: http/https through libcurl (verified
// against the program's CA bundle) and local files. A page's and an image's bytes are handed on
// as they came: the view's renderer reads the page in its charset and decodes the image. Finished
// fetches wait in the fetcher's own queue; the message posted to the library's window only wakes
// it, and the window takes what waits (TakeFinished) on its own thread, whoever woke it.
#pragma once

#include "CFetchTrust.h"
#include "CNavigationPolicy.h"

#include <windows.h>

#include <condition_variable>
#include <cstdio>
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef void CURLSH;
class CFetchConnection;

struct CFetchResult {
    uintptr_t view { 0 };
    unsigned request { 0 };
    bool image { false };
    // No fetch: the time the view asked to be reminded at (CWkeFetcher::Remind) has come.
    bool reminder { false };
    std::wstring url;       // as asked
    std::wstring finalUrl;  // after redirects
    std::wstring redirect;  // a page's answer that sends it elsewhere: the next address, not followed
    std::wstring refused;   // an image's redirect to an address the navigation policy refuses
    // As it came: the renderer reads a page in its charset and decodes an image. A page past the
    // page bound is read to a byte past it, from a file as from the network; an image past the
    // image bound is not read on: it fails as too large. An error's or a redirect's body, never
    // shown, is not read past its first bytes: it stays empty.
    std::string body;
    std::string contentType;
    long status { 0 };      // HTTP status; 200 for a file read
    std::wstring error;     // empty on success
};

class CWkeFetcher {
public:
    // An image past the image bound, from a file as from the network.
    static const wchar_t kTooLarge[];
    // A picture past what its page has left of its pictures' bytes
    // (RendererProtocol::kMaxPageImageBytes): it stops where it passed it, and once one has, the
    // page's pictures not yet begun are not fetched.
    static const wchar_t kPastPageBudget[];

    // construction
    CWkeFetcher(HWND hTarget, UINT message);
    ~CWkeFetcher();
    CWkeFetcher(const CWkeFetcher&) = delete;
    CWkeFetcher& operator=(const CWkeFetcher&) = delete;

    // operations
    // url: http(s) address or a local path (file:/// addresses are handed over as paths). A page's
    // redirect comes back as the answer (CFetchResult::redirect); an image's is followed where the
    // navigation policy allows it. Each fetch has its own times, to connect, between two bytes and
    // in all, from when a worker takes it, across all its hops. A view's images of one request
    // share their page's budget of bytes. A view runs a few fetches at a time, as a browser does, and
    // the views take turns; workers are started as views wait, up to a bound, and the last of
    // them is kept for a view that runs none: one page's slow answers never hold every worker.
    void Fetch(uintptr_t view, unsigned request, const std::wstring& url, bool image);
    // A reminder for the view's request (CFetchResult::reminder) waits with the finished fetches
    // from tick `at` (GetTickCount64) on, unless the request is dropped before.
    void Remind(uintptr_t view, unsigned request, ULONGLONG at);
    // Drops every fetch and reminder of the view older than request (all of them with UINT_MAX,
    // for good: a later call with a lower request keeps the higher threshold); a running transfer
    // stops at its next progress check. Makes nothing when the view fetched nothing before.
    void Cancel(uintptr_t view, unsigned request);
    bool IsWanted(uintptr_t view, unsigned request);
    // A picture of the view's request that holds `charged` bytes of its page's budget (its fetches
    // in flight share it) grows to hold `needed`. False when they do not fit in what is left: the
    // picture then holds nothing (charged is given back and made 0), and the request's pictures
    // still to begin are not fetched while the budget holds as much as it held then.
    bool ChargePicture(uintptr_t view, unsigned request, uint64_t needed, uint64_t& charged);
    // What a picture that failed, was cancelled or redirected had taken is given back.
    void GiveBackPicture(uintptr_t view, unsigned request, uint64_t bytes) noexcept;
    // On the window's thread: the first finished fetch or reminder, moved into result; false when
    // none waits. A window that leaves some for later stays woken: it comes back for them by
    // itself (and should it be held back, the clock wakes it again).
    bool TakeFinished(CFetchResult& result);
    // Stops the workers and the clock, waiting for them up to milliseconds (INFINITE: until they
    // have ended). False when one still runs then (a transfer between two of its progress
    // checks, a name still being looked up): the threads are left running, and the fetcher must
    // then be left to them, never destroyed. Once only; the destructor stops without a bound.
    bool Stop(DWORD milliseconds);

private:
    // Counts a thread of the fetcher's while its body runs, for Stop.
    class CAlive {
    public:
        explicit CAlive(CWkeFetcher& fetcher);
        ~CAlive();
        CAlive(const CAlive&) = delete;
        CAlive& operator=(const CAlive&) = delete;

    private:
        CWkeFetcher& m_fetcher;
    };

    struct CEntry {
        CFetchResult result;
        ULONGLONG at { 0 };  // a reminder's tick
    };
    // Entries move between the queues whole, so that handing a fetch on never needs memory.
    typedef std::list<CEntry> CQueue;
    // A view's pictures' bytes, for its latest request that fetches pictures.
    struct CPictureBudget {
        unsigned request { 0 };
        uint64_t used { 0 };
        // What the budget held once a picture that did not fit had given its own bytes back: the
        // pictures still to begin are not fetched while it holds as much. What others give back
        // lifts it; what was asked and refused never holds it.
        uint64_t fullAt { UINT64_MAX };
    };

    void Run();
    // Waits for the next job and runs it; false when the fetcher stops.
    bool RunNext(CFetchConnection& connection);
    // Hands due reminders over, and wakes the window again when a wake could not be posted or
    // the window has not come for what waits in a while.
    void RunClock();
    // The first job of the next view in turn (after the one served last) that may start, else the
    // end (under the lock).
    CQueue::iterator NextJob();
    bool MayStart(uintptr_t view) const;
    // Starts another worker when views wait for more than the idle workers (under the lock).
    void AddWorkerIfBusy();
    void RunJob(CFetchResult& job, CFetchConnection& connection);
    void Transfer(CFetchResult& job, CFetchConnection& connection);
    void ReadFile(CFetchResult& job);
    void ReadFileWithin(CFetchResult& job, FILE* file, uint64_t& charged);
    // A picture is not begun while its page's budget holds as much as when one did not fit.
    bool IsPastPageBudget(const CFetchResult& job);
    // Under the lock: the entry waits for the window, which is woken.
    void Finished(CQueue& done);
    void WakeWindow();
    bool IsWantedLocked(uintptr_t view, unsigned request) const;

    // state
    HWND m_hTarget { nullptr };
    UINT m_message { 0 };
    CFetchTrust m_trust;
    CURLSH* m_share { nullptr };
    std::mutex m_shareLocks[16];  // one for each kind of data shared
    // An image's redirect comes from the network, from which the policy allows no file: it needs
    // no program folder.
    const CNavigationPolicy m_policy { std::wstring() };
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_clockWake;
    CQueue m_jobs;
    CQueue m_finished;                            // for the window to take
    CQueue m_reminders;
    std::map<uintptr_t, unsigned> m_firstWanted;  // per view: requests below are dropped
    std::map<uintptr_t, int> m_running;           // per view: transfers the workers run
    std::map<uintptr_t, int> m_queued;            // per view: its jobs in m_jobs
    std::map<uintptr_t, CPictureBudget> m_pictureBudgets;
    int m_nRunning { 0 };                         // jobs the workers run, of every view
    uintptr_t m_lastServed { 0 };                 // the view whose job a worker took last
    bool m_bTrustReadAhead { false };             // a worker reads the CA bundle ahead of the first fetch
    bool m_bWakePosted { false };                 // the window is woken and has not found the queue empty
    ULONGLONG m_nWindowSeen { 0 };                // tick it was woken or last came for what waits
    bool m_bStopping { false };
    // Stop's: the threads whose bodies still run, and whether it has been called.
    std::condition_variable m_ended;
    int m_nAlive { 0 };
    bool m_bStopped { false };
    std::vector<std::thread> m_workers;
    std::thread m_clock;
};
