#pragma once
// 8-bit text in a code page converted to UTF-16, held for the life of the object:
// CA2W(pszUtf8, CP_UTF8) reads UTF-8. The default is the thread's ANSI code page, the one
// MFC's own conversions use.
#include <string>
#include "platform/Win32.h"
#include "platform/PlatformApi.h"

class PLATFORM_API CA2W
{
public:
    // construction
    CA2W(LPCSTR psz, UINT nCodePage = CP_THREAD_ACP);
    CA2W(const CA2W&) = delete;
    CA2W& operator=(const CA2W&) = delete;

    // attributes
    // A null source gives a null pointer, as in MFC.
    operator LPWSTR() const { return m_psz; }
    int GetLength() const { return static_cast<int>(m_str.size()); }

    // state
    LPWSTR m_psz { nullptr };

private:
    std::wstring m_str;
};

// The build is UNICODE, so TCHAR text is wide text.
typedef CA2W CA2T;
typedef CA2W CA2CT;
