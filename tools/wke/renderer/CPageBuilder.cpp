#include "CPageBuilder.h"

#include "CPageBuild.h"

#include <algorithm>
#include <chrono>

struct CPageBuilder::CJob {
    std::unique_ptr<CPageBuild> build;
    uintptr_t view { 0 };
    int width { 0 };
    int height { 0 };
    bool discard { false };  // only freed
    bool waited { false };   // a caller waits for it to be handed back...
    bool done { false };     // ...and it is: the build is the caller's
};

struct CPageBuilder::CShared {
    Hand hand;
    std::mutex lock;
    std::condition_variable wake;      // a job queued, or stopping
    std::condition_variable finished;  // a job waited for is done, or a worker ended
    std::deque<std::shared_ptr<CJob>> jobs;
    std::vector<std::shared_ptr<CJob>> running;
    size_t idle { 0 };   // workers waiting for a job
    size_t alive { 0 };  // workers not yet ended
    bool stopping { false };
};

namespace {

// A worker left running still has the module's code to run: it is never unloaded.
void KeepModuleLoaded()
{
    static const char anchor = 0;
    HMODULE self = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
        reinterpret_cast<LPCWSTR>(&anchor), &self);
}

const DWORD kLeaveMs = 1000;

} // namespace

CPageBuilder::CPageBuilder(Hand hand)
    : m_shared(std::make_shared<CShared>())
{
    m_shared->hand = std::move(hand);
}

CPageBuilder::~CPageBuilder()
{
    Leave(kLeaveMs);
}

void CPageBuilder::Build(std::unique_ptr<CPageBuild> build, int width, int height)
{
    const std::shared_ptr<CJob> job = std::make_shared<CJob>();
    job->view = build->View();
    job->build = std::move(build);
    job->width = width;
    job->height = height;
    Queue(job);
}

std::unique_ptr<CPageBuild> CPageBuilder::BuildWithin(std::unique_ptr<CPageBuild> build, int width, int height,
    DWORD milliseconds)
{
    const std::shared_ptr<CJob> job = std::make_shared<CJob>();
    job->view = build->View();
    job->build = std::move(build);
    job->width = width;
    job->height = height;
    job->waited = true;
    Queue(job);
    std::unique_lock<std::mutex> guard(m_shared->lock);
    if (m_shared->finished.wait_for(guard, std::chrono::milliseconds(milliseconds), [&] { return job->done; }))
        return std::move(job->build);
    job->waited = false;  // handed on when done
    return nullptr;
}

void CPageBuilder::Discard(std::unique_ptr<CPageBuild> build)
{
    if (!build)
        return;
    const std::shared_ptr<CJob> job = std::make_shared<CJob>();
    job->view = build->View();
    job->build = std::move(build);
    job->discard = true;
    Queue(job);
}

void CPageBuilder::Overtake(uintptr_t view)
{
    std::lock_guard<std::mutex> guard(m_shared->lock);
    for (const std::shared_ptr<CJob>& job : m_shared->jobs)
        if (job->view == view)
            job->discard = true;
    for (const std::shared_ptr<CJob>& job : m_shared->running)
        if (job->view == view)
            job->build->Work().Cancel();
}

// A job waits for an idle worker; a new one is started while there are fewer idle than jobs
// waiting, up to the cap.
void CPageBuilder::Queue(const std::shared_ptr<CJob>& job)
{
    bool start = false;
    {
        std::lock_guard<std::mutex> guard(m_shared->lock);
        if (m_shared->stopping)
            return;  // the build is freed with the job
        m_shared->jobs.push_back(job);
        start = m_shared->idle < m_shared->jobs.size() && m_workers.size() < kMaxWorkers;
        if (start)
            ++m_shared->alive;
    }
    if (start) {
        try {
            const std::shared_ptr<CShared> shared = m_shared;
            m_workers.emplace_back([shared] { Work(shared); });
        } catch (...) {
            // No thread to be had: the workers there are take the job in turn.
            std::lock_guard<std::mutex> guard(m_shared->lock);
            --m_shared->alive;
        }
    }
    m_shared->wake.notify_one();
}

void CPageBuilder::Work(const std::shared_ptr<CShared>& shared)
{
    std::unique_lock<std::mutex> guard(shared->lock);
    for (;;) {
        ++shared->idle;
        shared->wake.wait(guard, [&] { return shared->stopping || !shared->jobs.empty(); });
        --shared->idle;
        if (shared->stopping)
            break;
        const std::shared_ptr<CJob> job = std::move(shared->jobs.front());
        shared->jobs.pop_front();
        std::unique_ptr<CPageBuild> freed;
        if (job->discard) {
            freed = std::move(job->build);
        } else {
            shared->running.push_back(job);
            guard.unlock();
            job->build->Run(job->width, job->height);
            guard.lock();
            shared->running.erase(std::find(shared->running.begin(), shared->running.end(), job));
            if (job->build->WasCancelled() || shared->stopping) {
                freed = std::move(job->build);  // nobody wants it
            } else if (job->waited) {
                job->done = true;
                shared->finished.notify_all();
            } else {
                try {
                    shared->hand(std::move(job->build));
                } catch (...) {
                    // Out of memory: the build is freed, and its view waits for it in vain until
                    // the host's watchdog gives up on the page.
                }
            }
        }
        if (freed) {
            guard.unlock();
            freed.reset();
            guard.lock();
        }
    }
    --shared->alive;
    shared->finished.notify_all();
}

bool CPageBuilder::Leave(DWORD milliseconds)
{
    if (m_bLeft)
        return m_bEnded;
    m_bLeft = true;
    std::deque<std::shared_ptr<CJob>> waiting;
    {
        std::unique_lock<std::mutex> guard(m_shared->lock);
        m_shared->stopping = true;
        for (const std::shared_ptr<CJob>& job : m_shared->running)
            job->build->Work().Cancel();
        waiting.swap(m_shared->jobs);
        m_shared->wake.notify_all();
        m_bEnded = m_shared->finished.wait_for(guard, std::chrono::milliseconds(milliseconds),
            [&] { return m_shared->alive == 0; });
    }
    for (std::thread& worker : m_workers) {
        if (m_bEnded)
            worker.join();
        else
            worker.detach();
    }
    m_workers.clear();
    if (!m_bEnded)
        KeepModuleLoaded();
    return m_bEnded;
}
