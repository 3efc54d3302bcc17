/*
 * Implements the recording parent and drawing helpers declared in the header. RoutingParent logs
 * every message before routing it to a matching control and counts update requests, and the suite
 * hooks start and stop the framework once per test suite.
 */
#include "StandardTestKit.h"

namespace StandardTestKit
{
LRESULT RoutingParent::OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    m_messages.push_back(Message { uID, uMsg, wParam, lParam });
    // The first routed control whose ID matches gets the message and its result is returned; an
    // unmatched message answers 0.
    for (CControlBase* pControl : m_routes) {
        if (pControl->GetID() == uID)
            return pControl->OnControlMessage(uID, uMsg, wParam, lParam);
    }
    return 0;
}

LRESULT RoutingParent::OnControlUpdate(CRect /*rcUpdate*/, BOOL bUpdate, CControlBase* pControl)
{
    // Only requests with bUpdate set and a control are counted, and that control's update flag is
    // cleared each time.
    if (bUpdate && pControl) {
        ++m_nRebuilds;
        pControl->SetUpdate(FALSE);
    }
    return 0;
}

std::vector<UINT> RoutingParent::Codes() const
{
    std::vector<UINT> codes;
    for (const Message& message : m_messages)
        codes.push_back(message.uMsg);
    return codes;
}

void DrawOn(CControlBase& control, DialogTestKit::Canvas& canvas, int nWidth, int nHeight)
{
    control.Draw(*CDC::FromHandle(canvas.GetDC()), CRect(0, 0, nWidth, nHeight));
}

bool HasInk(const DialogTestKit::Canvas& canvas, const CRect& rc, COLORREF crBackground, int nTolerance)
{
    for (int y = rc.top; y < rc.bottom; ++y) {
        for (int x = rc.left; x < rc.right; ++x) {
            if (!DialogTestKit::Near(canvas.Pixel(x, y), crBackground, nTolerance))
                return true;
        }
    }
    return false;
}

void StandardControlsTest::SetUpTestSuite()
{
    PanelTestKit::StartFramework();
}

void StandardControlsTest::TearDownTestSuite()
{
    PanelTestKit::StopFramework();
}
}
