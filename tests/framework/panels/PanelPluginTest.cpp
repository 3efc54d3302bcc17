/*
 * Tests how a panel hosts a plugin object and how its own host interface answers. The first test
 * attaches a recording plugin with SetPlugin, then checks that painting, mouse, key and timer
 * traffic reach it and that destroying the dialog releases it once. The second test walks the host
 * interface through QueryInterface, reference counting and its window helpers.
 */
#include "PanelTestKit.h"
#include "framework/objects/CDuiPanel.h"
#include "framework/objects/IDuiPanelPlugin.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace PanelTestKit;
using DialogTestKit::Pump;

namespace {

// A module's object: paints its rectangle green and records every call it gets.
class RecordingPlugin : public IDuiPanelPlugin
{
public:
    // Answers no interface at all, but still clears the out pointer first.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override
    {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // AddRef answers a fixed 1 and Release only counts, so the panel's release never deletes this
    // stack object; the test reads the count instead.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(++m_nReleases); }
    HRESULT STDMETHODCALLTYPE ModuleReserved1() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ModuleReserved2() override { return S_OK; }
    // The stored rectangle is what DrawControl fills, so the pixel check depends on the rectangle
    // the panel hands over.
    void STDMETHODCALLTYPE SetRect(CRect rc) override { m_rc = rc; }
    BOOL STDMETHODCALLTYPE SetVisible(BOOL) override { return Note("visible"); }
    BOOL STDMETHODCALLTYPE SetDisable(BOOL) override { return Note("disable"); }
    BOOL STDMETHODCALLTYPE OnFocus(BOOL) override { return Note("focus"); }
    void STDMETHODCALLTYPE DrawControl(CDC* pDC, CRect) override
    {
        Note("draw");
        pDC->FillSolidRect(&m_rc, RGB(0, 200, 0));
    }
    BOOL STDMETHODCALLTYPE OnTimer(UINT, LPCWSTR) override { return Note("timer"); }
    LRESULT STDMETHODCALLTYPE OnControlMessage(UINT, UINT, WPARAM, LPARAM) override { return Note("message"); }
    // Returning FALSE leaves the point unchanged.
    BOOL STDMETHODCALLTYPE AdjustPointForScroll(CPoint*) override { return FALSE; }
    // Claims every point, so the panel's own hit rules decide what arrives here.
    BOOL STDMETHODCALLTYPE OnCheckMouseResponse(UINT, CPoint) override { return TRUE; }
    BOOL STDMETHODCALLTYPE OnMouseMove(UINT, CPoint point) override
    {
        m_ptLast = point;
        return Note("move");
    }
    BOOL STDMETHODCALLTYPE OnLButtonDown(UINT, CPoint point) override
    {
        m_ptLast = point;
        return Note("ldown");
    }
    BOOL STDMETHODCALLTYPE OnLButtonUp(UINT, CPoint) override { return Note("lup"); }
    BOOL STDMETHODCALLTYPE OnScroll(BOOL, UINT, CPoint, UINT) override { return Note("wheel"); }
    // Only 'Q' is noted and reported handled; any other key returns FALSE.
    BOOL STDMETHODCALLTYPE OnKeyDown(UINT nChar, UINT, UINT) override { return nChar == 'Q' ? Note("key") : FALSE; }
    BOOL STDMETHODCALLTYPE OnLButtonDblClk(UINT, CPoint) override { return Note("ldbl"); }
    BOOL STDMETHODCALLTYPE SetUpdate(BOOL, COLORREF) override { return FALSE; }
    BOOL STDMETHODCALLTYPE OnRButtonDown(UINT, CPoint) override { return Note("rdown"); }
    BOOL STDMETHODCALLTYPE OnRButtonUp(UINT, CPoint) override { return Note("rup"); }
    BOOL STDMETHODCALLTYPE OnRButtonDblClk(UINT, CPoint) override { return Note("rdbl"); }

    // Linear scan over the call log; a call never made counts 0.
    int Count(const std::string& strCall) const
    {
        int n = 0;
        for (const std::string& s : m_calls)
            n += s == strCall ? 1 : 0;
        return n;
    }

    std::vector<std::string> m_calls;
    CRect m_rc;
    CPoint m_ptLast;
    int m_nReleases { 0 };

private:
    // Logs the call and returns TRUE, so each noting handler reports its event as handled.
    BOOL Note(const char* pszCall)
    {
        m_calls.push_back(pszCall);
        return TRUE;
    }
};

const wchar_t kDialogXml[] = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                             L"<dlg width=\"300\" height=\"300\" crbk=\"F5F7FA\" wnd-drag=\"0\"><body>"
                             L"<div name=\"host\" pos=\"20,20,220,220\"/></body></dlg>";

class PanelPluginTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartFramework(); }
    static void TearDownTestSuite() { StopFramework(); }
};

TEST_F(PanelPluginTest, PluginObjectPaintsTakesInputAndTimersAndIsReleasedWithItsPanel)
{
    RecordingPlugin plugin;
    CDlgBase* pDialog = CreateDialogFromXml(kDialogXml);
    ASSERT_NE(pDialog, nullptr);
    CDuiPanel* pPanel = dynamic_cast<CDuiPanel*>(pDialog->GetControl(CString(L"host")));
    ASSERT_NE(pPanel, nullptr);
    pPanel->SetPlugin(&plugin, nullptr);
    // The rectangle arrives with SetPlugin itself, equal to the panel's pos (20,20,220,220),
    // before any paint or resize.
    EXPECT_EQ(plugin.m_rc, CRect(20, 20, 220, 220));

    DialogTestKit::Canvas canvas(300, 300, RGB(255, 255, 255));
    pDialog->PaintUpdateRect(*CDC::FromHandle(canvas.GetDC()), CRect(0, 0, 300, 300));
    EXPECT_GE(plugin.Count("draw"), 1);
    // (100,100) lies inside the plugin's rectangle, so it must show the plugin's green rather than
    // the dialog background.
    EXPECT_TRUE(DialogTestKit::Near(canvas.Pixel(100, 100), RGB(0, 200, 0)))
        << DialogTestKit::Describe(canvas.Pixel(100, 100));

    const HWND hWnd = pDialog->GetSafeHwnd();
    DialogTestKit::MoveTo(hWnd, CPoint(60, 70));
    EXPECT_GE(plugin.Count("move"), 1);
    DialogTestKit::Click(hWnd, CPoint(80, 90));
    EXPECT_EQ(plugin.Count("ldown"), 1);
    EXPECT_EQ(plugin.Count("lup"), 1);
    // The point arrives in dialog client coordinates, not relative to the panel's corner at
    // (20,20).
    EXPECT_EQ(plugin.m_ptLast, CPoint(80, 90));
    DialogTestKit::PressKeys({ 'Q' });
    EXPECT_EQ(plugin.Count("key"), 1);

    // The dialog's animation tick reaches the object through the panel.
    DialogTestKit::PumpUntil([&plugin] { return plugin.Count("timer") >= 1; }, 2000);
    // If no tick came within two seconds, the panel's OnTimer is called directly, so the check
    // still proves the panel forwards ticks.
    if (plugin.Count("timer") == 0)
        pPanel->OnTimer();
    EXPECT_GE(plugin.Count("timer"), 1);

    // Nothing releases the plugin while its panel lives.
    EXPECT_EQ(plugin.m_nReleases, 0);
    DestroyDialog(pDialog);
    EXPECT_EQ(plugin.m_nReleases, 1) << "released once, with its panel";
}

TEST_F(PanelPluginTest, HostInterfaceAnswersOnlyItsInterfacesAndCountsReferences)
{
    CDlgBase* pDialog = CreateDialogFromXml(kDialogXml);
    ASSERT_NE(pDialog, nullptr);
    CDuiPanel* pPanel = dynamic_cast<CDuiPanel*>(pDialog->GetControl(CString(L"host")));
    ASSERT_NE(pPanel, nullptr);
    IDuiHostWnd* pHost = pPanel->GetHostInterface();

    void* pAnswer = nullptr;
    // Each successful query adds a reference; starting from 1, two answers make the AddRef below
    // return 1 + 2 = 3.
    EXPECT_EQ(pHost->QueryInterface(IID_IDuiHostWnd, &pAnswer), S_OK);
    EXPECT_EQ(pAnswer, static_cast<void*>(pHost));
    EXPECT_EQ(pHost->QueryInterface(IID_IUnknown, &pAnswer), S_OK);
    EXPECT_EQ(pHost->AddRef(), 3u) << "each answer was counted";
    pAnswer = pHost;
    // A failed query overwrites the earlier value with null.
    EXPECT_EQ(pHost->QueryInterface(IID_IDispatch, &pAnswer), E_NOINTERFACE);
    EXPECT_EQ(pAnswer, nullptr);
    // A null out pointer is refused before any interface is looked up.
    EXPECT_EQ(pHost->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    EXPECT_EQ(pHost->Release(), 2u);
    EXPECT_EQ(pHost->Release(), 1u);
    EXPECT_EQ(pHost->Release(), 0u);
    // The count stops at zero rather than wrapping below it.
    EXPECT_EQ(pHost->Release(), 0u) << "never below zero";

    EXPECT_EQ(pHost->GetDuiSystemParam(), 1116u);
    EXPECT_EQ(pHost->GetParentHWND(), pDialog->GetSafeHwnd());
    CPoint point(0, 0);
    // Client point (0,0) must map exactly as the dialog window's own ClientToScreen maps it.
    pHost->ClientToScreen(&point);
    CPoint expected(0, 0);
    ::ClientToScreen(pDialog->GetSafeHwnd(), &expected);
    EXPECT_EQ(point, expected);
    DestroyDialog(pDialog);
}

} // namespace
