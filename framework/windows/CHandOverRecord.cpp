#include "framework/windows/CHandOverRecord.h"
#include "platform/CHandle.h"
#include <algorithm>
#include <cstring>
#include <memory>

namespace {

const WCHAR kMappingName[] = L"Local\\DF034858-1608-4147-0604-4A0CD86F6C9F";
const DWORD kMappingSize = 41768;
const size_t kRecordSize = 20884;
const size_t kKeyChars = 128;
const size_t kIdOffset = 256;
const size_t kNameOffset = 260;
const size_t kNameChars = 64;
const size_t kCodeOffset = 388;
const size_t kWParamOffset = 392;
const size_t kLParamOffset = 396;
const INT32 kControlID = static_cast<INT32>(CHandOverRecord::kControlID);
const size_t kCommandOffset = 400;
const size_t kCommandChars = 10240;

struct ViewUnmapper
{
    void operator()(void* pView) const { ::UnmapViewOfFile(pView); }
};
typedef std::unique_ptr<void, ViewUnmapper> ScopedView;

// Whether the field holds a zero: a second copy always ends its texts inside their fields.
bool FieldEnds(const std::vector<BYTE>& record, size_t nOffset, size_t nChars)
{
    const WCHAR* pField = reinterpret_cast<const WCHAR*>(record.data() + nOffset);
    return std::find(pField, pField + nChars, L'\0') != pField + nChars;
}

void TerminateField(std::vector<BYTE>& record, size_t nOffset, size_t nChars)
{
    reinterpret_cast<WCHAR*>(record.data() + nOffset)[nChars - 1] = L'\0';
}

// Copies at most nChars - 1 characters, so the field always ends with a zero.
void WriteText(std::vector<BYTE>& record, size_t nOffset, size_t nChars, const CString& strText)
{
    const size_t nCopy = std::min(static_cast<size_t>(strText.GetLength()), nChars - 1);
    std::memcpy(record.data() + nOffset, strText.GetString(), nCopy * sizeof(WCHAR));
}

void WriteInt(std::vector<BYTE>& record, size_t nOffset, INT32 nValue)
{
    std::memcpy(record.data() + nOffset, &nValue, sizeof(nValue));
}

// Whether the region's pages are committed and may be read (or written) without a fault.
bool RegionAllows(const MEMORY_BASIC_INFORMATION& info, bool bWrite)
{
    if (info.State != MEM_COMMIT || (info.Protect & (PAGE_GUARD | PAGE_NOACCESS)) != 0)
        return false;
    const DWORD dwAccess = info.Protect & 0xFF;
    const bool bWritable = dwAccess == PAGE_READWRITE || dwAccess == PAGE_WRITECOPY
        || dwAccess == PAGE_EXECUTE_READWRITE || dwAccess == PAGE_EXECUTE_WRITECOPY;
    return bWritable || (!bWrite && (dwAccess == PAGE_READONLY || dwAccess == PAGE_EXECUTE_READ));
}

// Whether the record's bytes from the start of the view lie in pages that may be read (or
// written) without a fault. A block of that name made by someone else may be smaller than a
// record, or reserved and committed only in part (a view of SEC_RESERVE memory faults where
// nothing was committed), so every region up to the record's end is looked at.
bool HoldsRecord(const void* pView, bool bWrite)
{
    const BYTE* pAt = static_cast<const BYTE*>(pView);
    const BYTE* const pEnd = pAt + kRecordSize;
    while (pAt < pEnd) {
        MEMORY_BASIC_INFORMATION info {};
        if (::VirtualQuery(pAt, &info, sizeof(info)) != sizeof(info) || !RegionAllows(info, bWrite))
            return false;
        const BYTE* pNext = static_cast<const BYTE*>(info.BaseAddress) + info.RegionSize;
        if (pNext <= pAt)
            return false;
        pAt = pNext;
    }
    return true;
}

} // namespace

CString CHandOverRecord::MappingName(UINT uAppID)
{
    CString strName;
    strName.Format(L"%s-%u", kMappingName, uAppID);
    return strName;
}

BOOL CHandOverRecord::Read(UINT uAppID)
{
    m_record.clear();
    m_pszUnendedField = nullptr;
    m_bFoundBlock = FALSE;
    const CHandle mapping(::OpenFileMappingW(FILE_MAP_READ, FALSE, MappingName(uAppID).GetString()));
    if (!mapping.IsValid())
        return FALSE;
    m_bFoundBlock = TRUE;
    const ScopedView view(::MapViewOfFile(mapping.Get(), FILE_MAP_READ, 0, 0, 0));
    if (!view || !HoldsRecord(view.get(), false))
        return FALSE;
    m_record.assign(kRecordSize, 0);
    std::memcpy(m_record.data(), view.get(), kRecordSize);
    // Judged on the bytes as they came, before the texts are ended here.
    if (!FieldEnds(m_record, 0, kKeyChars))
        m_pszUnendedField = L"key";
    else if (!FieldEnds(m_record, kNameOffset, kNameChars))
        m_pszUnendedField = L"name";
    else if (!FieldEnds(m_record, kCommandOffset, kCommandChars))
        m_pszUnendedField = L"command line";
    TerminateField(m_record, 0, kKeyChars);
    TerminateField(m_record, kNameOffset, kNameChars);
    TerminateField(m_record, kCommandOffset, kCommandChars);
    return TRUE;
}

CString CHandOverRecord::Refusal(UINT uAppID, const CString& strKey) const
{
    CString strWhy;
    if (m_record.size() != kRecordSize)
        strWhy = m_bFoundBlock ? L"the block holds no whole record in committed, readable memory" : L"no record";
    else if (m_pszUnendedField)
        strWhy.Format(L"the %s runs to the end of its field", m_pszUnendedField);
    else if (ReadInt(kIdOffset) != kControlID)
        strWhy.Format(L"control id %d", ReadInt(kIdOffset));
    else if (!GetName().IsEmpty())
        strWhy = L"a name";
    else if (GetWParam() != static_cast<WPARAM>(uAppID))
        strWhy.Format(L"wParam %u", static_cast<UINT>(ReadInt(kWParamOffset)));
    else if (strKey.IsEmpty() || GetKey() != strKey)
        strWhy = L"another key";
    return strWhy;
}

void CHandOverRecord::Build(const CString& strKey, UINT uCode, UINT uAppID, INT32 nLParam, const CString& strCommand)
{
    m_record.assign(kRecordSize, 0);
    m_pszUnendedField = nullptr;
    m_bFoundBlock = FALSE;
    WriteText(m_record, 0, kKeyChars, strKey);
    WriteInt(m_record, kIdOffset, kControlID);
    WriteInt(m_record, kCodeOffset, static_cast<INT32>(uCode));
    WriteInt(m_record, kWParamOffset, static_cast<INT32>(uAppID));
    WriteInt(m_record, kLParamOffset, nLParam);
    WriteText(m_record, kCommandOffset, kCommandChars, strCommand);
}

BOOL CHandOverRecord::Publish(UINT uAppID, UINT uMessage) const
{
    if (m_record.size() != kRecordSize)
        return FALSE;
    const CHandle mapping(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kMappingSize,
        MappingName(uAppID).GetString()));
    if (!mapping.IsValid())
        return FALSE;
    const ScopedView view(::MapViewOfFile(mapping.Get(), FILE_MAP_ALL_ACCESS, 0, 0, 0));
    if (!view || !HoldsRecord(view.get(), true))
        return FALSE;
    std::memcpy(view.get(), m_record.data(), kRecordSize);
    // The block lives until this returns: each running copy reads it during its own call.
    ::SendMessageTimeoutW(HWND_BROADCAST, uMessage, uAppID, 0, SMTO_BLOCK | SMTO_ABORTIFHUNG, 200, nullptr);
    return TRUE;
}

CString CHandOverRecord::GetKey() const
{
    return m_record.empty() ? CString() : CString(reinterpret_cast<const WCHAR*>(m_record.data()));
}

CString CHandOverRecord::GetCommand() const
{
    return m_record.empty() ? CString() : CString(reinterpret_cast<const WCHAR*>(m_record.data() + kCommandOffset));
}

CString CHandOverRecord::CommandAt(LPARAM lRecordAddress)
{
    // Read and Build end the field with a zero, so the text stays inside the record.
    if (lRecordAddress == 0)
        return CString();
    return CString(reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(lRecordAddress) + kCommandOffset));
}

UINT CHandOverRecord::GetID() const
{
    return static_cast<UINT>(ReadInt(kIdOffset));
}

CString CHandOverRecord::GetName() const
{
    return m_record.empty() ? CString() : CString(reinterpret_cast<const WCHAR*>(m_record.data() + kNameOffset));
}

UINT CHandOverRecord::GetCode() const
{
    return static_cast<UINT>(ReadInt(kCodeOffset));
}

WPARAM CHandOverRecord::GetWParam() const
{
    return static_cast<WPARAM>(static_cast<UINT>(ReadInt(kWParamOffset)));
}

INT32 CHandOverRecord::ReadInt(size_t nOffset) const
{
    INT32 nValue = 0;
    if (m_record.size() >= nOffset + sizeof(nValue))
        std::memcpy(&nValue, m_record.data() + nOffset, sizeof(nValue));
    return nValue;
}
