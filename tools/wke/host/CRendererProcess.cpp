#include "CRendererProcess.h"

#include "CRendererWatchdog.h"
#include "RendererProtocol.h"
#include "WkeText.h"

#include <cwchar>
#include <new>
#include <system_error>
#include <vector>

namespace {

using namespace RendererProtocol;

// The job a process is made in, taken at creation from Windows 10 on (Wine takes it too); the
// build's headers name only what Windows 7 has.
const DWORD_PTR kJobListAttribute = 0x0002000D;

const wchar_t kRendererFile[] = L"wkerender.exe";
const DWORD kEndWaitMs = 1000;
// Whether the picture's section stays mapped whole: not where address space is short.
constexpr bool kKeepMapped = sizeof(void*) >= 8;

// The renderer lies beside the library, wherever the program that loaded it is.
std::wstring RendererPath()
{
    HMODULE self = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        kRendererFile, &self);
    return ModuleFolder(self) + kRendererFile;
}

// An owned handle, closed on every road out of a start.
struct COwnedHandle {
    HANDLE h { nullptr };
    ~COwnedHandle()
    {
        if (h)
            ::CloseHandle(h);
    }
    HANDLE Release()
    {
        HANDLE out = h;
        h = nullptr;
        return out;
    }
};

std::wstring LastError(const wchar_t* what)
{
    return std::wstring(what) + L" (" + std::to_wstring(::GetLastError()) + L")";
}

// Set only by the tests that prove the renderer's own watch on its host ends it without a job.
bool WithoutJob()
{
    return ::GetEnvironmentVariableW(L"WKE_TEST_RENDERER_WITHOUT_JOB", nullptr, 0) > 0;
}

// Set only by the tests that prove a failure on a host thread of the renderer's (out of memory)
// ends that renderer, not the program: "reader" fails the pipe's reader at the first message,
// "replay" the start thread as it hands over the commands that waited; and those that prove a
// start that fails ends in the error page at once: "starter" when the start thread cannot be
// made, "start-memory" when the start is out of memory.
bool FailsForTest(const wchar_t* where)
{
    wchar_t value[16] {};
    return ::GetEnvironmentVariableW(L"WKE_TEST_HOST_THREAD_FAILS", value, 16) > 0 && std::wcscmp(value, where) == 0;
}

// Set only by the test that proves the library's end is bounded while a renderer's start thread
// is still inside the system's process creation: the start thread waits here until the event
// WKE_TEST_RENDERER_START_GATE names is set.
void HeldForTest()
{
    wchar_t gate[64] {};
    if (::GetEnvironmentVariableW(L"WKE_TEST_RENDERER_START_GATE", gate, 64) == 0)
        return;
    if (HANDLE event = ::OpenEventW(SYNCHRONIZE, FALSE, gate)) {
        ::WaitForSingleObject(event, INFINITE);
        ::CloseHandle(event);
    }
}

// The system stops a renderer's commit at this, a little past the watchdog's bound, so a spike
// between two of its looks cannot take the machine; the watchdog's own look stays for systems
// that set no such limit.
const SIZE_T kJobMemoryBytes = CRendererWatchdog::kMemoryBytes + CRendererWatchdog::kMemoryBytes / 4;

// The window woken for what the inbox began to hold (wake), unless it was already.
void WakeWindow(bool wake, CRendererInbox& inbox, HWND hTarget, UINT message, uintptr_t key)
{
    if (wake && !::PostMessageW(hTarget, message, key, 0))
        inbox.WakeLost();
}

} // namespace

CRendererProcess::CRendererProcess(uintptr_t key, HWND hTarget, UINT message)
    : m_hTarget(hTarget), m_message(message), m_watch(std::make_shared<CRendererWatch>(key))
{
    // The inbox, not this object: the watch outlives it on the watchdog's thread.
    const std::shared_ptr<CRendererInbox> inbox = m_inbox;
    m_watch->SetNudge([inbox, hTarget, message, key](DWORD now) {
        if (inbox->Overlooked(now))
            ::PostMessageW(hTarget, message, key, 0);
    });
}

std::unique_ptr<CRendererProcess> CRendererProcess::Start(HWND hTarget, UINT message, uintptr_t key,
    std::wstring& error)
{
    if (FailsForTest(L"start-memory"))
        throw std::bad_alloc();
    std::unique_ptr<CRendererProcess> renderer(new CRendererProcess(key, hTarget, message));
    if (!renderer->MakePipes(error))
        return nullptr;
    renderer->m_started.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!renderer->m_started) {
        error = LastError(L"the renderer's start cannot be followed");
        return nullptr;
    }
    try {
        if (FailsForTest(L"starter"))
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        CRendererProcess* starting = renderer.get();
        renderer->m_starter = std::thread([starting] { starting->Launch(); });
    } catch (const std::system_error&) {
        error = L"the renderer's start thread cannot be made";
        return nullptr;
    }
    return renderer;
}

bool CRendererProcess::MakePipes(std::wstring& error)
{
    // The renderer's ends are inheritable; the host's are not.
    SECURITY_ATTRIBUTES inherit { sizeof(inherit), nullptr, TRUE };
    COwnedHandle commandsRead, commandsWrite, messagesRead, messagesWrite;
    if (!::CreatePipe(&commandsRead.h, &commandsWrite.h, &inherit, 1 << 16)
        || !::CreatePipe(&messagesRead.h, &messagesWrite.h, &inherit, 1 << 16)) {
        error = LastError(L"the renderer's pipes cannot be made");
        return false;
    }
    ::SetHandleInformation(commandsWrite.h, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(messagesRead.h, HANDLE_FLAG_INHERIT, 0);
    m_pipe.reset(new CMessagePipe(messagesRead.h, commandsWrite.h, kMaxToHost));
    messagesRead.Release();
    commandsWrite.Release();
    m_rendererCommands.reset(commandsRead.Release());
    m_rendererMessages.reset(messagesWrite.Release());
    return true;
}

// On the start thread: the process, on the pipes whose commands have waited for it. Nothing may
// leave the thread (the program would end): a failure anywhere (out of memory) ends the renderer,
// which its view hears as its end.
void CRendererProcess::Launch()
{
    try {
        HeldForTest();
        std::wstring error;
        const bool made = Spawn(error);
        std::lock_guard<std::mutex> guard(m_lock);
        if (!made && !m_bEnding) {
            m_startError.swap(error);
            SayEnded();
        }
        if (!made || m_bEnding)
            m_pipe->StopWriting();
        else if (FailsForTest(L"replay"))
            throw std::bad_alloc();
    } catch (...) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_pipe->StopWriting();
        if (m_hProcess)
            ::TerminateProcess(m_hProcess, 0);
        m_bStartOutOfMemory = m_startError.empty();
        SayEnded();
    }
    ::SetEvent(m_started.get());
}

// Said from the start thread's last catch too: nothing may leave it. Should even this fail, the
// watchdog's start time ends the renderer.
void CRendererProcess::SayEnded()
{
    try {
        WakeWindow(m_inbox->End(), *m_inbox, m_hTarget, m_message, m_watch->Key());
    } catch (...) {
    }
}

void CRendererProcess::Warn(const std::wstring& text)
{
    ::OutputDebugStringW((L"wke: " + text + L"\n").c_str());
    CRendererMessage warning(static_cast<uint32_t>(ToHost::Warning));
    std::string fields;
    for (const std::string& part : warning.PutText(L"wke: " + text).TakeParts())
        fields += part;
    const CRendererInbox::Put put
        = m_inbox->Add(std::unique_ptr<CRendererMessage>(new CRendererMessage(warning.Kind(), 0, std::move(fields))));
    WakeWindow(put == CRendererInbox::Put::Wake, *m_inbox, m_hTarget, m_message, m_watch->Key());
}

// Kill-on-close (the host's end ends the renderer), an unhandled fault ends it without a dialog,
// and its commit is limited where the system enforces it.
HANDLE CRendererProcess::MakeJob()
{
    if (WithoutJob())
        return nullptr;
    HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
    if (!job) {
        Warn(LastError(L"the renderer's job cannot be made"));
        return nullptr;
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE
        | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION | JOB_OBJECT_LIMIT_PROCESS_MEMORY;
    limits.ProcessMemoryLimit = kJobMemoryBytes;
    if (::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits)))
        return job;
    limits.BasicLimitInformation.LimitFlags &= ~JOB_OBJECT_LIMIT_PROCESS_MEMORY;
    limits.ProcessMemoryLimit = 0;
    if (::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits)))
        return job;
    // Without kill-on-close the job would not end the renderer with the host: the renderer's own
    // watch on its host is left to do it.
    Warn(LastError(L"the renderer's job cannot be given its limits"));
    ::CloseHandle(job);
    return nullptr;
}

// Made suspended in any case: where the system did not take the job at creation, the process is
// put in it before its first instruction.
void CRendererProcess::JoinJob(HANDLE process, bool listed)
{
    BOOL inJob = FALSE;
    if (listed && ::IsProcessInJob(process, m_hJob, &inJob) && inJob)
        return;
    if (!::AssignProcessToJobObject(m_hJob, process))
        Warn(LastError(L"the renderer cannot be put in its job; it ends with the host by its own watch"));
}

bool CRendererProcess::Spawn(std::wstring& error)
{
    COwnedHandle host;
    if (!::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentProcess(), ::GetCurrentProcess(), &host.h,
            SYNCHRONIZE, TRUE, 0)) {
        error = LastError(L"the host's handle cannot be handed over");
        return false;
    }
    const HANDLE commandsRead = m_rendererCommands.get();
    const HANDLE messagesWrite = m_rendererMessages.get();
    const HANDLE job = MakeJob();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_hJob = job;
    }

    const std::wstring path = RendererPath();
    std::wstring commandLine = L"\"" + path + L"\" " + std::to_wstring(kVersion) + L" "
        + std::to_wstring(reinterpret_cast<uintptr_t>(commandsRead)) + L" "
        + std::to_wstring(reinterpret_cast<uintptr_t>(messagesWrite)) + L" "
        + std::to_wstring(reinterpret_cast<uintptr_t>(host.h));
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');

    // Only the three handles named are inherited, not whatever else the program holds; the job
    // is the process's from its creation where the system takes it so.
    HANDLE inherited[] = { commandsRead, messagesWrite, host.h };
    HANDLE jobs[] = { job };
    SIZE_T attributesBytes = 0;
    ::InitializeProcThreadAttributeList(nullptr, 2, 0, &attributesBytes);
    std::vector<char> attributesBuffer(attributesBytes);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributesBuffer.data());
    const bool listed = attributesBytes > 0 && ::InitializeProcThreadAttributeList(attributes, 2, 0, &attributesBytes)
        && ::UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited, sizeof(inherited),
            nullptr, nullptr);
    const bool jobListed = listed && job
        && ::UpdateProcThreadAttribute(attributes, 0, kJobListAttribute, jobs, sizeof(jobs), nullptr,
            nullptr);
    STARTUPINFOEXW startup {};
    startup.StartupInfo.cb = sizeof(startup);
    startup.lpAttributeList = listed ? attributes : nullptr;
    PROCESS_INFORMATION process {};
    const DWORD flags = CREATE_SUSPENDED | CREATE_NO_WINDOW | (listed ? EXTENDED_STARTUPINFO_PRESENT : 0);
    const BOOL started = ::CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, TRUE, flags, nullptr,
        nullptr, &startup.StartupInfo, &process);
    if (listed)
        ::DeleteProcThreadAttributeList(attributes);
    // The renderer's ends are its own now (or no one's): the pipes end when it does.
    m_rendererCommands.reset();
    m_rendererMessages.reset();
    if (!started) {
        error = LastError(L"the renderer cannot be started");
        return false;
    }
    if (job)
        JoinJob(process.hProcess, jobListed);
    // An end asked for while the process was being made ends it before it runs; sections are
    // handed to it as their commands are written.
    bool ending = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_hProcess = process.hProcess;
        ending = m_bEnding;
    }
    if (ending || !m_pipe->SetTarget(process.hProcess)) {
        ::TerminateProcess(process.hProcess, 0);
        ::CloseHandle(process.hThread);
        error = LastError(L"the renderer's pictures cannot be handed to it");
        return false;
    }
    ::ResumeThread(process.hThread);
    ::CloseHandle(process.hThread);
    HANDLE watched = nullptr;
    ::DuplicateHandle(::GetCurrentProcess(), process.hProcess, ::GetCurrentProcess(), &watched,
        SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_QUERY_INFORMATION | PROCESS_VM_READ
            | PROCESS_TERMINATE, FALSE, 0);
    m_watch->SetProcess(watched);

    // The pipe's callbacks hold only what they use, never this object: a pipe thread the system
    // would not free may outlive it.
    const std::shared_ptr<CRendererWatch> watch = m_watch;
    const std::shared_ptr<CRendererInbox> inbox = m_inbox;
    const HWND hTarget = m_hTarget;
    const UINT message = m_message;
    const bool failReading = FailsForTest(L"reader");
    m_pipe->Start(
        [hTarget, message, watch, inbox, failReading](std::unique_ptr<CRendererMessage> received) {
            if (failReading)
                throw std::bad_alloc();
            // An answer to a command never sent, or more waiting than any renderer that waits for
            // its pictures to be taken has: the renderer is not what it should be, and ends.
            const bool hello = received->Kind() == static_cast<uint32_t>(ToHost::Hello);
            const CRendererInbox::Put put = watch->Received(received->Seq(), hello)
                ? inbox->Add(std::move(received)) : CRendererInbox::Put::Refused;
            WakeWindow(put == CRendererInbox::Put::Wake, *inbox, hTarget, message, watch->Key());
            if (put != CRendererInbox::Put::Refused)
                return true;
            if (const HANDLE process = watch->Process())
                ::TerminateProcess(process, 0xBAD);
            return false;
        },
        [hTarget, message, watch, inbox] { WakeWindow(inbox->End(), *inbox, hTarget, message, watch->Key()); });
    return true;
}

// The job first: the renderer and whatever it started end, so nothing of theirs holds the pipes;
// then the pipe, which cancels what another process holding its ends still blocks.
CRendererProcess::~CRendererProcess()
{
    Terminate();
    if (!m_bEnded)
        End(::GetTickCount() + kEndWaitMs);
    if (m_starter.joinable())
        m_starter.join();
    if (m_hJob)
        ::CloseHandle(m_hJob);
    m_pipe.reset();
    Unmap();
    if (m_hProcess)
        ::CloseHandle(m_hProcess);
}

void CRendererProcess::EndAll(std::vector<std::unique_ptr<CRendererProcess>>& renderers, DWORD ms)
{
    for (const std::unique_ptr<CRendererProcess>& renderer : renderers)
        renderer->Terminate();
    const DWORD deadline = ::GetTickCount() + ms;
    for (std::unique_ptr<CRendererProcess>& renderer : renderers)
        if (!renderer->End(deadline))
            (void)renderer.release();
    renderers.clear();
}

bool CRendererProcess::End(DWORD deadline)
{
    m_bEnded = true;
    const auto left = [deadline] {
        const LONG ms = static_cast<LONG>(deadline - ::GetTickCount());
        return ms > 0 ? static_cast<DWORD>(ms) : 0;
    };
    // Without a start thread nothing was started, and nobody would say the start is done.
    if (!m_starter.joinable())
        return true;
    if (::WaitForSingleObject(m_started.get(), left()) != WAIT_OBJECT_0)
        return false;
    if (m_hProcess)
        ::WaitForSingleObject(m_hProcess, left());
    m_pipe->End(deadline);
    return true;
}

std::wstring CRendererProcess::StartError() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_bStartOutOfMemory)
        return L"the renderer's start failed (out of memory)";
    return m_startError;
}

void CRendererProcess::Terminate()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_bEnding = true;
    if (m_pipe)
        m_pipe->StopWriting();
    if (m_hJob)
        ::TerminateJobObject(m_hJob, 0);
    if (m_hProcess && ::WaitForSingleObject(m_hProcess, 0) == WAIT_TIMEOUT)
        ::TerminateProcess(m_hProcess, 0);
}

void CRendererProcess::Taken()
{
    m_pipe->Taken();
}

uint32_t CRendererProcess::Send(CRendererMessage command)
{
    return Queue(std::move(command), CMessagePipe::Queueing::Plain);
}

void CRendererProcess::SendInput(CRendererMessage command, bool merged)
{
    Queue(std::move(command), merged ? CMessagePipe::Queueing::MergedInput : CMessagePipe::Queueing::Input);
}

// The page's time starts once the renderer has answered what is written before its command: the
// input dropped here is never written, so it is never waited for.
void CRendererProcess::SendWork(CRendererMessage command, bool newPage)
{
    const uint32_t seq = ++m_nSeq;
    m_watch->Sent(seq, true);
    if (newPage)
        m_watch->WorkFollows(m_pipe->DropInput());
    if (!m_pipe->Send(std::move(command), seq))
        m_watch->Stall();
}

// Refused: the renderer has not read its commands for so long that they reach a queue's bound;
// the watchdog ends it as one that does not answer. Counted as sent first: its answer may come
// before the call returns.
uint32_t CRendererProcess::Queue(CRendererMessage command, CMessagePipe::Queueing queueing, HANDLE section,
    uint64_t sectionBytes)
{
    const uint32_t seq = ++m_nSeq;
    m_watch->Sent(seq, false);
    if (!m_pipe->Send(std::move(command), seq, queueing, section, sectionBytes))
        m_watch->Stall();
    return seq;
}

bool CRendererProcess::Resize(int width, int height, uint32_t number)
{
    Unmap();
    CRendererMessage command(static_cast<uint32_t>(ToRenderer::Resize));
    command.PutInt(width).PutInt(height).Put(number);
    if (!ViewFits(width, height))
        return false;
    const uint64_t bytes = static_cast<uint64_t>(width) * height * 4;
    if (bytes == 0) {
        QueueLatest(std::move(command.Put64(0).Put64(0)), nullptr, 0);
        return true;
    }
    // The command owns the handle it hands over; the view keeps one of its own to read from.
    CHandle section(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE,
        static_cast<DWORD>(bytes >> 32), static_cast<DWORD>(bytes), nullptr));
    HANDLE kept = nullptr;
    if (!section || !::DuplicateHandle(::GetCurrentProcess(), section.get(), ::GetCurrentProcess(), &kept,
            FILE_MAP_READ, FALSE, 0))
        return false;
    m_section.reset(kept);
    m_nSectionWidth = width;
    m_nSectionBytes = bytes;
    if (kKeepMapped) {
        m_pPixels = ::MapViewOfFile(m_section.get(), FILE_MAP_READ, 0, 0, static_cast<SIZE_T>(bytes));
        if (!m_pPixels)
            return false;
    }
    QueueLatest(std::move(command), section.release(), bytes);
    return true;
}

// A resize still waiting takes the newer's size and section, and keeps its number: the renderer
// answers it in its place, before what was queued after it.
void CRendererProcess::QueueLatest(CRendererMessage command, HANDLE section, uint64_t sectionBytes)
{
    switch (m_pipe->ReplaceLatest(command, section, sectionBytes)) {
    case CMessagePipe::Replaced::Replaced:
        return;
    case CMessagePipe::Replaced::Refused:
        m_watch->Stall();
        return;
    case CMessagePipe::Replaced::None:
        Queue(std::move(command), CMessagePipe::Queueing::Latest, section, sectionBytes);
        return;
    }
}

bool CRendererProcess::ReadPicture(int top, int bottom,
    const std::function<void(const uint32_t* rows, int first)>& read) const
{
    const uint64_t rowBytes = static_cast<uint64_t>(m_nSectionWidth) * 4;
    if (!m_section || top < 0 || bottom <= top || static_cast<uint64_t>(bottom) * rowBytes > m_nSectionBytes)
        return false;
    if (m_pPixels) {
        read(static_cast<const uint32_t*>(m_pPixels) + static_cast<size_t>(top) * m_nSectionWidth, top);
        return true;
    }
    // A view's offset is a multiple of the system's allocation granularity.
    SYSTEM_INFO system {};
    ::GetSystemInfo(&system);
    const uint64_t from = static_cast<uint64_t>(top) * rowBytes;
    const uint64_t start = from - from % system.dwAllocationGranularity;
    const uint64_t end = static_cast<uint64_t>(bottom) * rowBytes;
    void* view = ::MapViewOfFile(m_section.get(), FILE_MAP_READ, static_cast<DWORD>(start >> 32),
        static_cast<DWORD>(start), static_cast<SIZE_T>(end - start));
    if (!view)
        return false;
    read(reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(view) + (from - start)), top);
    ::UnmapViewOfFile(view);
    return true;
}

void CRendererProcess::Unmap()
{
    if (m_pPixels)
        ::UnmapViewOfFile(m_pPixels);
    m_pPixels = nullptr;
    m_section.reset();
    m_nSectionWidth = 0;
    m_nSectionBytes = 0;
}
