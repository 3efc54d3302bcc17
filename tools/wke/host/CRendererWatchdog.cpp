#include "CRendererWatchdog.h"

#include "CRendererProcess.h"

#include <psapi.h>

#include <algorithm>
#include <chrono>

namespace {

const DWORD kLookEveryMs = 100;

// Signed: a time set by another thread after the clock was read is not in the past.
bool Passed(DWORD since, DWORD now, DWORD span)
{
    return since != 0 && static_cast<LONG>(now - since) > static_cast<LONG>(span);
}

} // namespace

CRendererWatchdog::CRendererWatchdog(HWND hTarget, UINT message, DWORD timeScale)
    : m_hTarget(hTarget), m_message(message), m_nPageMs(kPageMs * std::max<DWORD>(timeScale, 1)),
      m_nAnswerMs(kAnswerMs * std::max<DWORD>(timeScale, 1))
{
    m_thread = std::thread([this] { Run(); });
}

CRendererWatchdog::~CRendererWatchdog()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bStopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
    m_reaped.clear();
}

void CRendererWatchdog::Watch(const std::shared_ptr<CRendererWatch>& watch)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_watched.push_back(watch);
}

void CRendererWatchdog::Reap(std::unique_ptr<CRendererProcess> renderer)
{
    if (!renderer)
        return;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_watched.erase(std::remove_if(m_watched.begin(), m_watched.end(),
            [&](const std::shared_ptr<CRendererWatch>& watch) { return watch->key == renderer->Key(); }),
            m_watched.end());
        m_reaped.push_back(std::move(renderer));
    }
    m_wake.notify_all();
}

// A renderer still starting has no process yet: only its times are looked at.
int CRendererWatchdog::Check(CRendererWatch& watch, DWORD now) const
{
    const HANDLE process = watch.process.load();
    if (process && ::WaitForSingleObject(process, 0) != WAIT_TIMEOUT)
        return static_cast<int>(Fault::Ended);
    if (Passed(watch.workSince.load(), now, m_nPageMs))
        return static_cast<int>(Fault::PageTime);
    // Under Wine another process's committed bytes may read as nothing: its resident set
    // counts too.
    PROCESS_MEMORY_COUNTERS_EX memory {};
    memory.cb = sizeof(memory);
    if (process
        && ::GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof(memory))
        && std::max({ memory.PrivateUsage, memory.PagefileUsage, memory.WorkingSetSize }) > kMemoryBytes)
        return static_cast<int>(Fault::Memory);
    if (watch.answered.load() < watch.sent.load() && Passed(watch.waitingSince.load(), now, m_nAnswerMs))
        return static_cast<int>(Fault::NoAnswer);
    return 0;
}

void CRendererWatchdog::Run()
{
    std::unique_lock<std::mutex> guard(m_lock);
    for (;;) {
        m_wake.wait_for(guard, std::chrono::milliseconds(kLookEveryMs),
            [this] { return m_bStopping || !m_reaped.empty(); });
        if (!m_reaped.empty()) {
            std::vector<std::unique_ptr<CRendererProcess>> reaped;
            reaped.swap(m_reaped);
            guard.unlock();
            reaped.clear();  // each ended and waited for
            guard.lock();
        }
        if (m_bStopping)
            return;
        const DWORD now = ::GetTickCount();
        for (auto watch = m_watched.begin(); watch != m_watched.end();) {
            const int fault = Check(**watch, now);
            if (fault == 0) {
                ++watch;
                continue;
            }
            // Ended here, so that a renderer that holds the machine stops at once; the view shows
            // its error page when the window takes the report, which comes before the end of the
            // renderer's pipe.
            // One still starting is ended by its view, which the report reaches.
            ::PostMessageW(m_hTarget, m_message, (*watch)->key, fault);
            if (const HANDLE process = (*watch)->process.load())
                ::TerminateProcess(process, 0xDEAD);
            watch = m_watched.erase(watch);
        }
    }
}
