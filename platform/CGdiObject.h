#pragma once
// Base of the GDI object wrappers. A wrapper that created or was given its handle with
// Attach deletes it; a borrowed handle (FromHandle, AttachBorrowed) is never deleted.
#include "platform/CObject.h"

class PLATFORM_API CGdiObject : public CObject
{
    DECLARE_DYNAMIC(CGdiObject)

public:
    // construction
    CGdiObject() = default;
    ~CGdiObject() override;
    // Takes ownership of the handle; FALSE when the wrapper holds one already.
    BOOL Attach(HGDIOBJ hObject);
    // Wraps a handle that someone else owns.
    void AttachBorrowed(HGDIOBJ hObject);
    HGDIOBJ Detach();
    // Deletes an owned handle; a borrowed one is only forgotten.
    BOOL DeleteObject();
    static CGdiObject* FromHandle(HGDIOBJ hObject);

    // attributes
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    operator HGDIOBJ() const { return m_hObject; }
    BOOL IsOwner() const { return m_bOwner; }
    int GetObject(int nCount, LPVOID lpObject) const;

    // state
    HGDIOBJ m_hObject { nullptr };

protected:
    // The rule of every Create* of the wrappers: a wrapper that holds an object refuses a
    // second one before anything is made, so a failed Create keeps the object it has and
    // leaks nothing. fnCreate makes the new object (null on failure).
    template <typename TCreate>
    BOOL CreateOwned(TCreate fnCreate)
    {
        if (m_hObject)
            return FALSE;
        return Attach(fnCreate());
    }

    BOOL m_bOwner { FALSE };
};
