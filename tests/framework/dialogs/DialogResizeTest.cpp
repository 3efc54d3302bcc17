#include "DialogTestKit.h"
#include "framework/objects/CControlBase.h"
#include "framework/objects/DuiControlFactory.h"
#include "framework/windows/CDlgBase.h"
#include <gtest/gtest.h>
#include <string>

using namespace DialogTestKit;

namespace {

// Element "movecounter": counts the mouse moves that reach it.
class MoveCounter : public CControlBase
{
public:
    MoveCounter(HWND hWnd, CDuiObject* pParent) : CControlBase(hWnd, pParent) {}
    BOOL OnControlMouseMove(UINT /*nFlags*/, CPoint /*point*/) override
    {
        ++m_nMoves;
        return FALSE;
    }
    int m_nMoves { 0 };
};

LPCTSTR MoveCounterName()
{
    return L"movecounter";
}

CControlBase* CreateMoveCounter(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return wcscmp(lpszTag, L"movecounter") == 0 ? new MoveCounter(hWnd, pParent) : nullptr;
}

class DialogResizeTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        StartFramework();
        DuiControlFactory* pFactory = new DuiControlFactory;
        pFactory->pfnGetClassName = &MoveCounterName;
        pFactory->pfnCreateControl = &CreateMoveCounter;
        DuiSystem::Instance()->AddControlFactory(pFactory);
    }
    static void TearDownTestSuite() { StopFramework(); }
};

} // namespace

// The control under the mouse is looked for once the controls stand in their new places:
// once per resize, so that a resize costs one pass over the controls and not one per control.
TEST_F(DialogResizeTest, ResizeLooksForTheHoverOncePerResize)
{
    const int kControls = 20;
    std::wstring strXml = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                          L"<dlg width=\"300\" height=\"200\" resize=\"1\" crbk=\"202020\" wnd-drag=\"0\"><body>";
    for (int i = 0; i < kControls; ++i)
        strXml += L"<movecounter name=\"m" + std::to_wstring(i) + L"\" pos=\"" + std::to_wstring(10 + 12 * i)
            + L",10,-10,-10\"/>";
    strXml += L"</body></dlg>";
    CDlgBase* pDialog = DuiSystem::CreateDuiDialog(strXml.c_str(), nullptr, L"resizing", FALSE, 102, TRUE);
    ASSERT_NE(pDialog, nullptr);
    HWND hWnd = pDialog->GetSafeHwnd();
    PumpQueued();
    std::vector<MoveCounter*> counters;
    for (int i = 0; i < kControls; ++i) {
        const CString strName(("m" + std::to_string(i)).c_str());
        counters.push_back(dynamic_cast<MoveCounter*>(pDialog->GetControl(strName)));
        ASSERT_NE(counters.back(), nullptr);
        counters.back()->m_nMoves = 0;
    }

    ::SetWindowPos(hWnd, nullptr, 0, 0, 360, 240, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    // Each control is asked once; the control under the mouse hears the move once more as
    // the hover control.
    int nMoves = 0;
    for (int i = 0; i < kControls; ++i) {
        EXPECT_GE(counters[i]->m_nMoves, 1) << "control m" << i << " is asked in its new place";
        nMoves += counters[i]->m_nMoves;
    }
    EXPECT_LE(nMoves, kControls + 1) << "the hover is looked for once per resize, not once per control";
    // The resizable window's client area is inset by one pixel on each side.
    EXPECT_EQ(counters[0]->GetRect().right, 360 - 2 - 10) << "every control stands in its new place";
    RemoveDialog(pDialog);
}
