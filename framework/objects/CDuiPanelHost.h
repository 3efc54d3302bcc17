/*
 * Declares the host object a panel hands to its plug-in objects. It is made as a member of the
 * panel, from the panel's own address. Its IUnknown part answers queries for only two interfaces.
 * Its IDuiHostWnd part answers from the application-wide system or passes calls to that panel. It
 * keeps a count of references given out, which a caller can read through GetRefCount.
 */
#pragma once
#include "framework/DuiKitApi.h"
#include "framework/objects/IDuiHostWnd.h"

class CDuiPanel;

// A panel's host interface for plug-in objects. It lives inside its panel, which owns it:
// the reference count follows COM's rules but never ends the object's life.
class DUIKIT_API CDuiPanelHost : public IDuiHostWnd
{
public:
    // construction
    explicit CDuiPanelHost(CDuiPanel* pPanel) : m_pPanel(pPanel) {}
    // Copying is deleted: a copy would keep pointing at the first panel and start a count of its
    // own.
    CDuiPanelHost(const CDuiPanelHost&) = delete;
    CDuiPanelHost& operator=(const CDuiPanelHost&) = delete;

    // attributes
    ULONG GetRefCount() const { return m_nRef; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDuiHostWnd
    CString STDMETHODCALLTYPE GetAppName() override;
    CString STDMETHODCALLTYPE GetRootPath() override;
    CString STDMETHODCALLTYPE GetAppVersion() override;
    IDuiLoadCallback* STDMETHODCALLTYPE GetCallback() override;
    CString STDMETHODCALLTYPE GetAppRegistry() override;
    CString STDMETHODCALLTYPE GetAppCopyright() override;
    CString STDMETHODCALLTYPE GetAppUrlHome() override;
    CString STDMETHODCALLTYPE GetAppUrlDownload() override;
    // The reserved slots of the interface do nothing and return 0.
    int STDMETHODCALLTYPE Reserved1() override { return 0; }
    int STDMETHODCALLTYPE Reserved2() override { return 0; }
    int STDMETHODCALLTYPE Reserved3() override { return 0; }
    int STDMETHODCALLTYPE Reserved4() override { return 0; }
    UINT STDMETHODCALLTYPE GetDuiSystemParam() override;
    LRESULT STDMETHODCALLTYPE GetSkinWindow(int* pnType, UINT* puIDResource, COLORREF* pclr,
        CString* pstrImgFile) override;
    LRESULT STDMETHODCALLTYPE SetSkinWindow(int nType, UINT uIDResource, COLORREF clr, CString strImgFile) override;
    void STDMETHODCALLTYPE ClientToScreen(CPoint* pPoint) override;
    HWND STDMETHODCALLTYPE GetParentHWND() override;
    void STDMETHODCALLTYPE SetTooltip(CControlBase* pControl, CString strTooltip, CRect rc, int nTipWidth) override;
    void STDMETHODCALLTYPE ClearTooltip() override;
    void STDMETHODCALLTYPE SetTooltipCtrlID(UINT uID) override;
    UINT STDMETHODCALLTYPE GetTooltipCtrlID() override;

private:
    // Not owned. The panel holds this object as a member, so the pointer stays valid for as long
    // as the host exists.
    CDuiPanel* m_pPanel;
    ULONG m_nRef { 0 };     // the user-interface thread only
};
