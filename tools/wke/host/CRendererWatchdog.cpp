#include "CRendererWatchdog.h"

#include "CRendererProcess.h"
#include "CRendererWatch.h"

#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cwchar>
#include <new>
#include <system_error>

namespace {

const DWORD kLookEveryMs = 100;

// Under Wine another process's committed bytes may read as nothing: its resident set counts too.
SIZE_T MemoryOf(HANDLE process, bool peak)
{
    PROCESS_MEMORY_COUNTERS_EX memory {};
    memory.cb = sizeof(memory);
    if (!::GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof(memory)))
        return 0;
    if (peak)
        return std::max(memory.PeakPagefileUsage, memory.PeakWorkingSetSize);
    return std::max({ memory.PrivateUsage, memory.PagefileUsage, memory.WorkingSetSize });
}

// Set only by the tests that prove a failure on one of the watchdog's threads leaves the program
// going on: "reaper" fails the reaper once as it ends a renderer, "reaper-start" the reaper's
// start; and by the test that proves a fault's wake the window's queue refused is posted again:
// "fault-wake" refuses the first.
bool FailsForTest(const wchar_t* where)
{
    wchar_t value[16] {};
    return ::GetEnvironmentVariableW(L"WKE_TEST_HOST_THREAD_FAILS", value, 16) > 0 && std::wcscmp(value, where) == 0;
}

} // namespace

CRendererWatchdog::CRendererWatchdog(HWND hTarget, UINT message, DWORD timeScale)
    : m_hTarget(hTarget), m_message(message), m_nStartMs(kStartMs * std::max<DWORD>(timeScale, 1)),
      m_nPageMs(kPageMs * std::max<DWORD>(timeScale, 1)), m_nAnswerMs(kAnswerMs * std::max<DWORD>(timeScale, 1)),
      m_bReaperFails(FailsForTest(L"reaper")), m_bFaultWakeFails(FailsForTest(L"fault-wake"))
{
    m_thread = std::thread([this] { Run(); });
    try {
        if (FailsForTest(L"reaper-start"))
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        m_reaper = std::thread([this] { RunReaper(); });
    } catch (...) {
        // A joinable thread may not be destroyed: the one started ends first.
        Stop();
        throw;
    }
}

CRendererWatchdog::~CRendererWatchdog()
{
    Stop();
    m_reaped.clear();
}

void CRendererWatchdog::Stop()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bStopping = true;
    }
    m_wake.notify_all();
    m_reap.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    if (m_reaper.joinable())
        m_reaper.join();
}

void CRendererWatchdog::Watch(const std::shared_ptr<CRendererWatch>& watch)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_reaped.reserve(m_reaped.size() + m_nToReap + 1);
    m_watched.push_back(watch);
    ++m_nToReap;
}

void CRendererWatchdog::Reap(std::unique_ptr<CRendererProcess> renderer) noexcept
{
    if (!renderer)
        return;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const uintptr_t key = renderer->Key();
        m_watched.erase(std::remove_if(m_watched.begin(), m_watched.end(),
            [key](const std::shared_ptr<CRendererWatch>& watch) { return watch->Key() == key; }),
            m_watched.end());
        // Room was made when it was watched; one never watched is ended here (a bounded wait)
        // rather than allocate.
        if (m_reaped.size() < m_reaped.capacity()) {
            m_reaped.push_back(std::move(renderer));
            m_nToReap -= m_nToReap > 0 ? 1 : 0;
        }
    }
    if (!renderer)
        m_reap.notify_all();
}

bool CRendererWatchdog::TakeFault(uintptr_t& key, int& fault)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_faults.empty())
        return false;
    key = m_faults.front().key;
    fault = m_faults.front().fault;
    m_faults.pop_front();
    return true;
}

// Each renderer's end is bounded (its job ended, its pipe's blocked calls cancelled); the rest
// are ended at the watchdog's end. One at a time from the back, so that the room made for them
// stays. Nothing may leave the thread (the program would end): a turn that fails is tried again.
void CRendererWatchdog::TakeUnreaped(std::vector<std::unique_ptr<CRendererProcess>>& into) noexcept
{
    std::lock_guard<std::mutex> guard(m_lock);
    try {
        into.reserve(into.size() + m_reaped.size());
    } catch (...) {
        return;
    }
    for (std::unique_ptr<CRendererProcess>& renderer : m_reaped)
        into.push_back(std::move(renderer));
    m_reaped.clear();
}

void CRendererWatchdog::RunReaper()
{
    std::unique_lock<std::mutex> guard(m_lock);
    for (;;) {
        try {
            m_reap.wait(guard, [this] { return m_bStopping || !m_reaped.empty(); });
            if (m_reaped.empty())
                return;
            if (m_bReaperFails) {
                m_bReaperFails = false;
                throw std::bad_alloc();
            }
            std::unique_ptr<CRendererProcess> reaped = std::move(m_reaped.back());
            m_reaped.pop_back();
            guard.unlock();
            reaped.reset();  // ended and waited for
            guard.lock();
        } catch (...) {
            if (!guard.owns_lock())
                guard.lock();
        }
    }
}

// A renderer still starting has no process yet: only its times are looked at.
int CRendererWatchdog::Check(CRendererWatch& watch, DWORD now) const
{
    const HANDLE process = watch.Process();
    if (process && ::WaitForSingleObject(process, 0) != WAIT_TIMEOUT)
        // The system's limit ends a renderer that grew past it faster than the look below.
        return static_cast<int>(MemoryOf(process, true) > kMemoryBytes ? Fault::Memory : Fault::Ended);
    switch (watch.Check(now, m_nStartMs, m_nPageMs, m_nAnswerMs)) {
    case CRendererWatch::Late::Start: return static_cast<int>(Fault::Start);
    case CRendererWatch::Late::PageTime: return static_cast<int>(Fault::PageTime);
    case CRendererWatch::Late::NoAnswer: return static_cast<int>(Fault::NoAnswer);
    case CRendererWatch::Late::None: break;
    }
    if (process && MemoryOf(process, false) > kMemoryBytes)
        return static_cast<int>(Fault::Memory);
    return 0;
}

// Under m_lock.
void CRendererWatchdog::CheckAll()
{
    if (m_bFaultWakeLost)
        WakeForFaults();
    const DWORD now = ::GetTickCount();
    for (auto watch = m_watched.begin(); watch != m_watched.end();) {
        const int fault = Check(**watch, now);
        if (fault == 0) {
            (*watch)->Nudge(now);
            ++watch;
            continue;
        }
        // Ended here, so that a renderer that holds the machine stops at once; the view shows
        // its error page when the window takes the report, which it is woken for before the end
        // of the renderer's pipe. One still starting is ended by its view, which the report
        // reaches.
        m_faults.push_back(CFault { (*watch)->Key(), fault });
        WakeForFaults();
        if (const HANDLE process = (*watch)->Process())
            ::TerminateProcess(process, 0xDEAD);
        watch = m_watched.erase(watch);
    }
}

void CRendererWatchdog::WakeForFaults()
{
    const bool refused = m_bFaultWakeFails;
    m_bFaultWakeFails = false;
    m_bFaultWakeLost = !m_faults.empty() && (refused || !::PostMessageW(m_hTarget, m_message, 0, 0));
}

// Nothing may leave the thread (the program would end): a look that fails (out of memory) is
// tried again at the next.
void CRendererWatchdog::Run()
{
    std::unique_lock<std::mutex> guard(m_lock);
    while (!m_bStopping) {
        try {
            m_wake.wait_for(guard, std::chrono::milliseconds(kLookEveryMs), [this] { return m_bStopping; });
            if (m_bStopping)
                return;
            CheckAll();
        } catch (...) {
            if (!guard.owns_lock())
                guard.lock();
        }
    }
}
