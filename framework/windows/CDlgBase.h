#pragma once
#include "framework/DuiKitApi.h"
#include "framework/objects/CDuiObject.h"
#include "framework/objects/CControlHost.h"
#include "framework/windows/CDlgPopupRef.h"
#include "framework/runtime/CTimer.h"
#include "framework/windows/CWndShadow.h"
#include "framework/windows/CComposedPicture.h"
#include "framework/windows/CDlgAttributes.h"
#include "framework/windows/CDlgBackground.h"
#include "framework/windows/CDlgControlDrag.h"
#include "framework/windows/CDlgFocusNavigation.h"
#include "framework/windows/CDlgFrame.h"
#include "framework/windows/CDlgHandOver.h"
#include "framework/windows/CDlgInput.h"
#include "framework/windows/CDlgLifetime.h"
#include "framework/windows/CDlgSkinChoice.h"
#include "framework/windows/CDlgSystemButtons.h"
#include "framework/windows/CDlgTooltip.h"
#include "framework/windows/CDlgTrayIcon.h"
#include "framework/windows/CWindowIcon.h"
#include "platform/CDialog.h"
#include "platform/CDC.h"
#include "platform/CBitmap.h"
#include "platform/CFont.h"
#include <gdiplus.h>
#include <array>
#include <memory>
#include <vector>

class CControlBase;
class CDlgPopup;
class CDuiHandler;

// The window of every framework dialog: an MFC dialog made from the one empty template,
// whose client area its windowless controls fill. It builds itself from its "dlg" XML
// ("base" for the chrome, "body" for the content), paints the background and the controls
// double-buffered into its frameless window, and turns the window's mouse and keyboard
// input into calls on the controls (hover, capture, focus, Tab order, wheel, dragging).
// It is the facade of its parts: the attributes, the two control containers ("base" and
// "body"), the background, the kept picture, the frame, the mouse input, the focus
// navigation, the ending, the tooltip, the control drag, the tray icon, the skin choice and
// the icon are objects of their own that it owns.
class DUIKIT_API CDlgBase : public CDialog, public CTimer, public CDuiObject
{
    DECLARE_DYNAMIC(CDlgBase)

public:
    // construction
    CDlgBase(UINT nIDTemplate, CWnd* pParent = nullptr);
    ~CDlgBase() override;

    // attributes
    void SetParentObject(CDuiObject* pParentObject) { m_pParentObject = pParentObject; }
    void SetXmlFile(CString strXmlFile) { m_strXmlFile = strXmlFile; }
    CString GetXmlFile() const { return m_strXmlFile; }
    void SetXmlContent(CString strXmlContent) { m_strXmlContent = std::move(strXmlContent); }
    CString GetXmlContent() const { return m_strXmlContent; }
    CControlBase* GetFocusControl() const { return m_input.GetRouter().GetFocus(); }
    CControlBase* GetHoverControl() const { return m_input.GetRouter().GetHover(); }
    CString GetTitle() const { return m_attributes.GetTitle(); }
    int GetWidth() const { return m_attributes.GetWidth(); }
    int GetHeight() const { return m_attributes.GetHeight(); }
    BOOL IsInit() const { return m_bInit; }
    BOOL IsResizable() const { return m_attributes.IsResizable(); }
    COLORREF GetBkColor() const { return m_background.GetColour(); }
    BOOL IsBackgroundImage() const { return m_background.HasImage(); }
    CSize GetBackgroundImageSize() const { return m_background.GetImageSize(); }
    // The widths of the faded right and bottom edges of the background image.
    CSize GetBackgroundFade() const { return m_background.GetFade(); }
    UINT GetAnimationTimerID() const { return m_uTimerAnimation; }
    HWND GetTooltipWnd() const { return m_tooltip.GetSafeHwnd(); }
    BOOL IsDragPending() const { return m_drag.IsPending(); }
    BOOL IsDragging() const { return m_drag.IsActive(); }
    CPoint GetDragPoint() const { return m_drag.GetCurrentPoint(); }
    void SetDragStartPoint(CPoint point) { m_drag.SetStartPoint(point); }
    void SetDragEndCursor(HCURSOR hCursor) { m_drag.SetEndCursor(hCursor); }
    void SetTrayMenu(CDuiHandler* pHandler, CString strMenuXml) { m_trayIcon.SetMenu(pHandler, strMenuXml); }
    // False once the dialog is deleted: whoever calls out of the dialog's code keeps a copy,
    // so that a control or handler that deletes the dialog is noticed.
    std::shared_ptr<bool> GetAliveToken() const { return m_spAlive; }
    void SetAutoDelete(BOOL bAutoDelete) { m_lifetime.SetAutoDelete(bAutoDelete); }
    BOOL IsAutoDelete() const { return m_lifetime.IsAutoDelete(); }

    // operations: XML and controls
    void SetControlValue(CString strControlName, CString strAttribute, CString strValue);
    CString GetControlValue(CString strControlName, CString strAttribute) const;
    CControlBase* GetControl(UINT uID);
    CControlBase* GetControl(CString strName);
    CControlBase* GetBaseControl(UINT uID);
    CControlBase* GetBaseControl(CString strName);
    // The body controls, in XML order.
    std::vector<CControlBase*>& GetControls() { return m_body.GetControls(); }
    // The containers of the body and of the base (the chrome).
    CControlHost& GetBodyHost() { return m_body; }
    CControlHost& GetBaseHost() { return m_base; }
    void AddControl(CControlBase* pControl);
    void AddBaseControl(CControlBase* pControl);
    void LoadControlsFromXml(CRect rcClient, DuiXmlRef pXmlElem);
    void ApplyControlValues();
    void TestMainThread();
    using CDialog::Create;
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr) override;
    using CTimer::SetTimer;
    using CTimer::KillTimer;

    // operations: background and painting
    void OnAttributeImageBk();
    void SetBackgroundImage(UINT nResourceID, CString strType);
    void SetBackgroundImage(CString strFile);
    // The colour becomes the background (no image), and every control is drawn on it anew.
    void SetBackgroundColour(COLORREF clr);
    void DrawBackground(CBitmap& bitmap);
    void PaintUpdateRect(CDC& dc, CRect rcUpdate);
    // The window keeps its composed picture between paints. An invalidation through the
    // dialog means new content, so it is recorded and composed again by the next paint;
    // any other expose (a window moved away, a restore) is only copied from the picture.
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    void Invalidate(BOOL bErase = TRUE);
    // Records content that changed without asking for a paint now.
    void MarkDirty(LPCRECT lpRect);
    void SetupRegion(int* pCornerWidths, int nRows);
    void SetTranslucent();

    // operations: input
    void SetFocusControl(CControlBase* pControl);
    // A control of the dialog was shown, hidden, enabled or disabled: the keyboard is placed
    // by the rule once the change is done.
    void PlaceKeyboardLater() { m_input.GetRouter().PlaceKeyboardLater(); }
    void SetTooltip(CControlBase* pControl, CString strTooltip, CRect rect, BOOL bControlWidth, int nTipWidth);
    void ClearTooltip();
    void SetTooltipCtrlID(UINT uID) { m_tooltip.SetCtrlID(uID); }
    UINT GetTooltipCtrlID() const { return m_tooltip.GetCtrlID(); }
    void BeginControlDrag(CControlBase* pControl, CString strXmlTemplate, CString strSplitValue1, CString strSplitValue2);
    BOOL DropControlAt(CPoint point, CString strSplitValue1, CString strSplitValue2);
    // The control of the drag underway, or null.
    CControlBase* GetDraggedControl() const { return m_drag.IsUnderway() ? m_drag.GetControl() : nullptr; }
    // The dragged control leaves the dialog, itself or with a control that holds it, and is
    // about to be deleted: the drag ends with no drop and no window, and never touches it again.
    void EndDragOfLeavingControl();
    // The end every drag shares: the dragged control back in its place, the record cleared,
    // every control shown and redrawn.
    void FinishControlDrag();
    // Builds the modifier state of the keys held now, in the encoding of shortcut keys.
    static UINT GetKeyModifiers() { return CInputRouter::GetKeyModifiers(); }
    // The dialog's one open popup (a popup deletes itself with its window); rc is in client
    // coordinates.
    void OpenDlgPopup(CDlgPopup* pPopup, CRect rc, UINT uMessageID, BOOL bShow = TRUE);
    void CloseDlgPopup();
    // The open popup, or null once its window is gone (it is then forgotten unread).
    CDlgPopup* GetDlgPopup();
    // Where the skin chooser's answers to this dialog wait while their message is on its way.
    CDlgSkinChoice& GetSkinChoice() { return m_skinChoice; }

    // operations: ending
    // Each posts WM_USER+5 with its end code (1, 2 or 7) to the dialog window.
    void PostEndDialogOK();
    void PostEndDialogCancel();
    void PostEndDialogNo();
    // A click (code 2) asks "dlg_CloseWindow" first; its answer 1 ends the dialog with No.
    void ShowCloseCheckWindow(UINT uMsg, WPARAM wParam, LPARAM lParam);
    // The framework's message box ("dlg_msgbox"); no dialog object is needed for it.
    static int DuiMessageBox(CDuiObject* pParent, LPCTSTR lpszText, LPCTSTR lpszCaption = nullptr, UINT uStyle = 0,
        int nWidth = 0, int nHeight = 0);
    // Where a tray menu whose window rectangle is rcMenu (opened at the cursor) is shown:
    // above the cursor, inside the screen's width, its top never above 10.
    static CRect PlaceTrayMenu(CRect rcMenu, int nScreenWidth);

    // MFC overrides
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void PreSubclassWindow() override;
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange* pDX) override;
    void PostNcDestroy() override;

    // CTimer overrides
    void OnNamedTimer(UINT uTimerID, CString strTimerName) override;
    void OnTimer(UINT uTimerID) override;

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    LPCTSTR GetBaseClassName() override;
    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl) override;
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override;

    // overridables, in the order of the table of virtual functions
    virtual CDuiObject* GetParentObject();
    virtual void EndControlDrag();
    virtual void CreatePanelHandler(CControlBase* pPanel, CString strName);
    virtual CControlBase* SetControlRect(CControlBase* pControl, CRect rc);
    virtual CControlBase* SetControlRect(UINT uControlID, CRect rc);
    virtual CControlBase* SetControlVisible(CControlBase* pControl, BOOL bVisible);
    virtual CControlBase* SetControlVisible(UINT uControlID, BOOL bVisible);
    virtual CControlBase* SetControlDisable(CControlBase* pControl, BOOL bDisable);
    virtual CControlBase* SetControlDisable(UINT uControlID, BOOL bDisable);
    virtual void DrawControl(CDC& dc, CRect rcUpdate);
    virtual void UpdateControlsBackground();
    virtual void InitUI(CRect rcClient, DuiXmlRef pNode);
    virtual void OnWindowSize(CRect rcClient);
    virtual LRESULT DispatchControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam);
    virtual void OnCloseWindow();
    virtual void OnMinimize();
    virtual BOOL OnMaximize();
    virtual void OnSkin();
    virtual void SetMaxButtonState();

protected:
    // message handlers
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnNcPaint();
    afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg BOOL OnNcActivate(BOOL bActive);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg LRESULT OnParentNotify(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnKeyboardPlacement(WPARAM wParam, LPARAM lParam);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
    afx_msg void OnDisplayChange(UINT nImageDepth, int cxScreen, int cyScreen);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnClose();
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnMouseHover(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg LRESULT OnCancelModeMessage(WPARAM wParam, LPARAM lParam);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg LRESULT OnCharMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnImeChar(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnImeStartComposition(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnUITask(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnUserEndDialog(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSkinPicture(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTrayIcon(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnInterProcessMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnHandOverDue(WPARAM wParam, LPARAM lParam);
    afx_msg void OnDropFiles(HDROP hDropInfo);

    DECLARE_MESSAGE_MAP()

    // One value given before the window exists; an empty control name means the dialog.
    typedef CDlgAttributes::ControlValue ControlValue;

    // building, placing and drawing
    // Makes the controls of the dialog's XML, hosted in this dialog's window.
    CControlHost::Factory ControlFactory();
    void CreateTitleFont();
    void PlaceControls();
    // A character message for the focus control; the default handling when it does not take it.
    LRESULT RouteChar(UINT uMsg, WPARAM wParam, LPARAM lParam);
    // The control vectors in drawing order: body areas, base areas, body controls, base
    // controls; the chrome of "base" lies over the content.
    std::array<const std::vector<CControlBase*>*, 4> DrawingOrder() const;

    // state: template
    CString m_strXmlFile;
    CString m_strXmlContent;
    CDuiObject* m_pParentObject { nullptr };
    DWORD m_dwThreadId { 0 };
    UINT m_uTimerAnimation { 0 };

    // state: drawing
    CDlgBackground m_background;
    CComposedPicture m_picture;                    // the client area as last composed
    CDC& m_BackBufferDC { m_picture.GetDC() };     // the kept picture's DC, for derived dialogs
    CDlgFrame m_frame;
    CFont m_TitleFont;
    CWindowIcon m_icon;
    CWndShadow m_WndShadow;                        // the drop shadow, a window of its own

    // state: attributes
    CDlgAttributes m_attributes { *this, m_WndShadow };
    std::vector<ControlValue>& m_vecControlValue { m_attributes.GetControlValues() };

    // state: controls (all owned)
    CControlHost m_base;                           // "base": the chrome, and the frame picture
    CControlHost m_body;                           // "body": the content

    // state: input
    CDlgTooltip m_tooltip;
    CDlgControlDrag m_drag;
    CDlgInput m_input { *this, m_base, m_body, m_drag };
    CDlgFocusNavigation m_navigation { *this, m_input.GetRouter(), m_body, m_tooltip };
    CDlgPopupRef m_popup;

    // state: tray, skin and life
    CDlgTrayIcon m_trayIcon;
    CDlgSkinChoice m_skinChoice { *this };
    CDlgLifetime m_lifetime { *this };
    CDlgHandOver m_handOver { *this };             // second copies' hand-overs waiting for the loop
    CDlgSystemButtons m_systemButtons { *this, m_base, m_lifetime };
    BOOL m_bInit { FALSE };
    BOOL m_bPlacingControls { FALSE };             // a resize places every control anew
    // False once the dialog is deleted: a message handler keeps a copy, so that a control
    // that deletes the dialog is noticed before the dialog's state is touched again.
    std::shared_ptr<bool> m_spAlive { std::make_shared<bool>(true) };
};
