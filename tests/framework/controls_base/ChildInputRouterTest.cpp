/*
 * Tests how a container routes mouse button, wheel and key events. An event goes to the child
 * under the point; otherwise it goes to the container's own handler, and the parent gets a report
 * when the event is listed in the container's "duimsg". HandlerRecorder logs which of its handlers
 * ran. Build makes a fresh container and child for each case, and Reports reads the report codes
 * that the RecordingParent received.
 */
#include "ControlsTestPackage.h"
#include "TestControls.h"
#include <functional>

namespace {

// A control that records which of its own handlers an event reached.
class HandlerRecorder : public CControlBase
{
public:
    HandlerRecorder(CDuiObject* pParent, CRect rc, BOOL bTakesDoubleClicks) : CControlBase(nullptr, pParent)
    {
        SetControlRect(rc);
        // Decides whether the child's double-click handlers are used or the second click arrives
        // as another press.
        m_bDblClk = bTakesDoubleClicks;
    }

    BOOL OnControlLButtonDown(UINT, CPoint) override { return Record("ldown"); }
    BOOL OnControlLButtonUp(UINT, CPoint) override { return Record("lup"); }
    BOOL OnControlLButtonDblClk(UINT, CPoint) override { return Record("ldbl"); }
    BOOL OnControlRButtonDown(UINT, CPoint) override { return Record("rdown"); }
    BOOL OnControlRButtonUp(UINT, CPoint) override { return Record("rup"); }
    BOOL OnControlRButtonDblClk(UINT, CPoint) override { return Record("rdbl"); }
    BOOL OnControlScroll(BOOL, UINT, CPoint, UINT nLines) override
    {
        return Record("scroll" + std::to_string(nLines));
    }
    BOOL OnControlMouseScroll(BOOL, UINT, CPoint) override { return Record("mousescroll"); }

    // Names are joined with single spaces, and TRUE is returned so that every handler claims its
    // event.
    BOOL Record(const std::string& strHandler)
    {
        m_strRecord += (m_strRecord.empty() ? "" : " ") + strHandler;
        return TRUE;
    }

    std::string m_strRecord;
};

// Each Event calls one of the container's public entry points, which must route to the child or to
// the container's own handler.
typedef std::function<BOOL(CControlBase&, CPoint)> Event;

const Event kLeftDown = [](CControlBase& c, CPoint pt) { return c.OnLButtonDown(0, pt); };
const Event kLeftUp = [](CControlBase& c, CPoint pt) { return c.OnLButtonUp(0, pt); };
const Event kLeftDouble = [](CControlBase& c, CPoint pt) { return c.OnLButtonDblClk(0, pt); };
const Event kRightDown = [](CControlBase& c, CPoint pt) { return c.OnRButtonDown(0, pt); };
const Event kRightUp = [](CControlBase& c, CPoint pt) { return c.OnRButtonUp(0, pt); };
const Event kRightDouble = [](CControlBase& c, CPoint pt) { return c.OnRButtonDblClk(0, pt); };
// Passes 3 lines, which the recorder shows as "scroll3"; the other wheel entry carries no line
// count.
const Event kWheel = [](CControlBase& c, CPoint pt) { return c.OnScroll(TRUE, 0, pt, 3); };
const Event kMouseWheel = [](CControlBase& c, CPoint pt) { return c.OnMouseScroll(TRUE, 0, pt); };

// A container (0,0)-(100,100) that reports every button event, holding one child at
// (10,10)-(50,50).
class ChildInputRouter : public ControlsTest
{
protected:
    void Build(BOOL bChildTakesDoubleClicks)
    {
        // Resetting the pointer replaces the previous case's container. The container lists all
        // six button events for reporting, so each one it keeps shows up as a report code.
        m_pContainer.reset(new HandlerRecorder(&m_parent, CRect(0, 0, 100, 100), TRUE));
        m_pContainer->SetAttribute(L"duimsg", L"mouseldown|mouselup|mouseldblclk|mouserdown|mouserup|mouserdblclk",
            TRUE);
        m_pChild = new HandlerRecorder(m_pContainer.get(), CRect(10, 10, 50, 50), bChildTakesDoubleClicks);
        m_pContainer->AddControl(m_pChild);
    }
    std::string Reports() const
    {
        std::string strCodes;
        for (const std::vector<UINT>& message : m_parent.m_messages)
            strCodes += (strCodes.empty() ? "" : " ") + std::to_string(message[1]);
        return strCodes;
    }

    RecordingParent m_parent;
    std::unique_ptr<HandlerRecorder> m_pContainer;
    HandlerRecorder* m_pChild { nullptr };
};

} // namespace

// Each button event goes to the child under the press, else to the container's own handler
// with the container's report of that button and event.
TEST_F(ChildInputRouter, ButtonEventsReachThePressedChildOrAreReportedWithTheirOwnCodes)
{
    // (20,20) lies inside the child's (10,10)-(50,50); (80,80) lies inside the container but
    // outside the child.
    const CPoint ptChild(20, 20);
    const CPoint ptEmpty(80, 80);
    const struct {
        const char* pszCase;
        BOOL bChildTakesDoubleClicks;
        CPoint pt;
        std::vector<Event> events;
        const char* pszChild;
        const char* pszContainer;
        const char* pszReports;
    } cases[] = {
        { "left on the child", TRUE, ptChild, { kLeftDown, kLeftUp, kLeftDouble }, "ldown lup ldbl", "", "" },
        { "right on the child", TRUE, ptChild, { kRightDown, kRightUp, kRightDouble }, "rdown rup rdbl", "", "" },
        { "left beside it", TRUE, ptEmpty, { kLeftDown, kLeftUp, kLeftDouble }, "", "ldown lup ldbl", "9 10 3" },
        { "right beside it", TRUE, ptEmpty, { kRightDown, kRightUp, kRightDouble }, "", "rdown rup rdbl", "11 12 15" },
        // A child that takes no double clicks gets the second click as a press.
        { "left double, no double clicks", FALSE, ptChild, { kLeftDown, kLeftDouble }, "ldown ldown", "", "" },
        { "right double, no double clicks", FALSE, ptChild, { kRightDown, kRightDouble }, "rdown rdown", "", "" },
        { "wheel with lines", TRUE, ptChild, { kLeftDown, kWheel }, "ldown scroll3", "", "" },
        { "wheel without", TRUE, ptChild, { kLeftDown, kMouseWheel }, "ldown mousescroll", "", "" },
    };
    for (const auto& test : cases) {
        // Messages are cleared before Build, so each case sees only its own reports.
        m_parent.m_messages.clear();
        Build(test.bChildTakesDoubleClicks);
        for (const Event& event : test.events)
            EXPECT_TRUE(event(*m_pContainer, test.pt)) << test.pszCase;
        EXPECT_EQ(m_pChild->m_strRecord, test.pszChild) << test.pszCase;
        EXPECT_EQ(m_pContainer->m_strRecord, test.pszContainer) << test.pszCase;
        // Events the child takes produce no report at all, even though the container lists them.
        EXPECT_EQ(Reports(), test.pszReports) << test.pszCase;
    }
}

// Nobody takes the key: a "keydown" report takes it all the same, a "keyup" report does not.
TEST_F(ChildInputRouter, KeyDownReportTakesTheKeyAndKeyUpReportDoesNot)
{
    Build(TRUE);
    m_pContainer->SetAttribute(L"duimsg", L"keydown|keyup", TRUE);
    // Nobody takes the key, yet the listed "keydown" makes the call return TRUE. "keyup" is
    // reported but returns FALSE, and the reports arrive in that order.
    EXPECT_TRUE(m_pContainer->OnKeyDown('A', 1, 0));
    EXPECT_FALSE(m_pContainer->OnKeyUp('A', 1, 0));
    EXPECT_EQ(Reports(), "13 20");
}
