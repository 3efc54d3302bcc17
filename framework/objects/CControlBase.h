#pragma once
#include "framework/DuiKitApi.h"
#include "framework/objects/CDuiObject.h"
#include "framework/objects/CControlHost.h"
#include "framework/windows/CDlgPopupRef.h"
#include "framework/objects/DuiControlRareState.h"
#include "framework/objects/DuiPosition.h"
#include "platform/CDC.h"
#include "platform/CBitmap.h"
#include "platform/CPoint.h"
#include "platform/CSize.h"
#include <memory>
#include <vector>

class CDlgBase;
class CDlgPopup;
class IDuiHostWnd;

// Base of every windowless control: its place in the control tree, its position string,
// visibility and disable state, its cached face (a memory bitmap) and the overridable
// input handlers through which its window reaches it. Three jobs live in parts of their
// own that work on the state declared here: its attributes (CControlAttributeParser), the
// routing of its input to its children (CChildInputRouter) and the road of its
// notifications (CControlNotifier). The virtual operations keep their order, which the
// modules are built against; those whose work lies in a part only forward to it.
class DUIKIT_API CControlBase : public CDuiObject
{
public:
    // construction
    CControlBase(HWND hWnd, CDuiObject* pParent);
    CControlBase(HWND hWnd, CDuiObject* pParent, UINT uID, CRect rc, BOOL bVisible = TRUE, BOOL bDisabled = FALSE,
        BOOL bResponse = TRUE);
    ~CControlBase() override;

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override;
    void SetRect(CRect rc) override;

    // overridables, in the order of the table of virtual functions
    virtual CDuiObject* GetParent();
    virtual void SetHWND(HWND hWnd);
    virtual void DrawControl(CDC& dc, CRect rcUpdate);
    virtual BOOL DrawSubControls(CDC& dc, CRect rcUpdate);
    virtual BOOL HitTestSmallImage(CPoint point);
    virtual void SetUpdate(BOOL bUpdate, COLORREF clr = 0);
    virtual void SetControlRect(CRect rc);
    virtual void OnPositionChange();
    virtual void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    virtual void SetControlVisible(BOOL bIsVisible);
    virtual BOOL IsControlVisible();
    virtual void SetControlWndVisible(BOOL bIsVisible);
    virtual void SetControlDisable(BOOL bIsDisable);
    virtual BOOL PtInRect(CPoint point);
    virtual BOOL SetWindowFocus();
    virtual BOOL OnFocus(BOOL bFocus);
    virtual BOOL OnMouseMove(UINT nFlags, CPoint point);
    virtual BOOL OnLButtonDown(UINT nFlags, CPoint point);
    virtual BOOL OnLButtonUp(UINT nFlags, CPoint point);
    virtual BOOL OnLButtonDblClk(UINT nFlags, CPoint point);
    virtual BOOL OnScroll(BOOL bVertical, UINT nFlags, CPoint point, UINT nLines);
    virtual BOOL OnMouseScroll(BOOL bVertical, UINT nFlags, CPoint point);
    virtual BOOL OnKeyDown(UINT nChar, UINT nRepCnt, UINT nModifiers);
    virtual BOOL OnKeyUp(UINT nChar, UINT nRepCnt, UINT nModifiers);
    virtual BOOL OnRButtonDown(UINT nFlags, CPoint point);
    virtual BOOL OnRButtonUp(UINT nFlags, CPoint point);
    virtual BOOL OnRButtonDblClk(UINT nFlags, CPoint point);
    virtual BOOL OnTimer();
    virtual void AdjustPointForScroll(CPoint* pPoint);
    virtual BOOL OnCheckMouseResponse(UINT nFlags, CPoint point);
    virtual BOOL OnControlMouseMove(UINT nFlags, CPoint point);
    virtual BOOL OnControlSetCursor(UINT nFlags, CPoint point);
    virtual BOOL OnControlLButtonDown(UINT nFlags, CPoint point);
    virtual BOOL OnControlLButtonUp(UINT nFlags, CPoint point);
    virtual BOOL OnControlLButtonDblClk(UINT nFlags, CPoint point);
    virtual BOOL OnControlScroll(BOOL bVertical, UINT nFlags, CPoint point, UINT nLines);
    virtual BOOL OnControlMouseScroll(BOOL bVertical, UINT nFlags, CPoint point);
    virtual BOOL OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nModifiers);
    virtual BOOL OnControlKeyUp(UINT nChar, UINT nRepCnt, UINT nModifiers);
    virtual BOOL GetEventMsgByName(LPCTSTR lpszName);
    virtual BOOL OnControlRButtonDown(UINT nFlags, CPoint point);
    virtual BOOL OnControlRButtonUp(UINT nFlags, CPoint point);
    virtual BOOL OnControlRButtonDblClk(UINT nFlags, CPoint point);
    virtual BOOL OnDropFile(CPoint point, CString strFile);
    virtual BOOL OnControlTimer();
    virtual BOOL OnCheckMouseLeave(UINT nFlags, CPoint point);
    virtual BOOL IsSplitToTabs();
    virtual BOOL SplitToTabs(CString strXmlTemplate, CString strText);
    virtual void HideControlWnd();
    virtual void ShowControlWnd();
    virtual LRESULT OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam);
    // A character for the focus control, which the window hands over as it came: WM_CHAR,
    // WM_IME_CHAR, or WM_IME_STARTCOMPOSITION (where an input method's window opens). Keys
    // come through the key routers; characters are a message of their own because the
    // keyboard layout and the input method make them after the key. TRUE, with lResult, when
    // the control took the message; FALSE leaves it to the window's default handling (which
    // sends WM_IME_CHAR on as WM_CHAR: a control that takes characters takes both, so that
    // none arrives twice). Placed after the table above, whose slots stay where they were.
    virtual BOOL OnControlChar(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult);
    // A left press that this control took has ended without its release reaching the control:
    // the control or a parent was disabled or hidden while the button was held, or the window
    // lost the mouse capture or was told to cancel its modes. A control that keeps a press
    // state of its own (a drag, a pressed look that freezes its moves) drops it here; this is
    // no click, and nothing is reported. Also called on a control that is disabled or hidden
    // by then. Placed after the table above, whose slots stay where they were.
    virtual void OnControlPressEnd();

    // attributes
    HWND GetHWND() const { return m_hWnd; }
    // The native window this control hosts (a web view, a windowed ActiveX control, a
    // module's window), while it exists: it takes the keyboard focus with the control.
    HWND GetFocusWindow() const { return (m_hNativeWnd && ::IsWindow(m_hNativeWnd)) ? m_hNativeWnd : nullptr; }
    CString GetPosStr() const { return m_strPos; }
    void SetPosStr(CString strPos) { m_strPos = strPos; }
    BOOL GetVisible() const { return m_bIsVisible; }
    BOOL GetDisable() const { return m_bIsDisable; }
    BOOL IsResponse() const { return m_bRresponse; }
    BOOL IsTabStop() const { return m_bTabStop; }
    BOOL IsUpdate() const { return m_bUpdate; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    CString GetAction() const { return m_pRare ? m_pRare->strAction : CString(); }
    // The "menupos" items that place a menu opened by this control's "menu:" action.
    const DuiPosition& GetMenuPosition() const;
    CString GetTooltip() const { return m_pRare ? m_pRare->strTooltip : CString(); }
    std::vector<CControlBase*>& GetControls() { return m_children.GetControls(); }
    std::vector<CControlBase*>& GetAreas() { return m_children.GetAreas(); }
    // The container of the children and areas.
    CControlHost& GetChildHost() { return m_children; }
    CControlBase* GetCurrentControl() const { return m_pControl; }
    // The maximize button's two looks ("skin1", "skin2") and which one it shows next.
    int GetImgChange() const { return m_pRare ? m_pRare->nImgChange : 0; }
    void SetImgChange(int nImgChange) { RareState().nImgChange = nImgChange; }
    CString GetSkin1() const { return m_pRare ? m_pRare->strSkin1 : CString(); }
    CString GetSkin2() const { return m_pRare ? m_pRare->strSkin2 : CString(); }

    // operations: the tree
    void AddControl(CControlBase* pControl);
    CControlBase* GetControl(UINT uID);
    CControlBase* GetControl(CString strName);
    CDlgBase* GetParentDialog(BOOL bThroughPopup = TRUE);
    IDuiHostWnd* GetParentPanelHost();
    HWND GetParentHWND();
    void ClientToScreen(CPoint* pPoint);
    BOOL IsFocusControl();
    BOOL RemoveControl(CControlBase* pControl);
    void RemoveDuiHandlers();
    void TestMainThread();
    BOOL DropControlAt(CPoint point, CString strXmlTemplate, CString strText);

    // operations: geometry and state
    BOOL SetPositionWithParent(CRect rcParent);
    void SetVisible(BOOL bIsVisible);
    void SetDisable(BOOL bIsDisable);
    // Whether the control is enabled up through its parents: a disabled container (a panel,
    // a tab control, a splitter, any control with children) disables all below it.
    BOOL IsControlEnabled();
    // The one question of whether the control can take input: it and every control above it,
    // up to its dialog or popup, are shown and enabled. Clicks, keys and shortcuts, the mouse's
    // moves, the wheel and dropped files reach only a control for which it holds (the routers
    // of the control, of the dialog and of the popup ask it), so a disable anywhere above a
    // control stops its input as it stops its keyboard focus. The keyboard rule asks it, and
    // every native window follows its control by it (shown while the control is shown,
    // taking input while it is enabled).
    BOOL IsShownAndEnabled();
    // The native windows of this control and of every control below it take input exactly
    // while their control is enabled up through its parents.
    void EnableNativeWindows();
    // A control of the window was shown, hidden, enabled or disabled, or its native window
    // changed: the dialog or popup that shows it places the keyboard once the change is done.
    void PlaceKeyboardLater();
    void UpdateControl(BOOL bUpdate = FALSE, BOOL bForce = FALSE);
    // Shows another frame that the control's memory image holds, in the part (client
    // coordinates): its own face is not made again, but the faces drawn over the part are,
    // since they hold what lay under them.
    void UpdateFrame(CRect rcPart);
    void Draw(CDC& dc, CRect rcUpdate);
    // The memory image of the size, made anew when the size changed; FALSE, with none kept
    // and no size recorded, when it could not be made.
    BOOL PrepareMemDC(CDC& dc, int nWidth, int nHeight);
    // The cached-face paint: drawFace(nWidth, nHeight) makes the face in the memory image only
    // when it is stale or the size changed; the face is then copied to the control's place.
    template <class DrawFaceFn>
    void DrawCachedFace(CDC& dc, DrawFaceFn drawFace)
    {
        const int nWidth = m_rc.Width();
        const int nHeight = m_rc.Height();
        if (nWidth <= 0 || nHeight <= 0)
            return;
        if (!m_bUpdate || m_sizeMemDC != CSize(nWidth, nHeight))
            drawFace(nWidth, nHeight);
        dc.BitBlt(m_rc.left, m_rc.top, nWidth, nHeight, &m_memDC, 0, 0, SRCCOPY);
    }
    CControlBase* GetNextTabControl(CControlBase* pCurrent);
    CControlBase* GetPrevTabControl(CControlBase* pCurrent);

    // operations: the popup this control opened (a popup deletes itself with its window);
    // rc is in the client coordinates of the control's window.
    void OpenDlgPopup(CDlgPopup* pPopup, CRect rc, UINT uMessageID, BOOL bShow = TRUE);
    void CloseDlgPopup();
    // The open popup, or null once its window is gone (it is then forgotten unread).
    CDlgPopup* GetDlgPopup();

    // operations: notifications
    LRESULT SendMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT CallDuiHandler(UINT uMsg, WPARAM wParam, LPARAM lParam);
    void SetControlFocus(BOOL bFocus);

    // operations: tooltips, shown by the owning dialog
    void SetTooltip(CControlBase* pControl, CString strTooltip, CRect rc, BOOL bControlWidth, int nTipWidth);
    void SetTooltipCtrlID(UINT uID);
    UINT GetTooltipCtrlID();
    void ClearTooltip();
    void SetTipText(CString strTooltip);

protected:
    // The parts that do the control's jobs work on its state below: the attribute table,
    // the routing of input to the children, and the road of notifications.
    friend class CControlAttributeParser;
    friend class CChildInputRouter;
    friend class CControlNotifier;

    // SetAttribute with the texts by reference (see CDuiObject::SetAttributeUncopied).
    HRESULT SetAttributeUncopied(const CString& strName, const CString& strValue, BOOL bLoading);
    // Applies a position string (the "pos" attribute, and again on every position change).
    HRESULT OnAttributePosChange(const CString& strValue, BOOL bLoading);
    CRect PositionRect(const DuiPosition& pos, const CRect& rcReference) const;
    CRect ReferenceRect(int nItems) const;
    void ReleaseMemDC(CDC& dc, CBitmap& bitmap, HGDIOBJ& hOldBitmap);
    void RequestParentUpdate(CRect rc, BOOL bUpdate);
    // Every child's native windows show as the child does up through its parents; an
    // edit's stays hidden until the edit itself opens it (it takes the keyboard then).
    void ApplyVisibilityToChildWindows();

    // The part that few controls use, made the first time something of it is set; a
    // control without it reads the defaults (PeekRareState gives null then).
    DuiControlRareState& RareState();
    const DuiControlRareState* PeekRareState() const { return m_pRare.get(); }
    // Whether the key and the modifier state are the control's "shortcut".
    BOOL IsShortcut(UINT nChar, UINT nModifiers) const;
    // The cursor shown while the mouse is over the control (null: the window's own).
    void SetControlCursor(HCURSOR hCursor);

    // The "duimsg" reports asked for, one bit each, and whether the mouse is outside the
    // control, so that the leave is reported once.
    enum : UINT {
        kReportMouseMove = 1u << 0,
        kReportMouseLDown = 1u << 1,
        kReportMouseLUp = 1u << 2,
        kReportMouseLDblClk = 1u << 3,
        kReportMouseRDown = 1u << 4,
        kReportMouseRUp = 1u << 5,
        kReportMouseRDblClk = 1u << 6,
        kReportKeyDown = 1u << 7,
        kReportKeyUp = 1u << 8,
        kReportFocusChange = 1u << 9,
        kReportControlDrag = 1u << 10,
        kMouseOutside = 1u << 11,
    };
    BOOL HasReport(UINT uBit) const { return (m_uReports & uBit) != 0 ? TRUE : FALSE; }

    // state: kept in the order of their sizes, so that no padding lies between them
    CString m_strPos;
    CControlHost m_children;                // the children and areas, owned
    CDC m_memDC;
    CBitmap m_memBitmap;
    CDuiObject* m_pParentDuiObject { nullptr };
    HWND m_hWnd { nullptr };
    HWND m_hNativeWnd { nullptr };          // a native window that a derived control creates
    CControlBase* m_pControl { nullptr };
    CControlBase* m_pHoverControl { nullptr };
    HGDIOBJ m_hOldMemBitmap { nullptr };
    CSize m_sizeMemDC { 0, 0 };
    CPoint m_ptLastMouseDown { 0, 0 };
    BOOL m_bIsVisible { TRUE };
    BOOL m_bIsDisable { FALSE };
    BOOL m_bRresponse { TRUE };
    BOOL m_bTabStop { FALSE };
    BOOL m_bRunTime { FALSE };              // tested by derived controls' animation ticks
    BOOL m_bDblClk { FALSE };
    BOOL m_bMouseDown { FALSE };
    BOOL m_bDragEnable { FALSE };
    BOOL m_bDropFileEnable { FALSE };
    BOOL m_bUpdate { FALSE };
    int m_nImageEcm { 0 };
    int m_nWidth { 0 };
    int m_nHeight { 0 };
    UINT m_uReports { kMouseOutside };

private:
    std::unique_ptr<DuiControlRareState> m_pRare;
};
