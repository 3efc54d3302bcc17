/*
 * Runs page builds on one worker thread, started in the constructor. Build and Discard queue jobs
 * under the lock and wake the worker. The worker takes jobs first in, first out, and runs or frees
 * each one outside the lock. It posts each finished build's pointer to the target window with the
 * given message. Overtake turns a view's queued jobs into discards. The destructor stops the
 * worker before it takes another job, then frees the jobs left.
 */
#include "CPageBuilder.h"

#include "CPageBuild.h"

// m_worker is declared last, so the lock, condition and queue exist before the thread starts
// running.
CPageBuilder::CPageBuilder(HWND hTarget, UINT message)
    : m_hTarget(hTarget), m_message(message), m_worker([this] { Run(); })
{
}

CPageBuilder::~CPageBuilder()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bStopping = true;
    }
    m_wake.notify_all();
    m_worker.join();
    m_jobs.clear();
}

void CPageBuilder::Build(std::unique_ptr<CPageBuild> build, int width, int height)
{
    CJob job;
    job.build = std::move(build);
    job.width = width;
    job.height = height;
    Queue(std::move(job));
}

void CPageBuilder::Discard(std::unique_ptr<CPageBuild> build)
{
    if (!build)
        return;
    CJob job;
    job.build = std::move(build);
    job.discard = true;
    Queue(std::move(job));
}

void CPageBuilder::Overtake(uintptr_t view)
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (CJob& job : m_jobs) {
        if (job.build->View() == view)
            job.discard = true;
    }
}

void CPageBuilder::Queue(CJob job)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void CPageBuilder::Run()
{
    for (;;) {
        CJob job;
        {
            std::unique_lock<std::mutex> guard(m_lock);
            m_wake.wait(guard, [this] { return m_bStopping || !m_jobs.empty(); });
            if (m_bStopping)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        if (job.discard) {
            job.build.reset();
            continue;
        }
        job.build->Run(job.width, job.height);
        CPageBuild* finished = job.build.release();
        // If the post fails, no window will receive the pointer, so the build is deleted here.
        if (!::PostMessageW(m_hTarget, m_message, 0, reinterpret_cast<LPARAM>(finished)))
            delete finished;
    }
}
