#pragma once
// MFC's window: one CWnd object owns one window handle. The handle-to-object map lets
// every message of a subclassed window reach its object's message map; FromHandle hands
// out a temporary wrapper for a window that no object owns. Temporary wrappers live until
// the thread's CWinThread::Run loop is idle (modal loops keep them, since code may hold
// one across a dialog); for longer, keep the HWND rather than the pointer.
#include "platform/CCmdTarget.h"
#include "platform/CStringT.h"
#include "platform/CPoint.h"
#include "platform/CRect.h"

#define afx_msg

// windowsx.h defines SubclassWindow as a macro taking the handle; the member keeps MFC's name.
#ifdef SubclassWindow
#undef SubclassWindow
#endif

class CDC;
class CFont;
// Dialog data exchange is not part of this layer; the class exists for the hook's signature.
class CDataExchange;

// RunModalLoop flags.
#define MLF_SHOWONIDLE 0x0001

// Window class of the framework: style, cursor, background brush and icon; the name is
// made from them, and the class is registered once per process. Returns null on failure.
PLATFORM_API LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr,
                                         HBRUSH hbrBackground = nullptr, HICON hIcon = nullptr);

// The functions through which CWnd's PostMessage and SendMessage reach a window: user32's,
// unless the program routes them to keep a record of what its own code (modules included)
// posted or sent. Null puts user32's back. A route calls user32's itself.
typedef BOOL(WINAPI* AFX_PFN_POSTMESSAGE)(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);
typedef LRESULT(WINAPI* AFX_PFN_SENDMESSAGE)(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);
PLATFORM_API void AfxSetMessageRoute(AFX_PFN_POSTMESSAGE pfnPost, AFX_PFN_SENDMESSAGE pfnSend);

class PLATFORM_API CWnd : public CCmdTarget
{
    DECLARE_DYNAMIC(CWnd)

public:
    // construction
    CWnd();
    ~CWnd() override;
    // A child window (WS_CHILD) or, without a parent, a top-level one. A null class name
    // uses the platform's default class (double clicks, arrow cursor, window brush).
    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                  int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
                  LPVOID lpParam = nullptr);
    BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                  const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    virtual BOOL DestroyWindow();

    // Attach makes this object the owner of the handle without taking its messages;
    // SubclassWindow also routes the window's messages through this object's map.
    BOOL Attach(HWND hWndNew);
    HWND Detach();
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    HWND UnsubclassWindow();

    static CWnd* FromHandle(HWND hWnd);
    static CWnd* FromHandlePermanent(HWND hWnd);
    // Used by the temporary wrappers only: remembers the handle, owns nothing.
    void AttachBorrowed(HWND hWnd);

    // attributes
    // Null for a null object as well: MFC code calls it on pointers that may be null
    // (GetParent()->GetSafeHwnd()).
    HWND GetSafeHwnd() const;
    operator HWND() const { return m_hWnd; }
    BOOL IsWindow() const { return ::IsWindow(m_hWnd); }
    static BOOL IsWindow(HWND hWnd) { return ::IsWindow(hWnd); }
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    CWnd* GetParent() const;
    CWnd* SetParent(CWnd* pWndNewParent);
    CWnd* GetOwner() const;
    CWnd* GetTopLevelParent() const;
    CWnd* GetWindow(UINT nCmd) const;
    int GetDlgCtrlID() const;
    CWnd* GetDlgItem(int nID) const;
    void SetWindowText(LPCTSTR lpszString);
    int GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const;
    void GetWindowText(CString& rString) const;
    int GetWindowTextLength() const;
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
    CFont* GetFont() const;
    HICON SetIcon(HICON hIcon, BOOL bBigIcon);
    HICON GetIcon(BOOL bBigIcon) const;
    BOOL IsWindowVisible() const;
    BOOL IsWindowEnabled() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;

    // geometry
    void GetClientRect(LPRECT lpRect) const;
    void GetWindowRect(LPRECT lpRect) const;
    void ClientToScreen(LPPOINT lpPoint) const;
    void ClientToScreen(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const;
    void ScreenToClient(LPRECT lpRect) const;
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    // pWndInsertAfter may be &wndTop, &wndBottom, &wndTopMost, &wndNoTopMost or null.
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    // Centres over the owner (the parent's client area for a child window), or over
    // pAlternateOwner, kept inside the work area of the monitor.
    void CenterWindow(CWnd* pAlternateOwner = nullptr);
    // The system owns the region afterwards: detach it from its CRgn first.
    int SetWindowRgn(HRGN hRgn, BOOL bRedraw);
    // Copies the window's region into hRgn (a region the caller made); the region type.
    int GetWindowRgn(HRGN hRgn) const;

    // operations
    BOOL ShowWindow(int nCmdShow);
    BOOL ShowOwnedPopups(BOOL bShow = TRUE);
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    void UpdateWindow();
    BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, HRGN hRgnUpdate = nullptr,
                      UINT nFlags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    LRESULT SendMessage(UINT nMessage, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT nMessage, WPARAM wParam = 0, LPARAM lParam = 0) const;
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);
    CWnd* SetCapture();
    static CWnd* GetCapture();
    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetActiveWindow();
    static CWnd* GetActiveWindow();
    static CWnd* GetForegroundWindow();
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL SetForegroundWindow();
    void BringWindowToTop();
    // GetDC and GetWindowDC hand out a temporary CDC; give it back with ReleaseDC.
    CDC* GetDC();
    CDC* GetWindowDC();
    int ReleaseDC(CDC* pDC);
    void DragAcceptFiles(BOOL bAccept = TRUE);
    BOOL SetLayeredWindowAttributes(COLORREF crKey, BYTE bAlpha, DWORD dwFlags);
    LRESULT Default();

    // Runs a message loop for this window until EndModalLoop (or the window's end, or
    // WM_QUIT, which is posted again and gives -1). Messages pass PreTranslateMessage of
    // their window and its parents up to this one first.
    int RunModalLoop(DWORD dwFlags = 0);
    void EndModalLoop(int nResult);
    BOOL ContinueModal() const;

    // Calls PreTranslateMessage of the message's window and of each parent up to hWndStop.
    static BOOL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);

    // overridables
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual void PreSubclassWindow();
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual LRESULT DefWindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // The data-exchange hook; nothing calls it here, derived dialogs may still override it.
    virtual void DoDataExchange(CDataExchange* pDX);
    // Called once the window has received WM_NCDESTROY and left the map; a window that
    // deletes itself does it here.
    virtual void PostNcDestroy();

    // Insert-after values for SetWindowPos.
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

    // state
    HWND m_hWnd { nullptr };

protected:
    // message handlers: the base behaviour of each is the default window procedure
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnNcDestroy();
    afx_msg void OnClose();
    afx_msg void OnPaint();
    afx_msg void OnNcPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnDisplayChange(UINT nImageDepth, int cxScreen, int cyScreen);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnMouseHover(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSysKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT nMessage);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
    afx_msg BOOL OnNcActivate(BOOL bActive);
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg void OnActivateApp(BOOL bActive, DWORD dwThreadID);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
    afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnDropFiles(HDROP hDropInfo);
    // Without an ON_WM_CTLCOLOR of its own, a parent offers the message to the child's
    // ON_WM_CTLCOLOR_REFLECT first; a null brush from the child means "not handled".
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct);
    afx_msg void OnSizing(UINT fwSide, LPRECT pRect);
    afx_msg void OnSettingChange(UINT uFlags, LPCTSTR lpszSection);
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT nMessage);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
    afx_msg void OnExitSizeMove();

    // operations for derived classes
    // Creates the window through pfnCreate with this object hooked to it from the
    // window's first message on (a null class atom accepts any class but the IME's).
    HWND CreateHooked(ATOM atomClass, HWND (*pfnCreate)(void* pContext), void* pContext);
    // Runs the loop; tells whether the object was deleted while it ran.
    int RunModalLoopCore(DWORD dwFlags, bool* pbObjectGone);
    BOOL ReflectCtlColor(CDC* pDC, CWnd* pChild, UINT nCtlColor, HBRUSH* pBrush);

    // state
    WNDPROC m_pfnSuper { nullptr };

private:
    struct ModalState
    {
        bool bContinue { true };
        bool bObjectGone { false };
        int nResult { -1 };
        ModalState* pOuter { nullptr };
    };

    explicit CWnd(HWND hWndSpecial);
    static LRESULT CALLBACK WndProcOfAll(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK CbtHookProc(int nCode, WPARAM wParam, LPARAM lParam);
    static void FinishNcDestroy(HWND hWnd);
    void AttachCreated(HWND hWnd);
    void Unhook();
    LRESULT DispatchEntry(const AfxMsgMapEntry& entry, UINT nMessage, WPARAM wParam, LPARAM lParam);
    BOOL OnCtlColorMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

    // state
    ModalState* m_pModalState { nullptr };
};
