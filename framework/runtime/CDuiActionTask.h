#pragma once
#include "framework/DuiKitApi.h"
#include "framework/runtime/IBaseTask.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"

class CDuiObject;

// A control's event with its action string, queued for the task thread and run back on
// the user-interface thread by DuiSystem::ExecuteAction. The sender's owner and id ride
// in the base's two values; the owner may be gone by the time the task runs, so it is
// only a pointer to compare until DuiSystem has found it alive.
class DUIKIT_API CDuiActionTask : public DuiKit::IBaseTask
{
public:
    // construction
    CDuiActionTask(UINT uControlID, UINT uMsg, WPARAM wParam, LPARAM lParam, CString strControlName,
        CString strAction, CDuiObject* pParentObject);
    ~CDuiActionTask() override = default;

    // attributes
    CDuiObject* GetParentObject() const { return reinterpret_cast<CDuiObject*>(GetParam1()); }
    UINT GetControlID() const { return static_cast<UINT>(GetParam2()); }
    CString GetControlName() const { return m_strControlName; }
    UINT GetMsg() const { return m_uMsg; }
    WPARAM GetWParam() const { return m_wParam; }
    LPARAM GetLParam() const { return m_lParam; }
    CString GetAction() const { return m_strAction; }

    // overridables
    BOOL TaskProcess(CTaskRunner* pManager) override;

private:
    // state
    CString m_strControlName;
    UINT m_uMsg { 0 };
    WPARAM m_wParam { 0 };
    LPARAM m_lParam { 0 };
    CString m_strAction;
};
