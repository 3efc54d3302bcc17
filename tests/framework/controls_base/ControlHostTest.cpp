/*
 * Checks that CControlHost's two walks over its members, Dispatch of a message to an id and the
 * animation Tick, cope with members removed or added during the walk and with the owner going
 * away. JournalControl writes its name into a shared journal on each call and on its deletion, and
 * runs a one-shot action on its first call. The parameterised fixture runs every test once for
 * each walk in kWalks, against three members that all share the id 7.
 */
#include "framework/objects/CControlBase.h"
#include "framework/objects/CControlHost.h"
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <vector>

namespace {

// A member that writes its name into a shared journal when it is messaged or ticked, and
// runs a test's action the first time; its destruction is journaled too.
class JournalControl : public CControlBase
{
public:
    JournalControl(UINT uID, CString strName, std::vector<CString>& journal)
        : CControlBase(nullptr, nullptr, uID, CRect()), m_journal(journal)
    {
        SetName(strName);
    }
    // Logging the deletion shows that a removed member is deleted at once and is never called
    // afterwards.
    ~JournalControl() override { m_journal.push_back(GetName() + L" deleted"); }

    LRESULT OnControlMessage(UINT /*uID*/, UINT /*uMsg*/, WPARAM /*wParam*/, LPARAM /*lParam*/) override
    {
        Called();
        return 0;
    }
    BOOL OnTimer() override
    {
        Called();
        // Returns FALSE so the tick reports nothing for this member.
        return FALSE;
    }

    std::function<void()> m_action;

private:
    // The action is swapped out before it runs, so it runs only once and a call made during the
    // action finds it empty.
    void Called()
    {
        m_journal.push_back(GetName());
        std::function<void()> action;
        action.swap(m_action);
        if (action)
            action();
    }

    std::vector<CString>& m_journal;
};

// A walk over the members: a message to the id 7, or the animation tick.
struct Walk
{
    const char* pszName;
    std::function<void(CControlHost&, const std::shared_ptr<bool>&)> run;
};

// Each entry is run by every test; pszName becomes the test's suffix.
const Walk kWalks[] = {
    { "message", [](CControlHost& host, const std::shared_ptr<bool>& alive) { host.Dispatch(7, 2, 0, 0, alive); } },
    { "tick", [](CControlHost& host, const std::shared_ptr<bool>& alive) { host.Tick(alive); } },
};

class ControlHostWalk : public ::testing::TestWithParam<Walk>
{
protected:
    void SetUp() override
    {
        // All three members use id 7, so a message to 7 should reach each of them in order.
        for (LPCTSTR lpszName : { L"first", L"second", L"third" })
            m_host.Add(new JournalControl(7, lpszName, m_journal));
    }
    JournalControl* Member(size_t nIndex) { return static_cast<JournalControl*>(m_host.GetControls()[nIndex]); }

    std::vector<CString> m_journal;
    CControlHost m_host;
    // Handed to every walk. A test sets it false in the middle of a walk to stand for the owner
    // being gone.
    std::shared_ptr<bool> m_alive { std::make_shared<bool>(true) };
};

} // namespace

TEST_P(ControlHostWalk, MemberRemovedOnTheWayIsNeverCalledAgain)
{
    JournalControl* pSecond = Member(1);
    // The first member removes the second while the walk is running. The journal must show the
    // deletion and no call to "second", and "third" must still be called.
    Member(0)->m_action = [this, pSecond] { m_host.Remove(pSecond); };

    GetParam().run(m_host, m_alive);

    const std::vector<CString> expected { L"first", L"second deleted", L"third" };
    EXPECT_EQ(m_journal, expected) << "a deleted member was reached, or a live one passed over";
}

TEST_P(ControlHostWalk, StopsOnceTheOwnerIsGone)
{
    // After this the walk must stop: no member after "first" is called.
    Member(0)->m_action = [this] { *m_alive = false; };

    GetParam().run(m_host, m_alive);

    const std::vector<CString> expected { L"first" };
    EXPECT_EQ(m_journal, expected);
}

TEST_P(ControlHostWalk, MemberAddedOnTheWayIsCalledInTheSameWalk)
{
    // A member appended by the last member must still be called in the same walk.
    Member(2)->m_action = [this] { m_host.Add(new JournalControl(7, L"late", m_journal)); };

    GetParam().run(m_host, m_alive);

    const std::vector<CString> expected { L"first", L"second", L"third", L"late" };
    EXPECT_EQ(m_journal, expected);
}

INSTANTIATE_TEST_SUITE_P(Walks, ControlHostWalk, ::testing::ValuesIn(kWalks),
    [](const ::testing::TestParamInfo<Walk>& info) { return std::string(info.param.pszName); });
