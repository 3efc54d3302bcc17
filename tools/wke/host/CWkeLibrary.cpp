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
// The renderers' messages taken at one turn of the window's loop, at most about this long...
const DWORD kTakeBudgetMs = 8;
// ...and the rest at a timer, which the window's loop serves after input and paint.
const UINT_PTR kTakeTimer = 1;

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
    if (--m_nCallDepth > 0 || m_retired.empty())
        return;
    // Freeing a view may not call back, but keep the list whole while it runs.
    std::vector<std::unique_ptr<CWkeView>> retired;
    retired.swap(m_retired);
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
    m_bInitialised = true;
    return true;
}

// Finalising from inside a callback would free the view that raised it: refused.
void CWkeLibrary::Finalise()
{
    // The renderers' ends, however many views there are.
    const DWORD kFinaliseEndMs = 1000;
    if (!m_bInitialised || m_nCallDepth > 1)
        return;
    m_bInitialised = false;
    // Every view's renderer is ended at once, and all are waited for against one deadline.
    // Short of memory for the list, a view ends its own renderer as it is freed.
    std::vector<std::unique_ptr<CRendererProcess>> renderers;
    try {
        renderers.reserve(m_views.size());
    } catch (const std::bad_alloc&) {
    }
    for (CWkeView* view : m_views)
        if (renderers.size() < renderers.capacity())
            if (std::unique_ptr<CRendererProcess> renderer = view->TakeRenderer())
                renderers.push_back(std::move(renderer));
    CRendererProcess::EndAll(renderers, kFinaliseEndMs);
    for (CWkeView* view : m_views)
        delete view;
    m_views.clear();
    m_retired.clear();
    m_watchdog.reset();
    // Renderers' messages not yet taken are of renderers ended with their views.
    m_inboxes.clear();
    ::KillTimer(m_hWnd, kTakeTimer);
    m_fetcher.reset();  // joins the workers
    // Fetches posted but not yet delivered are freed with the window's queue.
    MSG message;
    while (::PeekMessageW(&message, m_hWnd, kFetched, kFetched, PM_REMOVE))
        delete reinterpret_cast<CFetchResult*>(message.lParam);
    ::DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
    ::UnregisterClassW(kWindowClass, SelfModule());
    curl_global_cleanup();
}

CWkeView* CWkeLibrary::CreateView()
{
    if (!Initialise())
        return nullptr;
    CWkeView* view = new CWkeView(*m_fetcher, m_programFolder, ++m_nLastViewId);
    m_views.insert(view);
    return view;
}

// A view may be destroyed from inside one of its own callbacks (a parent that closes on the
// loading-finished event): its handle is dead at once and it raises and fetches nothing more,
// but the object is freed only when the outermost call of the library has returned.
void CWkeLibrary::DestroyView(CWkeView* view)
{
    if (!m_views.erase(view))
        return;
    view->Retire();
    m_retired.emplace_back(view);
}

std::unique_ptr<CRendererProcess> CWkeLibrary::StartRenderer(std::wstring& error)
{
    std::unique_ptr<CRendererProcess> renderer = CRendererProcess::Start(m_hWnd, kRendererMessage, ++m_nLastRendererKey,
        error);
    if (renderer) {
        m_inboxes[renderer->Key()] = renderer->Inbox();
        m_watchdog->Watch(renderer->Watch());
    }
    return renderer;
}

void CWkeLibrary::EndRenderer(std::unique_ptr<CRendererProcess> renderer)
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
// or a renderer's message shows its error page.
LRESULT CALLBACK CWkeLibrary::WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const bool taking = message == kRendererMessage || (message == WM_TIMER && wParam == kTakeTimer);
    if (message != kFetched && !taking && message != kRendererFault)
        return ::DefWindowProcW(hWnd, message, wParam, lParam);
    const CCall call;
    try {
        if (message == kFetched)
            Instance().OnFetched(lParam);
        else if (taking)
            Instance().TakeRendererMessages();
        else
            Instance().OnRendererFault(wParam, lParam);
    } catch (...) {
        ::OutputDebugStringW(L"wke: a fetch or a renderer's message could not be taken\n");
    }
    return 0;
}

void CWkeLibrary::OnFetched(LPARAM lParam)
{
    std::unique_ptr<CFetchResult> result(reinterpret_cast<CFetchResult*>(lParam));
    for (CWkeView* view : m_views)
        if (view->Id() == result->view) {
            view->Guard([&] { view->OnFetched(std::move(result)); });
            return;
        }
}

// One message of each renderer in turn, so that none waits behind another's flood; one call of
// its view for each. A renderer ended meanwhile (by its view, in a call) has its messages dropped
// with its inbox. Time left over is the next turn's: the timer comes back only after the
// thread's input and paint, and its own timers.
void CWkeLibrary::TakeRendererMessages()
{
    const double start = NowMs();
    bool waiting = true;
    while (waiting && m_bInitialised) {
        if (NowMs() - start >= kTakeBudgetMs) {
            ContinueTaking();
            return;
        }
        waiting = false;
        std::vector<std::pair<uintptr_t, std::shared_ptr<CRendererInbox>>> inboxes(m_inboxes.begin(), m_inboxes.end());
        for (const auto& inbox : inboxes) {
            std::unique_ptr<CRendererMessage> received;
            if (!m_inboxes.count(inbox.first) || !inbox.second->Take(received))
                continue;
            waiting = true;
            if (CWkeView* view = ViewOfRenderer(inbox.first))
                view->Guard([&] { view->OnRendererMessage(std::move(received)); });
        }
    }
    if (m_hWnd)
        ::KillTimer(m_hWnd, kTakeTimer);
}

// Input, paint and the program's timers that wait go first: the rest is taken at this timer,
// which comes after them. With none of them waiting, at the loop's next turn: a program that
// keeps a message of its own posted would hold the timer back for good. (Should the timer still
// be held back, the watchdog wakes the window again for what waits.)
void CWkeLibrary::ContinueTaking()
{
    ::KillTimer(m_hWnd, kTakeTimer);
    if (HIWORD(::GetQueueStatus(QS_INPUT | QS_PAINT | QS_TIMER)) != 0)
        ::SetTimer(m_hWnd, kTakeTimer, USER_TIMER_MINIMUM, nullptr);
    else
        ::PostMessageW(m_hWnd, kRendererMessage, 0, 0);
}

void CWkeLibrary::OnRendererFault(WPARAM key, LPARAM fault)
{
    if (CWkeView* view = ViewOfRenderer(key))
        view->Guard([&] { view->OnRendererFault(static_cast<int>(fault)); });
}
