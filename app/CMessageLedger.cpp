#include "app/CMessageLedger.h"
#include "platform/CWnd.h"
#include <ntsecapi.h>
#include <algorithm>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

enum Kind { KindPost, KindSend, KindCount };

// A carrier's numbers: random, so that another program cannot name an entry it never saw.
struct Token
{
    HWND hWnd;
    WPARAM wParam;
    LPARAM lParam;

    bool operator==(const Token& other) const
    {
        return hWnd == other.hWnd && wParam == other.wParam && lParam == other.lParam;
    }
};

struct TokenHash
{
    size_t operator()(const Token& token) const
    {
        // The numbers are random already; the window only tells windows apart.
        return static_cast<size_t>(token.wParam) ^ (static_cast<size_t>(token.lParam) * 31u)
            ^ reinterpret_cast<size_t>(token.hWnd);
    }
};

// The message a carrier stands for.
struct Entry
{
    UINT nMessage;
    WPARAM wParam;
    LPARAM lParam;
    Kind kind;
};

struct GuardedWindow
{
    HWND hWnd;
    CMessageLedger::PFN_ISGUARDED pfnIsGuarded;
};

// The ledger's direct call of a window on the window's own thread: the window admits the
// message it names, once. Calls nest (a handler's own send); each restores the outer one.
struct DirectCall
{
    HWND hWnd;
    UINT nMessage;
    WPARAM wParam;
    LPARAM lParam;
    bool bTaken;
};

thread_local DirectCall* t_pDirectCall = nullptr;

std::mutex g_mutex;   // guards everything below
std::unordered_map<Token, Entry, TokenHash> g_entries;
size_t g_nEntriesOfKind[KindCount] = {};
std::vector<GuardedWindow> g_windows;
uint64_t g_nTokenState = 0;

// The carrier's number, the same in every module of the process.
UINT CarrierMessage()
{
    static const UINT s_nCarrier = ::RegisterWindowMessageW(L"Kestrava.MessageLedger.Carrier");
    return s_nCarrier;
}

// Called with g_mutex held.
bool IsGuardedLocked(HWND hWnd, UINT nMessage)
{
    return std::any_of(g_windows.begin(), g_windows.end(), [&](const GuardedWindow& window) {
        return window.hWnd == hWnd && window.pfnIsGuarded(nMessage);
    });
}

bool IsGuarded(HWND hWnd, UINT nMessage)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return IsGuardedLocked(hWnd, nMessage);
}

// splitmix64 over a seed from the system's random source. Called with g_mutex held.
uint64_t NextRandomLocked()
{
    if (g_nTokenState == 0) {
        uint64_t nSeed = 0;
        if (!::RtlGenRandom(&nSeed, sizeof(nSeed)))
            nSeed = (static_cast<uint64_t>(::GetTickCount()) << 32) ^ ::GetCurrentProcessId()
                ^ reinterpret_cast<uintptr_t>(&nSeed);
        g_nTokenState = nSeed | 1;
    }
    uint64_t n = (g_nTokenState += 0x9E3779B97F4A7C15ull);
    n = (n ^ (n >> 30)) * 0xBF58476D1CE4E5B9ull;
    n = (n ^ (n >> 27)) * 0x94D049BB133111EBull;
    return n ^ (n >> 31);
}

// Records the message under a fresh token; false when the ledger holds as many of its kind
// as a queue does. Called with g_mutex held.
bool RecordLocked(HWND hWnd, const Entry& entry, Token& token)
{
    if (g_nEntriesOfKind[entry.kind] >= CMessageLedger::kMaxEntriesOfAKind)
        return false;
    do {
        token = { hWnd, static_cast<WPARAM>(NextRandomLocked()), static_cast<LPARAM>(NextRandomLocked()) };
    } while (g_entries.count(token) != 0);
    g_entries.emplace(token, entry);
    ++g_nEntriesOfKind[entry.kind];
    return true;
}

// Called with g_mutex held.
bool TakeLocked(const Token& token, Entry& entry)
{
    const auto it = g_entries.find(token);
    if (it == g_entries.end())
        return false;
    entry = it->second;
    --g_nEntriesOfKind[entry.kind];
    g_entries.erase(it);
    return true;
}

void Forget(const Token& token)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Entry ignored {};
    TakeLocked(token, ignored);
}

bool Record(HWND hWnd, const Entry& entry, Token& token)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (RecordLocked(hWnd, entry, token))
        return true;
    ::SetLastError(ERROR_NOT_ENOUGH_QUOTA);
    return false;
}

// Marks the call it wraps as the ledger's own, for the time of the call.
class CDirectCallScope
{
public:
    CDirectCallScope(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
        : m_call { hWnd, nMessage, wParam, lParam, false }, m_pOuter(t_pDirectCall)
    {
        t_pDirectCall = &m_call;
    }
    ~CDirectCallScope() { t_pDirectCall = m_pOuter; }
    CDirectCallScope(const CDirectCallScope&) = delete;
    CDirectCallScope& operator=(const CDirectCallScope&) = delete;

private:
    DirectCall m_call;
    DirectCall* m_pOuter;
};

bool TakeDirectCall(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    DirectCall* pCall = t_pDirectCall;
    if (!pCall || pCall->bTaken || pCall->hWnd != hWnd || pCall->nMessage != nMessage || pCall->wParam != wParam
        || pCall->lParam != lParam)
        return false;
    pCall->bTaken = true;
    return true;
}

bool IsWindowsOwnThread(HWND hWnd)
{
    return ::GetWindowThreadProcessId(hWnd, nullptr) == ::GetCurrentThreadId();
}

// The window takes a carrier: the message recorded under its token is handed to the window
// in a direct call, and what the window answers goes back to the carrier's sender.
LRESULT Deliver(HWND hWnd, WPARAM wParam, LPARAM lParam)
{
    Entry entry {};
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!TakeLocked({ hWnd, wParam, lParam }, entry))
            return 0;   // not ours, or taken already
    }
    CDirectCallScope call(hWnd, entry.nMessage, entry.wParam, entry.lParam);
    return ::SendMessageW(hWnd, entry.nMessage, entry.wParam, entry.lParam);
}

// A post to a guarded window goes as its carrier. The entry exists before the carrier is
// queued, and goes again when the queue refused it.
template <class PostFn>
BOOL PostThroughLedger(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam, PostFn fnPost)
{
    if (!IsGuarded(hWnd, nMessage))
        return fnPost(hWnd, nMessage, wParam, lParam);
    Token token {};
    if (!Record(hWnd, { nMessage, wParam, lParam, KindPost }, token))
        return FALSE;
    if (::PostMessageW(hWnd, CarrierMessage(), token.wParam, token.lParam))
        return TRUE;
    const DWORD dwError = ::GetLastError();
    Forget(token);
    ::SetLastError(dwError);
    return FALSE;
}

// A send from the window's own thread is the ledger's direct call; one from another thread
// goes as its carrier. fnSend sends the numbers it is given as the caller asked (with its
// time-out, for a timed send).
template <class SendFn>
LRESULT SendThroughLedger(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam, bool bTimed, SendFn fnSend)
{
    if (!IsGuarded(hWnd, nMessage))
        return fnSend(nMessage, wParam, lParam);
    if (IsWindowsOwnThread(hWnd)) {
        CDirectCallScope call(hWnd, nMessage, wParam, lParam);
        return fnSend(nMessage, wParam, lParam);
    }
    Token token {};
    if (!Record(hWnd, { nMessage, wParam, lParam, KindSend }, token))
        return 0;
    const LRESULT lResult = fnSend(CarrierMessage(), token.wParam, token.lParam);
    const DWORD dwError = ::GetLastError();
    // The window took the carrier, or never will: an untimed send returns only then. A timed
    // send that got no answer may still be taken later, while its window stands.
    if (!bTimed || lResult != 0 || !::IsWindow(hWnd))
        Forget(token);
    ::SetLastError(dwError);
    return lResult;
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

BOOL PostRecorded(ULONG_PTR nPost, HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    return PostThroughLedger(hWnd, nMessage, wParam, lParam, reinterpret_cast<PFN_POST>(nPost));
}

LRESULT SendRecorded(ULONG_PTR nSend, HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    const auto pfnSend = reinterpret_cast<PFN_SEND>(nSend);
    return SendThroughLedger(hWnd, nMessage, wParam, lParam, false,
        [&](UINT nSent, WPARAM wSent, LPARAM lSent) { return pfnSend(hWnd, nSent, wSent, lSent); });
}

LRESULT SendTimeoutRecorded(ULONG_PTR nSend, HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam, UINT fuFlags,
    UINT uTimeout, PDWORD_PTR pdwResult)
{
    const auto pfnSend = reinterpret_cast<PFN_SENDTIMEOUT>(nSend);
    return SendThroughLedger(hWnd, nMessage, wParam, lParam, true, [&](UINT nSent, WPARAM wSent, LPARAM lSent) {
        return pfnSend(hWnd, nSent, wSent, lSent, fuFlags, uTimeout, pdwResult);
    });
}

BOOL WINAPI ModulePostMessageW(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    return PostRecorded(g_nPostMessageW, hWnd, nMessage, wParam, lParam);
}

BOOL WINAPI ModulePostMessageA(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    return PostRecorded(g_nPostMessageA, hWnd, nMessage, wParam, lParam);
}

LRESULT WINAPI ModuleSendMessageW(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    return SendRecorded(g_nSendMessageW, hWnd, nMessage, wParam, lParam);
}

LRESULT WINAPI ModuleSendMessageA(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    return SendRecorded(g_nSendMessageA, hWnd, nMessage, wParam, lParam);
}

LRESULT WINAPI ModuleSendMessageTimeoutW(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam, UINT fuFlags,
    UINT uTimeout, PDWORD_PTR pdwResult)
{
    return SendTimeoutRecorded(g_nSendMessageTimeoutW, hWnd, nMessage, wParam, lParam, fuFlags, uTimeout, pdwResult);
}

LRESULT WINAPI ModuleSendMessageTimeoutA(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam, UINT fuFlags,
    UINT uTimeout, PDWORD_PTR pdwResult)
{
    return SendTimeoutRecorded(g_nSendMessageTimeoutA, hWnd, nMessage, wParam, lParam, fuFlags, uTimeout, pdwResult);
}

// What the program's code, the modules' included, posts or sends through the platform
// layer's CWnd while a window is guarded.
BOOL WINAPI WindowPostMessage(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    return PostThroughLedger(hWnd, nMessage, wParam, lParam, &::PostMessageW);
}

LRESULT WINAPI WindowSendMessage(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    return CMessageLedger::Send(hWnd, nMessage, wParam, lParam);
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

} // namespace

BOOL CMessageLedger::Post(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    return PostThroughLedger(hWnd, nMessage, wParam, lParam, &::PostMessageW);
}

LRESULT CMessageLedger::Send(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    return SendThroughLedger(hWnd, nMessage, wParam, lParam, false,
        [hWnd](UINT nSent, WPARAM wSent, LPARAM lSent) { return ::SendMessageW(hWnd, nSent, wSent, lSent); });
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
    CarrierMessage();   // registered before anyone needs it
    std::lock_guard<std::mutex> lock(g_mutex);
    g_windows.push_back({ hWnd, pfnIsGuarded });
    AfxSetMessageRoute(&WindowPostMessage, &WindowSendMessage);
}

void CMessageLedger::Unguard(HWND hWnd)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_windows.erase(std::remove_if(g_windows.begin(), g_windows.end(),
                        [hWnd](const GuardedWindow& window) { return window.hWnd == hWnd; }),
        g_windows.end());
    for (auto it = g_entries.begin(); it != g_entries.end();) {
        if (it->first.hWnd == hWnd) {
            --g_nEntriesOfKind[it->second.kind];
            it = g_entries.erase(it);
        } else {
            ++it;
        }
    }
    if (g_windows.empty())
        AfxSetMessageRoute(nullptr, nullptr);
}

bool CMessageLedger::Screen(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam, PFN_ISGUARDED pfnIsGuarded,
    LRESULT& lResult)
{
    if (nMessage == CarrierMessage()) {
        lResult = Deliver(hWnd, wParam, lParam);
        return true;
    }
    if (!pfnIsGuarded(nMessage) || TakeDirectCall(hWnd, nMessage, wParam, lParam))
        return false;
    // Not the ledger's: the window gets nothing to act on.
    lResult = 0;
    return true;
}

size_t CMessageLedger::GetPendingCount()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_entries.size();
}
