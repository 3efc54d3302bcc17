#pragma once
#include "framework/DuiKitApi.h"
#include "framework/objects/CControlBaseFont.h"
#include "framework/objects/CDuiPanelHost.h"
#include <initializer_list>

struct IDuiPanelPlugin;

class CDuiScrollVertical;
class CDuiScrollHorizontal;
class DuiXmlBuilder;

// The framework's container ("div"): holds child controls, loads them from its element or
// from an XML file of its own, shows a virtual area larger than itself through its own
// vertical and horizontal scroll bars (its first two children), may carry a handler of its
// own, and can rebuild itself as a tab view. It draws nothing but its children; a scrolled
// panel draws only the children its visible part shows.
class DUIKIT_API CDuiPanel : public CControlBaseFont
{
public:
    // The class name a split-tab page handler reports (its first 25 characters count).
    static const wchar_t kSplitTabHandlerClass[];

    // construction
    CDuiPanel(HWND hWnd, CDuiObject* pParent);
    ~CDuiPanel() override;

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl) override;
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override;
    BOOL Load(DuiXmlRef pXmlElem) override;

    // attributes
    CDuiScrollVertical* GetScrollVertical() const { return m_pScrollV; }
    CDuiScrollHorizontal* GetScrollHorizontal() const { return m_pScrollH; }
    int GetScrollWidth() const { return m_nScrollWidth; }
    BOOL IsScrollEnabled() const { return m_bEnableScroll; }
    int GetVirtualHeight() const { return m_nVirtualHeight; }
    int GetVirtualWidth() const { return m_nVirtualWidth; }
    CString GetXmlFile() const { return m_strXmlFile; }
    BOOL IsChildrenLoaded() const { return m_bInit; }
    BOOL IsMouseInside() const { return m_bMouseInside; }

    // plug-in objects: the module that receives the panel attaches them; the panel
    // releases the object and frees its module when it goes.
    IDuiHostWnd* GetHostInterface() { return &m_host; }
    void SetPlugin(IDuiPanelPlugin* pPlugin, HMODULE hModule);
    IDuiPanelPlugin* GetPlugin() const { return m_pPlugin; }
    IDuiHostWnd* GetPanelHost() const { return m_pPanelHost; }
    void SetPanelHost(IDuiHostWnd* pHost) { m_pPanelHost = pHost; }

    // operations
    BOOL LoadXmlFile(CString strFileName);
    CControlBase* CreateControlByName(LPCTSTR lpszName);
    // The offsets of the virtual area that the scroll bars show now.
    int GetVirtualTop();
    int GetVirtualLeft();
    // The document that a split into tabs loads: a tab view with one page ("tab") or a view
    // panel (any other mode) loading strXmlName, under the title.
    static void BuildSplitXml(DuiXmlBuilder& builder, const CString& strMode, const CString& strTitle,
        const CString& strXmlName);

    // overridables, after those of CControlBaseFont
    virtual void LoadChildren(CRect rc, DuiXmlRef pNode);

    // CControlBase overrides
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    BOOL DrawSubControls(CDC& dc, CRect rcUpdate) override;
    void SetControlRect(CRect rc) override;
    void SetControlVisible(BOOL bIsVisible) override;
    void SetControlDisable(BOOL bIsDisable) override;
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    void AdjustPointForScroll(CPoint* pPoint) override;
    BOOL OnCheckMouseResponse(UINT nFlags, CPoint point) override;
    BOOL OnControlScroll(BOOL bVertical, UINT nFlags, CPoint point, UINT nLines) override;
    BOOL OnCheckMouseLeave(UINT nFlags, CPoint point) override;
    BOOL IsSplitToTabs() override;
    BOOL SplitToTabs(CString strXmlName, CString strMode) override;
    LRESULT OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void SetUpdate(BOOL bUpdate, COLORREF clr = 0) override;
    BOOL OnFocus(BOOL bFocus) override;
    BOOL OnControlMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnControlLButtonDblClk(UINT nFlags, CPoint point) override;
    BOOL OnControlKeyDown(UINT nChar, UINT nRepCnt, UINT nModifiers) override;
    BOOL OnControlRButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnControlRButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnControlRButtonDblClk(UINT nFlags, CPoint point) override;
    BOOL OnControlTimer() override;

protected:
    // LoadChildren for a control whose XML also holds elements of its own (a grid's rows and
    // columns): those are read by the control and are not offered to the control factory.
    void LoadChildrenExcept(DuiXmlRef pNode, std::initializer_list<LPCTSTR> ownElements);
    // Holds back the panel's repaint requests for as long as it lives, then makes one.
    class GatherInvalidWhileLoading
    {
    public:
        explicit GatherInvalidWhileLoading(CDuiPanel& panel);
        ~GatherInvalidWhileLoading();
        GatherInvalidWhileLoading(const GatherInvalidWhileLoading&) = delete;
        GatherInvalidWhileLoading& operator=(const GatherInvalidWhileLoading&) = delete;

    private:
        CDuiPanel& m_panel;
        bool m_bOuter;
    };
    BOOL IsScrolling() const;
    BOOL LoadRoot(DuiXmlRef root, const CString& strFileName, BOOL bLog);
    void ApplyScrollRanges();
    HRESULT OnAttributeScrollImage(CControlBaseFont* pBar, const CString& strValue, BOOL bLoading);
    void RemoveContent();
    void DrawScrolled(CDC& dc, CRect rcUpdate);
    CControlBase* PressedChild(CPoint point, CPoint ptShifted);

    // state
    CDuiScrollVertical* m_pScrollV { nullptr };     // owned through the children
    CDuiScrollHorizontal* m_pScrollH { nullptr };
    int m_nScrollWidth { 8 };
    BOOL m_bEnableScroll { FALSE };
    int m_nVirtualHeight { 0 };
    int m_nVirtualWidth { 0 };
    int m_nVirtualTop { 0 };                         // the offsets the last paint used
    int m_nVirtualLeft { 0 };
    CString m_strXmlFile;
    BOOL m_bSplitToTabs { FALSE };
    BOOL m_bMouseInside { FALSE };
    BOOL m_bInit { FALSE };                          // the children are loaded
    // While the children load, what they ask to repaint is gathered here and asked of the
    // window once when the last one is in.
    BOOL m_bGatherInvalid { FALSE };
    CRect m_rcGathered;
    CDuiPanelHost m_host { this };
    IDuiPanelPlugin* m_pPlugin { nullptr };          // owned: released with the panel
    HMODULE m_hPluginModule { nullptr };             // owned: freed after the object
    IDuiHostWnd* m_pPanelHost { nullptr };           // what the panel's children use
};
