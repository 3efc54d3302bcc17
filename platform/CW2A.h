#pragma once
// UTF-16 text converted to 8-bit text in a code page, held for the life of the object:
// CW2A(strWide, CP_UTF8) gives the UTF-8 bytes. The default is the thread's ANSI code page,
// the one MFC's own conversions use.
#include <string>
#include "platform/Win32.h"
#include "platform/PlatformApi.h"

class PLATFORM_API CW2A
{
public:
    // construction
    CW2A(LPCWSTR psz, UINT nCodePage = CP_THREAD_ACP);
    CW2A(const CW2A&) = delete;
    CW2A& operator=(const CW2A&) = delete;

    // attributes
    // A null source gives a null pointer, as in MFC.
    operator LPSTR() const { return m_psz; }
    int GetLength() const { return static_cast<int>(m_str.size()); }

    // state
    LPSTR m_psz { nullptr };

private:
    std::string m_str;
};

// The build is UNICODE, so TCHAR text is wide text.
typedef CW2A CT2A;
typedef CW2A CT2CA;
