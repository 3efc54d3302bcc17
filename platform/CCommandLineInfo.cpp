/*
 * Splits a command line into arguments and strips a leading slash or dash from each. Each argument
 * goes to ParseParam, which sends switches to ParseParamFlag and plain words to ParseParamNotFlag.
 * ParseLast then settles the shell command. The public fields build up across these calls, so
 * arguments are read in order.
 */
#include "platform/CCommandLineInfo.h"

IMPLEMENT_DYNAMIC(CCommandLineInfo, CObject)

namespace
{
bool IsSwitch(const TCHAR* pszParam, const wchar_t* pszName)
{
    return ::lstrcmpiW(pszParam, pszName) == 0;
}
} // namespace

void CCommandLineInfo::ParseCommandLineText(LPCWSTR lpszCommandLine)
{
    if (!lpszCommandLine)
        return;
    int nArgs = 0;
    LPWSTR* ppArgs = ::CommandLineToArgvW(lpszCommandLine, &nArgs);
    if (!ppArgs)
        return;
    // Index 0 is the program name, so parsing starts at 1.
    for (int i = 1; i < nArgs; ++i)
    {
        const wchar_t* pszParam = ppArgs[i];
        // Only one leading character is stripped, so "--p" reaches the flag parser as "-p" and
        // matches no switch.
        const BOOL bFlag = pszParam[0] == L'/' || pszParam[0] == L'-';
        ParseParam(bFlag ? pszParam + 1 : pszParam, bFlag, i == nArgs - 1);
    }
    ::LocalFree(ppArgs);
}

void CCommandLineInfo::ParseParam(const TCHAR* pszParam, BOOL bFlag, BOOL bLast)
{
    if (!pszParam)
        return;
    if (bFlag)
        ParseParamFlag(pszParam);
    else
        ParseParamNotFlag(pszParam);
    ParseLast(bLast);
}

void CCommandLineInfo::ParseParamFlag(const TCHAR* pszParam)
{
    // Comparisons are whole-string and case-insensitive, so "P" selects FilePrint and any unknown
    // switch changes nothing.
    if (IsSwitch(pszParam, L"pt"))
        m_nShellCommand = FilePrintTo;
    else if (IsSwitch(pszParam, L"p"))
        m_nShellCommand = FilePrint;
    else if (IsSwitch(pszParam, L"dde"))
        m_nShellCommand = FileDDE;
    else if (IsSwitch(pszParam, L"Register") || IsSwitch(pszParam, L"Regserver"))
        m_nShellCommand = AppRegister;
    else if (IsSwitch(pszParam, L"Unregister") || IsSwitch(pszParam, L"Unregserver"))
        m_nShellCommand = AppUnregister;
    else if (IsSwitch(pszParam, L"Embedding"))
    {
        m_bRunEmbedded = TRUE;
        m_bShowSplash = FALSE;
    }
    else if (IsSwitch(pszParam, L"Automation"))
    {
        m_bRunAutomated = TRUE;
        m_bShowSplash = FALSE;
    }
}

void CCommandLineInfo::ParseParamNotFlag(const TCHAR* pszParam)
{
    // Printing to a printer takes the file, then the printer, driver and port names.
    if (m_strFileName.IsEmpty())
        m_strFileName = pszParam;
    else if (m_nShellCommand == FilePrintTo && m_strPrinterName.IsEmpty())
        m_strPrinterName = pszParam;
    else if (m_nShellCommand == FilePrintTo && m_strDriverName.IsEmpty())
        m_strDriverName = pszParam;
    else if (m_nShellCommand == FilePrintTo && m_strPortName.IsEmpty())
        m_strPortName = pszParam;
}

void CCommandLineInfo::ParseLast(BOOL bLast)
{
    // Only a file name with no command-setting switch turns FileNew into FileOpen. For example,
    // "app.exe doc.txt" opens doc.txt, while "app.exe /p doc.txt" stays FilePrint.
    if (bLast && m_nShellCommand == FileNew && !m_strFileName.IsEmpty())
        m_nShellCommand = FileOpen;
}
