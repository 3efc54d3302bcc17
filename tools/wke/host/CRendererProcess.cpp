#include "CRendererProcess.h"

#include "RendererProtocol.h"
#include "WkeText.h"

#include <vector>

namespace {

using namespace RendererProtocol;

const wchar_t kRendererFile[] = L"wkerender.exe";
const DWORD kEndWaitMs = 1000;

// The renderer lies beside the library, wherever the program that loaded it is.
std::wstring RendererPath()
{
    HMODULE self = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        kRendererFile, &self);
    return ModuleFolder(self) + kRendererFile;
}

// An owned handle, closed on every road out of Start.
struct CHandle {
    HANDLE h { nullptr };
    ~CHandle()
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

} // namespace

std::unique_ptr<CRendererProcess> CRendererProcess::Start(const std::wstring& programFolder, HWND hTarget,
    UINT message, uintptr_t key, std::wstring& error)
{
    // The renderer's ends are inheritable; the host's are not.
    SECURITY_ATTRIBUTES inherit { sizeof(inherit), nullptr, TRUE };
    CHandle commandsRead, commandsWrite, messagesRead, messagesWrite, host;
    if (!::CreatePipe(&commandsRead.h, &commandsWrite.h, &inherit, 1 << 16)
        || !::CreatePipe(&messagesRead.h, &messagesWrite.h, &inherit, 1 << 16)) {
        error = LastError(L"the renderer's pipes cannot be made");
        return nullptr;
    }
    ::SetHandleInformation(commandsWrite.h, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(messagesRead.h, HANDLE_FLAG_INHERIT, 0);
    if (!::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentProcess(), ::GetCurrentProcess(), &host.h,
            SYNCHRONIZE, TRUE, 0)) {
        error = LastError(L"the host's handle cannot be handed over");
        return nullptr;
    }

    std::unique_ptr<CRendererProcess> renderer(new CRendererProcess);
    renderer->m_watch->key = key;
    renderer->m_hJob = ::CreateJobObjectW(nullptr, nullptr);
    if (renderer->m_hJob) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
        ::SetInformationJobObject(renderer->m_hJob, JobObjectExtendedLimitInformation, &limits, sizeof(limits));
    }

    const std::wstring path = RendererPath();
    std::wstring commandLine = L"\"" + path + L"\" " + std::to_wstring(kVersion) + L" "
        + std::to_wstring(reinterpret_cast<uintptr_t>(commandsRead.h)) + L" "
        + std::to_wstring(reinterpret_cast<uintptr_t>(messagesWrite.h)) + L" "
        + std::to_wstring(reinterpret_cast<uintptr_t>(host.h));
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');

    // Only the three handles named are inherited, not whatever else the program holds.
    HANDLE inherited[] = { commandsRead.h, messagesWrite.h, host.h };
    SIZE_T attributesBytes = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &attributesBytes);
    std::vector<char> attributesBuffer(attributesBytes);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributesBuffer.data());
    const bool listed = attributesBytes > 0 && ::InitializeProcThreadAttributeList(attributes, 1, 0, &attributesBytes)
        && ::UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited, sizeof(inherited),
            nullptr, nullptr);
    STARTUPINFOEXW startup {};
    startup.StartupInfo.cb = sizeof(startup);
    startup.lpAttributeList = listed ? attributes : nullptr;
    PROCESS_INFORMATION process {};
    const DWORD flags = CREATE_SUSPENDED | CREATE_NO_WINDOW | (listed ? EXTENDED_STARTUPINFO_PRESENT : 0);
    const BOOL started = ::CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, TRUE, flags, nullptr,
        nullptr, &startup.StartupInfo, &process);
    if (listed)
        ::DeleteProcThreadAttributeList(attributes);
    if (!started) {
        error = LastError(L"the renderer cannot be started");
        return nullptr;
    }
    renderer->m_hProcess = process.hProcess;
    renderer->m_nProcessId = process.dwProcessId;
    if (renderer->m_hJob)
        ::AssignProcessToJobObject(renderer->m_hJob, process.hProcess);
    ::ResumeThread(process.hThread);
    ::CloseHandle(process.hThread);
    ::DuplicateHandle(::GetCurrentProcess(), process.hProcess, ::GetCurrentProcess(), &renderer->m_watch->process,
        SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_QUERY_INFORMATION | PROCESS_VM_READ
            | PROCESS_TERMINATE, FALSE, 0);

    // The renderer's ends are its own now: the pipes end when it does.
    commandsRead.h = nullptr;
    messagesWrite.h = nullptr;
    ::CloseHandle(host.Release());
    ::CloseHandle(inherited[0]);
    ::CloseHandle(inherited[1]);
    renderer->m_pipe.reset(new CMessagePipe(messagesRead.Release(), commandsWrite.Release(), kMaxToHost));
    const std::shared_ptr<CRendererWatch> watch = renderer->m_watch;
    renderer->m_pipe->Start(
        [hTarget, message, key, watch](std::unique_ptr<CRendererMessage> received) {
            // Any message answers the commands up to its number; the wait starts again from it.
            watch->answered.store(received->Seq());
            watch->waitingSince.store(::GetTickCount());
            if (::PostMessageW(hTarget, message, key, reinterpret_cast<LPARAM>(received.get())))
                received.release();
        },
        [hTarget, message, key] { ::PostMessageW(hTarget, message, key, 0); });
    return renderer;
}

CRendererProcess::~CRendererProcess()
{
    Terminate();
    if (m_hProcess)
        ::WaitForSingleObject(m_hProcess, kEndWaitMs);
    if (m_pipe)
        m_pipe->StopWriting();
    m_pipe.reset();
    CloseSection();
    if (m_hProcess)
        ::CloseHandle(m_hProcess);
    if (m_hJob)
        ::CloseHandle(m_hJob);
}

void CRendererProcess::Terminate()
{
    if (m_pipe)
        m_pipe->StopWriting();
    if (m_hProcess && ::WaitForSingleObject(m_hProcess, 0) == WAIT_TIMEOUT)
        ::TerminateProcess(m_hProcess, 0);
}

void CRendererProcess::Send(const CRendererMessage& command, bool coalesce)
{
    const uint32_t seq = ++m_nSeq;
    // Nothing waited before: the renderer's time to answer starts now.
    if (m_watch->answered.load() >= m_watch->sent.load())
        m_watch->waitingSince.store(::GetTickCount());
    m_watch->sent.store(seq);
    m_pipe->Send(command, seq, coalesce);
}

void CRendererProcess::SendWork(const CRendererMessage& command)
{
    m_watch->workSince.store(::GetTickCount() | 1);  // 0 means none
    Send(command);
}

bool CRendererProcess::NewSection(int width, int height, uint64_t& remote, uint64_t& bytes)
{
    CloseSection();
    remote = 0;
    bytes = static_cast<uint64_t>(width) * height * 4;
    if (bytes == 0)
        return true;
    if (bytes > kMaxSectionBytes)
        return false;
    m_hSection = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, static_cast<DWORD>(bytes >> 32),
        static_cast<DWORD>(bytes), nullptr);
    if (!m_hSection)
        return false;
    m_pPixels = ::MapViewOfFile(m_hSection, FILE_MAP_READ, 0, 0, static_cast<SIZE_T>(bytes));
    HANDLE theirs = nullptr;
    if (!m_pPixels || !::DuplicateHandle(::GetCurrentProcess(), m_hSection, m_hProcess, &theirs,
            FILE_MAP_READ | FILE_MAP_WRITE, FALSE, 0)) {
        CloseSection();
        return false;
    }
    remote = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(theirs));
    return true;
}

void CRendererProcess::CloseSection()
{
    if (m_pPixels)
        ::UnmapViewOfFile(m_pPixels);
    m_pPixels = nullptr;
    if (m_hSection)
        ::CloseHandle(m_hSection);
    m_hSection = nullptr;
}
