/*
 * Runs the program's main window, whose messages all pass the message ledger's screening first.
 * Its private numbers are then handled in DefWindowProc and HandleModuleMessage or offered to the
 * modules. Order records that arrive by address are either handed over to the modules or kept in
 * m_vecPendingRecords, and this window deletes each of them at most once. Addresses of controls
 * and dialogs carried by messages are checked against the open dialogs before use. The title
 * targets are process-wide references that outlast any one main window. The window also places the
 * quote detail dialog next to its anchor and steps a price field by the tick that CPriceStepTables
 * gives for the product's class.
 */
#include "app/CZeloMainDlg.h"
#include "app/CControlRef.h"
#include "app/CMessageLedger.h"
#include "app/CPriceStepTables.h"
#include "app/CZeloApp.h"
#include "app/CZeloModuleHost.h"
#include "app/handlers/CDialogPrice.h"
#include "app/handlers/CZeloMainHandler.h"
#include "app/res/resource.h"
#include "framework/DuiDefines.h"
#include "framework/controls/CDuiNativeWnd.h"
#include "framework/objects/CControlBaseFont.h"
#include "framework/objects/CDuiPanel.h"
#include "framework/runtime/DuiSystem.h"
#include "modules/common/ZeloOrderRecord.h"
#include "platform/CWinApp.h"
#include <algorithm>
#include <iterator>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>

namespace {

// Process-wide state of the main window (one each, whichever window is the main one). The
// title targets are kept by their dialog and name and looked up when a title comes: the
// dialog that holds one may close long before the main window does.
bool g_bOrderBarRequested = false;
// Set by MsgSetTitleTargetA and MsgSetTitleTargetB; MsgTitleA writes into A and MsgTitleB into B;
// the destructor resets both.
CControlRef g_titleTargetA;
CControlRef g_titleTargetB;

const wchar_t kNoticeTitle[] = L"訊息通知";
// Pixel sizes of the quote detail dialog: the futures and options form is narrower, and both forms
// share the height; GetQuotesDetailRect places the dialog by them.
const int kQuotesDetailWidth = 800;
const int kFOQuotesDetailWidth = 404;
const int kQuotesDetailHeight = 420;
// Prices are stepped in ten-thousandths of a unit in 64 bits; beyond this the product with
// 100000 would not fit.
const double kMaxSteppedPrice = 1e13;

// A text a module hands over by pointer; none is an empty text.
CString TextOf(UINT_PTR nText)
{
    // The address is read as a wide string and copied into the returned CString, so the module's
    // buffer is not kept.
    const wchar_t* pszText = reinterpret_cast<const wchar_t*>(nText);
    return pszText ? CString(pszText) : CString();
}

CControlBaseFont* TitleControl(const CControlRef& target)
{
    // Null when the control has gone or is not a font control.
    return dynamic_cast<CControlBaseFont*>(target.Get());
}

// A module names the control by its address, which is taken only when an open dialog holds
// a control there; none clears the target.
void SetTitleTarget(CControlRef& target, WPARAM wParam, LPCTSTR lpszMessage)
{
    // Looked up by address among the controls of open dialogs; wParam 0 clears the target without
    // a log line.
    target = CControlRef::Find(reinterpret_cast<const void*>(wParam));
    if (wParam && target.IsEmpty())
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"CZeloMainDlg: %s names no control of an open dialog", lpszMessage);
}

void SetTargetTitle(const CControlRef& target, WPARAM wParam, LPCTSTR lpszMessage)
{
    // An unset target takes no title at all; a set target whose control has gone is logged and the
    // text is dropped.
    if (target.IsEmpty())
        return;
    if (CControlBaseFont* pTarget = TitleControl(target))
        pTarget->SetControlTitle(TextOf(wParam));
    else
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"CZeloMainDlg: the title target %s of %s has gone; the title is dropped",
            target.Describe().GetString(), lpszMessage);
}

bool IsOneOf(const CString& strValue, std::initializer_list<const wchar_t*> values)
{
    // Each value is compared whole and case-sensitively.
    return std::any_of(values.begin(), values.end(), [&strValue](const wchar_t* pszValue) {
        return strValue == pszValue;
    });
}

CString FuturesClass(const CString& strPlainCode)
{
    // Example: "MTXF1" gives "MTX" and "TXF1" gives "TX"; a class that is not listed becomes
    // "Default".
    const CString strClass = strPlainCode.Find(L"MTX") == 0 ? strPlainCode.Left(3) : strPlainCode.Left(2);
    const bool bKnown = IsOneOf(strClass, { L"TX", L"TE", L"TF", L"MTX", L"T5", L"GT", L"XI", L"TJ", L"GB", L"RT",
        L"RH", L"GD", L"TG", L"SP", L"UD", L"XE", L"XJ", L"XB", L"XA", L"I5" });
    return bKnown ? strClass : CString(L"Default");
}

CString OptionsClass(const CString& strPlainCode)
{
    // Example: "TXO18000" gives "TXO"; a class that is not listed becomes "Default".
    const CString strClass = strPlainCode.Left(3);
    const bool bKnown = IsOneOf(strClass, { L"TXO", L"TEO", L"TFO", L"XIO", L"GTO", L"TGO", L"RTO", L"RHO" });
    return bKnown ? strClass : CString(L"Default");
}

LPCTSTR PriceFormat(int nTick)
{
    // nTick is in ten-thousandths of a unit, and the format shows just enough decimals for one
    // tick. Example: 1000 (0.1) gives "%.1f", 500 (0.05) gives "%.2f", and 5 gives "%.4f".
    if (nTick >= 1000)
        return nTick % 1000 == 0 ? L"%.1f" : L"%.2f";
    if (nTick >= 100)
        return nTick % 100 == 0 ? L"%.2f" : L"%.3f";
    if (nTick >= 10)
        return nTick % 10 == 0 ? L"%.3f" : L"%.4f";
    return L"%.4f";
}

} // namespace

BEGIN_MESSAGE_MAP(CZeloMainDlg, CZeloDlg)
    ON_MESSAGE(DuiKit::kMsgTrayIcon, OnTrayNotify)
    ON_WM_MOUSEMOVE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

// construction

CZeloMainDlg::CZeloMainDlg() : CZeloDlg(IDD_KESTRAVA_DIALOG, nullptr)
{
}

CZeloMainDlg::~CZeloMainDlg()
{
    CMessageLedger::Unguard(m_hGuarded);
    // Records still pending were never handed over to a module, so they are this window's to
    // delete.
    for (ZeloOrderRecord* pRecord : m_vecPendingRecords)
        delete pRecord;
    m_vecPendingRecords.clear();
    // The title targets are controls of the dialogs that go with the main window.
    g_titleTargetA.Reset();
    g_titleTargetB.Reset();
    // Modules are finished only on a real exit. A window closed to change view mode leaves them
    // running for the next main window, whose OnInitDialog calls SetAppMainWnd instead of Init.
    if (m_nExitCode != ExitProgram)
        return;
    CZeloModuleHost* pModules = Modules();
    if (!pModules)
        return;
    CWnd* pMainWnd = AfxGetMainWnd();
    if (pModules->Quote().Finish)
        pModules->Quote().Finish(pMainWnd);
    if (pModules->IsTradeLoaded() && pModules->Trade().Finish)
        pModules->Trade().Finish(pMainWnd);
}

BOOL CZeloMainDlg::CreateMainWindow()
{
    DuiSystem* pSystem = DuiSystem::Instance();
    // m_strTemplate must be set before this call. Each main window gets its own handler, kept in
    // m_pHandler for the tray's layout save.
    SetXmlFile(pSystem->GetXmlFile(m_strTemplate));
    pSystem->AddDuiDialog(this);
    m_pHandler = new CZeloMainHandler;
    m_pHandler->SetMainWindow(this);
    DuiSystem::RegisterDuiHandler(this, m_pHandler, CString(), FALSE);
    pSystem->CreateNotifyMsgBox(L"dlg_notifymsg", CString());
    // FALSE when the window cannot be created, which ends RunMainDialog's loop.
    return Create(IDD_KESTRAVA_DIALOG, nullptr);
}

// attributes

bool CZeloMainDlg::IsPrivateMessage(UINT nMessage)
{
    // Asked for every message the window takes: most lie outside the numbers' span.
    if (nMessage < MsgBroadcastA || nMessage > MsgPriceDown)
        return false;
    // Every number listed must lie between MsgBroadcastA and MsgPriceDown; otherwise the span test
    // above reports it as not private.
    static const UINT kPrivate[] = { MsgModuleValueA, MsgModuleValueB, MsgAddPatchNode, MsgAddPatchNodeEnd,
        MsgBroadcastA, MsgBroadcastB, MsgBroadcastC, MsgBroadcastD, MsgBroadcastE, MsgBroadcastF, MsgBroadcastG,
        MsgViewsRefresh, MsgViewRefresh, MsgViewsNoticeA, MsgViewsNoticeB, MsgViewNotice, MsgNews, MsgNothing,
        MsgTitleA, MsgModuleTitle, MsgOpenOrderBar, MsgCloseOrderBar, MsgOrderRecord, MsgOrderBusy, MsgOrderIdle,
        MsgModuleRecord, MsgShowOrderLayout, MsgRestoreFullLayout, MsgChangeFullLayout, MsgMessageBox, MsgErrorBox,
        MsgTitleB, MsgSetTitleTargetA, MsgSetTitleTargetB, MsgStockDetail, MsgFuzzyView, MsgStockProfile,
        MsgFuzzyViewFO, MsgFODetail, MsgPriceUp, MsgPriceDown };
    return std::find(std::begin(kPrivate), std::end(kPrivate), nMessage) != std::end(kPrivate);
}

bool CZeloMainDlg::IsOrderBarRequested()
{
    // Process-wide, so a rebuilt main window sees a request that the window before it set.
    return g_bOrderBarRequested;
}

void CZeloMainDlg::SetOrderBarRequested(bool bRequested)
{
    g_bOrderBarRequested = bRequested;
}

CControlBaseFont* CZeloMainDlg::GetTitleTargetA()
{
    return TitleControl(g_titleTargetA);
}

CControlBaseFont* CZeloMainDlg::GetTitleTargetB()
{
    return TitleControl(g_titleTargetB);
}

// MFC overrides

BOOL CZeloMainDlg::OnInitDialog()
{
    // Before the modules are told of the window: what they post to it from then on is
    // recorded.
    m_hGuarded = m_hWnd;
    // Guarded with the same predicate that WindowProc screens by.
    CMessageLedger::Guard(m_hGuarded, &CZeloMainDlg::IsPrivateMessage);
    if (CZeloModuleHost* pModules = Modules()) {
        CWnd* pMainWnd = AfxGetMainWnd();
        // A rebuilt window only gives the quote module its new window, while the first window
        // initialises the module; the trade module gets the window in both cases.
        if (m_bRebuilt) {
            if (pModules->Quote().SetAppMainWnd)
                pModules->Quote().SetAppMainWnd(pMainWnd);
        } else if (pModules->Quote().Init) {
            pModules->Quote().Init(pMainWnd);
        }
        if (pModules->IsTradeLoaded() && pModules->Trade().SetDlgWnd)
            pModules->Trade().SetDlgWnd(pMainWnd);
    }
    return CZeloDlg::OnInitDialog();
}

// What the ledger still holds for this window will never be taken: it goes with the window.
void CZeloMainDlg::OnDestroy()
{
    // Cleared so that the destructor does not unguard this handle a second time.
    CMessageLedger::Unguard(m_hGuarded);
    m_hGuarded = nullptr;
    CZeloDlg::OnDestroy();
}

LRESULT CZeloMainDlg::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // The window's own numbers carry texts, records and controls by address: one that the
    // program or its modules did not send (another program can post or send any of them) is
    // passed over without a word, whatever loop hands it over, and no module hears it either.
    LRESULT lResult = 0;
    // Screen answers, through lResult, for every message it stops; only the other messages reach
    // the dialog's procedure.
    if (CMessageLedger::Screen(m_hWnd, nMessage, wParam, lParam, &CZeloMainDlg::IsPrivateMessage, lResult))
        return lResult;
    return CZeloDlg::WindowProc(nMessage, wParam, lParam);
}

LRESULT CZeloMainDlg::DefWindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    CZeloModuleHost* pModules = Modules();
    switch (nMessage) {
    // Passed to the modules' window procedures and answered with 1, whatever they do.
    case MsgModuleValueA:
    case MsgModuleValueB:
        if (pModules)
            pModules->PassToWindowProcs(nMessage, wParam, lParam);
        return 1;
    case MsgAddPatchNode:
        // The module hands the text over with the message; the handlers only read it, so
        // it is freed here, once, whether or not any handler wanted it.
        DuiSystem::Instance()->CallDuiHandler(0, L"AddPatchNode", 0, wParam, lParam);
        // Deleted after the handlers have run, so the sender must allocate the text with new and
        // leave it alone once posted.
        delete reinterpret_cast<CStringW*>(wParam);
        return 1;
    case MsgAddPatchNodeEnd:
        DuiSystem::Instance()->CallDuiHandler(0, L"EndPatchNode", 0, wParam, lParam);
        return 1;
    case MsgTitleA:
        // Sets the title, tells the modules with MsgModuleTitle posted through the ledger, then
        // closes an open stock quote detail dialog.
        SetTargetTitle(g_titleTargetA, wParam, L"0x4BA");
        CMessageLedger::Post(m_hWnd, MsgModuleTitle, wParam, lParam);
        CloseQuotesDetail();
        return 1;
    case MsgErrorBox:
        ShowErrorBox(lParam);
        return 1;
    case WM_QUERYENDSESSION:
    case WM_ENDSESSION:
        // Kept before the modules and the default answer hear of it.
        if (auto* pHandler = dynamic_cast<CZeloMainHandler*>(GetDuiHandler()))
            pHandler->OnSessionEnd(nMessage, wParam);
        // A break, not a return: the session message still goes on to the modules and the default
        // processing.
        break;
    default:
        break;
    }

    // A module that serves a message answers for it.
    const OrderRequest request = TakeOrderRequest(nMessage, wParam, pModules);
    // Taken before the modules run, because a module's procedure may destroy this window; *alive
    // then becomes false, and nothing after that touches members.
    const std::shared_ptr<bool> alive = GetAliveToken();
    LRESULT lResult = 0;
    const bool bModuleServed = pModules && pModules->OfferToWindowProcs(nMessage, wParam, lParam, lResult);
    if (!bModuleServed) {
        // A FALSE from HandleModuleMessage, for an unknown number or an idle that leaves orders
        // still busy, goes on to the default processing.
        if (HandleModuleMessage(nMessage, wParam, lParam, request))
            lResult = 1;
        else if (*alive)   // the trade module heard it above: not again
            lResult = DefaultProcessing(nMessage, wParam, lParam, TRUE);
    }
    // The record's way ends here: a record no module heard of is still this window's.
    if (nMessage == MsgOrderRecord && *alive)
        ReleaseOrderRecord(request.pRecord);
    return lResult;
}

CZeloMainDlg::OrderRequest CZeloMainDlg::TakeOrderRequest(UINT nMessage, WPARAM wParam, CZeloModuleHost* pModules)
{
    // Set only for the two order numbers; bChangeLayout is true when the record carries a layout
    // text. If any module has a window procedure, the record leaves m_vecPendingRecords, this
    // window no longer deletes it, and request.pRecord becomes null.
    OrderRequest request;
    if (nMessage != MsgOpenOrderBar && nMessage != MsgOrderRecord)
        return request;
    request.pRecord = reinterpret_cast<ZeloOrderRecord*>(wParam);
    request.bChangeLayout = request.pRecord && !request.pRecord->texts[ZeloOrderRecord::LayoutTextIndex].empty();
    if (request.pRecord && ModulesHearMessages(pModules)) {
        HandOverOrderRecord(request.pRecord);
        request.pRecord = nullptr;
    }
    return request;
}

// the module-message table

BOOL CZeloMainDlg::HandleModuleMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, const OrderRequest& request)
{
    CZeloModuleHost* pModules = Modules();
    switch (nMessage) {
    // Broadcasts go unchanged to each view, while the refresh and notice numbers are renamed to
    // MsgViewRefresh and MsgViewNotice, with lParam 1 for a refresh.
    case MsgBroadcastA:
    case MsgBroadcastB:
    case MsgBroadcastC:
    case MsgBroadcastD:
    case MsgBroadcastE:
    case MsgBroadcastF:
    case MsgBroadcastG:
        PostToViews(nMessage, wParam, lParam);
        return TRUE;
    case MsgViewsRefresh:
        PostToViews(MsgViewRefresh, wParam, 1);
        return TRUE;
    case MsgViewsNoticeA:
    case MsgViewsNoticeB:
        PostToViews(MsgViewNotice, wParam, lParam);
        return TRUE;
    case MsgNews:
        ShowNews(wParam, lParam);
        return TRUE;
    // Accepted and dropped.
    case MsgNothing:
    case MsgModuleRecord:
        return TRUE;
    case MsgOpenOrderBar:
        OnOpenOrderBarRequest(request, lParam);
        return TRUE;
    case MsgCloseOrderBar:
        SetOrderBarRequested(false);
        OpenOrderBar(FALSE, OrderRequest());
        return TRUE;
    // A count, since busy and idle can nest: two MsgOrderBusy need two MsgOrderIdle before
    // m_bOrderBusy clears, and an idle at 0 stays at 0.
    case MsgOrderBusy:
        ++m_nOrderBusyCount;
        m_bOrderBusy = true;
        return TRUE;
    case MsgOrderIdle:
        if (m_nOrderBusyCount > 0)
            --m_nOrderBusyCount;
        if (m_nOrderBusyCount >= 1)
            return FALSE;
        m_bOrderBusy = false;
        return TRUE;
    case MsgShowOrderLayout:
        ShowOrderLayout();
        return TRUE;
    case MsgRestoreFullLayout:
        // FALSE when there is no layout_full control, which sends the message on to the default
        // processing.
        return SetFullLayoutPosition(L"3,75,-3,-33");
    case MsgChangeFullLayout:
        return SetFullLayoutPosition(L"3,75,-3,-176");
    case MsgMessageBox:
        // An owner that has closed since the module posted leaves the box without one.
        CDlgBase::DuiMessageBox(LiveDialog(wParam, L"the owner of a message box"), TextOf(lParam), kNoticeTitle, 0);
        return TRUE;
    case MsgTitleB:
        SetTargetTitle(g_titleTargetB, wParam, L"0x5FE");
        CMessageLedger::Post(m_hWnd, MsgModuleTitle, wParam, lParam);
        return TRUE;
    case MsgSetTitleTargetA:
        SetTitleTarget(g_titleTargetA, wParam, L"0x5FF");
        return TRUE;
    case MsgSetTitleTargetB:
        SetTitleTarget(g_titleTargetB, wParam, L"0x600");
        return TRUE;
    case MsgStockDetail:
    case MsgFODetail:
        // The anchor may have gone since the module posted it.
        m_pAnchor = LiveControl(wParam, L"the anchor of a quote detail");
        if (m_pAnchor)
            ShowQuotesDetail(TextOf(lParam), nMessage == MsgFODetail ? L"F" : L"S");
        return TRUE;
    case MsgFuzzyView:
    case MsgFuzzyViewFO:
        // The edit goes to the module only while an open dialog holds it.
        if (pModules && pModules->Quote().ControlFUZZYVIew && LiveControl(wParam, L"the edit of a fuzzy search"))
            pModules->Quote().ControlFUZZYVIew(reinterpret_cast<CDuiEdit*>(wParam), lParam,
                nMessage == MsgFuzzyView ? 1 : 3);
        return TRUE;
    case MsgStockProfile:
        // Copies the quote module's stock profiles to the trade module, only when the trade module
        // is loaded and both functions exist.
        if (pModules && pModules->IsTradeLoaded() && pModules->Trade().SetAllStockProfile
            && pModules->Quote().GetAllStockProfile)
            pModules->Trade().SetAllStockProfile(pModules->Quote().GetAllStockProfile());
        return TRUE;
    case MsgPriceUp:
    case MsgPriceDown:
        // The product code comes from lParam's text, and the price field from wParam.
        if (CControlBase* pPrice = LiveControl(wParam, L"the price field of a price step"))
            StepPrice(TextOf(lParam), pPrice, nMessage == MsgPriceUp);
        return TRUE;
    default:
        return FALSE;
    }
}

// Turns an address into a control of an open dialog; when no open dialog holds it, the result is
// null and logged, and the caller does nothing.
CControlBase* CZeloMainDlg::LiveControl(WPARAM wParam, LPCTSTR lpszWhat)
{
    CControlBase* pControl = CControlRef::Find(reinterpret_cast<const void*>(wParam)).Get();
    if (!pControl)
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"CZeloMainDlg: %s is no control of an open dialog; nothing done", lpszWhat);
    return pControl;
}

CDlgBase* CZeloMainDlg::LiveDialog(WPARAM wParam, LPCTSTR lpszWhat)
{
    // wParam 0 means no owner and is not logged.
    if (wParam == 0)
        return nullptr;
    // Compared as addresses only: a dialog that has gone is never touched.
    const auto* pWanted = reinterpret_cast<const CDlgBase*>(wParam);
    DuiSystem* pSystem = DuiSystem::Instance();
    // Walks the framework's dialogs by index until it returns null.
    for (int i = 0; CDlgBase* pDialog = pSystem->GetDuiDialog(i); ++i) {
        if (pDialog == pWanted)
            return pDialog;
    }
    DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"CZeloMainDlg: %s is no open dialog; none taken", lpszWhat);
    return nullptr;
}

// Posted, not sent, so each view handles the message after the current one returns.
void CZeloMainDlg::PostToViews(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    CZeloApp* pApp = CZeloApp::GetApp();
    if (!pApp)
        return;
    const CArray<CWnd*, CWnd*>& views = pApp->GetViews();
    for (INT_PTR i = 0; i < views.GetSize(); ++i) {
        // A "myview" whose module gave no window is listed as none.
        if (CWnd* pView = views[i])
            ::PostMessageW(pView->GetSafeHwnd(), nMessage, wParam, lParam);
    }
}

void CZeloMainDlg::ShowNews(WPARAM wParam, LPARAM lParam)
{
    DuiSystem* pSystem = DuiSystem::Instance();
    // Opened once and reused; the lookup after ShowDuiDialog finds the new dialog, and if it is
    // still missing nothing is posted.
    CDlgBase* pNews = pSystem->GetDuiDialogByName(L"dlg_news");
    if (!pNews) {
        DuiSystem::ShowDuiDialog(L"dlg_news", this, CString(), FALSE);
        pNews = pSystem->GetDuiDialogByName(L"dlg_news");
    }
    if (!pNews)
        return;
    if (auto* pBody = dynamic_cast<CDuiNativeWnd*>(pNews->GetControl(L"view_newsbody")))
        ::PostMessageW(pBody->GetNativeHWnd(), MsgAddPatchNode, wParam, lParam);
}

// the order bar

void CZeloMainDlg::OnOpenOrderBarRequest(const OrderRequest& request, LPARAM lParam)
{
    // lParam 1 opens the bar even while an order is busy. Otherwise a busy window posts the record
    // as MsgOrderRecord for the modules, and a request without a record posts nothing.
    if (!m_bOrderBusy || lParam == 1) {
        SetOrderBarRequested(true);
        OpenOrderBar(TRUE, request);
        return;
    }
    // Busy with an order: the modules get the request instead.
    PostOrderRecord(request.pRecord);
}

void CZeloMainDlg::OpenOrderBar(BOOL bOpen, const OrderRequest& request)
{
    ZeloOrderRecord* pRecord = request.pRecord;
    CControlBase* pPanel = GetControl(L"order_bar");
    // Closing sets the button back to its open state, hides the panel and deletes any record still
    // held by this window.
    if (!bOpen) {
        if (auto* pButton = dynamic_cast<CControlBaseFont*>(GetControl(L"statusbar_btn_order"))) {
            pButton->SetControlTitle(L"開啟下單");
            pButton->SetAttribute(L"skin", L"IDB_BT_OPENORDER", FALSE);
        }
        if (pPanel)
            pPanel->SetVisible(FALSE);
        ReleaseOrderRecord(pRecord);
        return;
    }
    DuiSystem* pSystem = DuiSystem::Instance();
    // Both layout steps run later on short main timers, CHANGE_FULL_LAYOUT only when the record
    // carries a layout text; the record follows as a posted MsgOrderRecord.
    if (request.bChangeLayout)
        pSystem->SetMainTimer(5, L"CHANGE_FULL_LAYOUT", 1);
    if (!pPanel) {
        ReleaseOrderRecord(pRecord);   // no MsgOrderRecord carries it
        return;
    }
    pSystem->SetMainTimer(5, L"SHOW_ORDER_LAYOUT", 1);
    PostOrderRecord(pRecord);
}

void CZeloMainDlg::PostOrderRecord(ZeloOrderRecord* pRecord)
{
    // When the post fails, the record is released here, since no MsgOrderRecord will release it.
    if (pRecord && !CMessageLedger::Post(m_hWnd, MsgOrderRecord, reinterpret_cast<WPARAM>(pRecord), 0))
        ReleaseOrderRecord(pRecord);
}

void CZeloMainDlg::AdoptOrderRecord(ZeloOrderRecord* pRecord)
{
    // Each record is kept at most once, so that ReleaseOrderRecord and the destructor never delete
    // it twice.
    if (pRecord && std::find(m_vecPendingRecords.begin(), m_vecPendingRecords.end(), pRecord) == m_vecPendingRecords.end())
        m_vecPendingRecords.push_back(pRecord);
}

void CZeloMainDlg::HandOverOrderRecord(ZeloOrderRecord* pRecord)
{
    // Gives up ownership without deleting; a record that is not listed is ignored.
    const auto it = std::find(m_vecPendingRecords.begin(), m_vecPendingRecords.end(), pRecord);
    if (it != m_vecPendingRecords.end())
        m_vecPendingRecords.erase(it);
}

bool CZeloMainDlg::ModulesHearMessages(CZeloModuleHost* pModules)
{
    if (!pModules)
        return false;
    // Any module window procedure counts, and a record offered while one exists is treated as the
    // modules' from then on.
    return pModules->Quote().DefWindowProc != nullptr
        || (pModules->IsTradeLoaded() && pModules->Trade().DefWindowProc != nullptr);
}

void CZeloMainDlg::ReleaseOrderRecord(ZeloOrderRecord* pRecord)
{
    // Only records this window holds are deleted; null, handed-over or unknown pointers are left
    // alone, so releasing the same pointer twice does nothing.
    const auto it = std::find(m_vecPendingRecords.begin(), m_vecPendingRecords.end(), pRecord);
    if (!pRecord || it == m_vecPendingRecords.end())
        return;
    m_vecPendingRecords.erase(it);
    delete pRecord;
}

void CZeloMainDlg::ShowOrderLayout()
{
    CControlBase* pPanel = GetControl(L"order_bar");
    // The reverse of OpenOrderBar(FALSE): the bar is shown and the button takes its close state.
    if (pPanel && !pPanel->IsControlVisible())
        pPanel->SetVisible(TRUE);
    if (auto* pButton = dynamic_cast<CControlBaseFont*>(GetControl(L"statusbar_btn_order"))) {
        pButton->SetControlTitle(L"關閉下單");
        pButton->SetAttribute(L"skin", L"IDB_BT_CLOSEORDER", FALSE);
    }
}

BOOL CZeloMainDlg::SetFullLayoutPosition(LPCTSTR lpszPosition)
{
    CControlBase* pFull = GetControl(L"layout_full");
    if (!pFull)
        return FALSE;
    // The position text is applied and the layout is worked out again at once.
    pFull->SetPosStr(lpszPosition);
    pFull->OnPositionChange();
    return TRUE;
}

// message boxes

void CZeloMainDlg::ShowErrorBox(LPARAM lParam)
{
    // The sender gave the text away: it is freed once here, box or no box.
    const std::unique_ptr<CStringW> pText(reinterpret_cast<CStringW*>(lParam));
    // A null lParam shows no box and frees nothing.
    if (pText)
        CDlgBase::DuiMessageBox(nullptr, *pText, kNoticeTitle, MB_ICONERROR);
}

// quote detail

void CZeloMainDlg::CloseQuotesDetail()
{
    // Found by its template name and ended by a posted cancel, so ShowQuotesDetail's DoModal
    // returns from within its own loop.
    if (CDlgBase* pDetail = DuiSystem::Instance()->FindDuiDialogByXml(L"dlg_quotesdetail"))
        ::PostMessageW(pDetail->GetSafeHwnd(), DuiKit::kMsgEndDialog, DuiKit::kEndCancel, 0);
}

void CZeloMainDlg::ShowQuotesDetail(const CString& strStockId, const CString& strKind)
{
    if (!m_pAnchor)
        return;
    // "F" selects the futures and options template and width; any other kind gets the stock form.
    const bool bFuturesOptions = strKind == L"F";
    const int nWidth = bFuturesOptions ? kFOQuotesDetailWidth : kQuotesDetailWidth;
    DuiSystem* pSystem = DuiSystem::Instance();
    const CString strXml = pSystem->GetXmlFile(bFuturesOptions ? L"dlg_fo_quotesdetail" : L"dlg_quotesdetail");
    CDlgBase* pDialog = DuiSystem::CreateDuiDialog(strXml, m_pAnchor, CString(), TRUE, 0, TRUE);
    if (!pDialog)
        return;
    auto* pHandler = new CDialogPrice(pDialog);
    pHandler->SetWindowRect(GetQuotesDetailRect(nWidth, kQuotesDetailHeight));
    DuiSystem::RegisterDuiHandler(pDialog, pHandler, CString(), FALSE);
    pHandler->SetStockID(strStockId);
    // Modal: the call returns only when the dialog ends, for example through CloseQuotesDetail on
    // the next MsgTitleA.
    pDialog->DoModal();
    // The price handler goes with its dialog.
    pSystem->RemoveDuiDialog(pDialog);
}

CRect CZeloMainDlg::GetQuotesDetailRect(int nWidth, int nHeight) const
{
    // The anchor's rectangle is moved back by its panel's scroll offsets, positive ones only,
    // before it is converted to screen coordinates.
    CRect rcAnchor = m_pAnchor->GetRect();
    if (auto* pPanel = dynamic_cast<CDuiPanel*>(m_pAnchor->GetParent())) {
        const int nVirtualTop = pPanel->GetVirtualTop();
        const int nVirtualLeft = pPanel->GetVirtualLeft();
        rcAnchor.OffsetRect(nVirtualLeft > 0 ? -nVirtualLeft : 0, nVirtualTop > 0 ? -nVirtualTop : 0);
    }
    CPoint ptTopLeft(rcAnchor.left, rcAnchor.top);
    CPoint ptBottomRight(rcAnchor.right, rcAnchor.bottom);
    m_pAnchor->ClientToScreen(&ptTopLeft);
    m_pAnchor->ClientToScreen(&ptBottomRight);
    // Below the anchor, or above it in the lower half; from its left edge, or ending at
    // its right edge in the right half.
    const int nLeft = ptTopLeft.x >= ::GetSystemMetrics(SM_CXFULLSCREEN) / 2 ? ptBottomRight.x - nWidth : ptTopLeft.x;
    const int nTop = ptTopLeft.y >= ::GetSystemMetrics(SM_CYFULLSCREEN) / 2 ? ptBottomRight.y - nHeight
                                                                          : ptBottomRight.y;
    return CRect(nLeft, nTop, nLeft + nWidth, nTop + nHeight);
}

// product classes and price steps

CString CZeloMainDlg::GetMarketType(const CString& strCode)
{
    CZeloModuleHost* pModules = Modules();
    // Empty when the quote module is missing or lacks GetStockMarketType, and GetProductClass then
    // returns an empty class.
    if (!pModules || !pModules->Quote().GetStockMarketType)
        return CString();
    return pModules->Quote().GetStockMarketType(strCode);
}

CString CZeloMainDlg::GetProductClass(const CString& strCode)
{
    // The class comes from the first and last two characters of the market type. Examples: 010H
    // stays 010H, 0107 becomes 01, 06 with a code starting AU is 06GD, and 0307 is ETF. Other 03
    // codes go through FuturesClass and 04 codes through OptionsClass, both with '*' removed;
    // unknown prefixes give an empty class.
    const CString strMarket = GetMarketType(strCode);
    const CString strLeft = strMarket.Left(2);
    const CString strRight = strMarket.Right(2);
    CString strPlainCode = strCode;
    strPlainCode.Remove(L'*');
    if (strLeft == L"06")
        return strCode.Find(L"AU") == 0 ? CString(L"06GD") : strMarket;
    if (strLeft == L"01")
        return IsOneOf(strRight, { L"0H", L"0B", L"0C", L"0I", L"0J", L"0K", L"0L", L"0F", L"0G", L"0P" }) ? strMarket
                                                                                                         : strLeft;
    if (strLeft == L"02")
        return IsOneOf(strRight, { L"0H", L"0B", L"0C", L"0I", L"0J", L"0K", L"0L", L"0F", L"0P" }) ? strMarket
                                                                                                  : strLeft;
    if (strLeft == L"07")
        return IsOneOf(strRight, { L"02", L"03", L"04", L"06", L"07" }) ? strMarket : strLeft;
    if (strLeft == L"08")
        return IsOneOf(strRight, { L"02", L"03" }) ? strMarket : strLeft;
    if (strLeft == L"09")
        return strLeft;
    if (strLeft == L"03")
        return strRight == L"07" ? CString(L"ETF") : FuturesClass(strPlainCode);
    if (strLeft == L"04")
        return OptionsClass(strPlainCode);
    return CString();
}

void CZeloMainDlg::StepPrice(const CString& strCode, CControlBase* pPriceControl, bool bUp)
{
    // Only font controls hold a price title; any other control is left alone.
    auto* pPrice = dynamic_cast<CControlBaseFont*>(pPriceControl);
    if (!pPrice)
        return;
    const CString strClass = GetProductClass(strCode);
    const CString strLeft = GetMarketType(strCode).Left(2);
    // The tick table is chosen by the market prefix alone: 03 for futures, 04 for options,
    // anything else for stocks. A title that is not a number reads as 0.
    const CPriceStepTables::Table eTable = strLeft == L"03" ? CPriceStepTables::Futures
        : strLeft == L"04"                                  ? CPriceStepTables::Options
                                                            : CPriceStepTables::Stocks;
    const double dPrice = _wtof(pPrice->GetTitle());
    const int nTick = CPriceStepTables::Instance().FindTick(eTable, strClass, dPrice, bUp);
    CString strText;
    // When no text results, because there is no tick or the price is out of range, the field keeps
    // its title.
    if (StepPriceText(dPrice, nTick, bUp, strText))
        pPrice->SetControlTitle(strText);
}

bool CZeloMainDlg::StepPriceText(double dPrice, int nTick, bool bUp, CString& strText)
{
    // A NaN price fails this comparison too, so it is refused like an overlarge price.
    if (nTick <= 0 || !(std::fabs(dPrice) < kMaxSteppedPrice))
        return false;
    // Ten-thousandths, rounded through the fifth decimal so that 10.05 is not 10.0499...;
    // 64 bits, since an index price of 30000 is already 3e9 hundred-thousandths.
    const int64_t nScaled = static_cast<int64_t>(dPrice * -100000.0);
    // Worked example for 10.05: nScaled is about −1005000, or −1004999 if the product truncates,
    // so 1 − nScaled is 1005000 or 1005001, and dividing by 10 gives 100500 either way. Negative
    // prices round the same way, through −1.
    const int64_t nPrice = (dPrice >= 0 ? 1 - nScaled : -1 - nScaled) / 10;
    const int64_t nTick64 = nTick;
    // The price is floored to the tick grid; up then adds a tick, and down subtracts one only if
    // the price was already on the grid. Example with tick 500: 10.05 up gives 10.10 and down
    // gives 10.00, while 10.07 down gives 10.05.
    int64_t nValue = (nPrice / nTick64) * nTick64;
    if (bUp)
        nValue += nTick64;
    else if (nValue == nPrice)
        nValue -= nTick64;
    // Ticks of one whole unit or more are shown as whole numbers, with the fraction cut off.
    if (nTick > 9999)
        strText.Format(L"%I64d", static_cast<long long>(std::trunc(static_cast<double>(nValue) / 10000.0)));
    else
        strText.Format(PriceFormat(nTick), static_cast<double>(nValue) / 10000.0);
    return true;
}

// message handlers

LRESULT CZeloMainDlg::OnTrayNotify(WPARAM /*wParam*/, LPARAM lParam)
{
    // A left click or double-click brings the window back maximised and to the front.
    switch (static_cast<UINT>(lParam)) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        SetForegroundWindow();
        ShowWindow(SW_SHOWMAXIMIZED);
        UpdateWindow();
        BringWindowToTop();
        break;
    case WM_RBUTTONUP:
        // No tray menu: the right button only saves the layout.
        if (m_pHandler)
            m_pHandler->SaveLayout();
        break;
    default:
        break;
    }
    return 0;
}
