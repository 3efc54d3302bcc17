// libcurl brings in winsock2.h, which must come before windows.h.
#include <winsock2.h>

#include "CWkeLibrary.h"

#include "CRendererInbox.h"
#include "CRendererMessage.h"
#include "CRendererProcess.h"
#include "CRendererWatchdog.h"
#include "CWkeFetcher.h"
#include "CWkeView.h"
#include "WkeText.h"

#include <curl/curl.h>

#include <cwchar>
#include <new>
#include <utility>
#include <vector>

namespace {

const UINT kFetched = WM_APP + 1;
const UINT kRendererMessage = WM_APP + 2;
const UINT kRendererFault = WM_APP + 3;
const wchar_t kWindowClass[] = L"wkeMessageWindow";
// The renderers' messages, or the finished fetches, taken at one turn of the window's loop, at
// most about this long...
const DWORD kTakeBudgetMs = 8;
// ...and the rest at a timer, which the window's loop serves after input and paint.
const UINT_PTR kTakeTimer = 1;
const UINT_PTR kFetchTimer = 2;

// The renderers' times are multiplied by this (1 to 50) where the machine is known to be slower,
// as an emulated one is: WKE_RENDERER_TIME_SCALE in the environment.
DWORD RendererTimeScale()
{
    wchar_t value[16] {};
    if (!::GetEnvironmentVariableW(L"WKE_RENDERER_TIME_SCALE", value, 16))
        return 1;
    const unsigned long scale = std::wcstoul(value, nullptr, 10);
    return scale < 1 ? 1 : scale > 50 ? 50 : static_cast<DWORD>(scale);
}

// Milliseconds of a clock finer than the tick count's 16.
double NowMs()
{
    LARGE_INTEGER now {}, frequency {};
    ::QueryPerformanceCounter(&now);
    ::QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart ? now.QuadPart * 1000.0 / frequency.QuadPart : ::GetTickCount();
}

HMODULE SelfModule()
{
    HMODULE self = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        kWindowClass, &self);
    return self;
}

} // namespace

CWkeLibrary& CWkeLibrary::Instance()
{
    static CWkeLibrary library;
    return library;
}

// Reached only when the program ends without finalising the library: its worker threads have
// ended with the process already, perhaps holding the fetcher's lock, and joining them while the
// loader holds its own lock could hang. The fetcher and every view, which would take that lock,
// are left to the end of the process.
CWkeLibrary::~CWkeLibrary()
{
    if (!m_bInitialised)
        return;
    (void)m_fetcher.release();
    (void)m_watchdog.release();
    for (std::unique_ptr<CWkeView>& view : m_retired)
        (void)view.release();
    m_views.clear();
}

void CWkeLibrary::LeaveCall()
{
    if (--m_nCallDepth > 0)
        return;
    // Freeing a view may not call back, but keep the list whole while it runs; one at a time from
    // the back, so that the room made for the views stays.
    while (!m_retired.empty()) {
        const std::unique_ptr<CWkeView> view = std::move(m_retired.back());
        m_retired.pop_back();
    }
}

CWkeView* CWkeLibrary::Find(void* handle) const
{
    CWkeView* view = static_cast<CWkeView*>(handle);
    return m_views.count(view) ? view : nullptr;
}

bool CWkeLibrary::Initialise()
{
    if (m_bInitialised)
        return true;
    try {
        m_bInitialised = Start();
    } catch (...) {
        // Out of memory, or a thread that cannot be started: the library stays unstarted.
        Unstart();
    }
    return m_bInitialised;
}

void CWkeLibrary::Unstart()
{
    m_watchdog.reset();
    m_fetcher.reset();
    ::DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
    curl_global_cleanup();
}

bool CWkeLibrary::Start()
{
    curl_global_init(CURL_GLOBAL_ALL);
    WNDCLASSEXW windowClass {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = SelfModule();
    windowClass.lpszClassName = kWindowClass;
    ::RegisterClassExW(&windowClass);  // already registered by an earlier start: fine
    m_hWnd = ::CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, SelfModule(), nullptr);
    if (!m_hWnd) {
        curl_global_cleanup();
        return false;
    }
    m_programFolder = ModuleFolder(nullptr);
    m_fetcher.reset(new CWkeFetcher(m_hWnd, kFetched));
    m_nTimeScale = RendererTimeScale();
    m_watchdog.reset(new CRendererWatchdog(m_hWnd, kRendererFault, m_nTimeScale));
    return true;
}

// Finalising from inside a callback would free the view that raised it: refused.
void CWkeLibrary::Finalise()
{
    // The renderers' ends, however many views there are, and the threads that are the library's.
    const DWORD kFinaliseEndMs = 1000;
    if (!m_bInitialised || m_nCallDepth > 1)
        return;
    m_bInitialised = false;
    const DWORD deadline = ::GetTickCount() + kFinaliseEndMs;
    const auto msLeft = [deadline] {
        const LONG left = static_cast<LONG>(deadline - ::GetTickCount());
        return left > 0 ? static_cast<DWORD>(left) : 0;
    };
    // Every view's renderer, and those of views destroyed before and not yet reaped, are ended at
    // once, and all are waited for against one deadline. Short of memory for the list, a view
    // ends its own renderer as it is freed, and the reaper its own.
    std::vector<std::unique_ptr<CRendererProcess>> renderers;
    try {
        renderers.reserve(m_views.size());
    } catch (const std::bad_alloc&) {
    }
    for (CWkeView* view : m_views)
        if (renderers.size() < renderers.capacity())
            if (std::unique_ptr<CRendererProcess> renderer = view->TakeRenderer())
                renderers.push_back(std::move(renderer));
    if (m_watchdog)
        m_watchdog->TakeUnreaped(renderers);
    CRendererProcess::EndAll(renderers, msLeft());
    for (CWkeView* view : m_views)
        delete view;
    m_views.clear();
    m_retired.clear();
    // Its reaper, and the fetch workers, are waited for until the deadline and left past it (a
    // start still inside the system's process creation, a transfer between two of its checks),
    // with what they use: libcurl then stays started.
    if (m_watchdog)
        m_watchdog->Stop(deadline);
    m_watchdog.reset();
    // Renderers' messages not yet taken are of renderers ended with their views.
    m_inboxes.clear();
    ::KillTimer(m_hWnd, kTakeTimer);
    const bool fetchesEnded = m_fetcher->Stop(msLeft());
    if (fetchesEnded)
        m_fetcher.reset();
    else
        (void)m_fetcher.release();
    // Wake-ups still posted carry nothing: they go with the window.
    MSG message;
    while (::PeekMessageW(&message, m_hWnd, 0, 0, PM_REMOVE)) {
    }
    ::DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
    ::UnregisterClassW(kWindowClass, SelfModule());
    if (fetchesEnded)
        curl_global_cleanup();
}

CWkeView* CWkeLibrary::CreateView()
{
    if (!Initialise())
        return nullptr;
    m_retired.reserve(m_retired.size() + m_views.size() + 1);
    std::unique_ptr<CWkeView> view(new CWkeView(*m_fetcher, m_programFolder, ++m_nLastViewId));
    m_views.insert(view.get());
    return view.release();
}

// A view may be destroyed from inside one of its own callbacks (a parent that closes on the
// loading-finished event): its handle is dead at once and it raises and fetches nothing more,
// but the object is freed only when the outermost call of the library has returned.
void CWkeLibrary::DestroyView(CWkeView* view)
{
    if (!m_views.count(view))
        return;
    m_retired.reserve(m_retired.size() + 1);  // made at its creation: allocates nothing
    m_views.erase(view);
    view->Retire();
    m_retired.emplace_back(view);
}

std::unique_ptr<CRendererProcess> CWkeLibrary::StartRenderer(std::wstring& error)
{
    std::unique_ptr<CRendererProcess> renderer = CRendererProcess::Start(m_hWnd, kRendererMessage, ++m_nLastRendererKey,
        error);
    if (!renderer)
        return nullptr;
    try {
        m_inboxes[renderer->Key()] = renderer->Inbox();
        m_watchdog->Watch(renderer->Watch());
    } catch (...) {
        m_inboxes.erase(renderer->Key());
        throw;
    }
    return renderer;
}

void CWkeLibrary::EndRenderer(std::unique_ptr<CRendererProcess> renderer) noexcept
{
    if (renderer)
        m_inboxes.erase(renderer->Key());
    if (m_watchdog)
        m_watchdog->Reap(std::move(renderer));
}

CWkeView* CWkeLibrary::ViewOfRenderer(uintptr_t key) const
{
    for (CWkeView* view : m_views)
        if (key != 0 && view->RendererKey() == key)
            return view;
    return nullptr;
}

// No exception may leave through the system's frames: a view that fails while it takes a fetch
// or a renderer's message shows its error page. The renderers' wake-ups (a message, a fault, the
// timer) carry nothing the window acts on: each takes whatever waits, the renderers' messages
// (what a renderer sent before its end is the page's, a page shown among it) and then the faults.
LRESULT CALLBACK CWkeLibrary::WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const bool taking = message == kRendererMessage || message == kRendererFault
        || (message == WM_TIMER && wParam == kTakeTimer);
    const bool fetched = message == kFetched || (message == WM_TIMER && wParam == kFetchTimer);
    if (!fetched && !taking)
        return ::DefWindowProcW(hWnd, message, wParam, lParam);
    const CCall call;
    try {
        if (fetched)
            Instance().OnFetched();
        else {
            Instance().TakeRendererMessages();
            Instance().TakeRendererFaults();
        }
    } catch (...) {
        ::OutputDebugStringW(L"wke: a fetch or a renderer's message could not be taken\n");
    }
    return 0;
}

// The message only wakes the window: what it takes waits in the fetcher's queue, whoever posted
// it. A few milliseconds' worth at a turn (one at least), and the rest later, after the input,
// paint and timers that wait, as the renderers' messages are.
void CWkeLibrary::OnFetched()
{
    const double start = NowMs();
    for (bool first = true; m_fetcher; first = false) {
        if (!first && NowMs() - start >= kTakeBudgetMs) {
            ContinueTaking(kFetchTimer, kFetched);
            return;
        }
        CFetchResult result;
        if (!m_fetcher->TakeFinished(result)) {
            if (m_hWnd)
                ::KillTimer(m_hWnd, kFetchTimer);
            return;
        }
        for (CWkeView* view : m_views)
            if (view->Id() == result.view) {
                view->Guard([&] { view->OnFetched(result); });
                break;
            }
    }
}

// One message of each renderer in turn, so that none waits behind another's flood, the turn going
// on from the renderer served last at the turn before; one call of its view for each. The budget
// is looked at after each message: one may be a whole picture copied and the program's callbacks.
// A renderer ended meanwhile (by its view, in a call) has its messages dropped with its inbox.
// A renderer's end is taken after the faults that wait: the watchdog reports a fault before it
// ends the renderer, so that the view hears why its renderer was ended before its pipe's end.
// Time left over is the next turn's: the timer comes back only after the thread's input and
// paint, and its own timers.
void CWkeLibrary::TakeRendererMessages()
{
    const double start = NowMs();
    uintptr_t key = 0;
    std::unique_ptr<CRendererMessage> received;
    while (m_bInitialised && TakeNextRendererMessage(key, received)) {
        if (!received)
            TakeRendererFaults();
        if (CWkeView* view = ViewOfRenderer(key))
            view->Guard([&] { view->OnRendererMessage(std::move(received)); });
        received.reset();
        if (m_bInitialised && NowMs() - start >= kTakeBudgetMs) {
            ContinueTaking(kTakeTimer, kRendererMessage);
            return;
        }
    }
    if (m_hWnd)
        ::KillTimer(m_hWnd, kTakeTimer);
}

bool CWkeLibrary::TakeNextRendererMessage(uintptr_t& key, std::unique_ptr<CRendererMessage>& message)
{
    auto next = m_inboxes.upper_bound(m_nTakeCursor);
    for (size_t looked = 0; looked < m_inboxes.size(); ++looked, ++next) {
        if (next == m_inboxes.end())
            next = m_inboxes.begin();
        if (next->second->Take(message)) {
            key = m_nTakeCursor = next->first;
            return true;
        }
    }
    return false;
}

// Input, paint and the program's timers that wait go first: the rest is taken at the timer,
// which comes after them. With none of them waiting, at the loop's next turn (the wake posted):
// a program that keeps a message of its own posted would hold the timer back for good. (Should
// the timer still be held back, the watchdog, or the fetcher's clock, wakes the window again for
// what waits.)
void CWkeLibrary::ContinueTaking(UINT_PTR timer, UINT wake)
{
    ::KillTimer(m_hWnd, timer);
    if (HIWORD(::GetQueueStatus(QS_INPUT | QS_PAINT | QS_TIMER)) != 0)
        ::SetTimer(m_hWnd, timer, USER_TIMER_MINIMUM, nullptr);
    else
        ::PostMessageW(m_hWnd, wake, 0, 0);
}

void CWkeLibrary::TakeRendererFaults()
{
    uintptr_t key = 0;
    int fault = 0;
    while (m_watchdog && m_watchdog->TakeFault(key, fault))
        if (CWkeView* view = ViewOfRenderer(key))
            view->Guard([&] { view->OnRendererFault(fault); });
}
