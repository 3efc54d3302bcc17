#include "app/CMessageLedger.h"
#include <algorithm>
#include <deque>
#include <mutex>
#include <vector>

namespace {

struct Entry
{
    HWND hWnd;
    UINT nMessage;
    WPARAM wParam;
    LPARAM lParam;

    bool operator==(const Entry& other) const
    {
        return hWnd == other.hWnd && nMessage == other.nMessage && wParam == other.wParam && lParam == other.lParam;
    }
};

struct GuardedWindow
{
    HWND hWnd;
    CMessageLedger::PFN_ISGUARDED pfnIsGuarded;
    DWORD dwThread;
};

struct ThreadHook
{
    DWORD dwThread;
    HHOOK hHook;
};

// Far more than a window ever has on its way; past it the oldest entry goes, so that the
// posts of a window that went before it took them cannot add up.
const size_t kMaxEntries = 4096;

std::mutex g_mutex;   // guards everything below
std::deque<Entry> g_entries;
std::vector<GuardedWindow> g_windows;
std::vector<ThreadHook> g_hooks;

// Called with g_mutex held.
bool IsGuardedLocked(HWND hWnd, UINT nMessage)
{
    return std::any_of(g_windows.begin(), g_windows.end(), [&](const GuardedWindow& window) {
        return window.hWnd == hWnd && window.pfnIsGuarded(nMessage);
    });
}

// Called with g_mutex held.
bool TakeLocked(const Entry& entry)
{
    const auto it = std::find(g_entries.begin(), g_entries.end(), entry);
    if (it == g_entries.end())
        return false;
    g_entries.erase(it);
    return true;
}

// Records a message to a guarded window; false for any other message, which needs none.
bool Record(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!IsGuardedLocked(hWnd, nMessage))
        return false;
    if (g_entries.size() >= kMaxEntries)
        g_entries.pop_front();
    g_entries.push_back({ hWnd, nMessage, wParam, lParam });
    return true;
}

void Forget(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    TakeLocked({ hWnd, nMessage, wParam, lParam });
}

// user32's own functions, which the modules' imports pointed at.
typedef BOOL(WINAPI* PFN_POST)(HWND, UINT, WPARAM, LPARAM);
typedef LRESULT(WINAPI* PFN_SEND)(HWND, UINT, WPARAM, LPARAM);
typedef LRESULT(WINAPI* PFN_SENDTIMEOUT)(HWND, UINT, WPARAM, LPARAM, UINT, UINT, PDWORD_PTR);

// Kept as numbers: an import slot holds a function's address as a number too.
ULONG_PTR g_nPostMessageW = 0;
ULONG_PTR g_nPostMessageA = 0;
ULONG_PTR g_nSendMessageW = 0;
ULONG_PTR g_nSendMessageA = 0;
ULONG_PTR g_nSendMessageTimeoutW = 0;
ULONG_PTR g_nSendMessageTimeoutA = 0;

BOOL PostRecorded(PFN_POST pfnPost, HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    const bool bRecorded = Record(hWnd, nMessage, wParam, lParam);
    const BOOL bPosted = pfnPost(hWnd, nMessage, wParam, lParam);
    if (!bPosted && bRecorded)
        Forget(hWnd, nMessage, wParam, lParam);
    return bPosted;
}

// A send is held while it is on its way: the window takes it when it comes from another
// thread (a direct call of the window's own thread needs none). Once the send returned it
// was taken or never will be.
LRESULT SendRecorded(PFN_SEND pfnSend, HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    const bool bRecorded = Record(hWnd, nMessage, wParam, lParam);
    const LRESULT lResult = pfnSend(hWnd, nMessage, wParam, lParam);
    if (bRecorded)
        Forget(hWnd, nMessage, wParam, lParam);
    return lResult;
}

LRESULT SendTimeoutRecorded(PFN_SENDTIMEOUT pfnSend, HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam,
    UINT fuFlags, UINT uTimeout, PDWORD_PTR pdwResult)
{
    const bool bRecorded = Record(hWnd, nMessage, wParam, lParam);
    const LRESULT lResult = pfnSend(hWnd, nMessage, wParam, lParam, fuFlags, uTimeout, pdwResult);
    // A send that timed out may still be taken later: only a send that was answered, or one
    // of this thread (a direct call), is done with its entry.
    if (bRecorded && (lResult != 0 || ::GetWindowThreadProcessId(hWnd, nullptr) == ::GetCurrentThreadId()))
        Forget(hWnd, nMessage, wParam, lParam);
    return lResult;
}

BOOL WINAPI ModulePostMessageW(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    return PostRecorded(reinterpret_cast<PFN_POST>(g_nPostMessageW), hWnd, nMessage, wParam, lParam);
}

BOOL WINAPI ModulePostMessageA(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    return PostRecorded(reinterpret_cast<PFN_POST>(g_nPostMessageA), hWnd, nMessage, wParam, lParam);
}

LRESULT WINAPI ModuleSendMessageW(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    return SendRecorded(reinterpret_cast<PFN_SEND>(g_nSendMessageW), hWnd, nMessage, wParam, lParam);
}

LRESULT WINAPI ModuleSendMessageA(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    return SendRecorded(reinterpret_cast<PFN_SEND>(g_nSendMessageA), hWnd, nMessage, wParam, lParam);
}

LRESULT WINAPI ModuleSendMessageTimeoutW(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam, UINT fuFlags,
    UINT uTimeout, PDWORD_PTR pdwResult)
{
    return SendTimeoutRecorded(reinterpret_cast<PFN_SENDTIMEOUT>(g_nSendMessageTimeoutW), hWnd, nMessage, wParam,
        lParam, fuFlags, uTimeout, pdwResult);
}

LRESULT WINAPI ModuleSendMessageTimeoutA(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam, UINT fuFlags,
    UINT uTimeout, PDWORD_PTR pdwResult)
{
    return SendTimeoutRecorded(reinterpret_cast<PFN_SENDTIMEOUT>(g_nSendMessageTimeoutA), hWnd, nMessage, wParam,
        lParam, fuFlags, uTimeout, pdwResult);
}

struct Interposed
{
    const char* pszName;
    ULONG_PTR* pnOriginal;
    ULONG_PTR nRecorded;
};

Interposed g_interposed[] = {
    { "PostMessageW", &g_nPostMessageW, reinterpret_cast<ULONG_PTR>(&ModulePostMessageW) },
    { "PostMessageA", &g_nPostMessageA, reinterpret_cast<ULONG_PTR>(&ModulePostMessageA) },
    { "SendMessageW", &g_nSendMessageW, reinterpret_cast<ULONG_PTR>(&ModuleSendMessageW) },
    { "SendMessageA", &g_nSendMessageA, reinterpret_cast<ULONG_PTR>(&ModuleSendMessageA) },
    { "SendMessageTimeoutW", &g_nSendMessageTimeoutW, reinterpret_cast<ULONG_PTR>(&ModuleSendMessageTimeoutW) },
    { "SendMessageTimeoutA", &g_nSendMessageTimeoutA, reinterpret_cast<ULONG_PTR>(&ModuleSendMessageTimeoutA) },
};

bool ResolveOriginals()
{
    static std::once_flag once;
    static bool bResolved = false;
    std::call_once(once, [] {
        HMODULE hUser = ::GetModuleHandleW(L"user32.dll");
        bResolved = hUser != nullptr;
        for (Interposed& entry : g_interposed) {
            *entry.pnOriginal = hUser ? reinterpret_cast<ULONG_PTR>(::GetProcAddress(hUser, entry.pszName)) : 0;
            bResolved = bResolved && *entry.pnOriginal;
        }
    });
    return bResolved;
}

// The module's import table; null when its headers are not a module's.
const IMAGE_IMPORT_DESCRIPTOR* ImportTable(BYTE* pBase)
{
    const auto* pDos = reinterpret_cast<const IMAGE_DOS_HEADER*>(pBase);
    if (pDos->e_magic != IMAGE_DOS_SIGNATURE)
        return nullptr;
    const auto* pNt = reinterpret_cast<const IMAGE_NT_HEADERS*>(pBase + pDos->e_lfanew);
    if (pNt->Signature != IMAGE_NT_SIGNATURE)
        return nullptr;
    static const IMAGE_IMPORT_DESCRIPTOR kNone {};
    const IMAGE_DATA_DIRECTORY& imports = pNt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!imports.VirtualAddress)
        return &kNone;   // imports nothing, so posts nothing
    return reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(pBase + imports.VirtualAddress);
}

// One aligned pointer-sized store: a thread of the module calling through the slot meanwhile
// reads either function, both of which post.
bool WriteSlot(ULONG_PTR* pnSlot, ULONG_PTR nFunction)
{
    DWORD dwOld = 0;
    if (!::VirtualProtect(pnSlot, sizeof(*pnSlot), PAGE_READWRITE, &dwOld))
        return false;
    ::InterlockedExchangePointer(reinterpret_cast<PVOID*>(pnSlot), reinterpret_cast<PVOID>(nFunction));
    DWORD dwIgnored = 0;
    ::VirtualProtect(pnSlot, sizeof(*pnSlot), dwOld, &dwIgnored);
    return true;
}

// Every bound import slot of the module that holds one of user32's functions above is
// pointed at the ledger's (bRecord) or back at user32's. Slots are told by the address the
// loader bound, whatever library name or ordinal the module imported it under.
bool RewriteImports(HMODULE hModule, bool bRecord)
{
    auto* pBase = reinterpret_cast<BYTE*>(hModule);
    const IMAGE_IMPORT_DESCRIPTOR* pDescriptor = ImportTable(pBase);
    if (!pDescriptor)
        return false;
    for (; pDescriptor->Name; ++pDescriptor) {
        auto* pnSlots = reinterpret_cast<ULONG_PTR*>(pBase + pDescriptor->FirstThunk);
        for (size_t nSlot = 0; pnSlots[nSlot]; ++nSlot) {
            for (const Interposed& entry : g_interposed) {
                const ULONG_PTR nFrom = bRecord ? *entry.pnOriginal : entry.nRecorded;
                const ULONG_PTR nTo = bRecord ? entry.nRecorded : *entry.pnOriginal;
                if (pnSlots[nSlot] == nFrom && !WriteSlot(&pnSlots[nSlot], nTo))
                    return false;
            }
        }
    }
    return true;
}

LRESULT CALLBACK TakeFromQueue(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (nCode == HC_ACTION && (wParam & PM_REMOVE)) {
        auto* pMsg = reinterpret_cast<MSG*>(lParam);
        if (pMsg->message >= WM_USER && pMsg->hwnd) {
            std::lock_guard<std::mutex> lock(g_mutex);
            if (IsGuardedLocked(pMsg->hwnd, pMsg->message)
                && !TakeLocked({ pMsg->hwnd, pMsg->message, pMsg->wParam, pMsg->lParam })) {
                // Not ours: the window gets nothing to act on.
                pMsg->message = WM_NULL;
                pMsg->wParam = 0;
                pMsg->lParam = 0;
            }
        }
    }
    return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
}

} // namespace

BOOL CMessageLedger::Post(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    return PostRecorded(&::PostMessageW, hWnd, nMessage, wParam, lParam);
}

BOOL CMessageLedger::InterposeOn(HMODULE hModule)
{
    return hModule && ResolveOriginals() && RewriteImports(hModule, true);
}

void CMessageLedger::Withdraw(HMODULE hModule)
{
    if (hModule && ResolveOriginals())
        RewriteImports(hModule, false);
}

void CMessageLedger::Guard(HWND hWnd, PFN_ISGUARDED pfnIsGuarded)
{
    if (!hWnd || !pfnIsGuarded)
        return;
    const DWORD dwThread = ::GetCurrentThreadId();
    std::lock_guard<std::mutex> lock(g_mutex);
    g_windows.push_back({ hWnd, pfnIsGuarded, dwThread });
    const bool bHooked = std::any_of(g_hooks.begin(), g_hooks.end(),
        [dwThread](const ThreadHook& hook) { return hook.dwThread == dwThread; });
    if (bHooked)
        return;
    if (HHOOK hHook = ::SetWindowsHookExW(WH_GETMESSAGE, &TakeFromQueue, nullptr, dwThread))
        g_hooks.push_back({ dwThread, hHook });
}

void CMessageLedger::Unguard(HWND hWnd)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    DWORD dwThread = 0;
    for (auto it = g_windows.begin(); it != g_windows.end();) {
        if (it->hWnd == hWnd) {
            dwThread = it->dwThread;
            it = g_windows.erase(it);
        } else {
            ++it;
        }
    }
    g_entries.erase(std::remove_if(g_entries.begin(), g_entries.end(),
                        [hWnd](const Entry& entry) { return entry.hWnd == hWnd; }),
        g_entries.end());
    const bool bThreadGuarded = std::any_of(g_windows.begin(), g_windows.end(),
        [dwThread](const GuardedWindow& window) { return window.dwThread == dwThread; });
    if (!dwThread || bThreadGuarded)
        return;
    for (auto it = g_hooks.begin(); it != g_hooks.end(); ++it) {
        if (it->dwThread == dwThread) {
            ::UnhookWindowsHookEx(it->hHook);
            g_hooks.erase(it);
            break;
        }
    }
}

bool CMessageLedger::Admits(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (::InSendMessageEx(nullptr) == ISMEX_NOSEND)
        return true;
    std::lock_guard<std::mutex> lock(g_mutex);
    return TakeLocked({ hWnd, nMessage, wParam, lParam });
}

size_t CMessageLedger::GetPendingCount()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_entries.size();
}
