#include "framework/runtime/DuiSystem.h"
#include "framework/runtime/CDuiHandler.h"
#include "framework/runtime/CDuiActionTask.h"
#include "framework/runtime/CDuiActionRunner.h"
#include "framework/runtime/CDuiOSInfo.h"
#include "framework/runtime/CDuiHandlerRegistry.h"
#include "framework/runtime/CDuiDialogRegistry.h"
#include "framework/objects/CControlBase.h"
#include "framework/windows/CDlgBase.h"
#include "framework/controls/DuiBuiltinControlFactories.h"
#include "framework/skin/DuiImageLoad.h"
#include "framework/runtime/IDuiDialogBuilder.h"
#include "platform/CBitmap.h"
#include "platform/CWinApp.h"
#include "framework/runtime/CLogWriter.h"
#include "framework/drawing/DuiDpi.h"
#include "framework/skin/DuiXmlDoc.h"
#include "framework/runtime/IDuiLoadCallback.h"
#include "framework/runtime/RichEditLibrary.h"
#include <algorithm>
#include <cstdarg>
#include <memory>
#include <string>
#include <gdiplus.h>

namespace {

DuiSystem* g_pDuiSystem = nullptr;

IDuiLoadCallback* g_pLoadCallback = nullptr;

// Library file names the "api" entries may replace; the rich edit control reads two of them.
CString g_strDwmApiFile = L"dwmapi.dll";
CString g_strMsftEditFile = L"msftedit.dll";
CString g_strRichEdit20File = L"riched20.dll";

const UINT g_uApplicationMessage = ::RegisterWindowMessageW(L"##DUIKIT_APPLICATION##");

const WCHAR kDefaultResourceFile[] = L"xml\\resource.xml";
const WCHAR kZhTwFace[] = L"\u5FAE\u8EDF\u6B63\u9ED1\u9AD4";
const DWORD kMaxMemberSize = 4194304;
// Bounds on string references: a value that refers to itself must not expand forever.
const int kMaxExpansions = 64;
const int kMaxExpandedLength = 32768;
const int kMaxIncludeDepth = 16;

bool FileExists(const CString& strPath)
{
    const DWORD nAttr = ::GetFileAttributesW(strPath);
    return nAttr != INVALID_FILE_ATTRIBUTES && !(nAttr & FILE_ATTRIBUTE_DIRECTORY);
}

bool ParseSucceeded(const pugi::xml_parse_result& result)
{
    return result.status == pugi::status_ok;
}

CString AttributeOf(const DuiXmlRef& element, const wchar_t* pszName)
{
    return CString(element.attribute(pszName).value());
}

} // namespace

// construction

DuiSystem::DuiSystem(HINSTANCE hInst, IDuiLoadCallback* pCallback, LANGID wLangID, CString strResourceFile,
    UINT uAppID, UINT nIDTemplate, CString strStyle)
{
    Construct(hInst, pCallback, wLangID, strResourceFile, uAppID, nIDTemplate, strStyle);
}

DuiSystem::DuiSystem(CString strVariant, HINSTANCE hInst, IDuiLoadCallback* pCallback, LANGID wLangID,
    CString strResourceFile, UINT uAppID, UINT nIDTemplate, CString strStyle)
{
    m_strVariant = strVariant;
    Construct(hInst, pCallback, wLangID, strResourceFile, uAppID, nIDTemplate, strStyle);
}

void DuiSystem::Construct(HINSTANCE hInst, IDuiLoadCallback* pCallback, LANGID wLangID, CString strResourceFile,
    UINT uAppID, UINT nIDTemplate, CString strStyle)
{
    g_pDuiSystem = this;

    for (CStringTable* pTable : { &m_mapCfgPool, &m_mapStylePool, &m_mapXmlPool, &m_mapSkinPool, &m_mapStringPool })
        pTable->InitHashTable(17);
    m_mapFontPool.InitHashTable(17);
    m_mapMemFile.InitHashTable(17);
    m_hInst = hInst;
    m_uAppID = uAppID;
    m_wLangID = wLangID;
    g_pLoadCallback = pCallback;
    CDuiDialogRegistry::OfferDefaultTemplateId(nIDTemplate);
    m_strCurStyle = strStyle;
    m_strResourceFile = strResourceFile.IsEmpty() ? CString(kDefaultResourceFile) : strResourceFile;

    Init();

    const HRESULT hr = ::CoInitialize(nullptr);
    m_bComInitialised = SUCCEEDED(hr);
    if (!m_bComInitialised)
        LogEvent(LOG_LEVEL_ERROR, L"CoInitialize failed");
    RegisterControlFactories();
}

void DuiSystem::Init()
{
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, nullptr);
    // Font sizes are scaled while the package is read: start from the screen's own DPI,
    // not from whatever an earlier package forced.
    DuiInitDpi(0, 0);
    LoadResource();
    InitLog();
    DuiInitDpi(m_nForcedDpiX, m_nForcedDpiY);
    int nDpiX = 96, nDpiY = 96;
    DuiGetDpi(nDpiX, nDpiY);
    LogEvent(LOG_LEVEL_DEBUG, L"DPI: dpiAwareType=%d, dpix=%d, dpiy=%d", m_nDpiAwareType, nDpiX, nDpiY);
    m_TaskRunner.Start(THREAD_PRIORITY_NORMAL);
}

DuiSystem::~DuiSystem()
{
    // An older instance that is destroyed late must not take the log or the instance
    // pointer away from the one that replaced it.
    const bool bCurrent = (g_pDuiSystem == this);

    // The worker goes first: a task running on it must not meet half-emptied tables.
    m_TaskRunner.Stop(INFINITE);
    DeleteHandlers();
    DeleteDialogs();
    ClearTables();
    CloseArchive();
    m_trayIcon.Remove();
    UnloadRichEditLibrary();
    if (m_bComInitialised)
        ::CoUninitialize();
    ReleaseControlFactories();
    if (bCurrent) {
        LogEvent(LOG_LEVEL_DEBUG, L"------------------End-------------------");
        CLogWriter::Release();
    }
    if (m_gdiplusToken)
        Gdiplus::GdiplusShutdown(m_gdiplusToken);
    if (bCurrent)
        g_pDuiSystem = nullptr;
}

DuiSystem* DuiSystem::Instance()
{
    if (!g_pDuiSystem)
        new DuiSystem(nullptr, nullptr, 0, CString(), 0, 0, CString());
    return g_pDuiSystem;
}

void DuiSystem::Release()
{
    if (!g_pDuiSystem)
        return;
    delete g_pDuiSystem;
    g_pDuiSystem = nullptr;
}

void DuiSystem::DeleteAllDialogsAndHandlers()
{
    // Handlers go first: a dialog's destruction may still reach its handler otherwise.
    DeleteHandlers();
    DeleteDialogs();
}

void DuiSystem::DeleteDialogs()
{
    m_dialogs.DeleteAll();
}

void DuiSystem::DeleteHandlers()
{
    m_handlers.DeleteAll();
}

// attributes: environment

CString DuiSystem::GetLanguage()
{
    const LANGID wLang = m_wLangID != 0 ? m_wLangID : ::GetSystemDefaultLangID();
    switch (wLang) {
    case 2052:
        return L"zh-cn";
    case 1028:
    case 3076:
    case 4100:
        return L"zh-tw";
    default:
        return L"en-us";
    }
}

CString DuiSystem::GetOSName()
{
    return CDuiOSInfo::GetOSName();
}

int DuiSystem::GetOSMajorVersion()
{
    return CDuiOSInfo::GetOSMajorVersion();
}

BOOL DuiSystem::CheckOSCondition(CString strCondition)
{
    return CDuiOSInfo::CheckOSCondition(strCondition);
}

CString DuiSystem::GetExePath()
{
    return CDuiOSInfo::GetExePath();
}

CString DuiSystem::GetRootPath()
{
    return GetExePath();
}

CString DuiSystem::GetSkinPath()
{
    return GetRootPath();
}

CString DuiSystem::GetXmlPath()
{
    return GetRootPath() + L"xml\\";
}

UINT DuiSystem::GetDialogTemplateId()
{
    return CDuiDialogRegistry::GetDefaultTemplateId();
}

IDuiLoadCallback* DuiSystem::GetCallback()
{
    return g_pLoadCallback;
}

CString DuiSystem::GetApiFile(CString strName)
{
    if (strName == L"dwmapi")
        return g_strDwmApiFile;
    if (strName == L"msftedit")
        return g_strMsftEditFile;
    if (strName == L"riched20")
        return g_strRichEdit20File;
    return CString();
}

UINT DuiSystem::GetApplicationMessage()
{
    return g_uApplicationMessage;
}

// attributes: the tables

CString DuiSystem::GetConfig(CString strName)
{
    CString strValue;
    m_mapCfgPool.Lookup(strName, strValue);
    return strValue;
}

CString DuiSystem::GetString(CString strName)
{
    CString strValue;
    if (m_mapStringPool.Lookup(strName, strValue))
        ExpandString(strValue);
    return strValue;
}

CString DuiSystem::GetSkin(CString strName)
{
    if (strName.Left(5) == L"skin:")
        strName = strName.Mid(5);
    CString strFile;
    m_mapSkinPool.Lookup(strName, strFile);
    return strFile;
}

CString DuiSystem::GetXmlFile(CString strName)
{
    CString strFile;
    m_mapXmlPool.Lookup(strName, strFile);
    return strFile;
}

DuiFontInfo* DuiSystem::GetFont(CString strName)
{
    DuiFontInfo info;
    if (!m_mapFontPool.Lookup(strName, info))
        return nullptr;
    return &m_mapFontPool[strName];
}

CString DuiSystem::GetDefaultFont(CString strFont)
{
    if (GetOSMajorVersion() < 6) {
        if (strFont.IsEmpty() || strFont == kZhTwFace || strFont == L"Segoe UI")
            return L"Tahoma";
        return strFont;
    }
    if (!strFont.IsEmpty())
        return strFont;
    return GetLanguage() == L"zh-tw" ? CString(kZhTwFace) : CString(L"Segoe UI");
}

void DuiSystem::ExpandString(CString& strText)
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

// operations: the skin package

void DuiSystem::ClearTables()
{
    for (CStringTable* pTable : { &m_mapCfgPool, &m_mapStylePool, &m_mapXmlPool, &m_mapSkinPool, &m_mapStringPool })
        pTable->RemoveAll();
    m_mapFontPool.RemoveAll();
    POSITION pos = m_mapMemFile.GetStartPosition();
    while (pos) {
        CString strName;
        MemFileInfo info;
        m_mapMemFile.GetNextAssoc(pos, strName, info);
        delete[] info.pByte;
    }
    m_mapMemFile.RemoveAll();
}

void DuiSystem::CloseArchive()
{
    if (m_hResourceZip) {
        SkinZipClose(m_hResourceZip);
        m_hResourceZip = nullptr;
    }
    std::vector<BYTE>().swap(m_archiveFile);
}

BOOL DuiSystem::OpenArchive(const void* pData, DWORD dwSize)
{
    m_hResourceZip = SkinZipOpen(const_cast<void*>(pData), dwSize, SKINZIP_KIND_MEMORY);
    if (!m_hResourceZip) {
        LogEvent(LOG_LEVEL_ERROR, L"DuiSystem::LoadResource %s failed, not a valid skin archive (%d)",
            m_strResourceFile.GetString(), static_cast<int>(SkinZipLastResult()));
        return FALSE;
    }
    return TRUE;
}

BOOL DuiSystem::OpenArchiveFile(const CString& strPath)
{
    HANDLE hFile = ::CreateFileW(strPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) {
        LogEvent(LOG_LEVEL_ERROR, L"DuiSystem::LoadResource %s failed, cannot open file", strPath.GetString());
        return FALSE;
    }
    LARGE_INTEGER size {};
    bool bRead = ::GetFileSizeEx(hFile, &size) && size.QuadPart > 0 && size.QuadPart < 0x7FFFFFFF;
    if (bRead) {
        m_archiveFile.resize(static_cast<size_t>(size.QuadPart));
        DWORD nRead = 0;
        bRead = ::ReadFile(hFile, m_archiveFile.data(), static_cast<DWORD>(m_archiveFile.size()), &nRead, nullptr)
            && nRead == m_archiveFile.size();
    }
    ::CloseHandle(hFile);
    if (!bRead) {
        std::vector<BYTE>().swap(m_archiveFile);
        LogEvent(LOG_LEVEL_ERROR, L"DuiSystem::LoadResource %s failed, cannot read file", strPath.GetString());
        return FALSE;
    }
    if (!OpenArchive(m_archiveFile.data(), static_cast<DWORD>(m_archiveFile.size()))) {
        std::vector<BYTE>().swap(m_archiveFile);
        return FALSE;
    }
    return TRUE;
}

BOOL DuiSystem::OpenArchiveResource(UINT nResourceId)
{
    HRSRC hRes = ::FindResourceW(m_hInst, MAKEINTRESOURCEW(nResourceId), L"UI");
    if (!hRes)
        return FALSE;
    HGLOBAL hData = ::LoadResource(m_hInst, hRes);
    const void* pData = hData ? ::LockResource(hData) : nullptr;
    const DWORD dwSize = ::SizeofResource(m_hInst, hRes);
    if (!pData || dwSize == 0)
        return FALSE;
    return OpenArchive(pData, dwSize);
}

BOOL DuiSystem::LoadResource()
{
    ClearTables();
    const CString strPath = GetRootPath() + m_strResourceFile;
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
        HRSRC hRes = ::FindResourceW(m_hInst, MAKEINTRESOURCEW(nResourceId), L"UI");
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
    if (!m_strVariant.IsEmpty() && m_strVariant != L"JXQ") {
        CString strOverlay;
        strOverlay.Format(L"xml_%s\\resource.xml", m_strVariant.GetString());
        bResult = LoadResourceXml(m_strCurStyle, strOverlay);
    }
    return bResult;
}

BOOL DuiSystem::FindOnDisk(const CString& strName, CString& strPath)
{
    const CString strRoot = GetRootPath();
    for (const CString& strCandidate : { strRoot + strName, strRoot + L"xml\\" + strName, strName }) {
        if (FileExists(strCandidate)) {
            strPath = strCandidate;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL DuiSystem::ParseArchiveMember(DuiXmlDoc& xmlDoc, const CString& strMember)
{
    DWORD dwSize = 0;
    const BYTE* pByte = LoadZipFile(strMember, dwSize);
    if (!pByte)
        return FALSE;
    const int nChars = ::MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(pByte),
        static_cast<int>(dwSize), nullptr, 0);
    std::wstring strText(static_cast<size_t>(std::max(nChars, 0)), L'\0');
    if (nChars > 0)
        ::MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(pByte), static_cast<int>(dwSize),
            &strText[0], nChars);
    const pugi::xml_parse_result result = xmlDoc.load(strText.c_str(), pugi::parse_minimal);
    if (!ParseSucceeded(result)) {
        LogEvent(LOG_LEVEL_ERROR, L"Parse xml %s failed, %S at offset %d", strMember.GetString(),
            result.description(), static_cast<int>(result.offset));
        return FALSE;
    }
    return TRUE;
}

BOOL DuiSystem::LoadResourceXml(CString strStyle, CString strResFile)
{
    m_strCurStyle = strStyle;
    DuiXmlDoc xmlDoc;
    CString strPath;
    if (FindOnDisk(strResFile, strPath)) {
        const pugi::xml_parse_result result = xmlDoc.load_file(strPath, pugi::parse_default, pugi::encoding_auto);
        if (!ParseSucceeded(result)) {
            LogEvent(LOG_LEVEL_ERROR, L"Parse xml %s failed, %S at offset %d", strPath.GetString(),
                result.description(), static_cast<int>(result.offset));
            return FALSE;
        }
    } else if (!m_hResourceZip || !ParseArchiveMember(xmlDoc, strResFile)) {
        LogEvent(LOG_LEVEL_ERROR, L"DuiSystem::LoadResourceXml %s failed, not found", strResFile.GetString());
        return FALSE;
    }
    return ReadIndex(xmlDoc);
}

BOOL DuiSystem::ReadIndex(DuiXmlDoc& xmlDoc)
{
    const DuiXmlRef root = xmlDoc.child(L"root");
    for (DuiXmlRef entry = root.child(L"res"); entry; entry = entry.next_sibling(L"res"))
        ApplyResourceEntry(entry);
    return TRUE;
}

BOOL DuiSystem::PassesStyle(const CString& strStyle) const
{
    return strStyle.IsEmpty() || strStyle == m_strCurStyle;
}

void DuiSystem::ApplyResourceEntry(const DuiXmlRef& entry)
{
    const CString strType = AttributeOf(entry, L"type");
    const CString strName = AttributeOf(entry, L"name");
    if (strType == L"res") {
        const CString strLang = AttributeOf(entry, L"lang");
        if (!strLang.IsEmpty() && strLang != GetLanguage())
            return;
        // An index that includes itself, directly or in a ring, stops at a fixed depth.
        if (m_nIncludeDepth >= kMaxIncludeDepth) {
            LogEvent(LOG_LEVEL_ERROR, L"DuiSystem::LoadResourceXml %s skipped, includes nested too deep",
                AttributeOf(entry, L"file").GetString());
            return;
        }
        const CString strFile = AttributeOf(entry, L"file");
        ++m_nIncludeDepth;
        LoadResourceXml(m_strCurStyle, m_hResourceZip ? strFile : GetRootPath() + strFile);
        --m_nIncludeDepth;
    } else if (strType == L"api") {
        const CString strFile = AttributeOf(entry, L"file");
        if (strName == L"dwmapi")
            g_strDwmApiFile = strFile;
        else if (strName == L"msftedit")
            g_strMsftEditFile = strFile;
        else if (strName == L"riched20")
            g_strRichEdit20File = strFile;
        else if (g_pLoadCallback)
            g_pLoadCallback->OnLoadValue(strName, strFile);
    } else if (strType == L"cfg") {
        const CString strValue = AttributeOf(entry, L"value");
        m_mapCfgPool.SetAt(strName, strValue);
        if (strName == L"defaultStyle" && m_strCurStyle.IsEmpty())
            m_strCurStyle = strValue;
        else if (strName == L"dpiAware")
            SetDpiAware(_wtoi(strValue), _wtoi(AttributeOf(entry, L"dpix")), _wtoi(AttributeOf(entry, L"dpiy")));
    } else if (strType == L"style") {
        m_mapStylePool.SetAt(strName, AttributeOf(entry, L"value"));
    } else if (strType == L"xml") {
        if (PassesStyle(AttributeOf(entry, L"style")))
            m_mapXmlPool.SetAt(strName, AttributeOf(entry, L"file"));
    } else if (strType == L"img") {
        if (PassesStyle(AttributeOf(entry, L"style")))
            m_mapSkinPool.SetAt(strName, AttributeOf(entry, L"file"));
    } else if (strType == L"str") {
        const CString strLang = AttributeOf(entry, L"lang");
        if ((strLang.IsEmpty() || strLang == GetLanguage()) && PassesStyle(AttributeOf(entry, L"style")))
            m_mapStringPool.SetAt(strName, AttributeOf(entry, L"value"));
    } else if (strType == L"font") {
        ApplyFontEntry(entry);
    }
}

void DuiSystem::ApplyFontEntry(const DuiXmlRef& entry)
{
    DuiFontInfo info;
    info.strName = AttributeOf(entry, L"name");
    info.strFont = GetDefaultFont(AttributeOf(entry, L"font"));
    info.nFontWidth = _wtoi(AttributeOf(entry, L"size"));
    DuiDpiScale(info.nFontWidth);
    const struct { const wchar_t* pszName; int nBit; } styles[] = {
        { L"bold", 1 }, { L"italic", 2 }, { L"underline", 4 }, { L"strikeout", 8 } };
    for (const auto& style : styles) {
        if (AttributeOf(entry, style.pszName) == L"true")
            info.nFontStyle |= style.nBit;
    }
    info.strOS = AttributeOf(entry, L"os");
    if (info.strOS.IsEmpty() || CheckOSCondition(info.strOS))
        m_mapFontPool.SetAt(info.strName, info);
}

void DuiSystem::SetDpiAware(int nType, int nDpiX, int nDpiY)
{
    m_nDpiAwareType = nType;
    if (nType < 1 || nType > 3)
        return;
    DuiSetProcessDpiAware();
    if (nType >= 2) {
        m_nForcedDpiX = nDpiX;
        m_nForcedDpiY = nDpiY;
    }
    // Read now, so that the fonts and styles of later entries see the DPI in force.
    DuiInitDpi(m_nForcedDpiX, m_nForcedDpiY);
    if (nType != 3)
        return;
    if (m_strCurStyle.IsEmpty())
        m_strCurStyle = L"default";
    int nX = 96, nY = 96;
    DuiGetDpi(nX, nY);
    if (nX >= 192)
        m_strCurStyle += L"4x";
    else if (nX >= 168)
        m_strCurStyle += L"3x";
    else if (nX >= 144)
        m_strCurStyle += L"2x";
    else if (nX >= 120)
        m_strCurStyle += L"1x";
}

BOOL DuiSystem::LoadXmlFile(DuiXmlDoc& xmlDoc, CString strFileName)
{
    if (strFileName.Left(4) == L"xml:")
        strFileName = strFileName.Mid(4);
    if (strFileName.Find(L".xml") < 0) {
        CString strFile;
        if (m_mapXmlPool.Lookup(strFileName, strFile))
            strFileName = strFile;
    }
    CString strPath;
    if (FindOnDisk(strFileName, strPath)) {
        const pugi::xml_parse_result result = xmlDoc.load_file(strPath, pugi::parse_default, pugi::encoding_auto);
        if (!ParseSucceeded(result)) {
            LogEvent(LOG_LEVEL_ERROR, L"Parse xml %s failed, %S at offset %d", strPath.GetString(),
                result.description(), static_cast<int>(result.offset));
            return FALSE;
        }
        return TRUE;
    }
    if (!m_hResourceZip) {
        LogEvent(LOG_LEVEL_ERROR, L"DuiSystem::LoadXmlFile %s failed, not found xml file", strFileName.GetString());
        return FALSE;
    }
    DWORD dwSize = 0;
    CString strMember = strFileName;
    if (!LoadZipFile(strMember, dwSize)) {
        strMember = L"xml\\" + strFileName;
        if (!LoadZipFile(strMember, dwSize)) {
            LogEvent(LOG_LEVEL_ERROR, L"DuiSystem::LoadXmlFile %s failed, not found xml in zip file",
                strFileName.GetString());
            return FALSE;
        }
    }
    return ParseArchiveMember(xmlDoc, strMember);
}

BYTE* DuiSystem::LoadZipFile(CString strFile, DWORD& dwSize)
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
    int nIndex = -1;
    SkinZipEntry entry;
    if (SkinZipFindEntry(m_hResourceZip, strFile, true, &nIndex, &entry) != SKINZIP_OK) {
        LogEvent(LOG_LEVEL_ERROR, L"Load zip file %s failed, not found file", strFile.GetString());
        return nullptr;
    }
    // The size is the archive's claim: it is checked before anything is allocated for it.
    const DWORD dwMember = static_cast<DWORD>(entry.unc_size);
    if (dwMember == 0) {
        LogEvent(LOG_LEVEL_ERROR, L"Load zip file %s failed, file is empty", strFile.GetString());
        return nullptr;
    }
    if (dwMember > kMaxMemberSize) {
        LogEvent(LOG_LEVEL_ERROR, L"Load zip file %s failed, file too large", strFile.GetString());
        return nullptr;
    }
    // Every byte but the terminator is written by the extraction, which fails otherwise.
    BYTE* pByte = new (std::nothrow) BYTE[dwMember + 1];
    if (pByte)
        pByte[dwMember] = 0;
    const DWORD nResult = pByte ? SkinZipExtractEntry(m_hResourceZip, nIndex, pByte, dwMember, SKINZIP_KIND_MEMORY)
                                : SKINZIP_FLATE;
    if (nResult != SKINZIP_OK && nResult != SKINZIP_MORE) {
        delete[] pByte;
        LogEvent(LOG_LEVEL_ERROR, L"Load zip file %s failed, could not unzip file", strFile.GetString());
        return nullptr;
    }
    info.pByte = pByte;
    info.dwSize = dwMember;
    SetMemFile(strFile, info);
    dwSize = dwMember;
    return pByte;
}

BOOL DuiSystem::GetMemFile(CString strName, MemFileInfo& info)
{
    strName.MakeLower();
    return m_mapMemFile.Lookup(strName, info);
}

void DuiSystem::SetMemFile(CString strName, const MemFileInfo& info)
{
    strName.MakeLower();
    MemFileInfo old;
    if (m_mapMemFile.Lookup(strName, old) && old.pByte != info.pByte)
        delete[] old.pByte;
    m_mapMemFile.SetAt(strName, info);
}

BOOL DuiSystem::LoadFileToBuffer(CString strFile, std::vector<BYTE>& buffer)
{
    buffer.clear();
    const CString strPath = GetRootPath() + strFile;
    CString strDisk;
    if (FileExists(strPath))
        strDisk = strPath;
    else if (!m_hResourceZip && FileExists(strFile))
        strDisk = strFile;
    if (!strDisk.IsEmpty()) {
        HANDLE hFile = ::CreateFileW(strDisk, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
            FILE_ATTRIBUTE_NORMAL, nullptr);
        if (hFile == INVALID_HANDLE_VALUE)
            return FALSE;
        LARGE_INTEGER size {};
        BOOL bRead = ::GetFileSizeEx(hFile, &size) && size.QuadPart < 0x7FFFFFFF;
        if (bRead) {
            buffer.resize(static_cast<size_t>(size.QuadPart));
            DWORD nRead = 0;
            bRead = buffer.empty() || (::ReadFile(hFile, buffer.data(), static_cast<DWORD>(buffer.size()), &nRead, nullptr)
                && nRead == buffer.size());
        }
        ::CloseHandle(hFile);
        if (!bRead)
            buffer.clear();
        return bRead;
    }
    if (!m_hResourceZip)
        return FALSE;
    DWORD dwSize = 0;
    const BYTE* pByte = LoadZipFile(strFile, dwSize);
    if (!pByte)
        pByte = LoadZipFile(L"skins\\" + strFile, dwSize);
    if (!pByte)
        return FALSE;
    buffer.assign(pByte, pByte + dwSize);
    return TRUE;
}

// operations: the log

void DuiSystem::InitLog()
{
    const CString strLogFile = GetConfig(L"logfile");
    // Configured as one step: a thread logging meanwhile sees the old settings or the new.
    CLogWriter::Lock();
    CLogWriter* pLog = CLogWriter::GetInstance();
    if (strLogFile.IsEmpty()) {
        pLog->SetOptions(L"");
    } else {
        pLog->SetOptions(GetExePath() + strLogFile);
        pLog->SetLogLevel(_wtoi(GetConfig(L"loglevel")));
        const long long nKilobytes = _wtoi(GetConfig(L"logFileSize"));
        pLog->SetMaxFileSize(
            static_cast<int>(std::min<long long>(std::max<long long>(nKilobytes, 0) * 1024, 0x7FFFFFFF)));
        pLog->SetMaxFileNumber(_wtoi(GetConfig(L"logFileNumber")));
    }
    CLogWriter::Unlock();
    if (strLogFile.IsEmpty())
        return;
    LogEvent(LOG_LEVEL_DEBUG, L"------------------%s-%s Start-------------------",
        GetString(L"APP_NAME").GetString(), GetString(L"APP_VER").GetString());
}

void DuiSystem::LogEvent(int nLevel, LPCTSTR lpszFormat, ...)
{
    va_list args;
    va_start(args, lpszFormat);
    CLogWriter::LogEvent(nLevel, lpszFormat, args);
    va_end(args);
}

// operations: images of the skin package

BOOL DuiSystem::LoadImageFile(CString strFileName, BOOL bUseIcm, Gdiplus::Image*& pImage)
{
    pImage = nullptr;
    std::vector<BYTE> buffer;
    if (!LoadFileToBuffer(strFileName, buffer) || buffer.empty())
        return FALSE;
    return LoadImageFromMemory(buffer.data(), static_cast<DWORD>(buffer.size()), bUseIcm, pImage);
}

BOOL DuiSystem::LoadBitmapFile(CString strFileName, CBitmap& bitmap, CSize& size)
{
    size = CSize(0, 0);
    std::vector<BYTE> buffer;
    if (!LoadFileToBuffer(strFileName, buffer) || buffer.empty())
        return FALSE;
    return LoadBitmapFromMemory(buffer.data(), static_cast<DWORD>(buffer.size()), bitmap, size);
}

BOOL DuiSystem::LoadIconFile(CString strFileName, HICON& hIcon)
{
    hIcon = nullptr;
    std::vector<BYTE> buffer;
    if (!LoadFileToBuffer(strFileName, buffer) || buffer.empty())
        return FALSE;
    return LoadIconFromMemory(buffer.data(), static_cast<DWORD>(buffer.size()), hIcon);
}

// operations: control factories

void DuiSystem::RegisterControlFactories()
{
    CreateBuiltinControlFactories(m_vecControlFactory);
}

void DuiSystem::AddControlFactory(DuiControlFactory* pFactory)
{
    if (!pFactory)
        return;
    if (std::find(m_vecControlFactory.begin(), m_vecControlFactory.end(), pFactory) != m_vecControlFactory.end())
        return;
    m_vecControlFactory.push_back(pFactory);
}

CControlBase* DuiSystem::CreateControlByName(LPCTSTR lpszName, HWND hWnd, CDuiObject* pParentObject)
{
    if (!lpszName || !*lpszName)
        return nullptr;
    for (DuiControlFactory* pFactory : Instance()->m_vecControlFactory) {
        if (!pFactory->pfnCreateControl)
            continue;
        if (CControlBase* pControl = pFactory->pfnCreateControl(lpszName, hWnd, pParentObject))
            return pControl;
    }
    // The caller skips the element; the log says which one, so a skin mistake can be found.
    LogEvent(LOG_LEVEL_ERROR, L"DuiSystem::CreateControlByName %s failed, no control of this name", lpszName);
    return nullptr;
}

void DuiSystem::ReleaseControlFactories()
{
    std::vector<DuiControlFactory*> factories;
    factories.swap(m_vecControlFactory);
    for (DuiControlFactory* pFactory : factories) {
        if (pFactory->pfnCleanup)
            pFactory->pfnCleanup();
        delete pFactory;
    }
}

// operations: controls of the registered dialogs

CControlBase* DuiSystem::GetControl(CDuiObject* pDuiObject, UINT uControlID)
{
    if (!pDuiObject)
        return nullptr;
    CControlBase* pControl = nullptr;
    if (pDuiObject->GetID() == uControlID && pDuiObject->IsClass(L"control"))
        return static_cast<CControlBase*>(pDuiObject);
    if (pDuiObject->IsClass(L"dlg")) {
        CDlgBase* pDialog = static_cast<CDlgBase*>(pDuiObject);
        pControl = pDialog->GetControl(uControlID);
        if (!pControl)
            pControl = pDialog->GetBaseControl(uControlID);
    } else if (pDuiObject->IsClass(L"control")) {
        pControl = static_cast<CControlBase*>(pDuiObject)->GetControl(uControlID);
    }
    return pControl ? pControl : GetControlFromDuiDialog(uControlID);
}

CControlBase* DuiSystem::GetControl(CDuiObject* pDuiObject, CString strControlName)
{
    if (!pDuiObject)
        return nullptr;
    if (pDuiObject->GetName() == strControlName && pDuiObject->IsClass(L"control"))
        return static_cast<CControlBase*>(pDuiObject);
    if (pDuiObject->IsClass(L"dlg")) {
        CDlgBase* pDialog = static_cast<CDlgBase*>(pDuiObject);
        CControlBase* pControl = pDialog->GetControl(strControlName);
        return pControl ? pControl : pDialog->GetBaseControl(strControlName);
    }
    if (pDuiObject->IsClass(L"control"))
        return static_cast<CControlBase*>(pDuiObject)->GetControl(strControlName);
    return nullptr;
}

CControlBase* DuiSystem::GetControlFromDuiDialog(UINT uControlID)
{
    return Instance()->m_dialogs.FindControl(uControlID);
}

// operations: dialogs

CDlgBase* DuiSystem::CreateDuiDialog(LPCTSTR lpszXmlTemplate, CDuiObject* pParentObject, CString strName,
    BOOL bModal, UINT nIDTemplate, BOOL bAdd)
{
    // XML text itself, a template name of the table, or a file name (".xml") with or
    // without its "xml:" prefix.
    const CString strTemplate(lpszXmlTemplate);
    CString strXmlContent;
    CString strXmlFile;
    if (strTemplate.Find(L"<?xml") == 0)
        strXmlContent = strTemplate;
    else if (strTemplate.Find(L".xml") < 0)
        strXmlFile = Instance()->GetXmlFile(strTemplate);
    else
        strXmlFile = strTemplate.Find(L":") < 0 ? L"xml:" + strTemplate : strTemplate;
    return Instance()->m_dialogs.Create(strXmlFile, strXmlContent, pParentObject, strName, bModal, nIDTemplate, bAdd);
}

int DuiSystem::ShowDuiDialog(LPCTSTR lpszXmlTemplate, CDuiObject* pParentObject, CString strName, BOOL bModal)
{
    CDlgBase* pDialog = CreateDuiDialog(lpszXmlTemplate, pParentObject, strName, bModal, 0, TRUE);
    return Instance()->m_dialogs.Show(pDialog, bModal);
}

void DuiSystem::AddDuiDialog(CDlgBase* pDuiDialog)
{
    m_dialogs.Add(pDuiDialog);
}

void DuiSystem::RemoveDuiDialog(CDlgBase* pDuiDialog)
{
    m_dialogs.Remove(pDuiDialog);
}

CDlgBase* DuiSystem::CreateNotifyMsgBox(LPCTSTR lpszXmlTemplate, CString strName)
{
    m_dialogs.RemoveNotifyMsgBox();
    return m_dialogs.SetNotifyMsgBox(CreateDuiDialog(lpszXmlTemplate, nullptr, strName, FALSE, 0, TRUE));
}

void DuiSystem::SetDialogBuilder(IDuiDialogBuilder* pDialogBuilder)
{
    CDuiDialogRegistry::SetDialogBuilder(pDialogBuilder);
}

IDuiDialogBuilder* DuiSystem::GetDialogBuilder()
{
    return CDuiDialogRegistry::GetDialogBuilder();
}

CDlgBase* DuiSystem::GetDuiDialog(int nIndex)
{
    return m_dialogs.GetDialog(nIndex);
}

CDlgBase* DuiSystem::GetDuiDialogByName(CString strName)
{
    return m_dialogs.GetDialogByName(strName);
}

CDlgBase* DuiSystem::FindDuiDialogByXml(CString strXmlTemplate)
{
    return m_dialogs.FindDialogByXml(strXmlTemplate);
}

void DuiSystem::BroadcastToDialogs()
{
    m_dialogs.BroadcastBackground();
}

// operations: the tray icon

BOOL DuiSystem::InitTray(CDuiHandler* pDuiHandler, CString strIcon, CString strTip, CString strTrayMenu)
{
    CDlgBase* pMainDialog = GetDuiDialog(0);
    if (!pMainDialog || !pMainDialog->GetSafeHwnd())
        return FALSE;
    pMainDialog->SetTrayMenu(pDuiHandler, strTrayMenu);
    if (strIcon.IsEmpty())
        strIcon = GetSkin(L"IDB_TRAY_ICON");
    if (strIcon.IsEmpty())
        return FALSE;
    // An icon made from a file is this object's; one of the program's resources is the
    // system's shared copy.
    HICON hIcon = nullptr;
    bool bOwnIcon = false;
    if (strIcon.Find(L'.') >= 0)
        bOwnIcon = LoadIconFile(strIcon, hIcon) != FALSE;
    else
        hIcon = ::LoadIconW(m_hInst ? m_hInst : AfxGetResourceHandle(), MAKEINTRESOURCEW(_wtoi(strIcon)));
    if (strTip.IsEmpty())
        strTip = GetString(L"APP_NAME");
    return m_trayIcon.Add(pMainDialog->GetSafeHwnd(), hIcon, bOwnIcon, strTip);
}

// operations: handlers

BOOL DuiSystem::RegisterDuiHandler(CDuiObject* pDuiObject, CDuiHandler* pDuiHandler, CString strControlName,
    BOOL bInit)
{
    if (!pDuiObject || !pDuiHandler)
        return FALSE;
    Instance()->AddDuiHandler(pDuiHandler);
    CDuiObject* pTarget = pDuiObject;
    if (!strControlName.IsEmpty()) {
        pTarget = GetControl(pDuiObject, strControlName);
        if (!pTarget)
            return FALSE;
    }
    pTarget->RegisterHandler(pDuiHandler);
    if (bInit)
        pDuiHandler->OnInit();
    return TRUE;
}

void DuiSystem::AddDuiHandler(CDuiHandler* pDuiHandler)
{
    m_handlers.Add(pDuiHandler);
}

BOOL DuiSystem::RemoveDuiHandler(CDuiHandler* pDuiHandler)
{
    return m_handlers.Remove(pDuiHandler);
}

void DuiSystem::CallDuiHandler(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    m_handlers.CallAll(uID, strName, uMsg, wParam, lParam);
}

BOOL DuiSystem::PostTaskToUI(DuiKit::IBaseTask* pTask, CTaskRunner* pTaskRunner)
{
    // Called on the user-interface thread, where the dialog list belongs. Sent, not
    // posted: a message never outlives the window with the task's reference in it.
    CDlgBase* pMainDialog = GetDuiDialog(0);
    const HWND hWnd = pMainDialog ? pMainDialog->GetSafeHwnd() : nullptr;
    if (!pTask || !::IsWindow(hWnd))
        return FALSE;
    pTask->AddRef();
    ::SendMessageW(hWnd, WM_USER + 3, reinterpret_cast<WPARAM>(pTask), reinterpret_cast<LPARAM>(pTaskRunner));
    return TRUE;
}

BOOL DuiSystem::HandTaskToUI(DuiKit::IBaseTask* pTask, CTaskRunner* pTaskRunner)
{
    if (PostTaskToUI(pTask, pTaskRunner))
        return TRUE;
    // No main dialog to take it: the hand-over window that brought the task to this thread
    // runs it itself, instead of dropping it.
    pTask->AddRef();
    CTaskRunner::RunPostedTask(pTask, pTaskRunner);
    return TRUE;
}

void DuiSystem::CallDuiHandlerTimer(UINT uTimerID, CString strTimerName)
{
    m_handlers.CallAllTimer(uTimerID, strTimerName);
}

LRESULT DuiSystem::SetSkinWindow(int nType, UINT uIDResource, COLORREF clr, CString strImgFile)
{
    return m_handlers.SetSkinWindow(nType, uIDResource, clr, strImgFile);
}

LRESULT DuiSystem::GetSkinWindow(int* pnType, UINT* puIDResource, COLORREF* pclr, CString* pstrImgFile)
{
    return m_handlers.GetSkinWindow(pnType, puIDResource, pclr, pstrImgFile);
}

// operations: timers of the main dialog

bool DuiSystem::IsUIThread(LPCTSTR lpszOperation) const
{
    if (::GetCurrentThreadId() == m_dwUIThreadId)
        return true;
    LogEvent(LOG_LEVEL_ERROR, L"DuiSystem::%s refused, not called on the user-interface thread", lpszOperation);
    return false;
}

UINT DuiSystem::SetMainTimer(UINT uDelay, CString strTimerName, UINT uTimerFlag)
{
    CDlgBase* pMainDialog = IsUIThread(L"SetMainTimer") ? m_dialogs.GetMainDialog() : nullptr;
    return pMainDialog ? static_cast<CTimer*>(pMainDialog)->SetTimer(uDelay, strTimerName, uTimerFlag) : 0;
}

void DuiSystem::KillMainTimer(UINT uTimerID)
{
    CDlgBase* pMainDialog = IsUIThread(L"KillMainTimer") ? m_dialogs.GetMainDialog() : nullptr;
    if (pMainDialog)
        static_cast<CTimer*>(pMainDialog)->KillTimer(uTimerID);
}

void DuiSystem::KillMainTimerByName(CString strTimerName)
{
    CDlgBase* pMainDialog = IsUIThread(L"KillMainTimerByName") ? m_dialogs.GetMainDialog() : nullptr;
    if (pMainDialog)
        static_cast<CTimer*>(pMainDialog)->KillTimerByName(strTimerName);
}

// operations: action strings

void DuiSystem::AddDuiActionTask(UINT uControlID, UINT uMsg, WPARAM wParam, LPARAM lParam, CString strControlName,
    CString strAction, CDuiObject* pParentObject)
{
    m_TaskRunner.AddTask(new CDuiActionTask(uControlID, uMsg, wParam, lParam, strControlName, strAction, pParentObject));
}


void DuiSystem::ExecuteAction(CDuiActionTask* pTask)
{
    if (!pTask)
        return;
    const CString strAction = pTask->GetAction();
    CDuiObject* pParentObject = m_dialogs.FindLiveObject(pTask->GetParentObject(), pTask->GetControlID());
    CControlBase* pSender = GetControl(pParentObject, pTask->GetControlID());
    if (strAction.IsEmpty()) {
        if (pSender)
            pSender->CallDuiHandler(pTask->GetMsg(), pTask->GetWParam(), pTask->GetLParam());
        else
            CallDuiHandler(pTask->GetControlID(), pTask->GetControlName(), pTask->GetMsg(), pTask->GetWParam(),
                pTask->GetLParam());
        return;
    }
    // A queued event whose text is no action ends here, as an action that does nothing.
    CDuiActionRunner::Run(strAction, pTask->GetMsg(), pParentObject, pSender);
}

BOOL DuiSystem::RunCommand(CString strCommand)
{
    return CDuiActionRunner::RunCommand(strCommand);
}

BOOL DuiSystem::OpenLink(CString strUrl)
{
    return CDuiActionRunner::OpenLink(strUrl);
}

BOOL DuiSystem::RunProcess(CString strProgram, CString strParameters, BOOL bAdmin, BOOL bWait)
{
    return CDuiActionRunner::RunProcess(strProgram, strParameters, bAdmin, bWait);
}

BOOL DuiSystem::GetCanonicalPath(CString& strPath)
{
    return CDuiActionRunner::GetCanonicalPath(strPath);
}

void DuiSystem::SetShellExecute(PFN_SHELLEXECUTE pfnShellExecute, PFN_SHELLEXECUTEEX pfnShellExecuteEx)
{
    CDuiActionRunner::SetShellExecute(pfnShellExecute, pfnShellExecuteEx);
}
