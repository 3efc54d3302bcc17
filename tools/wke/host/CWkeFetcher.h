// Fetches pages and images off the user-interface thread: http/https through libcurl (verified
// against the program's CA bundle) and local files. A page's and an image's bytes are handed on
// as they came: the view's renderer reads the page in its charset and decodes the image. Each
// finished fetch is posted to the library's message window, which hands it to its view on that
// window's thread.
#pragma once

#include "CNavigationPolicy.h"

#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct CFetchResult {
    uintptr_t view { 0 };
    unsigned request { 0 };
    bool image { false };
    std::wstring url;       // as asked
    std::wstring finalUrl;  // after redirects
    std::wstring redirect;  // a page's answer that sends it elsewhere: the next address, not followed
    std::wstring refused;   // an image's redirect to an address the navigation policy refuses
    // As it came: the renderer reads a page in its charset and decodes an image. A page past the
    // page bound is read to a byte past it, from a file as from the network.
    std::string body;
    std::string contentType;
    long status { 0 };      // HTTP status; 200 for a file read
    std::wstring error;     // empty on success
    bool late { false };    // not fetched by its deadline: given up
};

class CWkeFetcher {
public:
    // construction
    CWkeFetcher(HWND hTarget, UINT message);
    ~CWkeFetcher();
    CWkeFetcher(const CWkeFetcher&) = delete;
    CWkeFetcher& operator=(const CWkeFetcher&) = delete;

    // operations
    // url: http(s) address or a local path (file:/// addresses are handed over as paths). A page's
    // redirect comes back as the answer (CFetchResult::redirect); an image's is followed where the
    // navigation policy allows it. Views are served in turn, one fetch of each at a time, by as
    // many workers as views wait (up to a bound): views whose answers stall hold one worker each,
    // and the others go on. deadline: a GetTickCount64 by which the fetch is given up (late), or
    // 0; one that waited past it is given up unasked.
    void Fetch(uintptr_t view, unsigned request, const std::wstring& url, bool image, ULONGLONG deadline = 0);
    // Drops every fetch of the view older than request (all of them with UINT_MAX, for good: a
    // later call with a lower request keeps the higher threshold); a running transfer stops at
    // its next progress check.
    void Cancel(uintptr_t view, unsigned request);
    bool IsWanted(uintptr_t view, unsigned request);

private:
    struct CJob {
        uintptr_t view;
        unsigned request;
        std::wstring url;
        bool image;
        ULONGLONG deadline;
    };
    void Run();
    // The first job of the next view in turn (after the one served last) that has no fetch
    // running, else the end (under the lock).
    std::deque<CJob>::iterator NextJob();
    // Starts another worker when every one is busy and a view waits (under the lock).
    void AddWorkerIfAllBusy();
    void RunJob(const CJob& job);
    void Transfer(const CJob& job, CFetchResult& result);
    void ReadFile(const CJob& job, CFetchResult& result);

    // state
    HWND m_hTarget { nullptr };
    UINT m_message { 0 };
    std::string m_caBundle;
    // An image's redirect comes from the network, from which the policy allows no file: it needs
    // no program folder.
    const CNavigationPolicy m_policy { std::wstring() };
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<CJob> m_jobs;
    std::map<uintptr_t, unsigned> m_firstWanted;  // per view: requests below are dropped
    std::map<uintptr_t, int> m_running;           // per view: transfers the workers run
    std::map<uintptr_t, int> m_queued;            // per view: its jobs in m_jobs
    int m_nRunning { 0 };                         // jobs the workers run, of every view
    uintptr_t m_lastServed { 0 };                 // the view whose job a worker took last
    bool m_bStopping { false };
    std::vector<std::thread> m_workers;
};
