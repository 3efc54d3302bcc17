/*
 * Implements CWnd, the object bound to a window handle, and the message routing through it.
 * CreateEx installs a per-thread CBT hook during creation, so AttachCreated maps the object in
 * AfxWindowMap and swaps the window procedure for WndProcOfAll before the first message;
 * SubclassWindow does the same for existing windows. WndProcOfAll finds the object by handle,
 * records the current message in the thread state for Default, and calls WindowProc. OnWndMsg
 * there routes commands, notifications and colour messages, then the message-map entry, whose
 * parameters DispatchEntry decodes. WM_NCDESTROY ends the binding through FinishNcDestroy, which
 * detaches the object and calls PostNcDestroy.
 */
#include "platform/CWnd.h"
#include <atomic>
#include <memory>
#include <set>
#include <string>
#include "platform/AfxThreadState.h"
#include "platform/AfxWindowMap.h"
#include "platform/CDC.h"
#include "platform/CFont.h"
#include "platform/CWinApp.h"

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

const CWnd CWnd::wndTop(HWND_TOP);
// These wrap the special insert-after values for SetWindowPos. They are never in the window map,
// so their destructors destroy nothing.
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

namespace
{
// A window left subclassed under someone else's subclass keeps its previous procedure
// here, so that the shared procedure can still pass its messages on after the object
// has let go of it.
const wchar_t kSuperProcProp[] = L"DuiPlatform.SuperProc";

// Read by any thread that posts or sends through a CWnd; null is user32's own.
std::atomic<AFX_PFN_POSTMESSAGE> g_pfnPostRoute { nullptr };
std::atomic<AFX_PFN_SENDMESSAGE> g_pfnSendRoute { nullptr };

bool IsImeWindow(HWND hWnd)
{
    // A class name longer than 31 characters is truncated, and the truncated text cannot match
    // either IME class name.
    wchar_t szClass[32] {};
    ::GetClassNameW(hWnd, szClass, 32);
    // Matches the two IME window classes case-insensitively; such windows can be created on the
    // thread while the hook waits for the expected window.
    return ::lstrcmpiW(szClass, L"IME") == 0 || ::lstrcmpiW(szClass, L"MSCTFIME UI") == 0;
}

ATOM ClassAtomOf(LPCTSTR lpszClassName, HINSTANCE hInstance)
{
    // An atom passed in place of a name is used as it is.
    if (IS_INTRESOURCE(lpszClassName))
        return static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(lpszClassName));
    WNDCLASSEXW wc { sizeof(wc) };
    // GetClassInfoExW returns the class atom. The program's instance is tried first, then null for
    // system classes such as BUTTON.
    ATOM atom = static_cast<ATOM>(::GetClassInfoExW(hInstance, lpszClassName, &wc));
    if (!atom)
        atom = static_cast<ATOM>(::GetClassInfoExW(nullptr, lpszClassName, &wc));
    // 0 means the class was not found; CbtHookProc then accepts the first window that is not an
    // IME window.
    return atom;
}

struct CreateArgs
{
    // Wraps the CREATESTRUCT so that it can travel through CreateHooked as an untyped context
    // pointer.
    CREATESTRUCT cs;
};

HWND CreateFromArgs(void* pContext)
{
    const CREATESTRUCT& cs = static_cast<CreateArgs*>(pContext)->cs;
    // Only this CreateWindowExW call runs while the hook waits; PreCreateWindow has already had
    // its chance to change cs.
    return ::CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, cs.style, cs.x, cs.y, cs.cx, cs.cy,
                             cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
}

// Style bits changed in place; FALSE when nothing changes. nFlags asks for SetWindowPos
// (SWP_FRAMECHANGED...) so the frame follows the new style.
BOOL ModifyWindowLong(HWND hWnd, int nIndex, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    const DWORD dwOld = static_cast<DWORD>(::GetWindowLongW(hWnd, nIndex));
    // Example: old 0x0F, remove 0x03, add 0x10 gives (0x0F & ~0x03) | 0x10 = 0x1C.
    const DWORD dwNew = (dwOld & ~dwRemove) | dwAdd;
    if (dwOld == dwNew)
        return FALSE;
    ::SetWindowLongW(hWnd, nIndex, static_cast<LONG>(dwNew));
    // The fixed flags keep size, position, Z order and activation, so only the frame-related
    // nFlags take effect.
    if (nFlags)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

// A borrowed device context for the length of one handler call.
class BorrowedDC : public CDC
{
public:
    explicit BorrowedDC(HDC hDC) { AttachBorrowed(hDC); }
};
} // namespace

// ---- message route ----

void AfxSetMessageRoute(AFX_PFN_POSTMESSAGE pfnPost, AFX_PFN_SENDMESSAGE pfnSend)
{
    // The release stores pair with the acquire loads in SendMessage and PostMessage, so a thread
    // that sees a new route also sees what was set up before it was stored.
    g_pfnPostRoute.store(pfnPost, std::memory_order_release);
    g_pfnSendRoute.store(pfnSend, std::memory_order_release);
}

// ---- window classes ----

LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    // The set serialises registration across threads and owns the strings whose pointers are
    // returned. Names are never erased and set nodes never move, so those pointers stay valid.
    static SRWLOCK s_lock = SRWLOCK_INIT;
    static std::set<std::wstring> s_names;

    HINSTANCE hInstance = AfxGetInstanceHandle();
    // The name encodes the instance and all four arguments, so identical requests share one class;
    // five pointer or hex fields fit within 128 characters.
    wchar_t szName[128] {};
    ::wsprintfW(szName, L"DuiWnd:%p:%x:%p:%p:%p", static_cast<void*>(hInstance), nClassStyle,
                static_cast<void*>(hCursor), static_cast<void*>(hbrBackground), static_cast<void*>(hIcon));

    ::AcquireSRWLockExclusive(&s_lock);
    auto it = s_names.find(szName);
    if (it == s_names.end())
    {
        WNDCLASSW wc {};
        wc.style = nClassStyle;
        // Windows of the class start on DefWindowProcW; the CBT hook replaces the procedure with
        // WndProcOfAll when a CWnd creates them.
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = hInstance;
        wc.hCursor = hCursor;
        wc.hbrBackground = hbrBackground;
        wc.hIcon = hIcon;
        wc.lpszClassName = szName;
        // A class already registered under this name counts as success and is recorded as well.
        if (::RegisterClassW(&wc) || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS)
            it = s_names.insert(szName).first;
    }
    // Null when registration failed; nothing was recorded, so the next call with the same
    // arguments tries again.
    LPCTSTR lpszResult = it == s_names.end() ? nullptr : it->c_str();
    ::ReleaseSRWLockExclusive(&s_lock);
    return lpszResult;
}

// ---- construction ----

CWnd::CWnd() = default;

CWnd::CWnd(HWND hWndSpecial) : m_hWnd(hWndSpecial)
{
}

CWnd::~CWnd()
{
    // Any modal loop still running for this object is told that the object is gone, so it stops
    // and does not write to m_pModalState afterwards.
    for (ModalState* pState = m_pModalState; pState; pState = pState->pOuter)
    {
        pState->bObjectGone = true;
        pState->bContinue = false;
    }
    m_pModalState = nullptr;
    // Only the mapped owner destroys its window; temporary and borrowed wrappers just forget the
    // handle.
    if (m_hWnd && AfxWindowMap::Lookup(m_hWnd) == this)
    {
        // Only this class's part is left, so PostNcDestroy of a derived class never runs.
        HWND hWnd = m_hWnd;
        ::DestroyWindow(hWnd);
        // Still mapped means FinishNcDestroy did not run, so the entry is removed here and the map
        // never keeps a pointer to this object.
        if (AfxWindowMap::Lookup(hWnd) == this)
        {
            // The window belongs to another thread, or was only attached.
            Unhook();
            AfxWindowMap::Remove(hWnd, this);
        }
    }
    m_hWnd = nullptr;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // Without a class name, a shared default class is registered: double-click messages, arrow
    // cursor and the system window colour (COLOR_WINDOW + 1, the offset used for system-colour
    // brushes).
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    // Creation fails when no class could be registered.
    return cs.lpszClass != nullptr;
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    // A parent that has a window makes the new window a child.
    if (pParentWnd && pParentWnd->m_hWnd)
        dwStyle |= WS_CHILD;
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    HWND hWndParent = pParentWnd ? pParentWnd->m_hWnd : nullptr;
    // A child's menu handle is its control id; a top-level window has none.
    HMENU hMenu = (dwStyle & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)) : nullptr;
    // The rectangle becomes position and size: {10, 20, 110, 70} gives x 10, y 20, width 100 and
    // height 50.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, hWndParent, hMenu, lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    // An object holds one window at a time.
    if (m_hWnd)
        return FALSE;
    CreateArgs args {};
    CREATESTRUCT& cs = args.cs;
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = dwStyle;
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = lpParam;
    // PreCreateWindow may change any field, including the class, before its atom is looked up.
    if (!PreCreateWindow(cs))
        return FALSE;
    // The class atom lets the hook pick this window out of others created meanwhile on the thread.
    return CreateHooked(ClassAtomOf(cs.lpszClass, cs.hInstance), &CreateFromArgs, &args) != nullptr;
}

HWND CWnd::CreateHooked(ATOM atomClass, HWND (*pfnCreate)(void* pContext), void* pContext)
{
    AfxThreadState* pState = AfxThreadState::Get();
    // Only the outermost creation installs the hook, which stays for nested ones such as child
    // windows created in OnCreate; m_nCreateDepth counts them.
    if (pState->m_nCreateDepth++ == 0 && !pState->m_hHookCbt)
        pState->m_hHookCbt = ::SetWindowsHookExW(WH_CBT, &CWnd::CbtHookProc, nullptr, ::GetCurrentThreadId());
    // The pending object and atom are saved and restored, so a nested CreateHooked from a handler
    // leaves the outer creation's slot intact.
    CWnd* pPrevInit = pState->m_pWndInit;
    ATOM atomPrev = pState->m_atomClassInit;
    pState->m_pWndInit = this;
    pState->m_atomClassInit = atomClass;

    HWND hWnd = pfnCreate(pContext);

    // The hook clears m_pWndInit when it attaches the object, so a changed slot means this object
    // was hooked.
    const bool bHooked = pState->m_pWndInit != this;
    pState->m_pWndInit = pPrevInit;
    pState->m_atomClassInit = atomPrev;
    // The hook is removed when the outermost creation finishes.
    if (--pState->m_nCreateDepth == 0 && pState->m_hHookCbt)
    {
        ::UnhookWindowsHookEx(pState->m_hHookCbt);
        pState->m_hHookCbt = nullptr;
    }
    // Without the hook (it could not be set) the window is subclassed after the fact.
    if (hWnd && !bHooked && !m_hWnd)
        SubclassWindow(hWnd);
    return hWnd;
}

LRESULT CALLBACK CWnd::CbtHookProc(int nCode, WPARAM wParam, LPARAM lParam)
{
    AfxThreadState* pState = AfxThreadState::Get();
    // HCBT_CREATEWND arrives before the window gets any message, even WM_NCCREATE, so the object
    // sees all of them.
    if (nCode == HCBT_CREATEWND && pState->m_pWndInit)
    {
        HWND hWnd = reinterpret_cast<HWND>(wParam);
        // With a known atom the class must match; without one, the first window that is not an IME
        // window is taken.
        const bool bExpected = pState->m_atomClassInit
                                   ? ::GetClassWord(hWnd, GCW_ATOM) == pState->m_atomClassInit
                                   : !IsImeWindow(hWnd);
        if (bExpected)
        {
            CWnd* pWnd = pState->m_pWndInit;
            // The slot is cleared before attaching, so each CreateHooked call claims at most one
            // window.
            pState->m_pWndInit = nullptr;
            pWnd->AttachCreated(hWnd);
        }
    }
    // The event is always passed on to the next hook.
    return ::CallNextHookEx(pState->m_hHookCbt, nCode, wParam, lParam);
}

void CWnd::AttachCreated(HWND hWnd)
{
    // When AfxWindowMap::Add refuses the handle, the object stays unbound and the window keeps its
    // procedure.
    if (!AfxWindowMap::Add(hWnd, this))
        return;
    m_hWnd = hWnd;
    // PreSubclassWindow sees m_hWnd set while the old window procedure is still in place.
    PreSubclassWindow();
    auto pfnOld = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::WndProcOfAll)));
    // When WndProcOfAll was already installed, m_pfnSuper stays null and DefWindowProc uses
    // DefWindowProcW.
    if (pfnOld != &CWnd::WndProcOfAll)
    {
        // The previous procedure is kept in the object and also as a window property; the property
        // serves WndProcOfAll after the object has let go.
        m_pfnSuper = pfnOld;
        ::SetPropW(hWnd, kSuperProcProp, reinterpret_cast<HANDLE>(reinterpret_cast<LONG_PTR>(pfnOld)));
    }
}

BOOL CWnd::DestroyWindow()
{
    HWND hWnd = m_hWnd;
    if (!hWnd)
        return FALSE;
    // Decided before destroying, since the destroy runs FinishNcDestroy, which can delete this
    // object.
    const bool bPermanent = AfxWindowMap::Lookup(hWnd) == this;
    const BOOL bResult = ::DestroyWindow(hWnd);
    if (!bPermanent)
    {
        // A temporary wrapper stays alive until idle time; it just forgets the handle.
        if (bResult)
            m_hWnd = nullptr;
        return bResult;
    }
    // A subclassed object may be gone by now (PostNcDestroy); the map says whether it is
    // still here with a window that never passed through its procedure (Attach).
    if (bResult && AfxWindowMap::Lookup(hWnd) == this)
        Detach();
    return bResult;
}

// ---- attaching ----

BOOL CWnd::Attach(HWND hWndNew)
{
    // Fails when the object is already bound, on a null handle, or when the map refuses the
    // handle. The window procedure is not replaced, so the window's messages do not reach this
    // object.
    if (m_hWnd || !hWndNew || !AfxWindowMap::Add(hWndNew, this))
        return FALSE;
    m_hWnd = hWndNew;
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND hWnd = m_hWnd;
    // The mapping is dropped first, then the handle; the window itself is left untouched.
    if (hWnd)
        AfxWindowMap::Remove(hWnd, this);
    m_hWnd = nullptr;
    return hWnd;
}

void CWnd::AttachBorrowed(HWND hWnd)
{
    // The handle is set without entering the map, so FromHandlePermanent does not find this object
    // and its destructor does not destroy the window.
    m_hWnd = hWnd;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    // Fails on an object that is already bound, or on a handle that is not a window.
    if (m_hWnd || !::IsWindow(hWnd))
        return FALSE;
    // A window of another thread cannot be subclassed from here.
    if (::GetWindowThreadProcessId(hWnd, nullptr) != ::GetCurrentThreadId())
        return FALSE;
    // A window already owned by another object cannot be taken over.
    if (AfxWindowMap::Lookup(hWnd))
        return FALSE;
    AttachCreated(hWnd);
    // TRUE only if AttachCreated actually bound the window.
    return m_hWnd == hWnd;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    if (!pParent || !pParent->m_hWnd)
        return FALSE;
    // A missing control gives a null handle, which SubclassWindow rejects.
    return SubclassWindow(::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID)));
}

void CWnd::Unhook()
{
    // Nothing to undo when no earlier procedure was saved.
    if (!m_hWnd || !m_pfnSuper)
        return;
    const auto pfnCurrent = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC));
    // The old procedure is restored only while ours is still on top; restoring under another
    // subclass would cut that subclass out.
    if (pfnCurrent == &CWnd::WndProcOfAll)
    {
        ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        ::RemovePropW(m_hWnd, kSuperProcProp);
    }
    // Otherwise another subclass sits above ours: the shared procedure stays in the chain
    // and passes messages on through the window property.
    m_pfnSuper = nullptr;
}

HWND CWnd::UnsubclassWindow()
{
    // Only the mapped owner may unsubclass; anything else gets null.
    if (!m_hWnd || AfxWindowMap::Lookup(m_hWnd) != this)
        return nullptr;
    Unhook();
    return Detach();
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    return AfxWindowMap::Lookup(hWnd);
}

CWnd* CWnd::FromHandle(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    if (CWnd* pWnd = AfxWindowMap::Lookup(hWnd))
        return pWnd;
    // Unmapped handles get a temporary wrapper, freed at idle time; the pointer must not be kept
    // beyond the current message.
    return AfxTempWrapper<CWnd>(hWnd);
}

// ---- the window procedure ----

LRESULT CALLBACK CWnd::WndProcOfAll(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    CWnd* pWnd = AfxWindowMap::Lookup(hWnd);
    // Unmapped: the object let go while another subclass stayed above it, or the window was never
    // mapped. Messages go on through the saved procedure, else DefWindowProcW.
    if (!pWnd)
    {
        auto pfnSuper = reinterpret_cast<WNDPROC>(reinterpret_cast<LONG_PTR>(::GetPropW(hWnd, kSuperProcProp)));
        // The property is dropped on the window's last message, so nothing is left on it.
        if (nMessage == WM_NCDESTROY)
            ::RemovePropW(hWnd, kSuperProcProp);
        return pfnSuper ? ::CallWindowProcW(pfnSuper, hWnd, nMessage, wParam, lParam)
                        : ::DefWindowProcW(hWnd, nMessage, wParam, lParam);
    }
    AfxThreadState* pState = AfxThreadState::Get();
    // The current message is saved and restored around the call, so Default in a handler sees its
    // own message even when handlers nest through SendMessage.
    const MSG msgSaved = pState->m_msgCurrent;
    pState->m_msgCurrent.hwnd = hWnd;
    pState->m_msgCurrent.message = nMessage;
    pState->m_msgCurrent.wParam = wParam;
    pState->m_msgCurrent.lParam = lParam;
    // While the depth is above zero, OnIdle leaves temporary wrappers alone.
    ++pState->m_nDispatchDepth;

    const LRESULT lResult = pWnd->WindowProc(nMessage, wParam, lParam);
    // pWnd may be gone now: everything below finds the object again by its handle.
    if (nMessage == WM_NCDESTROY)
        FinishNcDestroy(hWnd);

    --pState->m_nDispatchDepth;
    pState->m_msgCurrent = msgSaved;
    return lResult;
}

void CWnd::FinishNcDestroy(HWND hWnd)
{
    // The object is looked up again because the handler may already have deleted it.
    CWnd* pWnd = AfxWindowMap::Lookup(hWnd);
    if (!pWnd)
        return;
    // Every modal loop of the object ends once the current message has been handled.
    for (ModalState* pState = pWnd->m_pModalState; pState; pState = pState->pOuter)
        pState->bContinue = false;
    pWnd->Unhook();
    ::RemovePropW(hWnd, kSuperProcProp);
    // Detach comes before PostNcDestroy, so an override that deletes the object finds it unmapped
    // with m_hWnd null, and the destructor leaves the window alone.
    pWnd->Detach();
    pWnd->PostNcDestroy();
}

LRESULT CWnd::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    LRESULT lResult = 0;
    // Unhandled messages go to the earlier procedure or to DefWindowProcW.
    if (!OnWndMsg(nMessage, wParam, lParam, &lResult))
        lResult = DefWindowProc(nMessage, wParam, lParam);
    return lResult;
}

LRESULT CWnd::DefWindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (m_pfnSuper)
        return ::CallWindowProcW(m_pfnSuper, m_hWnd, nMessage, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, nMessage, wParam, lParam);
}

LRESULT CWnd::Default()
{
    // Uses the message WndProcOfAll recorded, so the OnXxx defaults need not keep their raw
    // parameters.
    const MSG& msg = AfxThreadState::Get()->m_msgCurrent;
    return DefWindowProc(msg.message, msg.wParam, msg.lParam);
}

void CWnd::PostNcDestroy()
{
}

BOOL CWnd::OnWndMsg(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT lResult = 0;
    BOOL bHandled = FALSE;
    // Looked up once, for both the colour test and the dispatch below.
    const AfxMsgMapEntry* pEntry = FindMessageEntry(nMessage);
    // Commands and notifications go to their ON_COMMAND and ON_NOTIFY entries first; an
    // ON_MESSAGE for WM_COMMAND or WM_NOTIFY gets the rest. ON_WM_CTLCOLOR's entry
    // stands for all seven colour messages; an ON_MESSAGE for one of them comes first.
    if (nMessage == WM_COMMAND)
        bHandled = OnCommand(wParam, lParam);
    else if (nMessage == WM_NOTIFY)
        bHandled = OnNotify(wParam, lParam, &lResult);
    else if (nMessage >= WM_CTLCOLORMSGBOX && nMessage <= WM_CTLCOLORSTATIC
             && !(pEntry && pEntry->sig == AfxSig::Message))
    {
        bHandled = OnCtlColorMessage(nMessage, wParam, lParam, &lResult);
    }
    // When the routes above did not handle the message, the map entry runs; its return value
    // becomes the result and the message counts as handled.
    if (!bHandled && pEntry)
    {
        lResult = DispatchEntry(*pEntry, nMessage, wParam, lParam);
        bHandled = TRUE;
    }
    if (bHandled && pResult)
        *pResult = lResult;
    return bHandled;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM /*lParam*/)
{
    // Menu items, accelerators and clicks of push buttons (notification code 0 or 1).
    const UINT nCode = HIWORD(wParam);
    // Higher codes are control notifications, such as EN_CHANGE (0x300), left for an ON_MESSAGE
    // entry for WM_COMMAND.
    if (nCode > 1)
        return FALSE;
    // The code goes on, so OnCmdMsg can tell accelerators (1) from menus and buttons (0).
    return OnCmdMsg(LOWORD(wParam), static_cast<int>(nCode));
}

BOOL CWnd::OnNotify(WPARAM /*wParam*/, LPARAM lParam, LRESULT* pResult)
{
    auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
    if (!pHeader)
        return FALSE;
    // Entries are matched by notification code and by the sender's id.
    const AfxMsgMapEntry* pEntry =
        FindNotifyEntry(pHeader->code, static_cast<UINT>(pHeader->idFrom));
    if (!pEntry)
        return FALSE;
    (this->*AfxMsgHandlerAs<AfxPmfNotify>(pEntry->pfn))(pHeader, pResult);
    return TRUE;
}

BOOL CWnd::OnCtlColorMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // wParam is the control's DC and lParam the control's window.
    BorrowedDC dc(reinterpret_cast<HDC>(wParam));
    CWnd* pChild = FromHandle(reinterpret_cast<HWND>(lParam));
    // The seven messages are consecutive, so the offset is the CTLCOLOR_ value: WM_CTLCOLORSTATIC
    // (0x138) minus WM_CTLCOLORMSGBOX (0x132) is 6, CTLCOLOR_STATIC.
    const UINT nCtlColor = nMessage - WM_CTLCOLORMSGBOX;
    HBRUSH hBrush = nullptr;
    // The ON_WM_CTLCOLOR entry is stored under WM_CTLCOLORMSGBOX; without one, the virtual
    // OnCtlColor runs.
    if (const AfxMsgMapEntry* pEntry = FindMessageEntry(WM_CTLCOLORMSGBOX))
        hBrush = (this->*AfxMsgHandlerAs<AfxPmf_hbr_dc_w_u>(pEntry->pfn))(&dc, pChild, nCtlColor);
    else
        hBrush = OnCtlColor(&dc, pChild, nCtlColor);
    *pResult = reinterpret_cast<LRESULT>(hBrush);
    // Always counts as handled; a null brush becomes the result 0.
    return TRUE;
}

BOOL CWnd::ReflectCtlColor(CDC* pDC, CWnd* pChild, UINT nCtlColor, HBRUSH* pBrush)
{
    // A window is not reflected to itself.
    if (!pChild || pChild->m_hWnd == m_hWnd)
        return FALSE;
    // Only a mapped object of the child can supply a reflected brush.
    CWnd* pOwner = FromHandlePermanent(pChild->m_hWnd);
    if (!pOwner)
        return FALSE;
    const AfxMsgMapEntry* pEntry = pOwner->FindSignatureEntry(AfxSig::CtlColorReflect);
    if (!pEntry)
        return FALSE;
    HBRUSH hBrush = (pOwner->*AfxMsgHandlerAs<AfxPmfCtlColorReflect>(pEntry->pfn))(pDC, nCtlColor);
    // A null brush from the child means no answer, so the parent's default handling goes ahead.
    if (!hBrush)
        return FALSE;
    *pBrush = hBrush;
    return TRUE;
}

LRESULT CWnd::DispatchEntry(const AfxMsgMapEntry& entry, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    const AfxMsgHandler pfn = entry.pfn;
    // Signed coordinates: a point left of the primary screen, e.g. x -20, stays negative instead
    // of becoming 65516.
    const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    switch (entry.sig)
    {
    case AfxSig::Message:
        return (this->*AfxMsgHandlerAs<AfxPmfMessage>(pfn))(wParam, lParam);
    case AfxSig::v_v:
        (this->*AfxMsgHandlerAs<AfxPmf_v_v>(pfn))();
        return 0;
    case AfxSig::i_create:
        return (this->*AfxMsgHandlerAs<AfxPmf_i_create>(pfn))(reinterpret_cast<LPCREATESTRUCT>(lParam));
    case AfxSig::b_dc:
    {
        BorrowedDC dc(reinterpret_cast<HDC>(wParam));
        return (this->*AfxMsgHandlerAs<AfxPmf_b_dc>(pfn))(&dc);
    }
    case AfxSig::v_u_i_i:
        (this->*AfxMsgHandlerAs<AfxPmf_v_u_i_i>(pfn))(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        return 0;
    case AfxSig::v_i_i:
        (this->*AfxMsgHandlerAs<AfxPmf_v_i_i>(pfn))(static_cast<short>(LOWORD(lParam)),
                                                     static_cast<short>(HIWORD(lParam)));
        return 0;
    case AfxSig::v_u_pt:
        (this->*AfxMsgHandlerAs<AfxPmf_v_u_pt>(pfn))(static_cast<UINT>(wParam), point);
        return 0;
    case AfxSig::b_u_s_pt:
        // The wheel delta is signed: +120 for one notch away from the user, -120 for one toward
        // them.
        return (this->*AfxMsgHandlerAs<AfxPmf_b_u_s_pt>(pfn))(GET_KEYSTATE_WPARAM(wParam),
                                                               GET_WHEEL_DELTA_WPARAM(wParam), point);
    case AfxSig::v_u_u_u:
        (this->*AfxMsgHandlerAs<AfxPmf_v_u_u_u>(pfn))(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        return 0;
    case AfxSig::v_u_l:
        (this->*AfxMsgHandlerAs<AfxPmf_v_u_l>(pfn))(static_cast<UINT>(wParam), lParam);
        return 0;
    case AfxSig::v_up:
        (this->*AfxMsgHandlerAs<AfxPmf_v_up>(pfn))(static_cast<UINT_PTR>(wParam));
        return 0;
    case AfxSig::b_w_u_u:
        return (this->*AfxMsgHandlerAs<AfxPmf_b_w_u_u>(pfn))(FromHandle(reinterpret_cast<HWND>(wParam)),
                                                              LOWORD(lParam), HIWORD(lParam));
    case AfxSig::l_pt:
        return (this->*AfxMsgHandlerAs<AfxPmf_l_pt>(pfn))(point);
    case AfxSig::v_b_ncc:
        (this->*AfxMsgHandlerAs<AfxPmf_v_b_ncc>(pfn))(static_cast<BOOL>(wParam),
                                                       reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam));
        return 0;
    case AfxSig::b_b:
        return (this->*AfxMsgHandlerAs<AfxPmf_b_b>(pfn))(static_cast<BOOL>(wParam));
    case AfxSig::v_u_w_b:
        (this->*AfxMsgHandlerAs<AfxPmf_v_u_w_b>(pfn))(LOWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam)),
                                                       HIWORD(wParam) != 0);
        return 0;
    case AfxSig::v_b_dw:
        (this->*AfxMsgHandlerAs<AfxPmf_v_b_dw>(pfn))(static_cast<BOOL>(wParam), static_cast<DWORD>(lParam));
        return 0;
    case AfxSig::v_w:
    {
        // WM_CAPTURECHANGED names the new capture window in lParam, the focus messages in wParam.
        HWND hOther = reinterpret_cast<HWND>(nMessage == WM_CAPTURECHANGED ? lParam : static_cast<LPARAM>(wParam));
        (this->*AfxMsgHandlerAs<AfxPmf_v_w>(pfn))(FromHandle(hOther));
        return 0;
    }
    case AfxSig::v_mmi:
        (this->*AfxMsgHandlerAs<AfxPmf_v_mmi>(pfn))(reinterpret_cast<MINMAXINFO*>(lParam));
        return 0;
    case AfxSig::v_wp:
        (this->*AfxMsgHandlerAs<AfxPmf_v_wp>(pfn))(reinterpret_cast<WINDOWPOS*>(lParam));
        return 0;
    case AfxSig::v_b_u:
        (this->*AfxMsgHandlerAs<AfxPmf_v_b_u>(pfn))(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
        return 0;
    case AfxSig::v_hdrop:
        (this->*AfxMsgHandlerAs<AfxPmf_v_hdrop>(pfn))(reinterpret_cast<HDROP>(wParam));
        return 0;
    case AfxSig::b_w_cds:
        return (this->*AfxMsgHandlerAs<AfxPmf_b_w_cds>(pfn))(FromHandle(reinterpret_cast<HWND>(wParam)),
                                                              reinterpret_cast<COPYDATASTRUCT*>(lParam));
    case AfxSig::v_u_prc:
        (this->*AfxMsgHandlerAs<AfxPmf_v_u_prc>(pfn))(static_cast<UINT>(wParam), reinterpret_cast<LPRECT>(lParam));
        // WM_SIZING expects TRUE from a handler that processed it.
        return TRUE;
    case AfxSig::v_u_psz:
        (this->*AfxMsgHandlerAs<AfxPmf_v_u_psz>(pfn))(static_cast<UINT>(wParam), reinterpret_cast<LPCTSTR>(lParam));
        return 0;
    case AfxSig::hcur_v:
        return reinterpret_cast<LRESULT>((this->*AfxMsgHandlerAs<AfxPmf_hcur_v>(pfn))());
    case AfxSig::i_w_u_u:
        return (this->*AfxMsgHandlerAs<AfxPmf_i_w_u_u>(pfn))(FromHandle(reinterpret_cast<HWND>(wParam)),
                                                              LOWORD(lParam), HIWORD(lParam));
    case AfxSig::v_w_pt:
        (this->*AfxMsgHandlerAs<AfxPmf_v_w_pt>(pfn))(FromHandle(reinterpret_cast<HWND>(wParam)), point);
        return 0;
    default:
        // An unknown signature still gets default processing rather than a bare 0 result.
        return DefWindowProc(nMessage, wParam, lParam);
    }
}

BOOL CWnd::PreTranslateMessage(MSG* /*pMsg*/)
{
    return FALSE;
}

void CWnd::PreSubclassWindow()
{
}

void CWnd::DoDataExchange(CDataExchange* /*pDX*/)
{
}

BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg)
{
    if (!pMsg)
        return FALSE;
    // Walks from the message's window up through its parents, so a dialog sees its controls'
    // keystrokes.
    for (HWND hWnd = pMsg->hwnd; hWnd; hWnd = ::GetParent(hWnd))
    {
        CWnd* pWnd = FromHandlePermanent(hWnd);
        if (pWnd && pWnd->PreTranslateMessage(pMsg))
            return TRUE;
        // The stop window's object is asked before the walk ends; with a null stop, the walk
        // reaches the top-level window.
        if (hWnd == hWndStop)
            break;
    }
    return FALSE;
}

// ---- modal loop ----

int CWnd::RunModalLoop(DWORD dwFlags)
{
    bool bObjectGone = false;
    // Callers of this form do not need to know whether the object survived.
    return RunModalLoopCore(dwFlags, &bObjectGone);
}

int CWnd::RunModalLoopCore(DWORD dwFlags, bool* pbObjectGone)
{
    HWND hWnd = m_hWnd;
    if (!hWnd)
        return -1;
    // The state outlives this object when a message deletes it; the destructor marks it.
    auto pState = std::make_unique<ModalState>();
    ModalState& state = *pState;
    // States form a stack through pOuter, so nested loops on one object each keep their own result
    // and flag.
    state.pOuter = m_pModalState;
    m_pModalState = pState.get();
    // The window is shown only once the queue first runs empty, so pending setup messages are
    // handled before the first paint.
    bool bShowOnIdle = (dwFlags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);

    while (state.bContinue)
    {
        MSG msg;
        if (bShowOnIdle && !::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE))
        {
            bShowOnIdle = false;
            ::ShowWindow(hWnd, SW_SHOWNORMAL);
            ::UpdateWindow(hWnd);
            continue;
        }
        const BOOL bGot = ::GetMessageW(&msg, nullptr, 0, 0);
        if (bGot <= 0)
        {
            // WM_QUIT belongs to the outer loop; a failed GetMessage ends the loop too.
            if (bGot == 0)
                ::PostQuitMessage(static_cast<int>(msg.wParam));
            state.nResult = -1;
            break;
        }
        // The modal window stops the pre-translate walk.
        if (!WalkPreTranslateTree(hWnd, &msg))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }

    *pbObjectGone = state.bObjectGone;
    // A deleted object must not be written to; the state itself is freed by its unique_ptr either
    // way.
    if (!state.bObjectGone)
        m_pModalState = state.pOuter;
    return state.nResult;
}

void CWnd::EndModalLoop(int nResult)
{
    if (!m_pModalState)
        return;
    // Only the innermost loop ends; outer loops on the same object keep running.
    m_pModalState->nResult = nResult;
    m_pModalState->bContinue = false;
    // Wakes the loop when it waits in GetMessage.
    if (m_hWnd)
        ::PostMessageW(m_hWnd, WM_NULL, 0, 0);
}

BOOL CWnd::ContinueModal() const
{
    return m_pModalState && m_pModalState->bContinue;
}

// ---- attributes ----

HWND CWnd::GetSafeHwnd() const
{
    // Read through a volatile copy: the compiler may otherwise assume "this" is never
    // null and drop the test.
    const CWnd* volatile pSelf = this;
    const CWnd* pWnd = pSelf;
    return pWnd ? pWnd->m_hWnd : nullptr;
}

DWORD CWnd::GetStyle() const
{
    return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE));
}

DWORD CWnd::GetExStyle() const
{
    return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE));
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyWindowLong(m_hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyWindowLong(m_hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}

CWnd* CWnd::GetParent() const
{
    return FromHandle(::GetParent(m_hWnd));
}

CWnd* CWnd::SetParent(CWnd* pWndNewParent)
{
    return FromHandle(::SetParent(m_hWnd, pWndNewParent ? pWndNewParent->m_hWnd : nullptr));
}

CWnd* CWnd::GetOwner() const
{
    return FromHandle(::GetWindow(m_hWnd, GW_OWNER));
}

CWnd* CWnd::GetTopLevelParent() const
{
    return FromHandle(::GetAncestor(m_hWnd, GA_ROOT));
}

CWnd* CWnd::GetWindow(UINT nCmd) const
{
    return FromHandle(::GetWindow(m_hWnd, nCmd));
}

int CWnd::GetDlgCtrlID() const
{
    return ::GetDlgCtrlID(m_hWnd);
}

CWnd* CWnd::GetDlgItem(int nID) const
{
    return FromHandle(::GetDlgItem(m_hWnd, nID));
}

void CWnd::SetWindowText(LPCTSTR lpszString)
{
    ::SetWindowTextW(m_hWnd, lpszString);
}

int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const
{
    return ::GetWindowTextW(m_hWnd, lpszStringBuf, nMaxCount);
}

void CWnd::GetWindowText(CString& rString) const
{
    const int nLength = ::GetWindowTextLengthW(m_hWnd);
    // 0 stands for both empty text and failure; either way the string is emptied.
    if (nLength <= 0)
    {
        rString.Empty();
        return;
    }
    // One extra character for the NUL that GetWindowTextW always writes.
    std::wstring text(static_cast<size_t>(nLength) + 1, L'\0');
    const int nCopied = ::GetWindowTextW(m_hWnd, &text[0], nLength + 1);
    // GetWindowTextLengthW may overstate the length, so only the characters actually copied are
    // kept.
    rString = CString(text.c_str(), std::max(nCopied, 0));
}

int CWnd::GetWindowTextLength() const
{
    return ::GetWindowTextLengthW(m_hWnd);
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? pFont->GetSafeHandle() : nullptr), bRedraw);
}

CFont* CWnd::GetFont() const
{
    return CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0)));
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon)
{
    return reinterpret_cast<HICON>(::SendMessageW(m_hWnd, WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL,
                                                  reinterpret_cast<LPARAM>(hIcon)));
}

HICON CWnd::GetIcon(BOOL bBigIcon) const
{
    return reinterpret_cast<HICON>(::SendMessageW(m_hWnd, WM_GETICON, bBigIcon ? ICON_BIG : ICON_SMALL, 0));
}

BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }
BOOL CWnd::IsZoomed() const { return ::IsZoomed(m_hWnd); }

// ---- geometry ----

void CWnd::GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
void CWnd::GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
void CWnd::ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }
void CWnd::ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }

void CWnd::ClientToScreen(LPRECT lpRect) const
{
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CWnd::ScreenToClient(LPRECT lpRect) const
{
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint)
{
    // A null rectangle is ignored.
    if (lpRect)
        MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    const bool bChild = (GetStyle() & WS_CHILD) != 0;
    // The reference is the given window, else a child's parent or a top-level window's owner.
    HWND hCenter = pAlternateOwner ? pAlternateOwner->m_hWnd
                                   : (bChild ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER));
    CRect rcArea;
    CRect rcCenter;
    // Child: centres within the reference's client area, with both rectangles mapped into the
    // parent's client coordinates.
    if (bChild && hCenter)
    {
        ::GetClientRect(hCenter, &rcArea);
        rcCenter = rcArea;
        ::MapWindowPoints(hCenter, ::GetParent(m_hWnd), reinterpret_cast<LPPOINT>(&rcCenter), 2);
        rcArea = rcCenter;
        ::MapWindowPoints(nullptr, ::GetParent(m_hWnd), reinterpret_cast<LPPOINT>(&rcWindow), 2);
    }
    else
    {
        MONITORINFO mi { sizeof(mi) };
        ::GetMonitorInfoW(::MonitorFromWindow(hCenter ? hCenter : m_hWnd, MONITOR_DEFAULTTONEAREST), &mi);
        rcArea = mi.rcWork;
        // A hidden or minimised reference is ignored, and the window is centred in the work area.
        if (hCenter && ::IsWindowVisible(hCenter) && !::IsIconic(hCenter))
            ::GetWindowRect(hCenter, &rcCenter);
        else
            rcCenter = rcArea;
    }
    const LONG nWidth = rcWindow.Width();
    const LONG nHeight = rcWindow.Height();
    // Example: reference 0..1000 wide and window 400 wide give x = 0 + (1000 - 400) / 2 = 300.
    LONG x = rcCenter.left + (rcCenter.Width() - nWidth) / 2;
    LONG y = rcCenter.top + (rcCenter.Height() - nHeight) / 2;
    // Kept inside the area; a window larger than the area keeps its top-left corner in it.
    x = std::max(rcArea.left, std::min(x, rcArea.right - nWidth));
    y = std::max(rcArea.top, std::min(y, rcArea.bottom - nHeight));
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CWnd::SetWindowRgn(HRGN hRgn, BOOL bRedraw)
{
    return ::SetWindowRgn(m_hWnd, hRgn, bRedraw);
}

int CWnd::GetWindowRgn(HRGN hRgn) const
{
    return ::GetWindowRgn(m_hWnd, hRgn);
}

// ---- operations ----

BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
BOOL CWnd::ShowOwnedPopups(BOOL bShow) { return ::ShowOwnedPopups(m_hWnd, bShow); }
void CWnd::Invalidate(BOOL bErase) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, HRGN hRgnUpdate, UINT nFlags)
{
    return ::RedrawWindow(m_hWnd, lpRectUpdate, hRgnUpdate, nFlags);
}

LRESULT CWnd::SendMessage(UINT nMessage, WPARAM wParam, LPARAM lParam) const
{
    const AFX_PFN_SENDMESSAGE pfnSend = g_pfnSendRoute.load(std::memory_order_acquire);
    // A route set by AfxSetMessageRoute takes the call instead of SendMessageW, with the same
    // arguments.
    return pfnSend ? pfnSend(m_hWnd, nMessage, wParam, lParam) : ::SendMessageW(m_hWnd, nMessage, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT nMessage, WPARAM wParam, LPARAM lParam) const
{
    const AFX_PFN_POSTMESSAGE pfnPost = g_pfnPostRoute.load(std::memory_order_acquire);
    // Likewise, an installed post route replaces PostMessageW.
    return pfnPost ? pfnPost(m_hWnd, nMessage, wParam, lParam) : ::PostMessageW(m_hWnd, nMessage, wParam, lParam);
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer)
{
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
CWnd* CWnd::GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }
BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
void CWnd::BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
// The DC must go back through ReleaseDC on the same window.
CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }

int CWnd::ReleaseDC(CDC* pDC)
{
    if (!pDC)
        return 0;
    return ::ReleaseDC(m_hWnd, pDC->GetSafeHdc());
}

void CWnd::DragAcceptFiles(BOOL bAccept) { ::DragAcceptFiles(m_hWnd, bAccept); }

BOOL CWnd::SetLayeredWindowAttributes(COLORREF crKey, BYTE bAlpha, DWORD dwFlags)
{
    return ::SetLayeredWindowAttributes(m_hWnd, crKey, bAlpha, dwFlags);
}

// ---- message handlers: the default window procedure ----

int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
// Each default handler ignores its parameters and calls Default, which passes on the raw message
// WndProcOfAll recorded; they only make sense while that message is being handled.
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnNcPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnDisplayChange(UINT, int, int) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnMouseLeave() { Default(); }
void CWnd::OnMouseHover(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
void CWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }
BOOL CWnd::OnNcActivate(BOOL) { return static_cast<BOOL>(Default()); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnActivateApp(BOOL, DWORD) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnDropFiles(HDROP) { Default(); }
BOOL CWnd::OnCopyData(CWnd*, COPYDATASTRUCT*) { return static_cast<BOOL>(Default()); }
void CWnd::OnSizing(UINT, LPRECT) { Default(); }
void CWnd::OnSettingChange(UINT, LPCTSTR) { Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return static_cast<int>(Default()); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnExitSizeMove() { Default(); }

HBRUSH CWnd::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    HBRUSH hBrush = nullptr;
    // A brush reflected by the child itself wins over the default.
    if (ReflectCtlColor(pDC, pWnd, nCtlColor, &hBrush))
        return hBrush;
    // Otherwise the default procedure's answer to the current colour message is used.
    return reinterpret_cast<HBRUSH>(Default());
}
