// Rich edit fields under the display with real input: typing through the keyboard layout,
// the number pad and punctuation, characters of an input method, selection by mouse and
// keys, the clipboard, password and read-only fields, Return, scrolling by wheel and scroll
// bar, the side button's codes and a handler reading what was typed.
#include "RichEditTestKit.h"
#include "DialogTestKit.h"
#include "TestInput.h"
#include "framework/rich/CDuiRichEdit.h"
#include "framework/rich/CTxtWinHost.h"
#include "framework/windows/CDlgBase.h"
#include <gtest/gtest.h>

using namespace RichEditTestKit;
using DialogTestKit::PumpQueued;
using DialogTestKit::PumpUntil;

namespace {

const wchar_t kTwoFields[] =
    L"<richedit name=\"first\" pos=\"10,10,300,40\" image=\"skin:IDB_FIELD\" font=\"Tahoma\" fontwidth=\"14\"/>"
    L"<richedit name=\"second\" pos=\"10,50,300,80\" image=\"skin:IDB_FIELD\" font=\"Tahoma\" fontwidth=\"14\"/>";

class RichEditInput : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartFramework(); }
    static void TearDownTestSuite() { StopFramework(); }

    void TearDown() override
    {
        if (m_pDialog)
            DestroyDialog(m_pDialog);
    }

    void Open(const std::wstring& strBody)
    {
        m_pDialog = OpenDialog(strBody);
        ASSERT_NE(m_pDialog, nullptr);
        m_pFirst = FindField(m_pDialog, L"first");
        ASSERT_NE(m_pFirst, nullptr);
        ASSERT_NE(m_pFirst->GetTextHost(), nullptr) << "the text services were made";
        m_pFirst->RegisterHandler(&m_recorder);
        m_pSecond = FindField(m_pDialog, L"second");
        if (m_pSecond)
            m_pSecond->RegisterHandler(&m_recorder);
    }

    void Focus(CDuiRichEdit* pField)
    {
        ClickText(m_pDialog, pField);
        ASSERT_TRUE(PumpUntil([this, pField] { return m_pDialog->GetFocusControl() == pField; }, 2000));
    }

    // Keys down and up one after another, each handled before the next.
    void Keys(std::initializer_list<WORD> keys)
    {
        for (WORD wKey : keys) {
            TestInput::PressKey(wKey);
            PumpQueued();
        }
    }

    void Chord(std::initializer_list<WORD> keys)
    {
        DialogTestKit::PressKeys(keys);
    }

    HWND Dialog() const { return m_pDialog->GetSafeHwnd(); }

    CDlgBase* m_pDialog { nullptr };
    CDuiRichEdit* m_pFirst { nullptr };
    CDuiRichEdit* m_pSecond { nullptr };
    NotifyRecorder m_recorder;
};

} // namespace

TEST_F(RichEditInput, TypedLettersAndDigitsArriveOnceEach)
{
    Open(kTwoFields);
    Focus(m_pFirst);
    Keys({ 'H', 'I', VK_SPACE, '4', '2' });
    Chord({ VK_SHIFT, 'K' });
    Chord({ VK_SHIFT, '1' });
    EXPECT_EQ(m_pFirst->GetTitle(), CString(L"hi 42K!"));
    EXPECT_EQ(m_pSecond->GetTitle(), CString()) << "only the focused field types";
}
