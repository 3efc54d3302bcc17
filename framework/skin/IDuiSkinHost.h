#pragma once
#include "platform/Win32.h"
#include "platform/CStringT.h"

// What a skin package needs of the system that reads it: the folder it is looked up in,
// the language and fonts of the user, the operating system, and somewhere to report the
// entries it does not keep itself and the failures it meets.
class IDuiSkinHost
{
public:
    // The folder, with a trailing backslash, under which package files are looked up.
    virtual CString GetSkinRoot() = 0;
    virtual CString GetSkinLanguage() = 0;
    virtual CString GetSkinDefaultFont(const CString& strFont) = 0;
    virtual BOOL AcceptsOSCondition(const CString& strCondition) = 0;
    // A "dpiAware" entry; it may change the current style (for the entries after it).
    virtual void OnDpiAwareEntry(int nType, int nDpiX, int nDpiY) = 0;
    // An "api" entry.
    virtual void OnApiEntry(const CString& strName, const CString& strFile) = 0;
    virtual void OnSkinError(const CString& strMessage) = 0;

protected:
    ~IDuiSkinHost() = default;
};
