// The tray icon destroys the icon it was given to own, and never a shared one.
#include "framework/runtime/CDuiTrayIcon.h"
#include <gtest/gtest.h>

namespace {

HICON MakeIcon()
{
    const BYTE andMask[4 * 4] = {};
    const BYTE xorMask[4 * 4] = {};
    return ::CreateIcon(nullptr, 16, 16, 1, 1, andMask, xorMask);
}

bool IconAlive(HICON hIcon)
{
    ICONINFO info {};
    if (!::GetIconInfo(hIcon, &info))
        return false;
    if (info.hbmMask)
        ::DeleteObject(info.hbmMask);
    if (info.hbmColor)
        ::DeleteObject(info.hbmColor);
    return true;
}

class TrayIconTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_hWnd = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        ASSERT_NE(m_hWnd, nullptr);
    }
    void TearDown() override { ::DestroyWindow(m_hWnd); }

    HWND m_hWnd { nullptr };
};

} // namespace

TEST_F(TrayIconTest, OwnedIconIsDestroyedAndSharedIconIsKept)
{
    // Whether the shell shows the icon does not matter here: what happens to it afterwards does.
    const HICON hShared = ::LoadIconW(nullptr, IDI_APPLICATION);
    ASSERT_NE(hShared, nullptr);
    const HICON hOwned = MakeIcon();
    ASSERT_NE(hOwned, nullptr);
    {
        CDuiTrayIcon tray;
        tray.Add(m_hWnd, hShared, false, L"shared");
        EXPECT_TRUE(tray.IsInUse());
        tray.Add(m_hWnd, hOwned, true, L"owned");   // the shared one goes first
        EXPECT_TRUE(IconAlive(hShared)) << "a shared icon was destroyed";
        EXPECT_EQ(tray.GetIcon(), hOwned);
    }
    EXPECT_FALSE(IconAlive(hOwned)) << "the owned icon outlived its tray icon";
    EXPECT_TRUE(IconAlive(hShared));
}
