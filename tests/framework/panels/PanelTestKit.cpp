/*
 * Sets up the framework for the panel and scroll-bar tests and gives them shared helpers.
 * StartFramework hands DuiSystem a builder that makes PanelDialogs and a factory for the "probe"
 * tag, then writes the scroll-bar and arrow images into the package folder. CreateDialogFromXml
 * builds a dialog and registers a RecordingHandler on it, whose records tests later filter with
 * Of. Press, Release and Drag move the real cursor and send left-button input, pumping queued
 * messages after each button event. StartFramework must run before any dialog is made from XML,
 * and StopFramework clears the builder before the framework stops.
 */
#include "PanelTestKit.h"
#include "TestFiles.h"
#include "TestInput.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/runtime/IDuiDialogBuilder.h"
#include <gtest/gtest.h>

namespace PanelTestKit
{
namespace {

void SendButton(DWORD dwFlags)
{
    TestInput::Button(dwFlags);
    // Pumps the queue right after the button event, so the dialog has handled the press or release
    // before the caller checks any state.
    DialogTestKit::PumpQueued();
}

// Its address goes to DuiSystem in StartFramework, so dialogs the framework creates are
// PanelDialogs with the recording panel-handler override.
class PanelDialogBuilder : public IDuiDialogBuilder
{
public:
    CDlgBase* CreateDialog(UINT nIDTemplate, CDlgBase* pParentDialog) override
    {
        return new PanelDialog(nIDTemplate, pParentDialog);
    }
};

// The builder is handed over by address, so it has to outlive every dialog built before
// StopFramework clears it.
PanelDialogBuilder g_builder;

LPCTSTR ProbeName()
{
    return L"probe";
}

CControlBase* CreateProbe(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    // Any tag but "probe" gets null.
    return wcscmp(lpszTag, L"probe") == 0 ? new PaintProbe(hWnd, pParent) : nullptr;
}

} // namespace

void PanelDialog::CreatePanelHandler(CControlBase* pPanel, CString strName)
{
    // Only the name is kept by the dialog; the fresh handler is registered on the panel and not
    // stored here.
    m_handlerNames.push_back(strName);
    DuiSystem::RegisterDuiHandler(pPanel, new RecordingHandler, CString(), FALSE);
}

LONG RecordingHandler::OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Every message is kept, in order of arrival, and 0 is returned for each.
    m_records.push_back(Record { uID, strName, uMsg, wParam, lParam });
    return 0;
}

// Copies the matching records in order; the result is empty when none has that code.
std::vector<Record> RecordingHandler::Of(UINT uMsg) const
{
    std::vector<Record> found;
    for (const Record& record : m_records) {
        if (record.uMsg == uMsg)
            found.push_back(record);
    }
    return found;
}

void PaintProbe::DrawControl(CDC& dc, CRect /*rcUpdate*/)
{
    ++m_nDraws;
    // The colour follows the id's parity (id 7 blue, id 8 red), so neighbouring probes can be told
    // apart by their pixels.
    dc.FillSolidRect(&m_rc, (m_uID % 2) == 0 ? RGB(255, 0, 0) : RGB(0, 0, 255));
}

BOOL PaintProbe::OnControlLButtonUp(UINT /*nFlags*/, CPoint point)
{
    // Only a release inside the rectangle reports code 2; a release outside still returns TRUE.
    if (m_rc.PtInRect(point))
        SendMessage(2, 0, 0);
    return TRUE;
}

LRESULT RecordingParent::OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Reports from children carry no name, so strName stays empty.
    m_records.push_back(Record { uID, CString(), uMsg, wParam, lParam });
    return 0;
}

void StartFramework()
{
    DialogTestKit::StartFramework();
    DuiSystem::SetDialogBuilder(&g_builder);
    DuiControlFactory* pFactory = new DuiControlFactory;
    pFactory->pfnGetClassName = &ProbeName;
    pFactory->pfnCreateControl = &CreateProbe;
    DuiSystem::Instance()->AddControlFactory(pFactory);
    // Thumb cells: track grey, thumb blue, hover green, dragging red; caps a shade darker.
    const Gdiplus::ARGB cells[] = { 0xFFC0C0C0, 0xFF2040E0, 0xFF20C040, 0xFFE02020 };
    // 32 by 24: x / 8 maps columns 0..31 to the four cells, so x = 17 takes cells[2];
    // "scrollh.png" does the same along y.
    DialogTestKit::WritePng(L"scrollv.png", 32, 24, [&cells](int x, int) { return cells[x / 8]; });
    DialogTestKit::WritePng(L"scrollh.png", 24, 32, [&cells](int, int y) { return cells[y / 8]; });
    // Both arrow strips are 20 high, matching the arrow size of 20 the scroll-bar tests expect;
    // the first 8 columns differ from the rest.
    DialogTestKit::WritePng(L"arrow_up.png", 32, 20, [](int x, int) { return x < 8 ? 0xFF606060u : 0xFF303030u; });
    DialogTestKit::WritePng(L"arrow_down.png", 32, 20, [](int x, int) { return x < 8 ? 0xFF606060u : 0xFF303030u; });
}

void StopFramework()
{
    DuiSystem::SetDialogBuilder(nullptr);
    DialogTestKit::StopFramework();
}

CDlgBase* CreateDialogFromXml(const wchar_t* lpszXml, RecordingHandler** ppHandler)
{
    CDlgBase* pDialog = DuiSystem::CreateDuiDialog(lpszXml, nullptr, CString(), FALSE, 102, TRUE);
    if (!pDialog)
        return nullptr;
    RecordingHandler* pHandler = new RecordingHandler;
    DuiSystem::RegisterDuiHandler(pDialog, pHandler, CString(), FALSE);
    if (ppHandler)
        *ppHandler = pHandler;
    // EXPECT rather than ASSERT, so the dialog is still returned and the caller can still destroy
    // it.
    EXPECT_TRUE(DialogTestKit::BringToFront(pDialog->GetSafeHwnd())) << "the dialog did not come to the front";
    return pDialog;
}

void DestroyDialog(CDlgBase* pDialog)
{
    DialogTestKit::RemoveDialog(pDialog);
}

CString WritePackageFile(const std::wstring& strName, const std::string& strText)
{
    TestFiles::WriteFile(DialogTestKit::PackageFolder() + strName, strText);
    // The file is written under PackageFolder() but named relative to the package: "scroll.xml"
    // comes back as "dlgtest_pkg\\scroll.xml".
    return CString((L"dlgtest_pkg\\" + strName).c_str());
}

void Press(HWND hWnd, CPoint ptClient)
{
    DialogTestKit::MoveTo(hWnd, ptClient);
    SendButton(MOUSEEVENTF_LEFTDOWN);
}

void Release(HWND hWnd, CPoint ptClient)
{
    DialogTestKit::MoveTo(hWnd, ptClient);
    SendButton(MOUSEEVENTF_LEFTUP);
}

void Drag(HWND hWnd, CPoint ptFrom, CPoint ptTo)
{
    Press(hWnd, ptFrom);
    // In steps, as a hand moves it.
    for (int i = 1; i <= 4; ++i)
        DialogTestKit::MoveTo(hWnd, CPoint(ptFrom.x + (ptTo.x - ptFrom.x) * i / 4, ptFrom.y + (ptTo.y - ptFrom.y) * i / 4));
    Release(hWnd, ptTo);
}
}
