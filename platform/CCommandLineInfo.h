#pragma once
// The program's command line, parsed the way an MFC application reads its own: the
// first plain argument is a file name, and the switches (with "/" or "-", any case)
// "Register"/"Regserver", "Unregister"/"Unregserver", "Embedding", "Automation", "p",
// "pt" and "dde" select the shell command or the automation mode.
#include "platform/CObject.h"
#include "platform/CStringT.h"

class PLATFORM_API CCommandLineInfo : public CObject
{
    DECLARE_DYNAMIC(CCommandLineInfo)

public:
    enum ShellCommand
    {
        FileNew,
        FileOpen,
        FilePrint,
        FilePrintTo,
        FileDDE,
        AppRegister,
        AppUnregister,
        FileNothing = -1
    };

    // construction
    CCommandLineInfo() = default;

    // operations
    // Splits a whole command line (program name first, as GetCommandLine gives it) and
    // hands each argument after the program name to ParseParam.
    void ParseCommandLineText(LPCWSTR lpszCommandLine);

    // overridables
    // One argument: bFlag when it began with "/" or "-" (removed from pszParam), bLast
    // for the final one.
    virtual void ParseParam(const TCHAR* pszParam, BOOL bFlag, BOOL bLast);

    // state
    BOOL m_bShowSplash { TRUE };
    BOOL m_bRunEmbedded { FALSE };
    BOOL m_bRunAutomated { FALSE };
    ShellCommand m_nShellCommand { FileNew };
    CString m_strFileName;
    CString m_strPrinterName;
    CString m_strDriverName;
    CString m_strPortName;

protected:
    void ParseParamFlag(const TCHAR* pszParam);
    void ParseParamNotFlag(const TCHAR* pszParam);
    void ParseLast(BOOL bLast);
};
