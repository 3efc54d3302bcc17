// Fetches pages and images off the user-interface thread: http/https through libcurl (verified
// against the program's CA bundle) and local files, images decoded by GDI+. Each finished fetch
// is posted to the library's message window, which hands it to its view on that window's thread.
#pragma once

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
    std::string body;
    std::string contentType;
    long status { 0 };      // HTTP status; 200 for a file read
    std::wstring error;     // empty on success
    int width { 0 };        // a decoded image: premultiplied BGRA, top-down
    int height { 0 };
    std::vector<uint32_t> pixels;
};

class CWkeFetcher {
public:
    // construction
    CWkeFetcher(HWND hTarget, UINT message);
    ~CWkeFetcher();
    CWkeFetcher(const CWkeFetcher&) = delete;
    CWkeFetcher& operator=(const CWkeFetcher&) = delete;

    // operations
    // url: http(s) address or a local path (file:/// addresses are handed over as paths).
    void Fetch(uintptr_t view, unsigned request, const std::wstring& url, bool image);
    // Drops every fetch of the view older than request (all of them with UINT_MAX); a running
    // transfer stops at its next progress check.
    void Cancel(uintptr_t view, unsigned request);
    bool IsWanted(uintptr_t view, unsigned request);

    static std::wstring FromUtf8(const std::string& text);
    static std::string ToUtf8(const std::wstring& text);

private:
    struct CJob {
        uintptr_t view;
        unsigned request;
        std::wstring url;
        bool image;
    };
    void Run();
    void Transfer(const CJob& job, CFetchResult& result);
    void ReadFile(const CJob& job, CFetchResult& result);
    static void Decode(CFetchResult& result);

    // state
    HWND m_hTarget { nullptr };
    UINT m_message { 0 };
    std::string m_caBundle;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<CJob> m_jobs;
    std::map<uintptr_t, unsigned> m_firstWanted;  // per view: requests below are dropped
    bool m_bStopping { false };
    std::vector<std::thread> m_workers;
};
