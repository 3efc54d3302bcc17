#include "DialogTestKit.h"
#include "framework/windows/CWindowIcon.h"
#include <gtest/gtest.h>

using namespace DialogTestKit;

namespace {

class WindowIconTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartFramework(); }
    static void TearDownTestSuite() { StopFramework(); }
};

} // namespace

// The system's shared icons serve every later LoadIcon of the same number: one borrowed by a
// dialog must outlive it.
TEST_F(WindowIconTest, SharedIconIsBorrowedNeverDestroyed)
{
    HICON hShared = ::LoadIconW(nullptr, IDI_APPLICATION);
    ASSERT_NE(hShared, nullptr);
    {
        CWindowIcon icon;
        icon.LoadFromSkinValue(L"32512", nullptr);   // IDI_APPLICATION
        EXPECT_EQ(icon.GetSafeHandle(), hShared);
        EXPECT_FALSE(icon.IsOwned()) << "a resource number borrows the shared icon";
    }
    ICONINFO info {};
    ASSERT_TRUE(::GetIconInfo(hShared, &info)) << "the shared icon still lives after its borrower went";
    if (info.hbmColor)
        ::DeleteObject(info.hbmColor);
    if (info.hbmMask)
        ::DeleteObject(info.hbmMask);
    EXPECT_EQ(::LoadIconW(nullptr, IDI_APPLICATION), hShared);
}
