#pragma once
// The per-installation state file "%s\USER\UPDATE\UpdateNote.ini": versions, file
// versions, the agreement time, usage times and the product tree's version. Every call
// opens the file by name; nothing is cached.
#include "platform/CStringT.h"
#include <functional>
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
    // A usage record the service has not taken yet, and how often the service refused it.
    struct WaitingUseTimeRecord
    {
        CStringW body;
        int nRefusals { 0 };
    };
    // The waiting usage records, oldest first. The oldest is "PostJson", where earlier
    // builds keep their one record and find it; the others follow as "PostJson2" and on, at
    // most MaxWaitingUseTimeRecords in all. A record's refusals are kept beside it
    // ("PostJsonRefused", "PostJson2Refused", ...) with a fingerprint of its body, so that a
    // slot another build has written anew starts again from none.
    static std::vector<WaitingUseTimeRecord> GetWaitingUseTimeRecords();
    static void SetWaitingUseTimeRecords(const std::vector<WaitingUseTimeRecord>& records);
    // The same through one [UseTime] write at a time, each handed to writeValue (key,
    // value), so that a stop between any two of them can be tried.
    typedef std::function<void(const CStringW& key, const CStringW& value)> ValueWriter;
    static void SetWaitingUseTimeRecords(const std::vector<WaitingUseTimeRecord>& records, const ValueWriter& writeValue);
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
    static CStringW RefusalText(const WaitingUseTimeRecord& record);
    static int RefusalsOf(const CStringW& text, const CStringW& body);
};
