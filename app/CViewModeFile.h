#pragma once
// The main window's view mode of one account: "<program>\USER\SCR\<uid>_dialog_mode.ini",
// [dialog] mode: 0 normal ("dlg_main"), 1 single line ("dlg_main_single_line"), 2 lite
// ("dlg_main_lite"); any other number opens the normal layout.
#include "platform/CStringT.h"

class CViewModeFile
{
public:
    enum { ModeNormal = 0, ModeSingleLine = 1, ModeLite = 2 };

    // construction
    // Creates "USER" and "USER\SCR" under the program folder when they are missing.
    CViewModeFile(const CString& strProgramFolder, const CString& strUid);

    // attributes
    CString GetPath() const { return m_strPath; }
    static CString TemplateForMode(int nMode);
    // The account id as it stands in the names of the account's files, by the rule the
    // quote module names its files with (CAccountFileName): never a path separator or a
    // name of dots only.
    static CString SafeFileNamePart(const CString& strUid);

    // operations
    int ReadMode() const;
    void WriteMode(int nMode) const;

private:
    CString m_strPath;
};
