#include "app/CMessageLedger.h"
#include "platform/CWnd.h"
#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

namespace {

// A post's entry is taken as its message leaves the queue, a send's as the window gets it
// from another thread: the one never stands for the other, whatever their numbers.
enum Kind { KindPost, KindSend, KindCount };

struct Key
{
    HWND hWnd;
    UINT nMessage;
    WPARAM wParam;
    LPARAM lParam;
    Kind kind;

    bool operator<(const Key& other) const
    {
        // As numbers: a window's entries are then one run, from { hWnd, 0, 0, 0, KindPost } on.
        return std::make_tuple(reinterpret_cast<ULONG_PTR>(hWnd), nMessage, wParam, static_cast<ULONG_PTR>(lParam),
                   kind)
            < std::make_tuple(reinterpret_cast<ULONG_PTR>(other.hWnd), other.nMessage, other.wParam,
                static_cast<ULONG_PTR>(other.lParam), other.kind);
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

// What a window's queue holds of posted messages: the ledger keeps as many of each kind, so
// that no message the queue took loses its entry. A post is recorded once the queue took it:
// more outstanding can then only be entries whose message went without being taken (or a
// send that timed out and was never taken), and the oldest of them goes.
const size_t kMaxEntriesOfAKind = 10000;

// Entries by their numbers, each with the order it was recorded in: equal numbers keep their
// order, so the oldest of them is taken first. The ages find a kind's oldest entry.
typedef std::multimap<Key, unsigned long long> Entries;

std::mutex g_mutex;   // guards everything below
Entries g_entries;
std::map<unsigned long long, Entries::iterator> g_ages[KindCount];
unsigned long long g_nRecorded = 0;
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
void EraseLocked(Entries::iterator it)
{
    g_ages[it->first.kind].erase(it->second);
    g_entries.erase(it);
}

// Called with g_mutex held.
void AddLocked(const Key& key)
{
    auto& ages = g_ages[key.kind];
    if (ages.size() >= kMaxEntriesOfAKind)
        EraseLocked(ages.begin()->second);
    const unsigned long long nAge = ++g_nRecorded;
    ages.emplace(nAge, g_entries.emplace(key, nAge));
}

// Called with g_mutex held.
bool TakeLocked(const Key& key)
{
    const auto it = g_entries.lower_bound(key);
    if (it == g_entries.end() || key < it->first)
        return false;
    EraseLocked(it);
    return true;
}

// Records a send to a guarded window; false for any other message, which needs none.
bool RecordSend(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!IsGuardedLocked(hWnd, nMessage))
        return false;
    AddLocked({ hWnd, nMessage, wParam, lParam, KindSend });
    return true;
}

void ForgetSend(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    TakeLocked({ hWnd, nMessage, wParam, lParam, KindSend });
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

// Posted under the lock and recorded once the queue took it: the window's thread cannot take
// the message before its entry exists, and a post the queue refused leaves no entry.
BOOL PostRecorded(PFN_POST pfnPost, HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    std::unique_lock<std::mutex> lock(g_mutex);
    if (!IsGuardedLocked(hWnd, nMessage)) {
        lock.unlock();
        return pfnPost(hWnd, nMessage, wParam, lParam);
    }
    const BOOL bPosted = pfnPost(hWnd, nMessage, wParam, lParam);
    if (bPosted)
        AddLocked({ hWnd, nMessage, wParam, lParam, KindPost });
    return bPosted;
}

// A send is held while it is on its way: the window takes it when it comes from another
// thread (a direct call of the window's own thread needs none). Once the send returned it
// was taken or never will be.
LRESULT SendRecorded(PFN_SEND pfnSend, HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    const bool bRecorded = RecordSend(hWnd, nMessage, wParam, lParam);
    const LRESULT lResult = pfnSend(hWnd, nMessage, wParam, lParam);
    if (bRecorded)
        ForgetSend(hWnd, nMessage, wParam, lParam);
    return lResult;
}

LRESULT SendTimeoutRecorded(PFN_SENDTIMEOUT pfnSend, HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam,
    UINT fuFlags, UINT uTimeout, PDWORD_PTR pdwResult)
{
    const bool bRecorded = RecordSend(hWnd, nMessage, wParam, lParam);
    const LRESULT lResult = pfnSend(hWnd, nMessage, wParam, lParam, fuFlags, uTimeout, pdwResult);
    // A send that timed out may still be taken later: only a send that was answered, or one
    // of this thread (a direct call), is done with its entry.
    if (bRecorded && (lResult != 0 || ::GetWindowThreadProcessId(hWnd, nullptr) == ::GetCurrentThreadId()))
        ForgetSend(hWnd, nMessage, wParam, lParam);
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

// What the program's code, the modules' included, posts or sends through the platform
// layer's CWnd while a window is guarded.
BOOL WINAPI WindowPostMessage(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    return PostRecorded(&::PostMessageW, hWnd, nMessage, wParam, lParam);
}

LRESULT WINAPI WindowSendMessage(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    return SendRecorded(&::SendMessageW, hWnd, nMessage, wParam, lParam);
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
                && !TakeLocked({ pMsg->hwnd, pMsg->message, pMsg->wParam, pMsg->lParam, KindPost })) {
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
    AfxSetMessageRoute(&WindowPostMessage, &WindowSendMessage);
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
    // Entries sort by window first: the window's are one run.
    auto itEntry = g_entries.lower_bound({ hWnd, 0, 0, 0, KindPost });
    while (itEntry != g_entries.end() && itEntry->first.hWnd == hWnd)
        EraseLocked(itEntry++);
    if (g_windows.empty())
        AfxSetMessageRoute(nullptr, nullptr);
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
    return TakeLocked({ hWnd, nMessage, wParam, lParam, KindSend });
}

size_t CMessageLedger::GetPendingCount()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_entries.size();
}
