#pragma once
// A control that a module handed to the main window by its address (a title target, the
// anchor of a quote detail, a price field), remembered by the dialog that holds it, its id
// and its name. The address is only ever compared with the controls of open dialogs, never
// read through, so a control that has gone since (its dialog closed, its panel rebuilt) is
// found missing instead of being touched.
#include "platform/CStringT.h"
#include "platform/Win32.h"
#include <memory>

class CControlBase;
class CDlgBase;

class CControlRef
{
public:
    // construction
    CControlRef() = default;
    // The control at this address when the body of an open dialog of the framework holds
    // it, at any depth; an empty reference otherwise.
    static CControlRef Find(const void* pAddress);

    // attributes
    bool IsEmpty() const { return m_pControl == nullptr; }
    // The control, while its dialog is open and still holds it under the same id and name;
    // null otherwise.
    CControlBase* Get() const;
    // "name (id)", for the log.
    CString Describe() const;

    // operations
    void Reset() { *this = CControlRef(); }

private:
    // The control at the address among the dialog's own, or null.
    static CControlBase* FindIn(CDlgBase* pDialog, const void* pAddress);

    // state
    const void* m_pControl { nullptr };   // compared only
    CDlgBase* m_pDialog { nullptr };      // used only while m_spAlive says it lives
    std::shared_ptr<bool> m_spAlive;
    UINT m_uID { 0 };
    CString m_strName;
};
