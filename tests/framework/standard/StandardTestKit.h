#pragma once
#include "framework/objects/CControlBase.h"
#include "DialogTestKit.h"
#include "PanelTestKit.h"
#include "platform/CDC.h"
#include <gtest/gtest.h>
#include <vector>

// What the drawing-control tests share: the framework on the dialog test package (with the
// scroll-bar pictures), a parent that records what its controls report and hands each
// message back to its sender as a dialog does, and drawing onto a canvas.
namespace StandardTestKit
{
class RoutingParent : public CDuiObject
{
public:
    struct Message
    {
        UINT uID;
        UINT uMsg;
        WPARAM wParam;
        LPARAM lParam;
    };

    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl) override;
    void Route(CControlBase* pControl) { m_routes.push_back(pControl); }
    std::vector<UINT> Codes() const;
    void Clear() { m_messages.clear(); m_nRebuilds = 0; }

    std::vector<Message> m_messages;
    std::vector<CControlBase*> m_routes;
    int m_nRebuilds { 0 };
};

// Draws the control over the whole canvas, as the dialog does for a repaint.
void DrawOn(CControlBase& control, DialogTestKit::Canvas& canvas, int nWidth = 2000, int nHeight = 2000);
// True when some pixel of the rectangle differs from crBackground by more than nTolerance.
bool HasInk(const DialogTestKit::Canvas& canvas, const CRect& rc, COLORREF crBackground, int nTolerance = 40);

class StandardControlsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
};
}
