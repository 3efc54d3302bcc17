#include "framework/skin/CDuiSkinPackage.h"
#include "framework/drawing/DuiDpi.h"
#include "framework/skin/DuiXmlDoc.h"
#include "platform/CHandle.h"
#include <algorithm>
#include <cstdarg>
#include <cwchar>
#include <new>
#include <string>

namespace {

const WCHAR kDefaultResourceFile[] = L"xml\\resource.xml";
// The product whose variant is the base package itself: it reads no overlay.
const WCHAR kBaseVariant[] = L"JXQ";
const DWORD kMaxMemberSize = 4194304;
const UINT kTableHashSize = 17;
// Bounds on string references: a value that refers to itself must not expand forever.
const int kMaxExpansions = 64;
const int kMaxExpandedLength = 32768;
const int kMaxIncludeDepth = 16;
// How many XML files may be open at once, each loaded while reading the one before.
const int kMaxXmlFileNesting = 32;

bool FileExists(const CString& strPath)
{
    const DWORD nAttr = ::GetFileAttributesW(strPath);
    return nAttr != INVALID_FILE_ATTRIBUTES && !(nAttr & FILE_ATTRIBUTE_DIRECTORY);
}

bool ParseSucceeded(const pugi::xml_parse_result& result)
{
    return result.status == pugi::status_ok;
}

enum class ReadResult { Read, CannotOpen, CannotRead };

// The whole file, into the memory that allocate(size) gives (null when it cannot); an empty
// file is read only when bAllowEmpty.
template <typename Allocate>
ReadResult ReadWholeFileInto(const CString& strPath, DWORD dwShareMode, bool bAllowEmpty, Allocate allocate)
{
    CHandle file(::CreateFileW(strPath, GENERIC_READ, dwShareMode, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
        nullptr));
    if (!file.IsValid())
        return ReadResult::CannotOpen;
    LARGE_INTEGER size {};
    if (!::GetFileSizeEx(file, &size) || size.QuadPart >= 0x7FFFFFFF || (!bAllowEmpty && size.QuadPart == 0))
        return ReadResult::CannotRead;
    const DWORD nSize = static_cast<DWORD>(size.QuadPart);
    BYTE* pData = allocate(nSize);
    DWORD nRead = 0;
    if (nSize > 0 && (!pData || !::ReadFile(file, pData, nSize, &nRead, nullptr) || nRead != nSize))
        return ReadResult::CannotRead;
    return ReadResult::Read;
}

// The whole file; an empty file is read only when bAllowEmpty.
ReadResult ReadWholeFile(const CString& strPath, std::vector<BYTE>& buffer, bool bAllowEmpty)
{
    buffer.clear();
    const ReadResult result = ReadWholeFileInto(strPath, FILE_SHARE_READ, bAllowEmpty, [&](DWORD nSize) {
        buffer.resize(nSize);
        return buffer.data();
    });
    if (result == ReadResult::CannotRead)
        std::vector<BYTE>().swap(buffer);
    return result;
}

// A block of pugixml's own memory, freed here unless a document has taken it over.
class ParseText
{
public:
    ParseText() = default;
    ParseText(const ParseText&) = delete;
    ParseText& operator=(const ParseText&) = delete;
    ~ParseText()
    {
        if (m_pBlock)
            pugi::get_memory_deallocation_function()(m_pBlock);
    }
    BYTE* Allocate(size_t nSize)
    {
        m_pBlock = pugi::get_memory_allocation_function()(nSize > 0 ? nSize : 1);
        return static_cast<BYTE*>(m_pBlock);
    }
    void* Release()
    {
        void* pBlock = m_pBlock;
        m_pBlock = nullptr;
        return pBlock;
    }

private:
    void* m_pBlock { nullptr };
};

pugi::xml_parse_result ParseFailure(pugi::xml_parse_status status)
{
    pugi::xml_parse_result result;
    result.status = status;
    return result;
}

// A file on disk, parsed with the default options and its encoding detected. The file's
// bytes are read once into the block the document keeps or converts from; it is opened
// for reading beside any other reader or writer, as a runtime's file stream opens it.
pugi::xml_parse_result ParseDiskFile(DuiXmlDoc& xmlDoc, const CString& strPath)
{
    ParseText text;
    size_t nSize = 0;
    const ReadResult read = ReadWholeFileInto(strPath, FILE_SHARE_READ | FILE_SHARE_WRITE, true, [&](DWORD nRead) {
        nSize = nRead;
        return text.Allocate(nRead);
    });
    if (read == ReadResult::CannotOpen)
        return ParseFailure(pugi::status_file_not_found);
    if (read == ReadResult::CannotRead)
        return ParseFailure(pugi::status_io_error);
    return xmlDoc.load_buffer_own(text.Release(), nSize, pugi::parse_default, pugi::encoding_auto);
}

// Whether two names are the same, compared here rather than through the runtime: an index
// compares each of its attribute and type names once or twice, and most differ at once.
bool SameName(const wchar_t* pszName, const wchar_t* pszKnown)
{
    while (*pszKnown && *pszName == *pszKnown) {
        ++pszName;
        ++pszKnown;
    }
    return *pszName == *pszKnown;
}

// The attributes an index entry may carry, found in one pass over the entry's attributes
// in document order (the first of a name counts), their texts left where the document
// holds them. An index holds thousands of entries: the walk goes through pugixml itself,
// with no handle made per attribute and only matched values asked for.
class ResourceEntryFields
{
public:
    enum Field { Type, Name, Value, File, Style, Lang, Font, Size, Bold, Italic, Underline, Strikeout, OS, DpiX, DpiY,
        FieldCount };

    explicit ResourceEntryFields(pugi::xml_node entry)
    {
        for (pugi::xml_attribute attr = entry.first_attribute(); attr; attr = attr.next_attribute()) {
            const Field field = FieldOf(attr.name());
            if (field != FieldCount && !m_pszTexts[field])
                m_pszTexts[field] = attr.value();
        }
    }

    // The attribute's text; empty when the entry has none.
    const wchar_t* Text(Field field) const { return m_pszTexts[field] ? m_pszTexts[field] : L""; }

private:
    // The field an attribute name stands for (FieldCount for a name the index does not use):
    // the first letter tells the one or few names it can be.
    static Field FieldOf(const wchar_t* pszName)
    {
        switch (pszName[0]) {
        case L't': return Either(pszName, L"type", Type);
        case L'n': return Either(pszName, L"name", Name);
        case L'v': return Either(pszName, L"value", Value);
        case L'f': return Either(pszName, L"file", File, L"font", Font);
        case L's': return Either(pszName, L"style", Style, L"size", Size, L"strikeout", Strikeout);
        case L'l': return Either(pszName, L"lang", Lang);
        case L'b': return Either(pszName, L"bold", Bold);
        case L'i': return Either(pszName, L"italic", Italic);
        case L'u': return Either(pszName, L"underline", Underline);
        case L'o': return Either(pszName, L"os", OS);
        case L'd': return Either(pszName, L"dpix", DpiX, L"dpiy", DpiY);
        default: return FieldCount;
        }
    }
    static Field Either(const wchar_t* pszName, const wchar_t* pszKnown, Field field)
    {
        return SameName(pszName, pszKnown) ? field : FieldCount;
    }
    template <typename... Others>
    static Field Either(const wchar_t* pszName, const wchar_t* pszKnown, Field field, Others... others)
    {
        return SameName(pszName, pszKnown) ? field : Either(pszName, others...);
    }

    const wchar_t* m_pszTexts[FieldCount] {};
};

DuiFontInfo FontOfEntry(const ResourceEntryFields& fields, const CString& strFace)
{
    DuiFontInfo info;
    info.strName = fields.Text(ResourceEntryFields::Name);
    info.strFont = strFace;
    info.nFontWidth = _wtoi(fields.Text(ResourceEntryFields::Size));
    DuiDpiScale(info.nFontWidth);
    const struct { ResourceEntryFields::Field field; int nBit; } styles[] = {
        { ResourceEntryFields::Bold, 1 }, { ResourceEntryFields::Italic, 2 },
        { ResourceEntryFields::Underline, 4 }, { ResourceEntryFields::Strikeout, 8 } };
    for (const auto& style : styles) {
        if (SameName(fields.Text(style.field), L"true"))
            info.nFontStyle |= style.nBit;
    }
    info.strOS = fields.Text(ResourceEntryFields::OS);
    return info;
}

} // namespace

// The face a font entry names, as the host turns it into the face in use. Entries of one
// index mostly name one face, and the answer depends only on the face: it is asked again
// only when the face differs from the last one.
class CDuiSkinPackage::DefaultFaces
{
public:
    explicit DefaultFaces(IDuiSkinHost& host) : m_host(host) {}
    const CString& Of(const wchar_t* pszFace)
    {
        if (!m_bKnown || m_strAsked != pszFace) {
            m_strAsked = pszFace;
            m_strGiven = m_host.GetSkinDefaultFont(m_strAsked);
            m_bKnown = true;
        }
        return m_strGiven;
    }

private:
    IDuiSkinHost& m_host;
    CString m_strAsked;
    CString m_strGiven;
    bool m_bKnown { false };
};

// construction

CDuiSkinPackage::CDuiSkinPackage(IDuiSkinHost& host)
    : m_host(host)
    , m_imageStore(m_imageBudget,
          [this](const CString& strFile, std::vector<BYTE>& buffer, CSkinImageBudget::InflateCharge& charge,
              BOOL* pbPastInflate) { return ReadFileToBuffer(strFile, buffer, charge, pbPastInflate); },
          [this](const CString& strMessage) { m_host.OnSkinError(strMessage); })
{
    for (CStringTable* pTable : { &m_mapCfgPool, &m_mapStylePool, &m_mapXmlPool, &m_mapSkinPool, &m_mapStringPool })
        pTable->InitHashTable(kTableHashSize);
    m_mapFontPool.InitHashTable(kTableHashSize);
    m_mapMemFile.InitHashTable(kTableHashSize);
}

CDuiSkinPackage::~CDuiSkinPackage()
{
    ClearTables();
    CloseArchive();
}

void CDuiSkinPackage::SetSource(HINSTANCE hResourceModule, const CString& strResourceFile, const CString& strVariant)
{
    m_hResourceModule = hResourceModule;
    m_strResourceFile = strResourceFile.IsEmpty() ? CString(kDefaultResourceFile) : strResourceFile;
    m_strVariant = strVariant;
}

void CDuiSkinPackage::LogError(LPCTSTR lpszFormat, ...)
{
    va_list args;
    va_start(args, lpszFormat);
    CString strMessage;
    strMessage.FormatV(lpszFormat, args);
    va_end(args);
    m_host.OnSkinError(strMessage);
}

CString CDuiSkinPackage::GetConfig(CString strName)
{
    CString strValue;
    m_mapCfgPool.Lookup(strName, strValue);
    return strValue;
}

CString CDuiSkinPackage::GetString(CString strName)
{
    CString strValue;
    if (m_mapStringPool.Lookup(strName, strValue))
        ExpandString(strValue);
    return strValue;
}

CString CDuiSkinPackage::GetSkin(const CString& strName)
{
    // Every picture of a skin asks here: the name is looked up where it stands, uncopied.
    LPCTSTR lpszName = strName.GetString();
    if (std::wcsncmp(lpszName, L"skin:", 5) == 0)
        lpszName += 5;
    CString strFile;
    m_mapSkinPool.Lookup(lpszName, strFile);
    return strFile;
}

CString CDuiSkinPackage::GetXmlFile(CString strName)
{
    CString strFile;
    m_mapXmlPool.Lookup(strName, strFile);
    return strFile;
}

DuiFontInfo* CDuiSkinPackage::GetFont(CString strName)
{
    DuiFontInfo info;
    if (!m_mapFontPool.Lookup(strName, info))
        return nullptr;
    return &m_mapFontPool[strName];
}

void CDuiSkinPackage::ExpandString(CString& strText)
{
    int nSearch = 0;
    int nExpansions = 0;
    for (;;) {
        const int nOpen = strText.Find(L'[', nSearch);
        if (nOpen < 0)
            break;
        nSearch = nOpen + 1;
        const int nClose = strText.Find(L']', nOpen + 1);
        if (nClose < 0)
            break;
        if (nClose - nOpen < 2)
            continue;
        const CString strName = strText.Mid(nOpen + 1, nClose - nOpen - 1);
        CString strValue;
        if (!m_mapStringPool.Lookup(strName, strValue))
            continue;
        // A value that refers to itself, directly or through others, stops here.
        if (++nExpansions > kMaxExpansions || strText.GetLength() + strValue.GetLength() > kMaxExpandedLength)
            break;
        strText.Replace(L"[" + strName + L"]", strValue);
    }
}

void CDuiSkinPackage::ClearTables()
{
    for (CStringTable* pTable : { &m_mapCfgPool, &m_mapStylePool, &m_mapXmlPool, &m_mapSkinPool, &m_mapStringPool })
        pTable->RemoveAll();
    m_mapFontPool.RemoveAll();
    // The kept pictures go with the tables.
    m_imageStore.Clear();
    m_memberCharges.clear();
    std::vector<BYTE>().swap(m_readThrough);
    m_readThroughCharge.Release();
    m_imageBudget.Clear();
    POSITION pos = m_mapMemFile.GetStartPosition();
    while (pos) {
        CString strName;
        MemFileInfo info;
        m_mapMemFile.GetNextAssoc(pos, strName, info);
        delete[] info.pByte;
    }
    m_mapMemFile.RemoveAll();
}

void CDuiSkinPackage::CloseArchive()
{
    if (m_hResourceZip) {
        SkinZipClose(m_hResourceZip);
        m_hResourceZip = nullptr;
    }
    std::vector<BYTE>().swap(m_archiveFile);
}

BOOL CDuiSkinPackage::OpenArchive(const void* pData, DWORD dwSize)
{
    m_hResourceZip = SkinZipOpen(const_cast<void*>(pData), dwSize, SKINZIP_KIND_MEMORY);
    if (!m_hResourceZip) {
        LogError(L"DuiSystem::LoadResource %s failed, not a valid skin archive (%d)",
            m_strResourceFile.GetString(), static_cast<int>(SkinZipLastResult()));
        return FALSE;
    }
    return TRUE;
}

BOOL CDuiSkinPackage::OpenArchiveFile(const CString& strPath)
{
    const ReadResult result = ReadWholeFile(strPath, m_archiveFile, false);
    if (result == ReadResult::CannotOpen) {
        LogError(L"DuiSystem::LoadResource %s failed, cannot open file", strPath.GetString());
        return FALSE;
    }
    if (result == ReadResult::CannotRead) {
        LogError(L"DuiSystem::LoadResource %s failed, cannot read file", strPath.GetString());
        return FALSE;
    }
    if (!OpenArchive(m_archiveFile.data(), static_cast<DWORD>(m_archiveFile.size()))) {
        std::vector<BYTE>().swap(m_archiveFile);
        return FALSE;
    }
    return TRUE;
}

BOOL CDuiSkinPackage::OpenArchiveResource(UINT nResourceId)
{
    HRSRC hRes = ::FindResourceW(m_hResourceModule, MAKEINTRESOURCEW(nResourceId), L"UI");
    if (!hRes)
        return FALSE;
    HGLOBAL hData = ::LoadResource(m_hResourceModule, hRes);
    const void* pData = hData ? ::LockResource(hData) : nullptr;
    const DWORD dwSize = ::SizeofResource(m_hResourceModule, hRes);
    if (!pData || dwSize == 0)
        return FALSE;
    return OpenArchive(pData, dwSize);
}

BOOL CDuiSkinPackage::LoadResource()
{
    ClearTables();
    const CString strPath = m_host.GetSkinRoot() + m_strResourceFile;
    CString strIndex;
    if (strPath.Find(L".ui") >= 0) {
        if (FileExists(strPath)) {
            CloseArchive();
            if (!OpenArchiveFile(strPath))
                return FALSE;   // a file that is no archive yields no resources
            strIndex = kDefaultResourceFile;
        } else {
            m_strResourceFile = kDefaultResourceFile;
            strIndex = m_strResourceFile;
        }
    } else if (m_strResourceFile.Left(4) == L"res:") {
        const UINT nResourceId = static_cast<UINT>(_wtoi(m_strResourceFile.Mid(4)));
        HRSRC hRes = ::FindResourceW(m_hResourceModule, MAKEINTRESOURCEW(nResourceId), L"UI");
        if (hRes) {
            CloseArchive();
            if (!OpenArchiveResource(nResourceId))
                return FALSE;
        }
        strIndex = kDefaultResourceFile;
    } else {
        strIndex = m_strResourceFile;
    }

    BOOL bResult = LoadResourceXml(m_strCurStyle, strIndex);
    if (!m_strVariant.IsEmpty() && m_strVariant != kBaseVariant) {
        CString strOverlay;
        strOverlay.Format(L"xml_%s\\resource.xml", m_strVariant.GetString());
        bResult = LoadResourceXml(m_strCurStyle, strOverlay);
    }
    return bResult;
}

BOOL CDuiSkinPackage::FindOnDisk(const CString& strName, CString& strPath)
{
    const CString strRoot = m_host.GetSkinRoot();
    for (const CString& strCandidate : { strRoot + strName, strRoot + L"xml\\" + strName, strName }) {
        if (FileExists(strCandidate)) {
            strPath = strCandidate;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CDuiSkinPackage::ParseArchiveMember(DuiXmlDoc& xmlDoc, const CString& strMember)
{
    DWORD dwSize = 0;
    const BYTE* pByte = LoadZipFile(strMember, dwSize);
    if (!pByte)
        return FALSE;
    // The member is converted once, into the block the document then parses in place.
    const char* pszBytes = reinterpret_cast<const char*>(pByte);
    const int nChars = std::max(::MultiByteToWideChar(CP_UTF8, 0, pszBytes, static_cast<int>(dwSize), nullptr, 0), 0);
    ParseText text;
    wchar_t* pszText = reinterpret_cast<wchar_t*>(text.Allocate((static_cast<size_t>(nChars) + 1) * sizeof(wchar_t)));
    pugi::xml_parse_result result = ParseFailure(pugi::status_out_of_memory);
    if (pszText) {
        const int nConverted = nChars > 0
            ? ::MultiByteToWideChar(CP_UTF8, 0, pszBytes, static_cast<int>(dwSize), pszText, nChars) : 0;
        pszText[nConverted] = L'\0';
        // As a string, the text ends at its first null character.
        const size_t nLength = std::wcslen(pszText);
        result = xmlDoc.load_buffer_own(text.Release(), nLength * sizeof(wchar_t), pugi::parse_minimal,
            pugi::encoding_wchar);
    }
    if (!ParseSucceeded(result)) {
        LogError(L"Parse xml %s failed, %S at offset %d", strMember.GetString(),
            result.description(), static_cast<int>(result.offset));
        return FALSE;
    }
    return TRUE;
}

BOOL CDuiSkinPackage::LoadResourceXml(CString strStyle, CString strResFile)
{
    m_strCurStyle = strStyle;
    DuiXmlDoc xmlDoc;
    CString strPath;
    if (FindOnDisk(strResFile, strPath)) {
        const pugi::xml_parse_result result = ParseDiskFile(xmlDoc, strPath);
        if (!ParseSucceeded(result)) {
            LogError(L"Parse xml %s failed, %S at offset %d", strPath.GetString(),
                result.description(), static_cast<int>(result.offset));
            return FALSE;
        }
    } else if (!m_hResourceZip || !ParseArchiveMember(xmlDoc, strResFile)) {
        LogError(L"DuiSystem::LoadResourceXml %s failed, not found", strResFile.GetString());
        return FALSE;
    }
    return ReadIndex(xmlDoc);
}

BOOL CDuiSkinPackage::ReadIndex(DuiXmlDoc& xmlDoc)
{
    const pugi::xml_node root = xmlDoc.child(L"root").AsXmlNode();
    UINT nEntries = 0;
    for (pugi::xml_node entry = root.child(L"res"); entry; entry = entry.next_sibling(L"res"))
        ++nEntries;
    MakeRoomFor(nEntries);
    DefaultFaces faces(m_host);
    for (pugi::xml_node entry = root.child(L"res"); entry; entry = entry.next_sibling(L"res"))
        ApplyResourceEntry(entry, faces);
    return TRUE;
}

// The tables start small, as most packages are; a large index would make each look-up and
// each entry walk long chains, so the tables grow to one bucket an entry before it is read.
void CDuiSkinPackage::MakeRoomFor(UINT nEntries)
{
    if (nEntries <= 2 * kTableHashSize)
        return;
    const UINT nBuckets = nEntries | 1;
    for (CStringTable* pTable : { &m_mapCfgPool, &m_mapStylePool, &m_mapXmlPool, &m_mapSkinPool, &m_mapStringPool }) {
        if (pTable->GetHashTableSize() < nBuckets)
            pTable->InitHashTable(nBuckets);
    }
    if (m_mapFontPool.GetHashTableSize() < nBuckets)
        m_mapFontPool.InitHashTable(nBuckets);
}

BOOL CDuiSkinPackage::PassesStyle(const wchar_t* pszStyle) const
{
    return !*pszStyle || m_strCurStyle == pszStyle;
}

void CDuiSkinPackage::ApplyResourceEntry(pugi::xml_node entry, DefaultFaces& faces)
{
    const ResourceEntryFields fields(entry);
    const wchar_t* pszType = fields.Text(ResourceEntryFields::Type);
    const wchar_t* pszName = fields.Text(ResourceEntryFields::Name);
    const wchar_t* pszLang = fields.Text(ResourceEntryFields::Lang);
    const wchar_t* pszStyle = fields.Text(ResourceEntryFields::Style);
    if (SameName(pszType, L"res")) {
        if (*pszLang && m_host.GetSkinLanguage() != pszLang)
            return;
        const wchar_t* pszFile = fields.Text(ResourceEntryFields::File);
        // An index that includes itself, directly or in a ring, stops at a fixed depth.
        if (m_nIncludeDepth >= kMaxIncludeDepth) {
            LogError(L"DuiSystem::LoadResourceXml %s skipped, includes nested too deep", pszFile);
            return;
        }
        ++m_nIncludeDepth;
        LoadResourceXml(m_strCurStyle, m_hResourceZip ? CString(pszFile) : m_host.GetSkinRoot() + pszFile);
        --m_nIncludeDepth;
    } else if (SameName(pszType, L"api")) {
        m_host.OnApiEntry(pszName, fields.Text(ResourceEntryFields::File));
    } else if (SameName(pszType, L"cfg")) {
        const wchar_t* pszValue = fields.Text(ResourceEntryFields::Value);
        m_mapCfgPool.SetAt(pszName, pszValue);
        if (SameName(pszName, L"defaultStyle") && m_strCurStyle.IsEmpty())
            m_strCurStyle = pszValue;
        else if (SameName(pszName, L"dpiAware"))
            m_host.OnDpiAwareEntry(_wtoi(pszValue), _wtoi(fields.Text(ResourceEntryFields::DpiX)),
                _wtoi(fields.Text(ResourceEntryFields::DpiY)));
    } else if (SameName(pszType, L"style")) {
        m_mapStylePool.SetAt(pszName, fields.Text(ResourceEntryFields::Value));
    } else if (SameName(pszType, L"xml")) {
        if (PassesStyle(pszStyle))
            m_mapXmlPool.SetAt(pszName, fields.Text(ResourceEntryFields::File));
    } else if (SameName(pszType, L"img")) {
        if (PassesStyle(pszStyle))
            m_mapSkinPool.SetAt(pszName, fields.Text(ResourceEntryFields::File));
    } else if (SameName(pszType, L"str")) {
        if ((!*pszLang || m_host.GetSkinLanguage() == pszLang) && PassesStyle(pszStyle))
            m_mapStringPool.SetAt(pszName, fields.Text(ResourceEntryFields::Value));
    } else if (SameName(pszType, L"font")) {
        const DuiFontInfo info = FontOfEntry(fields, faces.Of(fields.Text(ResourceEntryFields::Font)));
        if (info.strOS.IsEmpty() || m_host.AcceptsOSCondition(info.strOS))
            m_mapFontPool.SetAt(info.strName, info);
    }
}

BOOL CDuiSkinPackage::LoadXmlFile(DuiXmlDoc& xmlDoc, CString strFileName)
{
    if (strFileName.Left(4) == L"xml:")
        strFileName = strFileName.Mid(4);
    if (strFileName.Find(L".xml") < 0) {
        CString strFile;
        if (m_mapXmlPool.Lookup(strFileName, strFile))
            strFileName = strFile;
    }
    // A file read while others are still being read is loaded by one of them: a file that
    // loads itself, directly or in a ring, stops here instead of recursing without end.
    if (*m_pOpenXmlFiles >= kMaxXmlFileNesting) {
        LogError(L"DuiSystem::LoadXmlFile %s failed, XML files nested deeper than %d levels",
            strFileName.GetString(), kMaxXmlFileNesting);
        return FALSE;
    }
    if (!ReadXmlFile(xmlDoc, strFileName))
        return FALSE;
    xmlDoc.CountAsOpen(m_pOpenXmlFiles);
    return TRUE;
}

BOOL CDuiSkinPackage::ReadXmlFile(DuiXmlDoc& xmlDoc, const CString& strFileName)
{
    CString strPath;
    if (FindOnDisk(strFileName, strPath)) {
        const pugi::xml_parse_result result = ParseDiskFile(xmlDoc, strPath);
        if (!ParseSucceeded(result)) {
            LogError(L"Parse xml %s failed, %S at offset %d", strPath.GetString(),
                result.description(), static_cast<int>(result.offset));
            return FALSE;
        }
        return TRUE;
    }
    if (!m_hResourceZip) {
        LogError(L"DuiSystem::LoadXmlFile %s failed, not found xml file", strFileName.GetString());
        return FALSE;
    }
    DWORD dwSize = 0;
    CString strMember = strFileName;
    if (!LoadZipFile(strMember, dwSize)) {
        strMember = L"xml\\" + strFileName;
        if (!LoadZipFile(strMember, dwSize)) {
            LogError(L"DuiSystem::LoadXmlFile %s failed, not found xml in zip file",
                strFileName.GetString());
            return FALSE;
        }
    }
    return ParseArchiveMember(xmlDoc, strMember);
}

BYTE* CDuiSkinPackage::LoadZipFile(CString strFile, DWORD& dwSize)
{
    dwSize = 0;
    if (!m_hResourceZip)
        return nullptr;
    strFile.Replace(L'\\', L'/');
    MemFileInfo info;
    if (GetMemFile(strFile, info)) {
        dwSize = info.dwSize;
        return info.pByte;
    }
    return m_imageStore.RefuseOnNoMemory(strFile, [&]() -> BYTE* {
        int nIndex = -1;
        DWORD dwMember = 0;
        if (!FindZipMember(strFile, nIndex, dwMember))
            return nullptr;
        // A member is kept while the ledger admits it (charged before it is allocated): a
        // package of many members must not keep them all.
        MemberCharge charge;
        const BOOL bKept = m_imageBudget.ChargeCopy((static_cast<unsigned long long>(dwMember) + 4) / 4, charge.bytes);
        if (!bKept) {
            // The member read through before is let go now, and its inflating with it.
            m_readThroughCharge.Release();
            if (!ChargeMemberInflate(strFile, dwMember, m_readThroughCharge)) {
                std::vector<BYTE>().swap(m_readThrough);
                return nullptr;
            }
            m_readThrough.resize(dwMember);
            if (!ExtractZipMember(strFile, nIndex, m_readThrough.data(), dwMember)) {
                std::vector<BYTE>().swap(m_readThrough);
                m_readThroughCharge.Release();
                return nullptr;
            }
            dwSize = dwMember;
            return m_readThrough.data();
        }
        if (!ChargeMemberInflate(strFile, dwMember, charge.inflated))
            return nullptr;
        // Every byte but the terminator is written by the extraction, which fails otherwise.
        std::unique_ptr<BYTE[]> pByte(new BYTE[dwMember + 1]);
        pByte[dwMember] = 0;
        if (!ExtractZipMember(strFile, nIndex, pByte.get(), dwMember))
            return nullptr;
        m_memberCharges.push_back(std::move(charge));
        info.pByte = pByte.release();
        info.dwSize = dwMember;
        SetMemFile(strFile, info);
        dwSize = dwMember;
        return info.pByte;
    });
}

BOOL CDuiSkinPackage::FindZipMember(const CString& strFile, int& nIndex, DWORD& dwMember)
{
    SkinZipEntry entry;
    if (SkinZipFindEntry(m_hResourceZip, strFile, true, &nIndex, &entry) != SKINZIP_OK) {
        LogError(L"Load zip file %s failed, not found file", strFile.GetString());
        return FALSE;
    }
    // The size is the archive's claim: it is checked before anything is allocated for it.
    dwMember = static_cast<DWORD>(entry.unc_size);
    if (dwMember == 0) {
        LogError(L"Load zip file %s failed, file is empty", strFile.GetString());
        return FALSE;
    }
    if (dwMember > kMaxMemberSize) {
        LogError(L"Load zip file %s failed, file too large", strFile.GetString());
        return FALSE;
    }
    return TRUE;
}

BOOL CDuiSkinPackage::ChargeMemberInflate(const CString& strFile, DWORD dwMember,
    CSkinImageBudget::InflateCharge& charge)
{
    // By the size the archive declares, which the extraction never passes: a member past the
    // package's inflate work is refused before any of it is inflated.
    if (m_imageBudget.ChargeInflate(dwMember, charge))
        return TRUE;
    LogError(L"Load zip file %s failed, its %u bytes are past what is left of what the package may inflate",
        strFile.GetString(), static_cast<unsigned>(dwMember));
    return FALSE;
}

BOOL CDuiSkinPackage::ExtractZipMember(const CString& strFile, int nIndex, BYTE* pTarget, DWORD dwMember)
{
    const DWORD nResult = SkinZipExtractEntry(m_hResourceZip, nIndex, pTarget, dwMember, SKINZIP_KIND_MEMORY);
    if (nResult != SKINZIP_OK && nResult != SKINZIP_MORE) {
        LogError(L"Load zip file %s failed, could not unzip file", strFile.GetString());
        return FALSE;
    }
    return TRUE;
}

// The member straight into the buffer: a kept member is copied, any other inflated there.
BOOL CDuiSkinPackage::ReadZipMember(CString strFile, std::vector<BYTE>& buffer,
    CSkinImageBudget::InflateCharge& charge, BOOL* pbPastInflate)
{
    buffer.clear();
    strFile.Replace(L'\\', L'/');
    MemFileInfo info;
    if (GetMemFile(strFile, info)) {
        buffer.assign(info.pByte, info.pByte + info.dwSize);
        return TRUE;
    }
    int nIndex = -1;
    DWORD dwMember = 0;
    if (!FindZipMember(strFile, nIndex, dwMember))
        return FALSE;
    if (!ChargeMemberInflate(strFile, dwMember, charge)) {
        if (pbPastInflate)
            *pbPastInflate = TRUE;
        return FALSE;
    }
    buffer.resize(dwMember);
    if (!ExtractZipMember(strFile, nIndex, buffer.data(), dwMember)) {
        std::vector<BYTE>().swap(buffer);
        charge.Release();
        return FALSE;
    }
    return TRUE;
}

BOOL CDuiSkinPackage::GetMemFile(CString strName, MemFileInfo& info)
{
    strName.MakeLower();
    return m_mapMemFile.Lookup(strName, info);
}

void CDuiSkinPackage::SetMemFile(CString strName, const MemFileInfo& info)
{
    strName.MakeLower();
    MemFileInfo old;
    if (m_mapMemFile.Lookup(strName, old) && old.pByte != info.pByte)
        delete[] old.pByte;
    m_mapMemFile.SetAt(strName, info);
}

BOOL CDuiSkinPackage::LoadFileToBuffer(CString strFile, std::vector<BYTE>& buffer)
{
    // The bytes are the caller's once handed over (a template or a rich-edit file, parsed and
    // let go at once): the read's inflating ends here.
    CSkinImageBudget::InflateCharge charge;
    const BOOL bRead = m_imageStore.RefuseOnNoMemory(strFile, [&] { return ReadFileToBuffer(strFile, buffer, charge); });
    if (!bRead)
        std::vector<BYTE>().swap(buffer);
    return bRead;
}

BOOL CDuiSkinPackage::ReadFileToBuffer(const CString& strFile, std::vector<BYTE>& buffer,
    CSkinImageBudget::InflateCharge& charge, BOOL* pbPastInflate)
{
    buffer.clear();
    const CString strPath = m_host.GetSkinRoot() + strFile;
    CString strDisk;
    if (FileExists(strPath))
        strDisk = strPath;
    else if (!m_hResourceZip && FileExists(strFile))
        strDisk = strFile;
    if (!strDisk.IsEmpty())
        return ReadWholeFile(strDisk, buffer, true) == ReadResult::Read;
    if (!m_hResourceZip)
        return FALSE;
    if (ReadZipMember(strFile, buffer, charge, pbPastInflate))
        return TRUE;
    return !(pbPastInflate && *pbPastInflate) && ReadZipMember(L"skins\\" + strFile, buffer, charge, pbPastInflate);
}
