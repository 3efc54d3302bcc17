#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include <rapidjson/fwd.h>

class CControlBase;
class CDlgBase;
class CDuiObject;

// Base of the application's dialog logic. A handler is attached to the object it serves
// and owned by DuiSystem once registered. The reserved operations keep the places of the
// table of virtual functions that the modules' handlers are built against.
class DUIKIT_API CDuiHandler
{
public:
    // construction
    CDuiHandler() = default;
    virtual ~CDuiHandler() = default;
    CDuiHandler(const CDuiHandler&) = delete;
    CDuiHandler& operator=(const CDuiHandler&) = delete;

    // attributes
    virtual void SetName(CString strName) { m_strName = strName; }
    CString GetName() const { return m_strName; }
    void SetDuiObject(CDuiObject* pDuiObject) { m_pDuiObject = pDuiObject; }
    CDuiObject* GetDuiObject() const { return m_pDuiObject; }

    // overridables, in the order of the table of virtual functions
    virtual void Reserved1(CString /*strValue1*/, CString /*strValue2*/) {}
    virtual void Reserved2(LPARAM /*lParam*/) {}
    virtual void OnInit() {}
    virtual BOOL CanEndDialog() { return TRUE; }
    virtual LONG OnDuiMessage(UINT /*uID*/, CString /*strName*/, UINT /*uMsg*/, WPARAM /*wParam*/, LPARAM /*lParam*/)
    {
        return 0;
    }
    virtual void OnTimer(UINT /*uTimerID*/, CString /*strTimerName*/) {}
    virtual void Reserved3(WPARAM /*wParam*/, LPARAM /*lParam*/) {}
    virtual void Reserved4(CString /*strValue*/) {}
    virtual void Reserved5(CString /*strValue*/) {}
    virtual void Reserved6(LPARAM /*lParam*/) {}
    virtual void Reserved7(CString /*strValue*/) {}
    virtual void LoadState(const rapidjson::Value& /*state*/) {}
    virtual void SaveState(rapidjson::Value& /*state*/, rapidjson::MemoryPoolAllocator<rapidjson::CrtAllocator>& /*allocator*/) {}
    virtual void Reserved8(CString /*strValue1*/, CString /*strValue2*/) {}
    virtual void OnCloseCheckWindow() {}
    virtual void Reserved9(LPARAM /*lParam*/) {}
    // The handler's class name, for code that must tell handler classes apart.
    virtual LPCTSTR GetClassName() { return L"class CDuiHandler"; }

    // operations
    CControlBase* GetControl(CString strControlName);
    CDlgBase* GetControlDialog(UINT uControlID);

protected:
    // state
    CDuiObject* m_pDuiObject { nullptr };
    CString m_strName;
};
