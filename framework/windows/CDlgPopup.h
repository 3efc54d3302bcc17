#pragma once
#include "framework/DuiKitApi.h"
#include "framework/objects/CDuiObject.h"
#include "framework/objects/CControlHost.h"
#include "framework/runtime/CTimer.h"
#include "framework/windows/CComposedPicture.h"
#include "framework/windows/CDuiWindowAttributes.h"
#include "framework/windows/CInputRouter.h"
#include "platform/CWnd.h"
#include "platform/CDC.h"
#include <gdiplus.h>
#include <memory>
#include <vector>

class CControlBase;

// The base of every popup window of the framework (menus, drop-down lists, the skin
// chooser): a borderless top-level window of its own that holds windowless controls loaded
// from a "popup" element, paints them into a memory bitmap shown with UpdateLayeredWindow,
// routes the mouse and keys to them, closes itself when it loses activation, tells its
// owner window that it closed, and deletes its own object when its window is destroyed.
// Whoever keeps a pointer to an open popup therefore keeps its window handle too and asks
// IsLivePopup before using the pointer.
class DUIKIT_API CDlgPopup : public CWnd,
                             public CTimer,
                             public CDuiObject,
                             protected CDuiWindowAttributes,
                             private IInputRouterHost
{
    DECLARE_DYNAMIC(CDlgPopup)

public:
    // construction
    CDlgPopup();
    ~CDlgPopup() override;

    // attributes
    void SetParentObject(CDuiObject* pParentObject) { m_pParentObject = pParentObject; }
    CString GetXmlFile() const { return m_strXmlFile; }
    BOOL IsOpen() const { return m_bInit; }
    BOOL IsWindowReady() const { return m_bWindowReady; }
    BOOL IsAutoClose() const { return m_bAutoClose; }
    BOOL IsTopMost() const { return m_bTopMost; }
    int GetBkMode() const { return m_enBackMode; }
    BOOL IsBkAlpha() const { return m_nBackAlpha != 0; }
    BYTE GetTranslucent() const { return m_nTranslucent; }
    int GetFrameSize() const { return m_nFrameSize; }
    CRect GetFrameCorners() const { return CRect(m_nFrameWLT, m_nFrameHLT, m_nFrameWRB, m_nFrameHRB); }
    int GetImageEcm() const { return m_nImageEcm; }
    // The window size: before Create as "width" and "height" gave it, afterwards as created.
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    CSize GetBkImageSize() const { return CSize(m_nBackWidth, m_nBackHeight); }
    BOOL HasBkImage() const { return m_pImage != nullptr; }
    UINT GetMessageID() const { return m_uMessageID; }
    UINT GetAnimationTimerID() const { return m_uTimerAnimation; }
    CControlBase* GetHoverControl() const { return m_router.GetHover(); }
    CControlBase* GetFocusControl() const { return m_router.GetFocus(); }
    std::vector<CControlBase*>& GetControls() { return m_vecControl; }
    std::vector<CControlBase*>& GetAreas() { return m_vecArea; }
    CControlHost& GetControlHost() { return m_controls; }

    // operations
    // Loads the "popup" element of a skin XML file; a missing file or root leaves the popup
    // empty and is a failure.
    BOOL LoadXmlFile(CString strFileName);
    CControlBase* CreateControlByName(LPCTSTR lpszName);
    // Creates the window at rc's top-left corner, owned by pParent; uMessageID is sent to
    // the owner window (wParam 1) when the popup closes.
    BOOL Create(CWnd* pParent, CRect rc, UINT uMessageID);
    // Posts WM_CLOSE to the popup; the window and then the object go once it is handled.
    void CloseWindow();
    CControlBase* GetControl(UINT uID);
    CControlBase* GetControlByName(CString strName);
    BOOL SendParentMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
    BOOL PostParentMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
    // Reports to the owner object with the popup's id: a dialog through its control
    // dispatch, a popup or a control through its OnControlMessage; 0 without an owner.
    LRESULT SendMessageToParent(UINT uMsg, WPARAM wParam, LPARAM lParam);
    // Composes what changed since the last paint onto the kept picture and shows the picture.
    void DrawWindow(CDC* pDC);
    // The window keeps its composed picture between paints: an invalidation through the popup
    // records new content, which the next paint composes again.
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    void Invalidate(BOOL bErase = TRUE);
    // Whether pPopup, remembered together with its window handle hWnd, is still the live
    // object of that window. Nothing is read through pPopup, which may have been deleted.
    static BOOL IsLivePopup(const CDlgPopup* pPopup, HWND hWnd);

    // MFC overrides
    void PostNcDestroy() override;

    // CTimer overrides
    void OnTimer(UINT uTimerID) override;

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl) override;
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override;
    BOOL Load(DuiXmlRef pXmlElem) override;

    // overridables, in the order of the table of virtual functions
    virtual BOOL Load(DuiXmlRef pXmlElem, BOOL bLoadSubControls);
    virtual CDuiObject* GetParentObject();
    virtual void InitUI(CRect rcClient);
    virtual void LoadSubControls(CRect rcClient, DuiXmlRef pNode);
    virtual void DrawWindowContent(CDC& dc, CRect rcClient);
    virtual void DrawWindowEx(CDC& dc, CRect rcClient);
    // The input hooks: non-zero means handled and repaint now.
    virtual BOOL OnPopupMouseMove(CPoint point);
    virtual BOOL OnPopupLButtonDown(CPoint point);
    virtual BOOL OnPopupLButtonUp(CPoint point);
    virtual BOOL OnPopupLButtonDblClk(CPoint point);
    virtual BOOL OnPopupRButtonDown(CPoint point);
    virtual BOOL OnPopupRButtonUp(CPoint point);
    virtual BOOL OnPopupRButtonDblClk(CPoint point);
    virtual BOOL OnPopupKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual BOOL OnPopupKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual LRESULT OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnCloseWindow();
    virtual CControlBase* SetControlRect(CControlBase* pControl, CRect rc);
    virtual CControlBase* SetControlRect(UINT uControlID, CRect rc);
    virtual CControlBase* SetControlVisible(CControlBase* pControl, BOOL bVisible);
    virtual CControlBase* SetControlVisible(UINT uControlID, BOOL bVisible);
    virtual CControlBase* SetControlDisable(CControlBase* pControl, BOOL bDisable);
    virtual CControlBase* SetControlDisable(UINT uControlID, BOOL bDisable);
    virtual void ResetControlState();

protected:
    // message handlers
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg BOOL OnNcActivate(BOOL bActive);
    afx_msg void OnMouseLeave();
    afx_msg void OnMouseHover(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnClose();
    afx_msg void OnPaint();
    afx_msg void OnDestroy();

    DECLARE_MESSAGE_MAP()

    // attributes
    HRESULT OnAttributeBkMode(const CString& strValue, BOOL bLoading);
    HRESULT OnAttributeBkImage(const CString& strValue, BOOL bLoading);
    void ApplyBkMode(int nMode);
    // painting
    void DrawBackground(CDC& dc, const CRect& rcClient);
    void ComposePart(CDC& dc, CRect rcBox);
    void Present(CRect rcDirty);
    void RepaintNow();
    // input
    BOOL RouteKey(BOOL bDown, UINT nChar, UINT nRepCnt, UINT nFlags);
    using PopupButtonHook = BOOL (CDlgPopup::*)(CPoint);
    void RouteButtonDown(UINT nFlags, CPoint point, CInputRouter::ButtonHandler pfnControl, PopupButtonHook pfnHook);
    void RouteButtonRelease(UINT nFlags, CPoint point, CInputRouter::ButtonHandler pfnControl, PopupButtonHook pfnHook,
        BOOL bDoubleClick);

    // IInputRouterHost: one vector of controls; a hover needs its "response" flag; the
    // pressed control becomes the focus control without being told.
    Layers GetInputLayers() override;
    BOOL MovesUntracked(size_t nLayer) override;
    BOOL IsHoverCandidate(CControlBase* pControl, CPoint point) override;
    BOOL TakesPress(CControlBase* pControl, UINT nFlags, CPoint point) override;
    BOOL TakesRelease(CControlBase* pControl, BOOL bDoubleClick) override;
    void FocusPressed(CControlBase* pControl) override;
    HWND GetInputWindow() override;
    void RouteMouseMove(UINT nFlags, CPoint point) override;

    // state: the window and its owner
    BOOL m_bInit { FALSE };                        // the open flag
    CDuiObject* m_pParentObject { nullptr };       // not owned
    int m_nLeft { 0 };
    int m_nTop { 0 };
    UINT m_uMessageID { 0 };
    BOOL m_bWindowReady { FALSE };                 // set in OnCreate; nothing is painted before
    UINT m_uTimerAnimation { 0 };
    CString m_strXmlFile;

    // state: attributes
    Gdiplus::Image* m_pImage { nullptr };          // owned
    int m_nBackWidth { 0 };
    int m_nBackHeight { 0 };
    int m_enBackMode { 1 };                        // 0 image, 1 frame, 2 nine-grid
    int m_nBackAlpha { 1 };
    BYTE m_nTranslucent { 255 };

    // state: controls (all owned) and input
    CControlHost m_controls;
    std::vector<CControlBase*>& m_vecControl { m_controls.GetControls() };
    std::vector<CControlBase*>& m_vecArea { m_controls.GetAreas() };
    CInputRouter m_router { *this };
    CComposedPicture m_picture;                    // the window as last composed

    // state: life
    BOOL m_bDeleting { FALSE };                    // the destructor runs: the window must not delete again
    // False once the object is deleted: handlers keep a copy, so that a control or owner
    // that destroys the popup during a call is noticed before the popup's state is touched.
    std::shared_ptr<bool> m_spAlive { std::make_shared<bool>(true) };
};
