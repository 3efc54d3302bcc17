#include "framework/runtime/DuiSystem.h"
#include "framework/runtime/CDuiHandler.h"
#include "framework/runtime/CDuiActionTask.h"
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

// Set by the first constructor that names one and never changed afterwards.
UINT g_nIDTemplate = 0;
IDuiLoadCallback* g_pLoadCallback = nullptr;
IDuiDialogBuilder* g_pDialogBuilder = nullptr;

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
    if (g_nIDTemplate == 0)
        g_nIDTemplate = nIDTemplate;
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

    DeleteHandlers();
    DeleteDialogs();
    ClearTables();
    CloseArchive();
    RemoveTrayIcon();
    UnloadRichEditLibrary();
    if (m_bComInitialised)
        ::CoUninitialize();
    ReleaseControlFactories();
    m_TaskRunner.Stop(INFINITE);
    if (bCurrent) {
        LogEvent(LOG_LEVEL_DEBUG, L"------------------End-------------------");
        CLogWriter::Release();
    }
    if (m_gdiplusToken)
        Gdiplus::GdiplusShutdown(m_gdiplusToken);
    m_vecDuiDialog.clear();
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
    m_pNotifyMsgBox = nullptr;
    std::vector<CDlgBase*> dialogs;
    dialogs.swap(m_vecDuiDialog);
    for (CDlgBase* pDialog : dialogs)
        delete pDialog;
}

void DuiSystem::DeleteHandlers()
{
    std::vector<CDuiHandler*> handlers;
    handlers.swap(m_vecDuiHandler);
    for (CDuiHandler* pHandler : handlers)
        delete pHandler;
}

void DuiSystem::RemoveTrayIcon()
{
    if (m_NotifyIconData.cbSize == 0)
        return;
    if (m_NotifyIconData.hIcon)
        ::DestroyIcon(m_NotifyIconData.hIcon);
    ::Shell_NotifyIconW(NIM_DELETE, &m_NotifyIconData);
    m_NotifyIconData = NOTIFYICONDATAW {};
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

namespace {

// The extended record first, the plain one where the system takes only that.
bool ReadOSVersion(OSVERSIONINFOW& os)
{
    OSVERSIONINFOEXW osEx {};
    osEx.dwOSVersionInfoSize = sizeof(osEx);
    if (::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&osEx))) {
        os = *reinterpret_cast<OSVERSIONINFOW*>(&osEx);
        return true;
    }
    os = OSVERSIONINFOW {};
    os.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    return ::GetVersionExW(&os) != FALSE;
}

} // namespace

CString DuiSystem::GetOSName()
{
    OSVERSIONINFOW os {};
    if (!ReadOSVersion(os))
        return CString();
    if (os.dwPlatformId == 1 && os.dwMajorVersion == 4) {
        switch (os.dwMinorVersion) {
        case 0: return L"win95";
        case 10: return L"win98";
        case 90: return L"winme";
        }
        return CString();
    }
    if (os.dwPlatformId != 2)
        return CString();
    if (os.dwMajorVersion < 5)
        return L"winnt";
    const DWORD nVersion = os.dwMajorVersion * 100 + os.dwMinorVersion;
    switch (nVersion) {
    case 500: return L"win2000";
    case 501: return L"winxp";
    case 502: return L"win2003";
    case 600: return L"vista";
    case 601: return L"win7";
    case 602: return L"win8";
    }
    return CString();
}

int DuiSystem::GetOSMajorVersion()
{
    OSVERSIONINFOW os {};
    if (!ReadOSVersion(os))
        return 0;
    return static_cast<int>(os.dwMajorVersion);
}

BOOL DuiSystem::CheckOSCondition(CString strCondition)
{
    if (strCondition.IsEmpty())
        return FALSE;
    const CString strOS = GetOSName();
    int nPos = 0;
    for (CString strName = strCondition.Tokenize(L",", nPos); nPos >= 0; strName = strCondition.Tokenize(L",", nPos)) {
        strName.Trim();
        if (!strName.IsEmpty() && strName.CompareNoCase(strOS) == 0)
            return TRUE;
    }
    return FALSE;
}

CString DuiSystem::GetExePath()
{
    std::wstring strPath(32768, L'\0');
    const DWORD nLength = ::GetModuleFileNameW(nullptr, &strPath[0], static_cast<DWORD>(strPath.size()));
    strPath.resize(nLength);
    const size_t nSlash = strPath.find_last_of(L'\\');
    return CString(strPath.substr(0, nSlash == std::wstring::npos ? 0 : nSlash + 1).c_str());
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
    return g_nIDTemplate;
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
    CLogWriter* pLog = CLogWriter::GetInstance();
    const CString strLogFile = GetConfig(L"logfile");
    if (strLogFile.IsEmpty()) {
        pLog->SetOptions(L"");
        return;
    }
    pLog->SetOptions(GetExePath() + strLogFile);
    pLog->SetLogLevel(_wtoi(GetConfig(L"loglevel")));
    const long long nKilobytes = _wtoi(GetConfig(L"logFileSize"));
    pLog->SetMaxFileSize(static_cast<int>(std::min<long long>(std::max<long long>(nKilobytes, 0) * 1024, 0x7FFFFFFF)));
    pLog->SetMaxFileNumber(_wtoi(GetConfig(L"logFileNumber")));
    LogEvent(LOG_LEVEL_DEBUG, L"------------------%s-%s Start-------------------",
        GetString(L"APP_NAME").GetString(), GetString(L"APP_VER").GetString());
}

void DuiSystem::LogEvent(int nLevel, LPCTSTR lpszFormat, ...)
{
    CLogWriter* pLog = CLogWriter::GetInstance();
    if (!pLog->IsEnabled() || nLevel < pLog->GetLogLevel())
        return;
    va_list args;
    va_start(args, lpszFormat);
    pLog->Lock();
    pLog->WriteLog(nLevel, lpszFormat, args);
    pLog->Unlock();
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
    for (CDlgBase* pDialog : Instance()->m_vecDuiDialog) {
        CControlBase* pControl = pDialog->GetControl(uControlID);
        if (!pControl)
            pControl = pDialog->GetBaseControl(uControlID);
        if (pControl)
            return pControl;
    }
    return nullptr;
}

// operations: dialogs

CDlgBase* DuiSystem::CreateDuiDialog(LPCTSTR lpszXmlTemplate, CDuiObject* pParentObject, CString strName,
    BOOL bModal, UINT nIDTemplate, BOOL bAdd)
{
    const CString strTemplate(lpszXmlTemplate);
    CString strXmlContent;
    CString strXmlFile;
    if (strTemplate.Find(L"<?xml") == 0) {
        strXmlContent = strTemplate;
    } else if (strTemplate.Find(L".xml") < 0) {
        strXmlFile = Instance()->GetXmlFile(strTemplate);
    } else {
        strXmlFile = strTemplate.Find(L":") < 0 ? L"xml:" + strTemplate : strTemplate;
    }
    if (strXmlContent.IsEmpty() && strXmlFile.IsEmpty())
        return nullptr;

    CDlgBase* pParentDialog = nullptr;
    if (pParentObject && pParentObject->IsClass(L"dlg")) {
        pParentDialog = static_cast<CDlgBase*>(pParentObject);
        if (nIDTemplate == 0)
            nIDTemplate = pParentDialog->GetTemplateId();
    } else if (pParentObject && pParentObject->IsClass(L"control")) {
        pParentDialog = static_cast<CControlBase*>(pParentObject)->GetParentDialog(TRUE);
    }
    if (nIDTemplate == 0)
        nIDTemplate = g_nIDTemplate;
    else if (g_nIDTemplate == 0)
        g_nIDTemplate = nIDTemplate;

    CDlgBase* pDialog = g_pDialogBuilder ? g_pDialogBuilder->CreateDialog(nIDTemplate, pParentDialog)
                                         : new CDlgBase(nIDTemplate, pParentDialog);
    if (!pDialog)
        return nullptr;
    pDialog->SetParentObject(pParentObject);
    pDialog->SetXmlFile(strXmlFile);
    pDialog->SetXmlContent(strXmlContent);
    if (!strName.IsEmpty())
        pDialog->SetControlValue(CString(), L"name", strName);
    if (bAdd)
        Instance()->AddDuiDialog(pDialog);
    if (!bModal) {
        CWnd* pParentWnd = pParentDialog;
        if (!pParentWnd && !pParentObject)
            pParentWnd = CWnd::FromHandle(::GetDesktopWindow());
        pDialog->Create(nIDTemplate, pParentWnd);
    }
    return pDialog;
}

int DuiSystem::ShowDuiDialog(LPCTSTR lpszXmlTemplate, CDuiObject* pParentObject, CString strName, BOOL bModal)
{
    CDlgBase* pDialog = CreateDuiDialog(lpszXmlTemplate, pParentObject, strName, bModal, 0, TRUE);
    if (!pDialog)
        return 0;
    if (bModal) {
        const int nResult = static_cast<int>(pDialog->DoModal());
        Instance()->RemoveDuiDialog(pDialog);
        return nResult;
    }
    // A modeless dialog deletes itself when it ends (WM_USER+5).
    pDialog->SetAutoDelete(TRUE);
    pDialog->ShowWindow(SW_SHOW);
    return 0;
}

void DuiSystem::AddDuiDialog(CDlgBase* pDuiDialog)
{
    if (pDuiDialog)
        m_vecDuiDialog.push_back(pDuiDialog);
}

void DuiSystem::RemoveDuiDialog(CDlgBase* pDuiDialog)
{
    if (!pDuiDialog)
        return;
    auto it = std::find(m_vecDuiDialog.begin(), m_vecDuiDialog.end(), pDuiDialog);
    if (it != m_vecDuiDialog.end())
        m_vecDuiDialog.erase(it);
    if (m_pNotifyMsgBox == pDuiDialog)
        m_pNotifyMsgBox = nullptr;
    delete pDuiDialog;
}

CDlgBase* DuiSystem::CreateNotifyMsgBox(LPCTSTR lpszXmlTemplate, CString strName)
{
    if (m_pNotifyMsgBox)
        RemoveDuiDialog(m_pNotifyMsgBox);
    m_pNotifyMsgBox = CreateDuiDialog(lpszXmlTemplate, nullptr, strName, FALSE, 0, TRUE);
    if (m_pNotifyMsgBox && m_pNotifyMsgBox->GetSafeHwnd())
        m_pNotifyMsgBox->ShowWindow(SW_HIDE);
    return m_pNotifyMsgBox;
}

void DuiSystem::SetDialogBuilder(IDuiDialogBuilder* pDialogBuilder)
{
    g_pDialogBuilder = pDialogBuilder;
}

IDuiDialogBuilder* DuiSystem::GetDialogBuilder()
{
    return g_pDialogBuilder;
}

CDlgBase* DuiSystem::GetDuiDialog(int nIndex)
{
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_vecDuiDialog.size())
        return nullptr;
    return m_vecDuiDialog[static_cast<size_t>(nIndex)];
}

CDlgBase* DuiSystem::GetDuiDialogByName(CString strName)
{
    for (CDlgBase* pDialog : m_vecDuiDialog) {
        if (pDialog->GetName() == strName)
            return pDialog;
    }
    return nullptr;
}

CDlgBase* DuiSystem::FindDuiDialogByXml(CString strXmlTemplate)
{
    for (CDlgBase* pDialog : m_vecDuiDialog) {
        if (pDialog->GetXmlFile().Find(strXmlTemplate) >= 0)
            return pDialog;
    }
    return nullptr;
}

void DuiSystem::BroadcastToDialogs()
{
    // By index: a dialog's background handling may reach the list.
    for (size_t i = 0; i < m_vecDuiDialog.size(); ++i) {
        if (m_vecDuiDialog[i]->GetSafeHwnd())
            m_vecDuiDialog[i]->OnAttributeImageBk();
    }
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
    // An icon shown before goes first, so that the new one is added, not refused as a copy.
    RemoveTrayIcon();
    HICON hIcon = nullptr;
    if (strIcon.Find(L'.') >= 0)
        LoadIconFile(strIcon, hIcon);
    else
        hIcon = ::LoadIconW(m_hInst ? m_hInst : AfxGetResourceHandle(), MAKEINTRESOURCEW(_wtoi(strIcon)));
    if (strTip.IsEmpty())
        strTip = GetString(L"APP_NAME");

    // The structure's real size: the shell of every supported Windows takes it.
    m_NotifyIconData.cbSize = sizeof(NOTIFYICONDATAW);
    m_NotifyIconData.hWnd = pMainDialog->GetSafeHwnd();
    m_NotifyIconData.uID = 1;
    m_NotifyIconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_NotifyIconData.uCallbackMessage = WM_USER + 4;
    m_NotifyIconData.hIcon = hIcon;
    wcsncpy_s(m_NotifyIconData.szTip, 128, strTip.GetString(), _TRUNCATE);
    BOOL bAdded = ::Shell_NotifyIconW(NIM_ADD, &m_NotifyIconData);
    for (int nRetry = 0; bAdded != TRUE && nRetry < 3; ++nRetry) {
        ::Sleep(100);
        bAdded = ::Shell_NotifyIconW(NIM_ADD, &m_NotifyIconData);
    }
    return bAdded;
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
    if (!pDuiHandler)
        return;
    if (std::find(m_vecDuiHandler.begin(), m_vecDuiHandler.end(), pDuiHandler) == m_vecDuiHandler.end())
        m_vecDuiHandler.push_back(pDuiHandler);
}

BOOL DuiSystem::RemoveDuiHandler(CDuiHandler* pDuiHandler)
{
    auto it = std::find(m_vecDuiHandler.begin(), m_vecDuiHandler.end(), pDuiHandler);
    if (!pDuiHandler || it == m_vecDuiHandler.end())
        return FALSE;
    m_vecDuiHandler.erase(it);
    delete pDuiHandler;
    return TRUE;
}

void DuiSystem::CallDuiHandler(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // By index: a handler may register or remove handlers while it is called.
    for (size_t i = 0; i < m_vecDuiHandler.size(); ++i)
        m_vecDuiHandler[i]->OnDuiMessage(uID, strName, uMsg, wParam, lParam);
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

void DuiSystem::CallDuiHandlerTimer(UINT uTimerID, CString strTimerName)
{
    for (size_t i = 0; i < m_vecDuiHandler.size(); ++i)
        m_vecDuiHandler[i]->OnTimer(uTimerID, strTimerName);
}

LRESULT DuiSystem::SetSkinWindow(int nType, UINT uIDResource, COLORREF clr, CString strImgFile)
{
    if (m_vecDuiHandler.empty())
        return 0;
    LPARAM lParam = 0;
    if (nType == 0)
        lParam = static_cast<LPARAM>(uIDResource);
    else if (nType == 1)
        lParam = static_cast<LPARAM>(clr);
    else if (nType == 2)
        lParam = reinterpret_cast<LPARAM>(&strImgFile);
    else
        return 1;
    return m_vecDuiHandler[0]->OnDuiMessage(905, L"skin.wnd", 3, static_cast<WPARAM>(nType), lParam);
}

LRESULT DuiSystem::GetSkinWindow(int* pnType, UINT* puIDResource, COLORREF* pclr, CString* pstrImgFile)
{
    if (m_vecDuiHandler.empty() || !pnType)
        return 0;
    CDuiHandler* pHandler = m_vecDuiHandler[0];
    if (pHandler->OnDuiMessage(905, L"skin.wnd", 1, reinterpret_cast<WPARAM>(pnType), 0) == 0)
        return 0;
    LPARAM lParam = 0;
    if (*pnType == 0)
        lParam = reinterpret_cast<LPARAM>(puIDResource);
    else if (*pnType == 1)
        lParam = reinterpret_cast<LPARAM>(pclr);
    else if (*pnType == 2)
        lParam = reinterpret_cast<LPARAM>(pstrImgFile);
    else
        return 0;
    return pHandler->OnDuiMessage(905, L"skin.wnd", 2, static_cast<WPARAM>(*pnType), lParam);
}

// operations: timers of the main dialog

UINT DuiSystem::SetMainTimer(UINT uDelay, CString strTimerName, UINT uTimerFlag)
{
    if (m_vecDuiDialog.empty())
        return 0;
    return static_cast<CTimer*>(m_vecDuiDialog[0])->SetTimer(uDelay, strTimerName, uTimerFlag);
}

void DuiSystem::KillMainTimer(UINT uTimerID)
{
    if (!m_vecDuiDialog.empty())
        static_cast<CTimer*>(m_vecDuiDialog[0])->KillTimer(uTimerID);
}

void DuiSystem::KillMainTimerByName(CString strTimerName)
{
    if (!m_vecDuiDialog.empty())
        static_cast<CTimer*>(m_vecDuiDialog[0])->KillTimerByName(strTimerName);
}

// operations: action strings

namespace {

const UINT kActionCodeClick = 2;

// Null: the system's own.
DuiSystem::PFN_SHELLEXECUTE g_pfnShellExecute = nullptr;
DuiSystem::PFN_SHELLEXECUTEEX g_pfnShellExecuteEx = nullptr;

struct HandleCloser
{
    void operator()(HANDLE hHandle) const
    {
        if (hHandle)
            ::CloseHandle(hHandle);
    }
};
typedef std::unique_ptr<void, HandleCloser> ScopedHandle;

// Action prefixes are matched as written.
bool HasPrefix(const CString& strText, LPCWSTR lpszPrefix)
{
    return wcsncmp(strText.GetString(), lpszPrefix, wcslen(lpszPrefix)) == 0;
}

bool HasPrefixNoCase(const CString& strText, LPCWSTR lpszPrefix)
{
    const int nLength = static_cast<int>(wcslen(lpszPrefix));
    return strText.GetLength() >= nLength && strText.Left(nLength).CompareNoCase(lpszPrefix) == 0;
}

bool ContainsNoCase(CString strText, CString strPart)
{
    return strText.MakeLower().Find(strPart.MakeLower()) >= 0;
}

// A web address for a browser: the scheme http or https, and nothing that could end the
// address inside a command line (blanks, control characters, quotes).
bool IsWebAddress(const CString& strUrl)
{
    int nScheme = 0;
    if (HasPrefixNoCase(strUrl, L"http://"))
        nScheme = 7;
    else if (HasPrefixNoCase(strUrl, L"https://"))
        nScheme = 8;
    if (nScheme == 0 || strUrl.GetLength() == nScheme)
        return false;
    for (int i = 0; i < strUrl.GetLength(); ++i) {
        const WCHAR ch = strUrl[i];
        if (ch <= L' ' || ch == L'"' || ch == 0x7F)
            return false;
    }
    return true;
}

BOOL StartProcess(const CString& strProgram, const CString& strParameters, ScopedHandle& process)
{
    // The program's own name comes first, as every program reads its command line.
    CString strCommandLine = L"\"" + strProgram + L"\"";
    if (!strParameters.IsEmpty())
        strCommandLine += L" " + strParameters;
    std::vector<WCHAR> commandLine(strCommandLine.GetString(), strCommandLine.GetString() + strCommandLine.GetLength() + 1);
    STARTUPINFOW startupInfo {};
    startupInfo.cb = sizeof(startupInfo);
    PROCESS_INFORMATION processInfo {};
    if (!::CreateProcessW(strProgram, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startupInfo,
            &processInfo))
        return FALSE;
    ::CloseHandle(processInfo.hThread);
    process.reset(processInfo.hProcess);
    return TRUE;
}

BOOL StartElevated(const CString& strProgram, const CString& strParameters, ScopedHandle& process)
{
    SHELLEXECUTEINFOW executeInfo {};
    executeInfo.cbSize = sizeof(executeInfo);
    executeInfo.fMask = SEE_MASK_NOCLOSEPROCESS;
    executeInfo.lpVerb = L"runas";
    executeInfo.lpFile = strProgram;
    executeInfo.lpParameters = strParameters;
    executeInfo.nShow = SW_SHOWNORMAL;
    DuiSystem::PFN_SHELLEXECUTEEX pfnShellExecuteEx = g_pfnShellExecuteEx ? g_pfnShellExecuteEx : ::ShellExecuteExW;
    if (!pfnShellExecuteEx(&executeInfo))
        return FALSE;
    process.reset(executeInfo.hProcess);
    return TRUE;
}

// Waits for the process while the messages of this thread keep flowing, so that its windows
// still paint and answer however long the program runs. A WM_QUIT ends the wait and is put
// back for the loop that owns it.
void WaitPumpingMessages(HANDLE hProcess)
{
    for (;;) {
        const DWORD dwResult = ::MsgWaitForMultipleObjectsEx(1, &hProcess, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (dwResult != WAIT_OBJECT_0 + 1)
            return;
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                return;
            }
            if (!CWnd::WalkPreTranslateTree(nullptr, &msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
        }
    }
}

void EndDialogWithCancel(CDlgBase* pDialog)
{
    if (pDialog && ::IsWindow(pDialog->GetSafeHwnd()))
        pDialog->PostEndDialogCancel();
}

void BringDialogForward(CDlgBase* pDialog)
{
    if (!pDialog || !::IsWindow(pDialog->GetSafeHwnd()))
        return;
    pDialog->SetForegroundWindow();
    pDialog->ShowWindow(SW_SHOWNORMAL);
    pDialog->ShowWindow(SW_SHOW);
    pDialog->UpdateWindow();
    pDialog->BringWindowToTop();
}

} // namespace

void DuiSystem::AddDuiActionTask(UINT uControlID, UINT uMsg, WPARAM wParam, LPARAM lParam, CString strControlName,
    CString strAction, CDuiObject* pParentObject)
{
    m_TaskRunner.AddTask(new CDuiActionTask(uControlID, uMsg, wParam, lParam, strControlName, strAction, pParentObject));
}

CDuiObject* DuiSystem::FindLiveObject(CDuiObject* pObject, UINT uControlID)
{
    // Only pointers are compared until a match is found: the object may have been deleted.
    // It is alive when it is a registered dialog, or the sender (or one of its ancestors)
    // that a registered dialog still holds.
    if (!pObject)
        return nullptr;
    for (CDlgBase* pDialog : m_vecDuiDialog) {
        if (static_cast<CDuiObject*>(pDialog) == pObject)
            return pObject;
        for (CControlBase* pSender : { pDialog->GetControl(uControlID), pDialog->GetBaseControl(uControlID) }) {
            CDuiObject* pAncestor = pSender;
            while (pAncestor) {
                if (pAncestor == pObject)
                    return pObject;
                pAncestor = pAncestor->IsClass(L"control") ? static_cast<CControlBase*>(pAncestor)->GetParent() : nullptr;
            }
        }
    }
    return nullptr;
}

void DuiSystem::ExecuteAction(CDuiActionTask* pTask)
{
    if (!pTask)
        return;
    const CString strAction = pTask->GetAction();
    CDuiObject* pParentObject = FindLiveObject(pTask->GetParentObject(), pTask->GetControlID());
    if (strAction.IsEmpty()) {
        CControlBase* pSender = GetControl(pParentObject, pTask->GetControlID());
        if (pSender)
            pSender->CallDuiHandler(pTask->GetMsg(), pTask->GetWParam(), pTask->GetLParam());
        else
            CallDuiHandler(pTask->GetControlID(), pTask->GetControlName(), pTask->GetMsg(), pTask->GetWParam(),
                pTask->GetLParam());
        return;
    }
    if (pTask->GetMsg() != kActionCodeClick)
        return;

    // A dialog's modal loop may run inside these calls: nothing is touched after them.
    if (HasPrefix(strAction, L"dlg:")) {
        const CString strTemplate = strAction.Mid(4);
        if (!strTemplate.IsEmpty())
            ShowDuiDialog(strTemplate, pParentObject, CString(), TRUE);
    } else if (HasPrefix(strAction, L"win:")) {
        const CString strTemplate = strAction.Mid(4);
        if (!strTemplate.IsEmpty())
            ShowDuiDialog(strTemplate, pParentObject, CString(), FALSE);
    } else if (HasPrefix(strAction, L"link:")) {
        OpenLink(strAction.Mid(5));
    } else if (HasPrefix(strAction, L"run:")) {
        RunCommand(strAction.Mid(4));
    } else if (HasPrefix(strAction, L"close-window:")) {
        const CString strName = strAction.Mid(13);
        if (!strName.IsEmpty())
            EndDialogWithCancel(GetDuiDialogByName(strName));
    } else if (HasPrefix(strAction, L"show-window:")) {
        const CString strName = strAction.Mid(12);
        if (!strName.IsEmpty())
            BringDialogForward(GetDuiDialogByName(strName));
    }
}

BOOL DuiSystem::RunCommand(CString strCommand)
{
    // The markers are recognised in any case, as they always were; the program and its
    // parameters keep the case they were written in.
    if (strCommand.IsEmpty())
        return FALSE;
    BOOL bAdmin = FALSE;
    if (HasPrefixNoCase(strCommand, L"admin@")) {
        bAdmin = TRUE;
        strCommand = strCommand.Mid(6);
    }
    BOOL bWait = FALSE;
    const int nAmpersand = strCommand.Find(L'&');
    if (nAmpersand >= 0 && nAmpersand == strCommand.GetLength() - 1) {
        bWait = TRUE;
        strCommand.Truncate(nAmpersand);
    }
    if (!ContainsNoCase(strCommand, L".exe")) {
        // A string name; string names were always looked up in lower case.
        CString strName = strCommand;
        strCommand = GetString(strName.MakeLower());
    }
    if (HasPrefixNoCase(strCommand, L"{platpath}"))
        strCommand = GetRootPath() + strCommand.Mid(10);

    CString strProgram = strCommand;
    CString strParameters;
    const int nBar = strCommand.Find(L'|');
    if (nBar >= 0) {
        strProgram = strCommand.Left(nBar);
        strParameters = strCommand.Mid(nBar + 1);
    }
    if (strProgram.IsEmpty())
        return FALSE;
    GetCanonicalPath(strProgram);
    return RunProcess(strProgram, strParameters, bAdmin, bWait);
}

BOOL DuiSystem::OpenLink(CString strUrl)
{
    if (!IsWebAddress(strUrl)) {
        if (!strUrl.IsEmpty())
            LogEvent(LOG_LEVEL_ERROR, L"Link refused, not a web address: %s", strUrl.GetString());
        return FALSE;
    }
    PFN_SHELLEXECUTE pfnShellExecute = g_pfnShellExecute ? g_pfnShellExecute : ::ShellExecuteW;
    const HINSTANCE hResult = pfnShellExecute(nullptr, L"open", strUrl, nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(hResult) > 32;
}

BOOL DuiSystem::RunProcess(CString strProgram, CString strParameters, BOOL bAdmin, BOOL bWait)
{
    if (strProgram.IsEmpty())
        return FALSE;
    ScopedHandle process;
    const BOOL bStarted = bAdmin ? StartElevated(strProgram, strParameters, process)
                                 : StartProcess(strProgram, strParameters, process);
    if (bStarted && bWait && process)
        WaitPumpingMessages(process.get());
    return bStarted;
}

BOOL DuiSystem::GetCanonicalPath(CString& strPath)
{
    if (strPath.GetLength() >= MAX_PATH)
        return FALSE;
    WCHAR szCanonical[MAX_PATH] = {};
    if (!::PathCanonicalizeW(szCanonical, strPath))
        return FALSE;
    strPath = szCanonical;
    return TRUE;
}

void DuiSystem::SetShellExecute(PFN_SHELLEXECUTE pfnShellExecute, PFN_SHELLEXECUTEEX pfnShellExecuteEx)
{
    g_pfnShellExecute = pfnShellExecute;
    g_pfnShellExecuteEx = pfnShellExecuteEx;
}
