// The split toolbar's custom button and the quote module's custom views name the same file
// for every account id: a view the module saved enables the button, also for an id with a
// dot, and an id the module keeps no views for finds none.
#include "MainHandlerTestKit.h"
#include "app/CUseTime.h"
#include "framework/controls/CDuiButton.h"
#include "modules/quote/CCustomViewStore.h"
#include "platform/CW2A.h"
#include "service/QRN.h"
#include <gtest/gtest.h>

using namespace MainHandlerTestKit;

namespace {

class CustomViewAccountTest : public ::testing::Test
{
protected:
    void TearDown() override { StopProgram(); }
};

} // namespace

TEST_F(CustomViewAccountTest, CustomButtonFindsTheViewTheQuoteModuleSavedForTheAccount)
{
    struct Case
    {
        const wchar_t* pszUid;
        bool bKept;   // the module keeps views for the id, and the button finds them
    };
    const Case cases[] = {
        { L"A123456789", true },
        { L"john.doe", true },
        { L"u-1_x.2", true },
        { L"..", false },
        { L"a/b", false },
        { L"a\\b", false },
        { L"c:x", false },
        { L"帳號", false },
        { L"", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CW2A(c.pszUid, CP_UTF8).m_psz);
        StartProgram();
        QRN::g_qrnInfo.uid = c.pszUid;
        const CCustomViewStore store(ProgramFolder().c_str());
        EXPECT_EQ(c.bKept, store.Save(c.pszUid, 3, { L"layout_split_02", "[]" }));
        CUseTime useTime;
        TestMainDlg* pMain = OpenMainWindow(&useTime);
        ASSERT_NE(nullptr, pMain);
        auto* pCustom = dynamic_cast<CDuiButton*>(Control(pMain, L"toolbar.split.custom"));
        ASSERT_NE(nullptr, pCustom);
        EXPECT_EQ(c.bKept, !pCustom->GetDisable()) << "the button and the module look at different files";
        StopProgram();
    }
}
