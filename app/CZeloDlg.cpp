/*
 * Serves as the dialog class of the program's dialogs. Messages its own procedure leaves unhandled
 * go to the loaded modules first and to the framework default only after that. Panels get their
 * handlers from the quote module first and the trade module second. While a function control is
 * dragged, the cursor becomes that title's cursor from the application's shared set. Modules are
 * reached through the application object on each call, so with no application object every module
 * step is skipped. EndControlDrag checks an alive token after each call that can run handlers,
 * since any of them may destroy this dialog.
 */
#include "app/CZeloDlg.h"
#include "app/CZeloApp.h"
#include "app/CZeloModuleHost.h"
#include "app/res/resource.h"
#include "framework/objects/CControlBaseFont.h"
#include "framework/runtime/CDuiHandler.h"
#include "framework/runtime/DuiSystem.h"
#include "platform/CWinApp.h"
#include <iterator>

namespace {

// Pairs a function title with the resource number of its drag cursor.
struct DragCursorEntry
{
    const wchar_t* pszTitle;
    UINT nResource;
};

// Searched in order by DragCursorResource, so the first equal title wins; two titles may share one
// resource, as the last two entries do.
const DragCursorEntry kDragCursors[] = {
    { L"報價列表", 150 }, { L"大盤走勢", 148 }, { L"即時走勢", 147 }, { L"選股專家", 154 },
    { L"即時明細", 159 }, { L"最佳五檔", 151 }, { L"分價統計", 142 }, { L"技術分析", 145 },
    { L"個股新聞", 143 }, { L"零股報價", 153 }, { L"趨勢分析", 160 }, { L"相關商品", 152 },
    { L"支撐壓力", 144 }, { L"個股診斷", 146 }, { L"個股籌碼", 155 }, { L"個股資料", 157 },
    { L"個股財務", 156 }, { L"下單", 149 }, { L"帳務", 158 }, { L"證券帳務", 158 },
};

// A click on this panel opens at most one outside window, given the name below so that
// OpenOutsideWindow finds and reuses it.
const wchar_t kOrderPanel[] = L"view_main_order";
const wchar_t kOrderWindow[] = L"Win_Stock_order";

} // namespace

BEGIN_MESSAGE_MAP(CZeloDlg, CDlgBase)
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CZeloDlg::CZeloDlg(UINT nIDTemplate, CWnd* pParent) : CDlgBase(nIDTemplate, pParent)
{
}

CZeloDlg::~CZeloDlg() = default;

// A linear scan over kDragCursors; a title that is not listed gives 0, which GetDragCursor takes
// as no cursor.
UINT CZeloDlg::DragCursorResource(const CString& strTitle)
{
    for (const DragCursorEntry& entry : kDragCursors)
        if (strTitle == entry.pszTitle)
            return entry.nResource;
    return 0;
}

HCURSOR CZeloDlg::GetDragCursor(const CString& strTitle) const
{
    // The program's one set of drag cursors, decoded by the first drag that needs one.
    const UINT nResource = DragCursorResource(strTitle);
    CZeloApp* pApp = CZeloApp::GetApp();
    // With resource 0 or no application object the result is null, and OnMouseMove then leaves the
    // framework's cursor in place.
    return nResource && pApp ? pApp->GetDragCursors().Get(nResource) : nullptr;
}

CZeloModuleHost* CZeloDlg::Modules()
{
    CZeloApp* pApp = CZeloApp::GetApp();
    return pApp ? &pApp->GetModuleHost() : nullptr;
}

BOOL CZeloDlg::OnInitDialog()
{
    // The base initialisation runs first, so the window exists before the icon messages are sent
    // to it.
    const BOOL bResult = CDlgBase::OnInitDialog();
    SetDialogIcon();
    return bResult;
}

void CZeloDlg::SetDialogIcon()
{
    // One loaded icon serves as both the big and the small icon.
    m_hIcon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME));
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
}

LRESULT CZeloDlg::DefWindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    return DefaultProcessing(nMessage, wParam, lParam, FALSE);
}

LRESULT CZeloDlg::DefaultProcessing(UINT nMessage, WPARAM wParam, LPARAM lParam, BOOL bTradeAsked)
{
    CZeloModuleHost* pModules = Modules();
    LRESULT lResult = 0;
    // When a module serves the message, its lResult is returned and the system default is skipped;
    // bTradeAsked tells the modules the trade module has already seen it.
    if (pModules && pModules->OfferToModules(nMessage, wParam, lParam, lResult, bTradeAsked))
        return lResult;
    return CDlgBase::DefWindowProc(nMessage, wParam, lParam);
}

void CZeloDlg::CreatePanelHandler(CControlBase* pPanel, CString strName)
{
    CZeloModuleHost* pModules = Modules();
    if (!pModules || !pPanel)
        return;
    // The quote module is asked first; the trade module is asked only when it is loaded; with no
    // handler from either, the panel stays without one.
    CDuiHandler* pHandler = nullptr;
    if (pModules->Quote().GetPanelHandler)
        pHandler = pModules->Quote().GetPanelHandler(pPanel, strName);
    if (!pHandler && pModules->IsTradeLoaded() && pModules->Trade().GetPanelHandler)
        pHandler = pModules->Trade().GetPanelHandler(pPanel, strName);
    if (!pHandler)
        return;
    // The handler joins the framework's list, then the panel, and only then is it initialised.
    DuiSystem::Instance()->AddDuiHandler(pHandler);
    pPanel->RegisterHandler(pHandler);
    pHandler->OnInit();
}

void CZeloDlg::OnMouseMove(UINT nFlags, CPoint point)
{
    // Acts only during an active drag; a dragged control that is not a font control has no title,
    // so it gets no cursor; the base handler runs in every case.
    if (m_drag.IsActive()) {
        if (auto* pDragged = dynamic_cast<CControlBaseFont*>(m_drag.GetControl())) {
            if (HCURSOR hCursor = GetDragCursor(pDragged->GetTitle()))
                ::SetCursor(hCursor);
        }
    }
    CDlgBase::OnMouseMove(nFlags, point);
}

void CZeloDlg::EndControlDrag()
{
    // A local copy of the token, so it outlives this dialog if the handler call below destroys it.
    const std::shared_ptr<bool> alive = m_spAlive;
    DuiSystem::Instance()->CallDuiHandler(0, L"visibleRect", 0, 0, 1);
    if (!*alive)
        return;
    // The drag's state is read before the drop call, and the click test below uses these copies.
    const BOOL bWasActive = m_drag.IsActive();
    const CString strXmlTemplate = m_drag.GetXmlTemplate();
    const CString strPanel = m_drag.GetSplitValue1();
    const BOOL bDropped = DropControlAt(m_drag.GetCurrentPoint(), strPanel, m_drag.GetSplitValue2());
    if (!*alive)
        return;
    // Neither dropped nor active means a click, which opens the function as an outside window.
    if (!bDropped && !bWasActive) {
        OpenOutsideWindow(strXmlTemplate, strPanel);
        if (!*alive)
            return;
    }
    FinishControlDrag();
}

void CZeloDlg::OpenOutsideWindow(const CString& strXmlTemplate, const CString& strPanel)
{
    // For the order panel, an order window that is already open is restored and focused instead of
    // a second one being opened.
    const bool bOrderPanel = strPanel == kOrderPanel;
    if (bOrderPanel) {
        if (CDlgBase* pOrder = DuiSystem::Instance()->GetDuiDialogByName(kOrderWindow)) {
            pOrder->ShowWindow(SW_SHOWNORMAL);
            pOrder->SetFocus();
            return;
        }
    }
    CZeloModuleHost* pModules = Modules();
    // The limit is checked only when the quote module exports IsMaxGroupNumber; without it, no
    // limit applies.
    if (pModules && pModules->Quote().IsMaxGroupNumber && pModules->Quote().IsMaxGroupNumber(2)) {
        DuiMessageBox(nullptr, L"外開視窗數量已到達上限，請減少外開視窗數量。", L"訊息通知", MB_ICONWARNING, 450);
        return;
    }
    // Only the order panel's window is given a name, so only it can be found again by name.
    DuiSystem::ShowDuiDialog(strXmlTemplate, nullptr, bOrderPanel ? CString(kOrderWindow) : CString(), FALSE);
}
