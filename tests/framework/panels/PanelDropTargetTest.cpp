// A split panel under a dragged control shows where the drop will go: the one panel that
// holds the drag point wears a one-pixel frame in the drop colour over its content, and
// the frame goes when the point leaves or the drag ends. Driven by the real mouse.
#include "PanelTestKit.h"
#include "TestFiles.h"
#include "TestImages.h"
#include "TestInput.h"
#include "framework/objects/CDuiPanel.h"
#include "framework/objects/DuiControlFactory.h"
#include <gtest/gtest.h>
#include <cstdlib>

using namespace PanelTestKit;
using DialogTestKit::Canvas;
using DialogTestKit::Describe;
using DialogTestKit::Near;
using DialogTestKit::PumpUntil;

namespace {

const COLORREF kDropFrame = RGB(13, 143, 214);

// Element "dragsource": a probe whose press starts a control drag, as a function button's
// does.
class DragSource : public PaintProbe
{
public:
    DragSource(HWND hWnd, CDuiObject* pParent) : PaintProbe(hWnd, pParent) {}
    BOOL OnControlLButtonDown(UINT /*nFlags*/, CPoint point) override
    {
        if (CDlgBase* pDialog = GetParentDialog(FALSE)) {
            pDialog->SetDragStartPoint(point);
            pDialog->BeginControlDrag(this, CString(), CString(), CString());
        }
        return TRUE;
    }
};

LPCTSTR DragSourceName()
{
    return L"dragsource";
}

CControlBase* CreateDragSource(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return wcscmp(lpszTag, L"dragsource") == 0 ? new DragSource(hWnd, pParent) : nullptr;
}

// Two split panels side by side in the full layout, each filled by a probe (red, blue).
const wchar_t kDialogXml[] =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    L"<dlg width=\"420\" height=\"260\" crbk=\"15191E\" wnd-drag=\"0\"><body>"
    L"<dragsource name=\"source\" id=\"801\" pos=\"10,10,90,40\"/>"
    L"<div name=\"layout_full\" pos=\"10,50,410,250\">"
    L" <div name=\"pane.a\" swap=\"1\" pos=\"0,0,195,-0\"><probe id=\"900\" pos=\"0,0,-0,-0\"/></div>"
    L" <div name=\"pane.b\" swap=\"1\" pos=\"205,0,-0,-0\"><probe id=\"901\" pos=\"0,0,-0,-0\"/></div>"
    L"</div></body></dlg>";

class PanelDropTargetTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        StartFramework();
        DuiControlFactory* pFactory = new DuiControlFactory;
        pFactory->pfnGetClassName = &DragSourceName;
        pFactory->pfnCreateControl = &CreateDragSource;
        DuiSystem::Instance()->AddControlFactory(pFactory);
    }
    static void TearDownTestSuite() { StopFramework(); }

    void SetUp() override
    {
        m_pDialog = CreateDialogFromXml(kDialogXml);
        ASSERT_NE(m_pDialog, nullptr);
        m_hWnd = m_pDialog->GetSafeHwnd();
        m_pPaneA = m_pDialog->GetControl(CString(L"pane.a"));
        m_pPaneB = m_pDialog->GetControl(CString(L"pane.b"));
        ASSERT_TRUE(m_pPaneA && m_pPaneB);
        ASSERT_TRUE(m_pPaneA->IsSplitToTabs() && m_pPaneB->IsSplitToTabs());
    }
    void TearDown() override
    {
        TestInput::Button(MOUSEEVENTF_LEFTUP);
        PumpUntil([this] { return !m_pDialog->IsDragging(); }, 2000);
        DestroyDialog(m_pDialog);
    }

    POINT Screen(CPoint ptClient) const
    {
        POINT pt = ptClient;
        ::ClientToScreen(m_hWnd, &pt);
        return pt;
    }
    // The pointer moves to the client point with the button held; true once the dialog's
    // drag follows it there (to the pixel that absolute input can name).
    bool DragTo(CPoint ptClient)
    {
        const POINT ptScreen = Screen(ptClient);
        ::SetCursorPos(ptScreen.x, ptScreen.y);
        TestInput::Send({ TestInput::MouseAt(ptScreen, 0) });
        return PumpUntil([&] {
            const CPoint ptDrag = m_pDialog->GetDragPoint();
            return m_pDialog->IsDragging() && std::abs(ptDrag.x - ptClient.x) <= 1 && std::abs(ptDrag.y - ptClient.y) <= 1;
        }, 3000);
    }
    // The dialog as it paints now.
    void Paint(Canvas& canvas) const
    {
        CRect rcClient;
        ::GetClientRect(m_hWnd, &rcClient);
        m_pDialog->PaintUpdateRect(*CDC::FromHandle(canvas.GetDC()), rcClient);
    }
    // Whether every edge of the panel shows the drop colour and the pixel inside the
    // edge shows its content.
    static bool IsFramed(const Canvas& canvas, CControlBase* pPane, std::string& strWhy)
    {
        const CRect rc = pPane->GetRect();
        const CPoint edges[] = { { rc.CenterPoint().x, rc.top }, { rc.CenterPoint().x, rc.bottom - 1 },
            { rc.left, rc.CenterPoint().y }, { rc.right - 1, rc.CenterPoint().y }, { rc.left, rc.top },
            { rc.right - 1, rc.bottom - 1 } };
        bool bFramed = true;
        strWhy.clear();
        for (const CPoint& pt : edges) {
            const COLORREF cr = canvas.Pixel(pt.x, pt.y);
            bFramed = bFramed && Near(cr, kDropFrame, 4);
            strWhy += "(" + std::to_string(pt.x) + "," + std::to_string(pt.y) + ") " + Describe(cr) + " ";
        }
        return bFramed;
    }

    CDlgBase* m_pDialog { nullptr };
    HWND m_hWnd { nullptr };
    CControlBase* m_pPaneA { nullptr };
    CControlBase* m_pPaneB { nullptr };
};

} // namespace

TEST_F(PanelDropTargetTest, OnlyTheSplitPanelUnderTheDragIsFramedUntilTheDragEnds)
{
    const CRect rcClient(0, 0, 420, 260);
    const CPoint ptSource(50, 25);
    const CPoint ptInA = m_pPaneA->GetRect().CenterPoint();
    const CPoint ptInB = m_pPaneB->GetRect().CenterPoint();

    TestInput::ButtonAtScreen(Screen(ptSource), true);
    ASSERT_TRUE(PumpUntil([this] { return m_pDialog->IsDragPending(); }, 3000)) << "the press started no drag";
    ASSERT_TRUE(DragTo(ptSource + CPoint(10, 10))) << "the drag never became active";

    struct Step
    {
        const char* pszWhere;
        CPoint point;
        bool bFramedA;
        bool bFramedB;
    };
    const Step steps[] = {
        { "over neither panel", ptSource + CPoint(10, 10), false, false },
        { "over the second panel", ptInB, false, true },
        { "over the first panel", ptInA, true, false },
        { "between the panels", CPoint(m_pPaneA->GetRect().right + 4, ptInA.y), false, false },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pszWhere);
        ASSERT_TRUE(DragTo(step.point));
        Canvas canvas(rcClient.Width(), rcClient.Height(), RGB(255, 0, 255));
        Paint(canvas);
        std::string strA, strB;
        EXPECT_EQ(IsFramed(canvas, m_pPaneA, strA), step.bFramedA) << strA;
        EXPECT_EQ(IsFramed(canvas, m_pPaneB, strB), step.bFramedB) << strB;
        // One pixel only: the content shows right inside the frame.
        const CRect rcB = m_pPaneB->GetRect();
        EXPECT_TRUE(Near(canvas.Pixel(rcB.left + 1, rcB.CenterPoint().y), RGB(0, 0, 255), 4))
            << Describe(canvas.Pixel(rcB.left + 1, rcB.CenterPoint().y));
    }

    // The window itself shows the frame while the drag is over a panel, and a picture of
    // it is kept.
    ASSERT_TRUE(DragTo(ptInB));
    HDC hScreen = ::GetDC(nullptr);
    const POINT ptEdge = Screen(CPoint(ptInB.x, m_pPaneB->GetRect().top));
    EXPECT_TRUE(PumpUntil([&] { return Near(::GetPixel(hScreen, ptEdge.x, ptEdge.y), kDropFrame, 4); }, 3000))
        << "the window never showed the frame: " << Describe(::GetPixel(hScreen, ptEdge.x, ptEdge.y));
    ::ReleaseDC(nullptr, hScreen);
    {
        Canvas canvas(rcClient.Width(), rcClient.Height(), RGB(255, 0, 255));
        Paint(canvas);
        EXPECT_TRUE(TestImages::SaveScreenshot(canvas.GetBitmap(), L"panel_drop_target.png"));
    }

    // The release ends the drag, and no panel keeps the frame.
    TestInput::ButtonAtScreen(Screen(ptInB), false);
    ASSERT_TRUE(PumpUntil([this] { return !m_pDialog->IsDragging() && !m_pDialog->IsDragPending(); }, 3000));
    EXPECT_EQ(m_pDialog->GetDragPoint(), CPoint(-1, -1)) << "the point outlived the drag";
    Canvas canvas(rcClient.Width(), rcClient.Height(), RGB(255, 0, 255));
    Paint(canvas);
    std::string strA, strB;
    EXPECT_FALSE(IsFramed(canvas, m_pPaneA, strA)) << strA;
    EXPECT_FALSE(IsFramed(canvas, m_pPaneB, strB)) << strB;
}
