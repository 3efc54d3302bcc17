// The library's worker that reads and lays out large pages off the user-interface thread, one
// build at a time in the order given. Each finished build is posted to the library's message
// window, which hands it to its view (or drops it when the view has moved on or is gone). Pages
// a view lets go of are freed here too: freeing a large page's tree takes long as well.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class CPageBuild;
class CGdiContainer;

class CPageBuilder {
public:
    // construction
    CPageBuilder(HWND hTarget, UINT message);
    // Waits for the build that runs; the builds not begun are dropped.
    ~CPageBuilder();
    CPageBuilder(const CPageBuilder&) = delete;
    CPageBuilder& operator=(const CPageBuilder&) = delete;

    // operations
    void Build(std::unique_ptr<CPageBuild> build, int width, int height);
    // A page no view shows any more, freed on the worker.
    void Discard(std::unique_ptr<CPageBuild> build);
    // The view has moved on (another page, a stop, its end): its builds not yet begun are
    // freed without being run, so that a user going through large pages waits for the last only.
    void Overtake(uintptr_t view);

private:
    struct CJob {
        std::unique_ptr<CPageBuild> build;
        int width { 0 };
        int height { 0 };
        bool discard { false };
    };
    void Queue(CJob job);
    void Run();

    // state
    HWND m_hTarget { nullptr };
    UINT m_message { 0 };
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<CJob> m_jobs;
    bool m_bStopping { false };
    std::thread m_worker;
};
