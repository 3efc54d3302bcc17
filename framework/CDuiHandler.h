#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"

class CDuiObject;

// Base of the application's dialog logic. A handler is attached to the object it serves
// and owned by DuiSystem once registered.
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

    // overridables
    virtual void OnInit() {}
    virtual BOOL CanEndDialog() { return TRUE; }
    virtual LONG OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) { return 0; }
    virtual void OnTimer(UINT uTimerID, CString strTimerName) {}

protected:
    // state
    CDuiObject* m_pDuiObject { nullptr };
    CString m_strName;
};
