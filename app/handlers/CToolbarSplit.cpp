/*
 * Handles the split-screen toolbar. A click on a numbered split button rebuilds the panel
 * layout_full from layout_split_NN and marks that button selected; the quote module's layout
 * settings are saved before the rebuild and loaded after it. Other buttons reset the panel's
 * layouts or open the save and load custom-view dialogs. OnInit enables the custom button when one
 * of the account's custom-view files holds a splitXml string. The selected split is kept per
 * account in a small JSON file under USER\SCR, and RunOnPanel runs a click through a short-lived
 * handler registered on a panel.
 */
#include "app/handlers/CToolbarSplit.h"
#include "app/handlers/HandlerMessageLog.h"
#include "app/CViewModeFile.h"
#include "app/CZeloApp.h"
#include "framework/DuiDefines.h"
#include "framework/controls/CDuiButton.h"
#include "framework/controls/CDuiLayout.h"
#include "framework/objects/CDuiPanel.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"
#include "modules/common/CAccountFileName.h"
#include "platform/CHandle.h"
#include "platform/CWinApp.h"
#include "service/QRN.h"
#include "service/ServiceJson.h"
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <memory>
#include <string>

namespace {

const wchar_t kSplitButtonPrefix[] = L"toolbar.split.";
const int kSplitCount = 10;
const int kCustomViewCount = 5;
// Both files are a few dozen bytes; anything far larger is not one of them.
const DWORD kMaxFileBytes = 1024 * 1024;

CString ScreenFolder()
{
    return CZeloApp::GetProgramFolder() + L"\\USER\\SCR\\";
}

CString AccountPart()
{
    return CViewModeFile::SafeFileNamePart(QRN::g_qrnInfo.uid);
}

bool ReadWhole(const CString& strPath, std::string& strData)
{
    CHandle file(::CreateFileW(strPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
        nullptr));
    if (!file.IsValid())
        return false;
    LARGE_INTEGER size {};
    // Files larger than kMaxFileBytes are refused before any buffer is allocated.
    if (!::GetFileSizeEx(file, &size) || size.QuadPart > kMaxFileBytes)
        return false;
    strData.assign(static_cast<size_t>(size.QuadPart), '\0');
    DWORD dwRead = 0;
    // An empty file succeeds with empty data; otherwise one read call must return every byte.
    return strData.empty()
        || (::ReadFile(file, &strData[0], static_cast<DWORD>(strData.size()), &dwRead, nullptr) && dwRead == strData.size());
}

// The file is written beside the target and then moved over it, so a crash leaves either
// the old file or the new one.
bool ReplaceWhole(const CString& strPath, const char* pData, size_t nLength)
{
    CString strTemp;
    // The process id in the name keeps two running instances apart, so they never share one
    // temporary file.
    strTemp.Format(L"%s.%lu.tmp", strPath.GetString(), ::GetCurrentProcessId());
    bool bWritten = false;
    {
        CHandle file(::CreateFileW(strTemp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD dwWritten = 0;
        // The data is flushed before the move, so it is on disk before it replaces the target.
        bWritten = file.IsValid() && ::WriteFile(file, pData, static_cast<DWORD>(nLength), &dwWritten, nullptr)
            && dwWritten == nLength && ::FlushFileBuffers(file);
    }
    // On any failure the temporary file is deleted and the target is left as it was.
    if (bWritten && ::MoveFileExW(strTemp, strPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    ::DeleteFileW(strTemp);
    return false;
}

bool ReadJsonObject(const CString& strPath, rapidjson::Document& doc)
{
    std::string strData;
    if (!ReadWhole(strPath, strData))
        return false;
    // Only a JSON object counts; an array or a scalar at the top fails the read.
    return ParseBoundedJson(doc, strData.c_str(), strData.size()) && doc.IsObject();
}

bool IsSplitButtonName(const CString& strButtonName)
{
    return !CToolbarSplit::SplitXmlOf(strButtonName).IsEmpty();
}

} // namespace

// construction

CToolbarSplit::CToolbarSplit() = default;

CToolbarSplit::~CToolbarSplit() = default;

// attributes

CString CToolbarSplit::SplitXmlOf(const CString& strButtonName)
{
    // Example: toolbar.split.03 maps to layout_split_03. toolbar.split.3 and toolbar.split.11 map
    // to nothing, because only the two-digit numbers 01 to 10 are built.
    for (int n = 1; n <= kSplitCount; ++n) {
        CString strButton;
        strButton.Format(L"%s%02d", kSplitButtonPrefix, n);
        if (strButton == strButtonName) {
            CString strXml;
            strXml.Format(L"layout_split_%02d", n);
            return strXml;
        }
    }
    return CString();
}

CString CToolbarSplit::SplitStateFile()
{
    return ScreenFolder() + AccountPart() + L"_toolbar_split.json";
}

CString CToolbarSplit::CustomViewFile(int n)
{
    // Named as the quote module names it; an account it keeps no custom views for has none.
    const CString strFile = CAccountFileName::CustomViewFile(QRN::g_qrnInfo.uid, n);
    // An empty name stays empty instead of becoming the bare folder, so callers can tell a missing
    // view from a present one.
    return strFile.IsEmpty() ? strFile : ScreenFolder() + strFile;
}

// operations

BOOL CToolbarSplit::LoadSplitPage(CString strButtonName, CString strSplitXml)
{
    CControlBase* pOwner = GetOwnerControl();
    CDlgBase* pDialog = pOwner ? pOwner->GetParentDialog(TRUE) : nullptr;
    auto* pPanel = pDialog ? dynamic_cast<CDuiPanel*>(pDialog->GetControl(L"layout_full")) : nullptr;
    CZeloApp* pApp = CZeloApp::GetApp();
    const CZeloModuleHost::QuoteEntries* pQuote = pApp ? &pApp->GetModuleHost().Quote() : nullptr;
    // Either quote-module hook may be absent, and each call is skipped then.
    if (pPanel && pQuote && pQuote->SaveLayoutSetting)
        pQuote->SaveLayoutSetting(pPanel);
    // With no panel or a failed split, the error box appears and no button changes.
    if (!pPanel || !pPanel->SplitToTabs(strSplitXml, CString())) {
        AfxMessageBox(L"ERROR: load split page failed.", 0, 0);
        return FALSE;
    }
    if (pQuote && pQuote->LoadLayoutSetting)
        pQuote->LoadLayoutSetting(pPanel);
    SelectButton(strButtonName);
    // pDialog is not null here, because pPanel was found through it.
    if (auto* pCustom = dynamic_cast<CDuiButton*>(pDialog->GetControl(L"toolbar.split.custom")))
        pCustom->SetAttribute(L"skin", L"IDB_SPLIT_CUSTOM", FALSE);
    return TRUE;
}

bool CToolbarSplit::SaveSelectedSplit(CControlBase* pToolbar)
{
    CString strSelected;
    if (pToolbar) {
        // The first selected button child wins. With none, the name is empty and SaveSplitJson
        // refuses it.
        for (CControlBase* pChild : pToolbar->GetControls()) {
            auto* pButton = wcscmp(pChild->GetClassName(), L"button") == 0 ? static_cast<CDuiButton*>(pChild) : nullptr;
            if (pButton && pButton->IsSelected()) {
                strSelected = pButton->GetName();
                break;
            }
        }
    }
    return SaveSplitJson(CStringA(strSelected));
}

bool CToolbarSplit::SaveSplitJson(const CStringA& strButtonName)
{
    // Only the ten split names are stored, so reset, save or custom never become the remembered
    // choice.
    if (!IsSplitButtonName(CString(strButtonName)))
        return false;
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("button_name");
    // Example result, pretty-printed: {"button_name": "toolbar.split.03"}.
    writer.String(strButtonName.GetString(), static_cast<rapidjson::SizeType>(strButtonName.GetLength()));
    writer.EndObject();

    // CreateDirectoryW makes one level only, so USER is made before USER\SCR; the results are not
    // checked.
    const CString strUser = CZeloApp::GetProgramFolder() + L"\\USER";
    ::CreateDirectoryW(strUser, nullptr);
    ::CreateDirectoryW(strUser + L"\\SCR", nullptr);
    return ReplaceWhole(SplitStateFile(), buffer.GetString(), buffer.GetSize());
}

bool CToolbarSplit::LoadSplitJson(CString& strButtonName)
{
    rapidjson::Document doc;
    // On every failure, strButtonName is left untouched and false is returned.
    if (!ReadJsonObject(SplitStateFile(), doc))
        return false;
    const auto it = doc.FindMember("button_name");
    if (it == doc.MemberEnd() || !it->value.IsString())
        return false;
    // The known names are plain ASCII, so any other text fails the check below.
    const CString strName(CStringA(it->value.GetString(), static_cast<int>(it->value.GetStringLength())));
    if (!IsSplitButtonName(strName))
        return false;
    strButtonName = strName;
    return true;
}

LONG CToolbarSplit::RunOnPanel(CDuiPanel* pPanel, UINT uID, const CString& strButtonName)
{
    if (!pPanel)
        return 0;
    std::unique_ptr<CToolbarSplit> pSplit(new CToolbarSplit);
    // Declared after pSplit, so its destructor runs first and detaches the handler before the
    // unique_ptr deletes it.
    struct Displace
    {
        CDuiPanel* pPanel;
        CDuiHandler* pHandler;
        CDuiHandler* pDisplaced;
        // The split may have given the panel a handler of the new content, which stays;
        // else the panel gets back the handler ours displaced.
        ~Displace()
        {
            pPanel->DetachHandler(pHandler);
            if (pDisplaced && !pPanel->GetDuiHandler())
                pPanel->RegisterHandler(pDisplaced);
        }
    } displace { pPanel, pSplit.get(), pPanel->GetDuiHandler() };
    pPanel->RegisterHandler(pSplit.get());
    // The click is handled as if it came from the named button. For a split name, the result is
    // LoadSplitPage's TRUE or FALSE.
    return pSplit->OnDuiMessage(uID, strButtonName, DuiKit::kNotifyClick, 0, 0);
}

// overridables

void CToolbarSplit::OnInit()
{
    // The custom button keeps its state from the layout unless a custom view exists.
    if (!HasCustomView())
        return;
    CControlBase* pOwner = GetOwnerControl();
    if (auto* pCustom = dynamic_cast<CDuiButton*>(pOwner ? pOwner->GetControl(L"toolbar.split.custom") : nullptr)) {
        pCustom->SetDisable(FALSE);
        pCustom->SetTipText(L"自訂模式");
    }
}

LONG CToolbarSplit::OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // The base handler sees every message first, and any non-zero result from it ends the handling
    // here.
    if (const LONG lResult = CDuiHandler::OnDuiMessage(uID, strName, uMsg, wParam, lParam))
        return lResult;
    LogHandlerMessage(L"CToolbarSplit", uID, strName, uMsg, wParam, lParam);
    if (uMsg != DuiKit::kNotifyClick)
        return 0;
    const CString strSplitXml = SplitXmlOf(strName);
    // A split click returns LoadSplitPage's result, which is 0 when the split failed.
    if (!strSplitXml.IsEmpty())
        return LoadSplitPage(strName, strSplitXml);
    if (strName == L"toolbar.split.reset")
        ResetLayout();
    else if (strName == L"toolbar.split.save")
        SaveCustomView();
    else if (strName == L"toolbar.split.custom")
        LoadCustomView();
    else
        return 0;
    return 1;
}

// implementation

CControlBase* CToolbarSplit::GetOwnerControl() const
{
    // Null when the handler serves something other than a control; every caller in this class
    // checks for that.
    return (m_pDuiObject && m_pDuiObject->IsClass(L"control")) ? static_cast<CControlBase*>(m_pDuiObject) : nullptr;
}

void CToolbarSplit::SelectButton(const CString& strButtonName)
{
    CControlBase* pOwner = GetOwnerControl();
    if (!pOwner)
        return;
    for (CControlBase* pChild : pOwner->GetControls()) {
        // Only the button with the given name ends up selected and every other button child is
        // cleared, so a name with no match clears them all.
        if (wcscmp(pChild->GetClassName(), L"button") == 0)
            static_cast<CDuiButton*>(pChild)->SetSelected(pChild->GetName() == strButtonName);
    }
}

void CToolbarSplit::ResetLayout()
{
    // Nothing changes unless the user confirms.
    if (CDlgBase::DuiMessageBox(nullptr, L"還原預設視窗大小", L"訊息通知", MB_OKCANCEL) != IDOK)
        return;
    CControlBase* pOwner = GetOwnerControl();
    CDlgBase* pDialog = pOwner ? pOwner->GetParentDialog(TRUE) : nullptr;
    CControlBase* pPanel = pDialog ? pDialog->GetControl(L"layout_full") : nullptr;
    if (!pPanel)
        return;
    for (CControlBase* pChild : pPanel->GetControls()) {
        if (wcscmp(pChild->GetClassName(), L"layout") == 0)
            static_cast<CDuiLayout*>(pChild)->LayoutDivs();
    }
}

void CToolbarSplit::SaveCustomView()
{
    CDlgBase* pDialog = DuiSystem::CreateDuiDialog(L"dlg_saveCustomView", m_pDuiObject, CString(), TRUE, 0, TRUE);
    if (!pDialog)
        return;
    CZeloApp* pApp = CZeloApp::GetApp();
    const auto pfnGetHandler = pApp ? pApp->GetModuleHost().Quote().GetPanelHandler : nullptr;
    // The save dialog's handler comes from the quote module, and without one the dialog runs with
    // none registered.
    CDuiHandler* pHandler = pfnGetHandler ? pfnGetHandler(nullptr, L"DuiHandlerSaveCustomView") : nullptr;
    if (pHandler)
        DuiSystem::RegisterDuiHandler(pDialog, pHandler, CString(), TRUE);
    pDialog->DoModal();
    // The module's handler goes with the dialog it served.
    DuiSystem::Instance()->RemoveDuiDialog(pDialog);
}

void CToolbarSplit::LoadCustomView()
{
    DuiSystem::ShowDuiDialog(L"dlg_loadCustomView", m_pDuiObject, CString(), TRUE);
}

bool CToolbarSplit::HasCustomView()
{
    for (int n = 1; n <= kCustomViewCount; ++n) {
        rapidjson::Document doc;
        // A slot with no file name cannot be opened, so it is skipped like a missing or unreadable
        // file.
        if (!ReadJsonObject(CustomViewFile(n), doc))
            continue;
        const auto it = doc.FindMember("splitXml");
        // The first file that holds a splitXml string is enough.
        if (it != doc.MemberEnd() && it->value.IsString())
            return true;
    }
    return false;
}
