#include "CRendererWatchdog.h"

#include "CRendererProcess.h"
#include "CRendererWatch.h"

#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cwchar>
#include <new>
#include <string>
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

// Set only by the test that proves the library's end is bounded while the reaper waits for a
// renderer's start: the event named WKE_TEST_RENDERER_START_GATE and ".reaping" is set as the
// reaper begins to end a renderer.
void SayReapingForTest()
{
    wchar_t gate[64] {};
    if (::GetEnvironmentVariableW(L"WKE_TEST_RENDERER_START_GATE", gate, 56) == 0)
        return;
    if (HANDLE event = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, (std::wstring(gate) + L".reaping").c_str())) {
        ::SetEvent(event);
        ::CloseHandle(event);
    }
}

// A reaper left running still has the module's code to run: it is never unloaded.
void KeepModuleLoaded()
{
    static const char anchor = 0;
    HMODULE self = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
        reinterpret_cast<LPCWSTR>(&anchor), &self);
}

const DWORD kStopWaitMs = 1000;

} // namespace

struct CRendererWatchdog::CReaping {
    std::mutex lock;
    std::condition_variable wake;   // a renderer given, or stopping
    std::condition_variable ended;  // the reaping thread has ended
    // Given to Reap and not yet ended. Its capacity holds them and every renderer watched that is
    // still to be given (toReap), so that Reap never allocates.
    std::vector<std::unique_ptr<CRendererProcess>> reaped;
    size_t toReap { 0 };
    bool stopping { false };
    bool done { false };
    bool failsOnce { false };  // for a test: the reaper fails once
};

CRendererWatchdog::CRendererWatchdog(HWND hTarget, UINT message, DWORD timeScale)
    : m_hTarget(hTarget), m_message(message), m_nStartMs(kStartMs * std::max<DWORD>(timeScale, 1)),
      m_nPageMs(kPageMs * std::max<DWORD>(timeScale, 1)), m_nAnswerMs(kAnswerMs * std::max<DWORD>(timeScale, 1)),
      m_bFaultWakeFails(FailsForTest(L"fault-wake")), m_reaping(std::make_shared<CReaping>())
{
    m_reaping->failsOnce = FailsForTest(L"reaper");
    m_thread = std::thread([this] { Run(); });
    try {
        if (FailsForTest(L"reaper-start"))
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        const std::shared_ptr<CReaping> reaping = m_reaping;
        m_reaper = std::thread([reaping] { RunReaper(reaping); });
    } catch (...) {
        // A joinable thread may not be destroyed: the one started ends first.
        Stop(::GetTickCount() + kStopWaitMs);
        throw;
    }
}

CRendererWatchdog::~CRendererWatchdog()
{
    if (!m_bStopped)
        Stop(::GetTickCount() + kStopWaitMs);
}

// The watching thread's look is short: it is joined. The reaper may be ending a renderer whose
// start thread is still inside the system's process creation, for which there is no bound.
bool CRendererWatchdog::Stop(DWORD deadline)
{
    m_bStopped = true;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bStopping = true;
    }
    m_wake.notify_all();
    {
        std::lock_guard<std::mutex> guard(m_reaping->lock);
        m_reaping->stopping = true;
    }
    m_reaping->wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    if (!m_reaper.joinable())
        return true;
    bool ended = false;
    {
        std::unique_lock<std::mutex> guard(m_reaping->lock);
        const LONG left = static_cast<LONG>(deadline - ::GetTickCount());
        ended = m_reaping->ended.wait_for(guard, std::chrono::milliseconds(left > 0 ? left : 0),
            [this] { return m_reaping->done; });
    }
    if (ended) {
        m_reaper.join();
        return true;
    }
    m_reaper.detach();
    KeepModuleLoaded();
    return false;
}

void CRendererWatchdog::Watch(const std::shared_ptr<CRendererWatch>& watch)
{
    {
        std::lock_guard<std::mutex> guard(m_reaping->lock);
        m_reaping->reaped.reserve(m_reaping->reaped.size() + m_reaping->toReap + 1);
        ++m_reaping->toReap;
    }
    try {
        std::lock_guard<std::mutex> guard(m_lock);
        m_watched.push_back(watch);
    } catch (...) {
        std::lock_guard<std::mutex> guard(m_reaping->lock);
        --m_reaping->toReap;
        throw;
    }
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
    }
    {
        // Room was made when it was watched; one never watched is ended here (a bounded wait)
        // rather than allocate.
        std::lock_guard<std::mutex> guard(m_reaping->lock);
        if (m_reaping->reaped.size() < m_reaping->reaped.capacity()) {
            m_reaping->reaped.push_back(std::move(renderer));
            m_reaping->toReap -= m_reaping->toReap > 0 ? 1 : 0;
        }
    }
    if (!renderer)
        m_reaping->wake.notify_all();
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
    std::lock_guard<std::mutex> guard(m_reaping->lock);
    std::vector<std::unique_ptr<CRendererProcess>>& reaped = m_reaping->reaped;
    try {
        into.reserve(into.size() + reaped.size());
    } catch (...) {
        return;
    }
    for (std::unique_ptr<CRendererProcess>& renderer : reaped)
        into.push_back(std::move(renderer));
    reaped.clear();
}

void CRendererWatchdog::RunReaper(const std::shared_ptr<CReaping>& reaping)
{
    std::unique_lock<std::mutex> guard(reaping->lock);
    for (;;) {
        try {
            reaping->wake.wait(guard, [&] { return reaping->stopping || !reaping->reaped.empty(); });
            if (reaping->reaped.empty())
                break;
            if (reaping->failsOnce) {
                reaping->failsOnce = false;
                throw std::bad_alloc();
            }
            std::unique_ptr<CRendererProcess> reaped = std::move(reaping->reaped.back());
            reaping->reaped.pop_back();
            guard.unlock();
            SayReapingForTest();
            reaped.reset();  // ended and waited for
            guard.lock();
        } catch (...) {
            if (!guard.owns_lock())
                guard.lock();
        }
    }
    reaping->done = true;
    reaping->ended.notify_all();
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
