/*
 * Builds one account's view-mode file path, creating its folders on the way, and reads or writes
 * the [dialog] mode number with the Windows profile calls; TemplateForMode turns that number into
 * a layout name.
 */
#include "app/CViewModeFile.h"
#include "modules/common/CAccountFileName.h"
#include "platform/Win32.h"

CViewModeFile::CViewModeFile(const CString& strProgramFolder, const CString& strUid)
{
    // Made one level at a time, since CreateDirectoryW makes no missing parents; a folder that
    // already exists only fails the call.
    CString strFolder = strProgramFolder + L"\\USER";
    ::CreateDirectoryW(strFolder, nullptr);
    strFolder += L"\\SCR";
    ::CreateDirectoryW(strFolder, nullptr);
    m_strPath.Format(L"%s\\%s_dialog_mode.ini", strFolder.GetString(), SafeFileNamePart(strUid).GetString());
}

CString CViewModeFile::TemplateForMode(int nMode)
{
    if (nMode == ModeLite)
        return L"dlg_main_lite";
    if (nMode == ModeSingleLine)
        return L"dlg_main_single_line";
    return L"dlg_main";
}

CString CViewModeFile::SafeFileNamePart(const CString& strUid)
{
    return CAccountFileName::Part(strUid);
}

int CViewModeFile::ReadMode() const
{
    wchar_t szMode[2049] {};
    ::GetPrivateProfileStringW(L"dialog", L"mode", L"0", szMode, 2048, m_strPath);
    // Text that is not a number reads as 0, the normal mode, as does the "0" default when the key
    // is missing.
    return _wtoi(szMode);
}

void CViewModeFile::WriteMode(int nMode) const
{
    CString strMode;
    strMode.Format(L"%d", nMode);
    ::WritePrivateProfileStringW(L"dialog", L"mode", strMode, m_strPath);
}
