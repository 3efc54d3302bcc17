#pragma once
// The wide-to-TCHAR conversions of a UNICODE build: a private copy of the text, so that
// code written for either character width keeps a buffer it may write to.
#include <string>
#include "platform/Win32.h"
#include "platform/PlatformApi.h"

class PLATFORM_API CW2W
{
public:
    // construction
    // The code page is accepted for source compatibility; wide text needs none.
    CW2W(LPCWSTR psz, UINT nCodePage = CP_THREAD_ACP);
    CW2W(const CW2W&) = delete;
    CW2W& operator=(const CW2W&) = delete;

    // attributes
    // A null source gives a null pointer, as in MFC.
    operator LPWSTR() const { return m_psz; }
    int GetLength() const { return static_cast<int>(m_str.size()); }

    // state
    LPWSTR m_psz { nullptr };

private:
    std::wstring m_str;
};

typedef CW2W CW2T;
typedef CW2W CT2W;
typedef CW2W CW2CT;
typedef CW2W CT2CW;
