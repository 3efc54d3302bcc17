#pragma once
#include "framework/DuiKitApi.h"
#include "framework/objects/CControlBase.h"

class CActiveXCtrl;
struct IOleObject;
struct IConnectionPoint;
struct IUnknown;

// The control of element "activex": an ActiveX control made by CLSID (in-process only, from
// COM registration or from a DLL of the program's own named by "modulename"), given a site
// and activated in place in the dialog, kept over the control's rectangle. A windowless
// control draws into the dialog; a windowed one lives in a child window of the site.
class DUIKIT_API CDuiActiveX : public CControlBase
{
public:
    // construction
    CDuiActiveX(HWND hWnd, CDuiObject* pParent);
    ~CDuiActiveX() override;

    // attributes
    const CLSID& GetCLSID() const { return m_clsid; }
    CString GetModuleName() const { return m_strModuleName; }
    CString GetUrl() const { return m_strUrl; }
    BOOL IsCreated() const { return m_bCreated; }
    BOOL IsDelayCreate() const { return m_bDelayCreate; }
    BOOL IsShowContextMenu() const { return m_bShowContextMenu; }
    BOOL IsShowScroll() const { return m_bShowScroll; }
    CActiveXCtrl* GetSite() const { return m_pSite; }
    // The site's window, or null (a windowless control has none of its own).
    HWND GetNativeWindow() const { return m_hNativeWnd; }
    void SetNativeWindow(HWND hWnd) { m_hNativeWnd = hWnd; }
    // E_POINTER without ppv, E_PENDING while no control exists, else the control's answer.
    HRESULT GetControl(REFIID riid, void** ppv);

    // operations
    bool CreateControl();
    void ReleaseControl();

    // CDuiObject overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    LPCTSTR GetBaseClassName() override;
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override;

    // CControlBase overrides
    void DrawControl(CDC& dc, CRect rcUpdate) override;
    void SetControlRect(CRect rc) override;
    void SetControlWndVisible(BOOL bIsVisible) override;

    // overridables
    virtual void SetDefaultCLSID();
    virtual void SetControlProperties(IUnknown* pUnknown);
    virtual CActiveXCtrl* CreateSite();
    virtual void OnControlCreated();
    virtual HRESULT Navigate(CString strUrl);

    // Where a module may be loaded from: under the program's folder or the skin's. Gives the
    // full path, or an empty text for a refused name.
    static CString ResolveModulePath(const CString& strModuleName);
    // True for a full path below the program's folder or the skin's.
    static bool IsUnderProgramFolder(const CString& strFullPath);
    static CString FullPath(const CString& strPath);

protected:
    // A control from the class factory of the DLL named by "modulename"; null (logged) when
    // the module is refused or serves no such class.
    void CreateFromModule(IUnknown** ppUnknown);
    HRESULT SetClsid(const CString& strValue);
    void PlaceControl();
    // A media name as Flash and the media player take it: "skin:" names from the skin, file
    // names (with a dot, without a colon) under the skin's folder, anything else unchanged.
    static CString ResolveMediaUrl(const CString& strUrl);

    // state
    CLSID m_clsid {};
    CString m_strModuleName;
    CString m_strUrl;
    BOOL m_bCreated { FALSE };
    BOOL m_bDelayCreate { FALSE };
    BOOL m_bShowContextMenu { TRUE };
    BOOL m_bShowScroll { TRUE };
    IOleObject* m_pOleObject { nullptr };       // counted
    IConnectionPoint* m_pCP { nullptr };        // counted
    DWORD m_dwEventCookie { 0 };
    CActiveXCtrl* m_pSite { nullptr };          // counted
};
