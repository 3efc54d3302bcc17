#include "framework/runtime/DuiSystem.h"
#include "framework/DuiDefines.h"
#include "framework/windows/CHandOverRecord.h"
#include "framework/runtime/CDuiHandler.h"
#include "framework/runtime/CDuiActionTask.h"
#include "framework/runtime/CDuiActionRunner.h"
#include "framework/runtime/CDuiOSInfo.h"
#include "framework/runtime/CDuiHandlerRegistry.h"
#include "framework/runtime/CDuiDialogRegistry.h"
#include "framework/objects/CControlBase.h"
#include "framework/windows/CDlgBase.h"
#include "framework/windows/CDlgPopup.h"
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
#include <atomic>
#include <cstdarg>
#include <cwchar>
#include <memory>
#include <string>
#include <gdiplus.h>

namespace {

DuiSystem* g_pDuiSystem = nullptr;
// Set while an instance is being destroyed, and for good after the program's last release:
// a call that comes in then (a task dropped by the dying task thread, say) must not build
// a framework that nobody will release.
std::atomic<bool> g_bReleasing { false };
std::atomic<bool> g_bClosed { false };

IDuiLoadCallback* g_pLoadCallback = nullptr;

// Library file names the "api" entries may replace; the rich edit control reads two of them.
CString g_strDwmApiFile = L"dwmapi.dll";
CString g_strMsftEditFile = L"msftedit.dll";
CString g_strRichEdit20File = L"riched20.dll";

const UINT g_uApplicationMessage = ::RegisterWindowMessageW(L"##DUIKIT_APPLICATION##");

const WCHAR kZhTwFace[] = L"\u5FAE\u8EDF\u6B63\u9ED1\u9AD4";

// How many controls deep an object lies in its window (itself included), counted no
// further than the bound, so that the walk itself stays short.
int NestingDepth(CDuiObject* pObject)
{
    int nDepth = 0;
    for (; pObject && pObject->IsClass(L"control") && nDepth < DuiSystem::kMaxControlNesting;
         pObject = static_cast<CControlBase*>(pObject)->GetParent())
        ++nDepth;
    return nDepth;
}

} // namespace

// construction

DuiSystem::DuiSystem(HINSTANCE hInst, IDuiLoadCallback* pCallback, LANGID wLangID, CString strResourceFile,
    UINT uAppID, UINT nIDTemplate, CString strStyle)
{
    Construct(CString(), hInst, pCallback, wLangID, strResourceFile, uAppID, nIDTemplate, strStyle);
}

DuiSystem::DuiSystem(CString strVariant, HINSTANCE hInst, IDuiLoadCallback* pCallback, LANGID wLangID,
    CString strResourceFile, UINT uAppID, UINT nIDTemplate, CString strStyle)
{
    Construct(strVariant, hInst, pCallback, wLangID, strResourceFile, uAppID, nIDTemplate, strStyle);
}

void DuiSystem::Construct(CString strVariant, HINSTANCE hInst, IDuiLoadCallback* pCallback, LANGID wLangID,
    CString strResourceFile, UINT uAppID, UINT nIDTemplate, CString strStyle)
{
    g_pDuiSystem = this;
    g_bClosed = false;

    m_hInst = hInst;
    m_uAppID = uAppID;
    m_wLangID = wLangID;
    m_faceDefault = DuiFontFace::WithOwnText(GetDefaultFont(CString()));
    g_pLoadCallback = pCallback;
    CDuiDialogRegistry::OfferDefaultTemplateId(nIDTemplate);
    m_package.SetCurrentStyle(strStyle);
    m_package.SetSource(hInst, strResourceFile, strVariant);

    Init();
    RegisterControlFactories();
}

BOOL DuiSystem::EnsureComInitialised()
{
    DuiSystem* pSystem = g_pDuiSystem;
    if (!pSystem || ::GetCurrentThreadId() != pSystem->m_dwUIThreadId)
        return FALSE;
    if (!pSystem->m_bComTried) {
        // Tried once: a failure is reported once, and a thread whose apartment someone
        // else chose keeps it.
        pSystem->m_bComTried = true;
        pSystem->m_bComInitialised = SUCCEEDED(::CoInitialize(nullptr));
        if (!pSystem->m_bComInitialised)
            LogEvent(LOG_LEVEL_ERROR, L"CoInitialize failed");
    }
    return pSystem->m_bComInitialised;
}

void DuiSystem::Init()
{
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, nullptr);
    // Font sizes are scaled while the package is read: start from the screen's own DPI,
    // not from whatever an earlier package forced. A "dpiAware" entry of the package reads
    // it again with what it forces (SetDpiAware), so the DPI is in force once it is read.
    DuiInitDpi(0, 0);
    LoadResource();
    InitLog();
    int nDpiX = 96, nDpiY = 96;
    DuiGetDpi(nDpiX, nDpiY);
    LogEvent(LOG_LEVEL_DEBUG, L"DPI: dpiAwareType=%d, dpix=%d, dpiy=%d", m_nDpiAwareType, nDpiX, nDpiY);
    m_TaskRunner.StartOnFirstTask(THREAD_PRIORITY_NORMAL);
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
    m_package.ClearTables();
    m_package.CloseArchive();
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
    if (!g_pDuiSystem && !g_bReleasing && !g_bClosed)
        new DuiSystem(nullptr, nullptr, 0, CString(), 0, 0, CString());
    return g_pDuiSystem;
}

void DuiSystem::Release()
{
    if (!g_pDuiSystem)
        return;
    // Over the whole delete: the task thread stops in the destructor's body, and the
    // members (its last dropped tasks) go after it. Release is the one place that deletes.
    const bool bWasReleasing = g_bReleasing;
    g_bReleasing = true;
    delete g_pDuiSystem;
    g_pDuiSystem = nullptr;
    g_bReleasing = bWasReleasing;
}

void DuiSystem::ReleaseForGood()
{
    g_bClosed = true;
    Release();
}

void DuiSystem::DeleteAllDialogsAndHandlers()
{
    DeleteHandlers();
    DeleteDialogs();
}

void DuiSystem::DeleteDialogs()
{
    m_dialogs.DeleteAll();
}

// Handlers go before the dialogs, out of reach first: destroying a dialog's window deactivates
// it, and a control that reports then (or while it is deleted) must find no handler at all,
// never a freed one.
void DuiSystem::DeleteHandlers()
{
    for (CDuiHandler* pHandler : m_handlers.DetachAll())
        delete pHandler;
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

BOOL DuiSystem::SendToRunningInstance(UINT uMsg, UINT uAppID, LPARAM lParam, CString strKey, CString strCommand)
{
    CHandOverRecord record;
    record.Build(strKey, uMsg, uAppID, static_cast<INT32>(lParam), strCommand);
    return record.Publish(uAppID, g_uApplicationMessage);
}

// attributes: the tables

CString DuiSystem::GetConfig(CString strName)
{
    return m_package.GetConfig(strName);
}

CString DuiSystem::GetString(CString strName)
{
    return m_package.GetString(strName);
}

CString DuiSystem::GetSkin(CString strName)
{
    return m_package.GetSkin(strName);
}

CString DuiSystem::GetXmlFile(CString strName)
{
    return m_package.GetXmlFile(strName);
}

DuiFontInfo* DuiSystem::GetFont(CString strName)
{
    return m_package.GetFont(strName);
}

void DuiSystem::ExpandString(CString& strText)
{
    m_package.ExpandString(strText);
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

// operations: the skin package

BOOL DuiSystem::LoadResource()
{
    return m_package.LoadResource();
}

BOOL DuiSystem::LoadResourceXml(CString strStyle, CString strResFile)
{
    return m_package.LoadResourceXml(strStyle, strResFile);
}

BOOL DuiSystem::LoadXmlFile(DuiXmlDoc& xmlDoc, CString strFileName)
{
    return m_package.LoadXmlFile(xmlDoc, strFileName);
}

BYTE* DuiSystem::LoadZipFile(CString strFile, DWORD& dwSize)
{
    return m_package.LoadZipFile(strFile, dwSize);
}

BOOL DuiSystem::GetMemFile(CString strName, MemFileInfo& info)
{
    return m_package.GetMemFile(strName, info);
}

void DuiSystem::SetMemFile(CString strName, const MemFileInfo& info)
{
    m_package.SetMemFile(strName, info);
}

BOOL DuiSystem::LoadFileToBuffer(CString strFile, std::vector<BYTE>& buffer)
{
    return m_package.LoadFileToBuffer(strFile, buffer);
}

// the skin package's questions

CString DuiSystem::GetSkinRoot()
{
    return GetRootPath();
}

CString DuiSystem::GetSkinLanguage()
{
    return GetLanguage();
}

CString DuiSystem::GetSkinDefaultFont(const CString& strFont)
{
    return GetDefaultFont(strFont);
}

BOOL DuiSystem::AcceptsOSCondition(const CString& strCondition)
{
    return CheckOSCondition(strCondition);
}

void DuiSystem::OnDpiAwareEntry(int nType, int nDpiX, int nDpiY)
{
    SetDpiAware(nType, nDpiX, nDpiY);
}

void DuiSystem::OnApiEntry(const CString& strName, const CString& strFile)
{
    if (strName == L"dwmapi")
        g_strDwmApiFile = strFile;
    else if (strName == L"msftedit")
        g_strMsftEditFile = strFile;
    else if (strName == L"riched20")
        g_strRichEdit20File = strFile;
    else if (g_pLoadCallback)
        g_pLoadCallback->OnLoadValue(strName, strFile);
}

void DuiSystem::OnSkinError(const CString& strMessage)
{
    LogEvent(LOG_LEVEL_ERROR, L"%s", strMessage.GetString());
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
    CString strStyle = m_package.GetCurrentStyle();
    if (strStyle.IsEmpty())
        strStyle = L"default";
    int nX = 96, nY = 96;
    DuiGetDpi(nX, nY);
    if (nX >= 192)
        strStyle += L"4x";
    else if (nX >= 168)
        strStyle += L"3x";
    else if (nX >= 144)
        strStyle += L"2x";
    else if (nX >= 120)
        strStyle += L"1x";
    m_package.SetCurrentStyle(strStyle);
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
    return m_package.LoadImageFile(strFileName, bUseIcm, pImage);
}

BOOL DuiSystem::LoadImageBytes(const CString& strFileName, std::vector<BYTE>& buffer)
{
    return m_package.LoadImageBytes(strFileName, buffer);
}

// Bitmaps and icons are made from the kept picture: the file is decoded and charged once,
// under the one key its pictures have, however often it is asked for.
BOOL DuiSystem::LoadBitmapFile(CString strFileName, CBitmap& bitmap, CSize& size)
{
    size = CSize(0, 0);
    const std::shared_ptr<Gdiplus::Image> pPicture = m_package.ShareImageFile(strFileName, FALSE);
    return pPicture && LoadBitmapFromImage(*pPicture, bitmap, size);
}

BOOL DuiSystem::LoadIconFile(CString strFileName, HICON& hIcon)
{
    hIcon = nullptr;
    const std::shared_ptr<Gdiplus::Image> pPicture = m_package.ShareImageFile(strFileName, FALSE);
    return pPicture && LoadIconFromImage(*pPicture, hIcon);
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
    m_mapFactoryOfTag.clear();
}

CControlBase* DuiSystem::CreateControlByName(LPCTSTR lpszName, HWND hWnd, CDuiObject* pParentObject)
{
    if (!lpszName || !*lpszName)
        return nullptr;
    // Every element of a skin becomes a control here, below the one that loads it: a
    // damaged or hostile skin nested thousands of levels deep stops at a fixed depth, its
    // deeper elements skipped as a whole, before it can exhaust the stack.
    if (NestingDepth(pParentObject) >= kMaxControlNesting) {
        LogEvent(LOG_LEVEL_ERROR, L"DuiSystem::CreateControlByName %s skipped, controls nested deeper than %d levels",
            lpszName, kMaxControlNesting);
        return nullptr;
    }
    // A record answers by the tag: the one that built a tag before is asked first, so that a
    // panel of thousands of one kind of control does not ask the records before it for each.
    // The records before it refused that tag, so the control is the one the walk in order
    // gives; should it refuse this time (a control it could not make), the others are asked
    // in order and the one that builds the tag is asked first from then on.
    DuiSystem* pSystem = Instance();
    if (!pSystem)
        return nullptr;
    const auto itKnown = pSystem->m_mapFactoryOfTag.find(lpszName);
    DuiControlFactory* const pKnown = itKnown != pSystem->m_mapFactoryOfTag.end() ? itKnown->second : nullptr;
    if (pKnown && pKnown->pfnCreateControl) {
        if (CControlBase* pControl = pKnown->pfnCreateControl(lpszName, hWnd, pParentObject))
            return pControl;
    }
    for (DuiControlFactory* pFactory : pSystem->m_vecControlFactory) {
        if (!pFactory->pfnCreateControl || pFactory == pKnown)
            continue;
        if (CControlBase* pControl = pFactory->pfnCreateControl(lpszName, hWnd, pParentObject)) {
            // Looked up again: a control made here may have added records and so cleared it.
            pSystem->m_mapFactoryOfTag[lpszName] = pFactory;
            return pControl;
        }
    }
    // The caller skips the element; the log says which one, so a skin mistake can be found.
    LogEvent(LOG_LEVEL_ERROR, L"DuiSystem::CreateControlByName %s failed, no control of this name", lpszName);
    return nullptr;
}

void DuiSystem::ReleaseControlFactories()
{
    std::vector<DuiControlFactory*> factories;
    factories.swap(m_vecControlFactory);
    m_mapFactoryOfTag.clear();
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
    } else if (pDuiObject->IsClass(L"popup")) {
        pControl = static_cast<CDlgPopup*>(pDuiObject)->GetControl(uControlID);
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
    // A handler registered on a popup by name finds the popup's controls.
    if (pDuiObject->IsClass(L"popup"))
        return static_cast<CDlgPopup*>(pDuiObject)->GetControlByName(strControlName);
    if (pDuiObject->IsClass(L"control"))
        return static_cast<CControlBase*>(pDuiObject)->GetControl(strControlName);
    return nullptr;
}

CControlBase* DuiSystem::GetControlFromDuiDialog(UINT uControlID)
{
    DuiSystem* pSystem = Instance();
    return pSystem ? pSystem->m_dialogs.FindControl(uControlID) : nullptr;
}

// operations: dialogs

CDlgBase* DuiSystem::CreateDuiDialog(LPCTSTR lpszXmlTemplate, CDuiObject* pParentObject, CString strName,
    BOOL bModal, UINT nIDTemplate, BOOL bAdd)
{
    // No dialog is made once the framework is released at the end of a run.
    DuiSystem* pSystem = Instance();
    if (!pSystem)
        return nullptr;
    // XML text itself, a template name of the table, or a file name (".xml") with or
    // without its "xml:" prefix. XML text is copied once, into the dialog that keeps it:
    // a large dialog's text costs a fresh allocation for every copy.
    CString strXmlContent;
    CString strXmlFile;
    if (lpszXmlTemplate && std::wcsncmp(lpszXmlTemplate, L"<?xml", 5) == 0) {
        strXmlContent = lpszXmlTemplate;
    } else {
        const CString strTemplate(lpszXmlTemplate);
        if (strTemplate.Find(L".xml") < 0)
            strXmlFile = pSystem->GetXmlFile(strTemplate);
        else
            strXmlFile = strTemplate.Find(L":") < 0 ? L"xml:" + strTemplate : strTemplate;
    }
    return pSystem->m_dialogs.Create(strXmlFile, std::move(strXmlContent), pParentObject, strName, bModal,
        nIDTemplate, bAdd);
}

int DuiSystem::ShowDuiDialog(LPCTSTR lpszXmlTemplate, CDuiObject* pParentObject, CString strName, BOOL bModal)
{
    CDlgBase* pDialog = CreateDuiDialog(lpszXmlTemplate, pParentObject, strName, bModal, 0, TRUE);
    DuiSystem* pSystem = pDialog ? Instance() : nullptr;
    return pSystem ? pSystem->m_dialogs.Show(pDialog, bModal) : 0;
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
    DuiSystem* pSystem = Instance();
    if (!pDuiObject || !pDuiHandler || !pSystem)
        return FALSE;
    // Listed as serving the object's dialog: should another handler take its place there,
    // it still goes when that dialog does.
    pSystem->m_handlers.Add(pDuiHandler, pDuiObject);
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
    m_vecTasksForUI.push_back({ pTask, pTaskRunner });
    ::SendMessageW(hWnd, DuiKit::kMsgUITask, reinterpret_cast<WPARAM>(pTask), reinterpret_cast<LPARAM>(pTaskRunner));
    // A dialog that went before it took the task leaves the reference here.
    CTaskRunner* pUntaken = nullptr;
    if (TakeTaskForUI(reinterpret_cast<WPARAM>(pTask), reinterpret_cast<LPARAM>(pTaskRunner), pUntaken))
        pTask->Release();
    return TRUE;
}

DuiKit::IBaseTask* DuiSystem::TakeTaskForUI(WPARAM wParam, LPARAM lParam, CTaskRunner*& pTaskRunner)
{
    // Compared as numbers: nothing the message names is touched before it is found here.
    for (auto it = m_vecTasksForUI.begin(); it != m_vecTasksForUI.end(); ++it) {
        if (reinterpret_cast<WPARAM>(it->pTask) == wParam && reinterpret_cast<LPARAM>(it->pTaskRunner) == lParam) {
            DuiKit::IBaseTask* pTask = it->pTask;
            pTaskRunner = it->pTaskRunner;
            m_vecTasksForUI.erase(it);
            return pTask;
        }
    }
    pTaskRunner = nullptr;
    return nullptr;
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
