#include "service/UpdateNote.h"

#include "platform/CHandle.h"
#include "service/ClientGlobals.h"
#include "service/QRN.h"

#include <algorithm>
#include <cwchar>
#include <vector>

CStringW UpdateNote::GetPath()
{
    return g_strProgramFolder + L"\\USER\\UPDATE\\UpdateNote.ini";
}

// A value is read whole, whatever its length: the buffer grows while the value fills it. It
// cannot be longer than the file that holds it, which ends the growth.
CStringW UpdateNote::Read(const wchar_t* section, const wchar_t* key)
{
    const CStringW path = GetPath();
    WIN32_FILE_ATTRIBUTE_DATA attributes {};
    const ULONGLONG nFileBytes = ::GetFileAttributesExW(path, GetFileExInfoStandard, &attributes)
        ? (static_cast<ULONGLONG>(attributes.nFileSizeHigh) << 32) | attributes.nFileSizeLow : 0;
    std::vector<wchar_t> buffer(2048);
    for (;;) {
        const DWORD nSize = static_cast<DWORD>(buffer.size());
        const DWORD nRead = ::GetPrivateProfileStringW(section, key, L"", buffer.data(), nSize, path);
        if (nRead + 1 < nSize || nSize > nFileBytes + 2 || nSize >= 0x40000000u)
            return CStringW(buffer.data(), static_cast<int>(std::min<DWORD>(nRead, nSize - 1)));
        buffer.assign(static_cast<size_t>(nSize) * 2, L'\0');
    }
}

void UpdateNote::Write(const wchar_t* section, const wchar_t* key, const wchar_t* value)
{
    const CStringW path = GetPath();
    CreateUnicodeFile(path);
    ::WritePrivateProfileStringW(section, key, value ? value : L"", path);
}

// The profile functions keep a file that starts with a UTF-16 byte-order mark in UTF-16,
// so texts outside the ANSI code page (the agreement time's words, Chinese file names)
// survive; an existing file is left in the encoding it has.
void UpdateNote::CreateUnicodeFile(const CStringW& path)
{
    const CHandle hFile(::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!hFile.IsValid())
        return;
    static const unsigned char kByteOrderMark[2] = { 0xFF, 0xFE };
    DWORD nWritten = 0;
    ::WriteFile(hFile, kByteOrderMark, sizeof(kByteOrderMark), &nWritten, nullptr);
}

void UpdateNote::SaveVersion()
{
    Write(L"VerInfo", L"ver", QRN::g_qrnInfo.appVer);
}

CStringW UpdateNote::GetVersion()
{
    return Read(L"VerInfo", L"ver");
}

void UpdateNote::SetLicenseCheck()
{
    Write(L"VerInfo", L"licenseCheck", L"1");
}

void UpdateNote::SetEvidence()
{
    // Formatted field by field: the C runtime's wcsftime passes the format through the
    // ANSI code page and loses the Chinese words on most systems.
    SYSTEMTIME now {};
    ::GetLocalTime(&now);
    CStringW text;
    text.Format(L"同意風險預告書的時間 %04u-%02u-%02u-%02u點%02u分%02u秒", now.wYear, now.wMonth, now.wDay, now.wHour,
                now.wMinute, now.wSecond);
    Write(L"VerInfo", L"Evidence", text.Left(127));
}

BOOL UpdateNote::IsLicenseChecked()
{
    // Earlier builds recorded the acceptance by its time alone: either key counts.
    return !Read(L"VerInfo", L"licenseCheck").IsEmpty() || !Read(L"VerInfo", L"Evidence").IsEmpty();
}

void UpdateNote::GetVerTimestamp(CStringW& out)
{
    out = Read(L"VerInfo", L"vertimestamp");
}

void UpdateNote::SetVerTimestamp(const CStringW& value)
{
    Write(L"VerInfo", L"vertimestamp", value);
}

void UpdateNote::GetFileListInfo(const CStringW& key, CStringW& out)
{
    out = Read(L"FileListInfo", key);
}

void UpdateNote::SetFileListInfo(const CStringW& key, const CStringW& value)
{
    Write(L"FileListInfo", key, value);
}

CStringW UpdateNote::GetUseTimeValue(const CStringW& key)
{
    return Read(L"UseTime", key);
}

void UpdateNote::SetUseTimeValue(const CStringW& key, const CStringW& value)
{
    Write(L"UseTime", key, value);
}

CStringW UpdateNote::WaitingUseTimeKey(size_t nIndex)
{
    if (nIndex == 0)
        return L"PostJson";
    CStringW key;
    key.Format(L"PostJson%u", static_cast<unsigned>(nIndex + 1));
    return key;
}

namespace {

// FNV-1a over the body's characters: ties a refusal count to the record it counts.
unsigned long BodyFingerprint(const CStringW& body)
{
    unsigned long nHash = 2166136261ul;
    for (int i = 0; i < body.GetLength(); ++i) {
        nHash ^= static_cast<unsigned short>(body[i]);
        nHash = (nHash * 16777619ul) & 0xFFFFFFFFul;
    }
    return nHash;
}

} // namespace

CStringW UpdateNote::RefusalText(const WaitingUseTimeRecord& record)
{
    CStringW text;
    if (record.nRefusals > 0)
        text.Format(L"%d %08lX", record.nRefusals, BodyFingerprint(record.body));
    return text;
}

int UpdateNote::RefusalsOf(const CStringW& text, const CStringW& body)
{
    int nRefusals = 0;
    unsigned long nFingerprint = 0;
    if (swscanf(text.GetString(), L"%d %lx", &nRefusals, &nFingerprint) != 2 || nRefusals < 0)
        return 0;
    return nFingerprint == BodyFingerprint(body) ? nRefusals : 0;
}

std::vector<UpdateNote::WaitingUseTimeRecord> UpdateNote::GetWaitingUseTimeRecords()
{
    // A slot an earlier build emptied (it knows "PostJson" alone) leaves no gap. The list is
    // rewritten one slot at a time: a run that ended half-way may have left a record in two
    // slots, which is one record; refusals only grow, so the higher count is the later.
    std::vector<WaitingUseTimeRecord> records;
    for (size_t i = 0; i < MaxWaitingUseTimeRecords; ++i) {
        WaitingUseTimeRecord record;
        record.body = GetUseTimeValue(WaitingUseTimeKey(i));
        if (record.body.IsEmpty())
            continue;
        record.nRefusals = RefusalsOf(GetUseTimeValue(WaitingUseTimeKey(i) + L"Refused"), record.body);
        const auto same = std::find_if(records.begin(), records.end(),
            [&record](const WaitingUseTimeRecord& other) { return other.body == record.body; });
        if (same == records.end())
            records.push_back(record);
        else
            same->nRefusals = std::max(same->nRefusals, record.nRefusals);
    }
    return records;
}

void UpdateNote::SetWaitingUseTimeRecords(const std::vector<WaitingUseTimeRecord>& records)
{
    SetWaitingUseTimeRecords(records, &UpdateNote::SetUseTimeValue);
}

void UpdateNote::SetWaitingUseTimeRecords(const std::vector<WaitingUseTimeRecord>& records, const ValueWriter& writeValue)
{
    // "PostJson" is always written, so that it stays in the file also when empty; the
    // other keys only while they hold or held something.
    for (size_t i = 0; i < MaxWaitingUseTimeRecords; ++i) {
        const WaitingUseTimeRecord record = i < records.size() ? records[i] : WaitingUseTimeRecord();
        const CStringW key = WaitingUseTimeKey(i);
        if (i == 0 || !record.body.IsEmpty() || !GetUseTimeValue(key).IsEmpty())
            writeValue(key, record.body);
        const CStringW refusals = RefusalText(record);
        if (!refusals.IsEmpty() || !GetUseTimeValue(key + L"Refused").IsEmpty())
            writeValue(key + L"Refused", refusals);
    }
}

void UpdateNote::GetTreeTimestamp(CStringW& out)
{
    out = Read(L"AATreeVerInfo", L"AATreetimestamp");
    if (out.IsEmpty())
        out = L"00000000000000";
}

void UpdateNote::SetTreeTimestamp(const CStringW& value)
{
    Write(L"AATreeVerInfo", L"AATreetimestamp", value);
}

void UpdateNote::GetTreeVerInfo(const CStringW& key, CStringW& out)
{
    out = Read(L"AATreeVerInfo", key);
}

void UpdateNote::SetTreeVerInfo(const CStringW& key, const CStringW& value)
{
    Write(L"AATreeVerInfo", key, value);
}
