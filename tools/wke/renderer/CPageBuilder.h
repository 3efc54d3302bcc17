// The library's workers that read and lay out pages off the user-interface thread. Builds run
// side by side on a small pool of threads, so that one page that takes long holds up no other
// view; a view's builds it has moved on from are cancelled where they run and dropped where they
// wait. A finished build is handed back to the caller that waits for it a short time, or handed
// on (from the worker) to the owner's hand, which takes it to its view (or drops it when the view
// has moved on or is gone). Pages a view lets go of are freed here too: freeing a large page's tree takes
// long as well.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CPageBuild;

class CPageBuilder {
public:
    // Threads at most: builds beyond wait for one of them.
    static const size_t kMaxWorkers = 4;

    // A finished build no caller waits for, on the worker that built it; a throw frees it.
    using Hand = std::function<void(std::unique_ptr<CPageBuild>)>;

    // construction
    explicit CPageBuilder(Hand hand);
    // Leaves the workers (Leave with a second's wait, unless done already); builds not begun are
    // freed here.
    ~CPageBuilder();
    CPageBuilder(const CPageBuilder&) = delete;
    CPageBuilder& operator=(const CPageBuilder&) = delete;

    // operations
    // The build runs on a worker and is handed on when done.
    void Build(std::unique_ptr<CPageBuild> build, int width, int height);
    // The build runs on a worker and is given back if it is done within the time; else null, and
    // it carries on and is handed on when done.
    std::unique_ptr<CPageBuild> BuildWithin(std::unique_ptr<CPageBuild> build, int width, int height,
        DWORD milliseconds);
    // A page no view shows any more, freed on a worker.
    void Discard(std::unique_ptr<CPageBuild> build);
    // The view has moved on (another page, a stop, its end): its builds not yet begun are freed
    // without being run, and those running are cancelled; none of them is handed back.
    void Overtake(uintptr_t view);
    // Stops the workers: builds running are cancelled, and the workers waited for up to
    // milliseconds. Returns false when one still runs (a build that does not see its cancel):
    // it is left to end on its own with what it holds, the module kept loaded for it, and the
    // caller must then keep whatever the builds it gave may still use (the fonts). Once only.
    bool Leave(DWORD milliseconds);

private:
    struct CJob;
    struct CShared;

    void Queue(const std::shared_ptr<CJob>& job);
    static void Work(const std::shared_ptr<CShared>& shared);

    // state
    // What the workers share with the builder; a worker left running keeps it.
    std::shared_ptr<CShared> m_shared;
    std::vector<std::thread> m_workers;
    bool m_bLeft { false };
    bool m_bEnded { true };  // every worker ended when left
};
