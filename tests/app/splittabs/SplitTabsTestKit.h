#pragma once
// What the split-tab tests share: the program's own dialog builder and control factories on
// a small skin of page templates and a two-pane arrangement, the staged quote module loaded
// as the program loads it, and a main window whose full layout the module serves.
#include "DialogTestKit.h"
#include "framework/controls/CDuiTabCtrl.h"
#include "app/CZeloModuleHost.h"
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <memory>
#include <string>
#include <vector>

class CZeloApp;
class CDlgBase;
class CDuiPanel;
class CFunctionTabCtrl;

namespace SplitTabsTestKit
{
// Page templates: "view_quote" (title "報價列表"), "view_chart" ("技術分析"), "view_plain"
// (no title) and "view_hostile" (a title of quotes, "<", "&" and an action string); the
// arrangement "layout_two_panes" (two split panels side by side, "pane.left" and
// "pane.right") and "layout_one_pane".
extern const wchar_t kHostileTitle[];
extern const wchar_t kAccount[];

class Session
{
public:
    // The framework on the skin, the program's builder and factories, the staged module
    // loaded and told the account.
    Session();
    ~Session();
    bool IsReady() const { return m_bReady; }
    const CZeloModuleHost::QuoteEntries& Quote() const;

    // A 900 x 480 main window: two function buttons and the full layout split into the
    // two-pane arrangement; the module is told it is the main window.
    CDlgBase* OpenMainWindow();
    void CloseMainWindow();
    CDlgBase* MainWindow() const { return m_pMain; }
    HWND MainHwnd() const;
    CDuiPanel* Layout() const;
    CControlBase* Pane(const wchar_t* pszName) const;
    // The tab control of a pane split into tabs, or null.
    CFunctionTabCtrl* TabsOf(const wchar_t* pszPane) const;

private:
    std::unique_ptr<CZeloApp> m_pApp;
    CDlgBase* m_pMain { nullptr };
    bool m_bReady { false };
};

// The split-tab tests' fixture: one session for the whole suite (the module loads once);
// each test starts with no saved layout on a new main window, closed again afterwards.
class SplitTabsFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    Session& S() { return *s_pSession; }
    HWND m_hWnd { nullptr };   // the main window's

private:
    static Session* s_pSession;
};

// Real input at client points of a window.
using DialogTestKit::ClickAt;
using DialogTestKit::Drag;

// The titles of the tabs, and their page names, in order.
std::vector<CString> Titles(CDuiTabCtrl* pTabs);
std::vector<CString> Pages(CFunctionTabCtrl* pTabs);
std::string Compact(const rapidjson::Value& value);
// The program folder's "USER\SCR\" (with the trailing backslash).
std::wstring ScrFolder();
}
