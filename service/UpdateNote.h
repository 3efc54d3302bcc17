#pragma once
// The per-installation state file "%s\USER\UPDATE\UpdateNote.ini": versions, file
// versions, the agreement time, usage times and the product tree's version. Every call
// opens the file by name; nothing is cached.
#include "platform/CStringT.h"
#include <vector>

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
    // The usage records the service has not taken yet, oldest first. The oldest is
    // "PostJson", where earlier builds keep their one record and find it; the others follow
    // as "PostJson2" and on, at most MaxWaitingUseTimeRecords in all.
    static std::vector<CStringW> GetWaitingUseTimeRecords();
    static void SetWaitingUseTimeRecords(const std::vector<CStringW>& records);
    static const size_t MaxWaitingUseTimeRecords = 16;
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
    static CStringW WaitingUseTimeKey(size_t nIndex);
};
