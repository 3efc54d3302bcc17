#pragma once
#include "framework/DuiKitApi.h"
#include "framework/objects/CDuiObject.h"
#include "framework/objects/CControlHost.h"
#include "framework/runtime/CTimer.h"
#include "framework/windows/CComposedPicture.h"
#include "framework/windows/CDuiWindowAttributes.h"
#include "framework/windows/CInputRouter.h"
#include "framework/windows/CPopupBackground.h"
#include "framework/windows/CPopupInput.h"
#include "framework/windows/CPopupLifetime.h"
#include "framework/windows/CPopupPicture.h"
#include "platform/CWnd.h"
#include "platform/CDC.h"
#include <gdiplus.h>
#include <memory>
#include <vector>

class CControlBase;

// The base of every popup window of the framework (menus, drop-down lists, the skin
// chooser): a borderless top-level window of its own that holds windowless controls loaded
// from a "popup" element, paints them into a memory bitmap shown with UpdateLayeredWindow
// (CPopupPicture, on the background of CPopupBackground), routes the mouse and keys to them
// (CPopupInput), closes itself when it loses activation, tells its owner window that it
// closed, and deletes its own object when its window is destroyed (CPopupLifetime).
// Whoever keeps a pointer to an open popup therefore keeps its window handle too and asks
// IsLivePopup before using the pointer. This class is the face the classes built on it see.
class DUIKIT_API CDlgPopup : public CWnd,
                             public CTimer,
                             public CDuiObject,
                             protected CDuiWindowAttributes
{
    DECLARE_DYNAMIC(CDlgPopup)

public:
    // construction
    CDlgPopup();
    ~CDlgPopup() override;

    // attributes
    void SetParentObject(CDuiObject* pParentObject) { m_lifetime.SetOwnerObject(pParentObject); }
    CString GetXmlFile() const { return m_strXmlFile; }
    BOOL IsOpen() const { return m_bInit; }
    BOOL IsWindowReady() const { return m_bWindowReady; }
    BOOL IsAutoClose() const { return m_bAutoClose; }
    BOOL IsTopMost() const { return m_bTopMost; }
    int GetBkMode() const { return m_background.GetMode(); }
    BOOL IsBkAlpha() const { return m_background.IsAlpha(); }
    BYTE GetTranslucent() const { return m_background.GetTranslucent(); }
    int GetFrameSize() const { return m_nFrameSize; }
    CRect GetFrameCorners() const { return CRect(m_nFrameWLT, m_nFrameHLT, m_nFrameWRB, m_nFrameHRB); }
    int GetImageEcm() const { return m_nImageEcm; }
    // The window size: before Create as "width" and "height" gave it, afterwards as created.
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    CSize GetBkImageSize() const { return m_background.GetImageSize(); }
    BOOL HasBkImage() const { return m_background.HasImage(); }
    UINT GetMessageID() const { return m_uMessageID; }
    UINT GetAnimationTimerID() const { return m_uTimerAnimation; }
    CControlBase* GetHoverControl() const { return m_input.GetRouter().GetHover(); }
    CControlBase* GetFocusControl() const { return m_input.GetRouter().GetFocus(); }
    std::vector<CControlBase*>& GetControls() { return m_vecControl; }
    std::vector<CControlBase*>& GetAreas() { return m_vecArea; }
    CControlHost& GetControlHost() { return m_controls; }

    // operations
    // Loads the "popup" element of a skin XML file; a missing file or root leaves the popup
    // empty and is a failure.
    BOOL LoadXmlFile(CString strFileName);
    CControlBase* CreateControlByName(LPCTSTR lpszName);
    // A control of the popup was shown, hidden, enabled or disabled: the keyboard is placed
    // by the rule once the change is done, as in a dialog.
    void PlaceKeyboardLater() { m_input.GetRouter().PlaceKeyboardLater(); }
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
    afx_msg LRESULT OnKeyboardPlacement(WPARAM wParam, LPARAM lParam);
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
    // A popup never takes the capture, so it loses none; the system's cancelling of its
    // modes (a box opens) ends a press all the same.
    afx_msg LRESULT OnCancelModeMessage(WPARAM wParam, LPARAM lParam);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnClose();
    afx_msg void OnPaint();
    afx_msg void OnDestroy();

    DECLARE_MESSAGE_MAP()

    // An image background sizes the window to the picture, at the position it was given.
    void FitToBackground();

    // state: the window and its owner
    BOOL m_bInit { FALSE };                        // the open flag
    int m_nLeft { 0 };
    int m_nTop { 0 };
    UINT m_uMessageID { 0 };
    BOOL m_bWindowReady { FALSE };                 // set in OnCreate; nothing is painted before
    UINT m_uTimerAnimation { 0 };
    CString m_strXmlFile;

    // state: controls (all owned)
    CControlHost m_controls;
    std::vector<CControlBase*>& m_vecControl { m_controls.GetControls() };
    std::vector<CControlBase*>& m_vecArea { m_controls.GetAreas() };

    // state: life. False once the object is deleted: handlers keep a copy, so that a control
    // or owner that destroys the popup during a call is noticed before the popup's state is
    // touched.
    std::shared_ptr<bool> m_spAlive { std::make_shared<bool>(true) };

    // state: the parts, each with one job
    CPopupBackground m_background { m_nImageEcm };
    CPopupPicture m_picture { *this, m_background };
    CPopupInput m_input { *this, m_controls, m_picture, m_spAlive };
    CPopupLifetime m_lifetime { *this, m_spAlive };
};
