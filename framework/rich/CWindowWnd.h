#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"

// One Win32 window that is not a CWnd: the object registers its class (an ordinary one, or a
// copy of an existing class under a name of its own), creates the window with itself as the
// creation parameter, finds itself again in the static window procedures, and hands five
// messages to virtual handlers; every other message goes to the previous procedure.
class DUIKIT_API CWindowWnd
{
public:
    // construction
    CWindowWnd() = default;
    virtual ~CWindowWnd() = default;
    CWindowWnd(const CWindowWnd&) = delete;
    CWindowWnd& operator=(const CWindowWnd&) = delete;

    // attributes
    HWND GetHWND() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // operations
    HWND Create(HWND hWndParent, LPCTSTR lpszName, DWORD dwStyle, DWORD dwExStyle, int x, int y, int cx, int cy,
        HMENU hMenu = nullptr);
    void Unsubclass();

    // overridables, in the order of the table of virtual functions
    virtual void Reserved0(HWND, LPCTSTR, DWORD, DWORD, UINT) {}
    virtual LPCTSTR GetWindowClassName() const = 0;
    virtual LPCTSTR GetSuperClassName() const { return nullptr; }
    virtual UINT GetClassStyle() const { return 0; }
    virtual LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
    virtual void OnFinalMessage(HWND hWnd);
    virtual LRESULT OnMouseActivate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnSetFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnKillFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnEraseBkgnd(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnPaint(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);

    // The module whose instance the classes and windows belong to (the framework's own).
    static HINSTANCE GetInstance();

protected:
    bool RegisterWindowClass();
    bool RegisterSuperclass();
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ControlProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    static CWindowWnd* Attach(HWND hWnd, UINT uMsg, LPARAM lParam, bool bProperty);
    // What both procedures do once they know the object (null before WM_NCCREATE).
    static LRESULT Dispatch(CWindowWnd* pThis, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, bool bProperty);

    // state
    HWND m_hWnd { nullptr };
    WNDPROC m_OldWndProc { ::DefWindowProcW };
    BOOL m_bSubclassed { FALSE };
};
