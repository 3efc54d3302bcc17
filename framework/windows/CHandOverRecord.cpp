#include "framework/windows/CHandOverRecord.h"
#include "platform/CHandle.h"
#include <cstring>
#include <memory>

namespace {

const WCHAR kMappingName[] = L"DF034858-1608-4147-0604-4A0CD86F6C9F";
const DWORD kMappingSize = 41768;
const size_t kRecordSize = 20884;
const size_t kKeyChars = 128;
const size_t kIdOffset = 256;
const size_t kNameOffset = 260;
const size_t kNameChars = 64;
const size_t kCodeOffset = 388;
const size_t kWParamOffset = 392;
const size_t kCommandOffset = 400;
const size_t kCommandChars = 10240;

struct ViewUnmapper
{
    void operator()(void* pView) const { ::UnmapViewOfFile(pView); }
};
typedef std::unique_ptr<void, ViewUnmapper> ScopedView;

void TerminateField(std::vector<BYTE>& record, size_t nOffset, size_t nChars)
{
    reinterpret_cast<WCHAR*>(record.data() + nOffset)[nChars - 1] = L'\0';
}

} // namespace

BOOL CHandOverRecord::Read()
{
    m_record.assign(kRecordSize, 0);
    const CHandle mapping(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kMappingSize,
        kMappingName));
    if (!mapping.IsValid())
        return FALSE;
    const ScopedView view(::MapViewOfFile(mapping.Get(), FILE_MAP_ALL_ACCESS, 0, 0, 0));
    if (!view)
        return FALSE;
    std::memcpy(m_record.data(), view.get(), kRecordSize);
    TerminateField(m_record, 0, kKeyChars);
    TerminateField(m_record, kNameOffset, kNameChars);
    TerminateField(m_record, kCommandOffset, kCommandChars);
    return TRUE;
}

CString CHandOverRecord::GetKey() const
{
    return m_record.empty() ? CString() : CString(reinterpret_cast<const WCHAR*>(m_record.data()));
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
