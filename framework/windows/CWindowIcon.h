#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"

// The icon a dialog shows, named by the skin: a file makes an icon of the dialog's own, a
// resource number borrows the module's shared icon. Only an icon made here is destroyed:
// a shared icon belongs to the system and serves every later LoadIcon of the same number.
class DUIKIT_API CWindowIcon
{
public:
    // construction
    CWindowIcon() = default;
    ~CWindowIcon();
    CWindowIcon(const CWindowIcon&) = delete;
    CWindowIcon& operator=(const CWindowIcon&) = delete;

    // attributes
    HICON GetSafeHandle() const { return m_hIcon; }
    BOOL IsOwned() const { return m_bOwned; }

    // operations
    // A value with "." is a file (read through DuiSystem), another non-empty value a resource
    // number of hInstance; an empty value leaves no icon.
    void LoadFromSkinValue(const CString& strValue, HINSTANCE hInstance);
    void Release();

private:
    HICON m_hIcon { nullptr };
    BOOL m_bOwned { FALSE };
};
