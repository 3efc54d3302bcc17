#pragma once
// The per-installation state file "%s\USER\UPDATE\UpdateNote.ini": versions, file
// versions, the agreement time, usage times and the product tree's version. Every call
// opens the file by name; nothing is cached.
#include "platform/CStringT.h"

class UpdateNote
{
public:
    // operations
    static void SaveVersion();
    // [VerInfo] ver: the service version whose program was last taken (empty when none).
    static CStringW GetVersion();
    static void SetLicenseCheck();
    static void SetEvidence();
    static BOOL IsLicenseChecked();
    static void GetVerTimestamp(CStringW& out);
    static void SetVerTimestamp(const CStringW& value);
    static void GetFileListInfo(const CStringW& key, CStringW& out);
    static void SetFileListInfo(const CStringW& key, const CStringW& value);
    static CStringW GetUseTimeValue(const CStringW& key);
    static void SetUseTimeValue(const CStringW& key, const CStringW& value);
    // "00000000000000" when no tree version is stored.
    static void GetTreeTimestamp(CStringW& out);
    static void SetTreeTimestamp(const CStringW& value);
    static void GetTreeVerInfo(const CStringW& key, CStringW& out);
    static void SetTreeVerInfo(const CStringW& key, const CStringW& value);

    // attributes
    static CStringW GetPath();

private:
    static CStringW Read(const wchar_t* section, const wchar_t* key);
    static void Write(const wchar_t* section, const wchar_t* key, const wchar_t* value);
    static void CreateUnicodeFile(const CStringW& path);
};
