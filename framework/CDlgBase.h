#pragma once
#include "framework/DuiKitApi.h"
#include "framework/CDuiObject.h"
#include "framework/CTimer.h"
#include "platform/CDialog.h"
#include <vector>

class CControlBase;

// The window of every framework dialog. This is the part that the registries and the
// control tree rely on: the template it is built from, the object that opened it, the
// pending values given before its window exists, its control collections, its focus and
// its timers. The window itself (XML loading, painting, input, ending) builds on it.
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
    void SetXmlContent(CString strXmlContent) { m_strXmlContent = strXmlContent; }
    CString GetXmlContent() const { return m_strXmlContent; }
    CControlBase* GetFocusControl() const { return m_pFocusControl; }
    void SetFocusControl(CControlBase* pControl) { m_pFocusControl = pControl; }

    // operations
    void SetControlValue(CString strControlName, CString strAttribute, CString strValue);
    CString GetControlValue(CString strControlName, CString strAttribute) const;
    CControlBase* GetControl(UINT uID);
    CControlBase* GetControl(CString strName);
    CControlBase* GetBaseControl(UINT uID);
    CControlBase* GetBaseControl(CString strName);
    void AddControl(CControlBase* pControl);
    void AddBaseControl(CControlBase* pControl);
    void TestMainThread();
    using CDialog::Create;
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr) override;

    // overridables
    virtual CDuiObject* GetParentObject();
    BOOL IsClass(LPCTSTR lpszName) override;
    void OnTimer(UINT uTimerID) override;
    void OnNamedTimer(UINT uTimerID, CString strTimerName) override;

protected:
    // One value given before the window exists; an empty control name means the dialog.
    struct ControlValue
    {
        CString strName;
        CString strAttribute;
        CString strValue;
    };

    // state
    CString m_strXmlFile;
    CString m_strXmlContent;
    CDuiObject* m_pParentObject { nullptr };
    DWORD m_dwThreadId { 0 };
    std::vector<CControlBase*> m_vecBaseControl;
    std::vector<CControlBase*> m_vecBaseArea;
    std::vector<CControlBase*> m_vecControl;
    std::vector<CControlBase*> m_vecArea;
    std::vector<ControlValue> m_vecControlValue;
    CControlBase* m_pFocusControl { nullptr };
    UINT m_uTimerAnimation { 0 };           // the controls' animation tick, started with the window
};
