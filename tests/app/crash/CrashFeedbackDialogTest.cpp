// The crash feedback dialog, built from its skin template, driven with real window input.
#include "platform/Win32.h"

#include <gtest/gtest.h>

#include <string>

#include "TestFiles.h"
#include "dialogs/DialogTestKit.h"
#include "app/handlers/CDuiHandlerCrashFeedback.h"
#include "framework/DuiDefines.h"
#include "framework/controls/CDuiEdit.h"
#include "framework/objects/CControlBaseFont.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"
#include "platform/CDC.h"
#include "platform/CDialogTemplate.h"
#include "platform/CEdit.h"
#include "service/CTextCodec.h"
#include "tests/service/ServiceTestSupport.h"

namespace {

// The log settings put crashfb.log in the package folder, which is the file the failure test reads
// after releasing the framework.
const char kResourceXml[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<root>\n"
    "  <res type=\"cfg\" name=\"logfile\" value=\"crashfb_pkg\\crashfb.log\"/>\n"
    "  <res type=\"cfg\" name=\"loglevel\" value=\"1\"/>\n"
    "  <res type=\"cfg\" name=\"logFileSize\" value=\"4096\"/>\n"
    "  <res type=\"cfg\" name=\"logFileNumber\" value=\"2\"/>\n"
    "  <res type=\"xml\" name=\"win_crash_feedback\" file=\"crashfb_pkg\\xml\\win_crash_feedback.xml\"/>\n"
    "</root>\n";

// Given to the handler, and expected back as the first field of the posted body.
const wchar_t kMd5[] = L"0123456789abcdef0123456789abcdef";
// Already percent-encoded, and expected at the end of the body, exactly as given, after one "&".
const wchar_t kTail[] = L"id=JXQ&pl=PC&pn=19&vc=3.2.1&vn=&pm=0123456789abcdef0123456789abcdef"
                        L"&os=Windows%2010&st=LoginID%3A%20demo&im=0A1B2C3D4E5F&dev=PC";

std::wstring SkinTemplatePath()
{
    // The dialog's template is copied from the skin sources, so the tests drive the real layout.
    return TestFiles::FromHostPath(ZELO_SKIN_SOURCE_DIR "/Zelo.ui/xml/win_crash_feedback.xml");
}

void Pump()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        // The end-dialog message is posted back and the pump stops, so EndCode can still find it.
        // Without the return, the pump would keep pulling the message it just posted.
        if (msg.message == DuiKit::kMsgEndDialog)
        {
            ::PostMessageW(msg.hwnd, msg.message, msg.wParam, msg.lParam);  // left for the test to read
            return;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

CPoint CentreOf(CControlBase* pControl)
{
    return pControl->GetRect().CenterPoint();
}

void Click(HWND hWnd, CPoint pt)
{
    ::SendMessageW(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
    ::SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    ::SendMessageW(hWnd, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    // The mouse messages are sent straight to the window and do not move the real cursor. The pump
    // then runs whatever the click posted.
    Pump();
}

CString TitleOf(CControlBase* pControl)
{
    // A missing control gives "<missing>", so a failed expectation shows readable text instead of
    // crashing. The cast assumes the control has a title.
    return pControl ? static_cast<CControlBaseFont*>(pControl)->GetTitle() : CString(L"<missing>");
}

class CrashFeedbackDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Releases any system left by an earlier test before the package is written afresh.
        DuiSystem::Release();
        m_strFolder = TestFiles::MakeScratchFolder(L"crashfb_pkg");
        TestFiles::WriteFile(m_strFolder + L"xml\\resource.xml", std::string(kResourceXml));
        const std::string xml = TestFiles::ReadFile(SkinTemplatePath());
        // An empty read means the skin template could not be found, and the test stops there.
        ASSERT_FALSE(xml.empty()) << "the skin's template";
        TestFiles::WriteFile(m_strFolder + L"xml\\win_crash_feedback.xml", xml);
        new DuiSystem(nullptr, nullptr, 1028, L"crashfb_pkg\\xml\\resource.xml", 1117, 102, CString());
        CDialogTemplate::Register(102, CDialogTemplate());
    }

    void TearDown() override
    {
        DuiSystem::Release();
    }

    // The stand-in's feedback server under the test's own tag; word: a behaviour for the post.
    std::string UseFeedbackServer(const std::string& word = std::string())
    {
        m_tag = StandIn::UniqueTag("feedback");
        const std::string prefix = word.empty() ? m_tag : word + "/" + m_tag;
        m_folder.WriteIni(L"SYS\\SET\\QRN.ini", L"FEEDBACK", L"Upload",
                          CTextCodec::FromUtf8("http://127.0.0.1:" + std::to_string(StandIn::Port("upload")) + "/" + prefix));
        return prefix;
    }

    void Open()
    {
        m_pDialog = DuiSystem::CreateDuiDialog(L"win_crash_feedback", nullptr, CString(), FALSE, 102, TRUE);
        ASSERT_NE(m_pDialog, nullptr);
        // Built with the product tag "JXQ" and the same MD5 and tail that the send test expects in
        // the body.
        m_pHandler = new CDuiHandlerCrashFeedback(m_pDialog, 0, L"JXQ", kMd5, kTail);
        DuiSystem::RegisterDuiHandler(m_pDialog, m_pHandler);
        m_hWnd = m_pDialog->GetSafeHwnd();
        ASSERT_TRUE(::IsWindow(m_hWnd));
        // Runs the dialog's start-up messages so its controls are ready before any input.
        Pump();
    }

    void Close()
    {
        DuiSystem::Instance()->RemoveDuiDialog(m_pDialog);
        DuiSystem::Instance()->RemoveDuiHandler(m_pHandler);
        // The pointers are cleared so a stale dialog cannot be used by the next case in a loop.
        m_pDialog = nullptr;
        m_pHandler = nullptr;
    }

    CControlBase* Control(const wchar_t* pszName) { return m_pDialog->GetControl(CString(pszName)); }

    // Clicks into the edit and types the text; each key's release goes the dialog's way.
    void Type(const wchar_t* pszEdit, const std::wstring& text)
    {
        auto* pEdit = static_cast<CDuiEdit*>(Control(pszEdit));
        ASSERT_NE(pEdit, nullptr) << CTextCodec::ToUtf8(pszEdit);
        Click(m_hWnd, CentreOf(pEdit));
        ASSERT_NE(pEdit->GetEditWnd(), nullptr) << "a click opens the native edit";
        const HWND hEdit = pEdit->GetEditWnd()->GetSafeHwnd();
        for (wchar_t ch : text)
        {
            ::SendMessageW(hEdit, WM_CHAR, ch, 1);
            // This lParam has a repeat count of 1 and the previous-state and transition bits set,
            // as a real key release has. The release goes through the dialog's
            // PreTranslateMessage, which is the path the word counter test depends on.
            MSG keyUp { hEdit, WM_KEYUP, 'A', static_cast<LPARAM>(0xC0000001u), 0, {} };
            m_pDialog->PreTranslateMessage(&keyUp);
        }
        Pump();
    }

    // The dialog as it paints itself, for a person to look at.
    void SaveScreen(const wchar_t* pszName)
    {
        DialogTestKit::PaintDialog(m_pDialog, RGB(255, 255, 255))->SaveScreenshot(pszName);
    }

    // The end code the dialog was asked to end with; 0 when none.
    WPARAM EndCode()
    {
        Pump();
        MSG msg;
        // The end message is filtered by this window and removed, so a second call returns 0.
        return ::PeekMessageW(&msg, m_hWnd, DuiKit::kMsgEndDialog, DuiKit::kMsgEndDialog, PM_REMOVE) ? msg.wParam : 0;
    }

    std::wstring m_strFolder;
    TempProgramFolder m_folder { L"crashfb" };
    std::string m_tag;
    CDlgBase* m_pDialog { nullptr };
    CDuiHandlerCrashFeedback* m_pHandler { nullptr };
    HWND m_hWnd { nullptr };
};

// Written by the timer callback, because the modal call blocks the test until the dialog closes.
CString g_strApology;

void CALLBACK CancelShownFeedbackDialog(HWND, UINT, UINT_PTR id, DWORD)
{
    // The timer keeps firing inside the modal loop until the dialog exists and is visible. It then
    // kills itself so it acts only once.
    CDlgBase* pDialog = DuiSystem::Instance()->GetDuiDialogByName(L"win_crash_feedback");
    if (!pDialog || !::IsWindowVisible(pDialog->GetSafeHwnd()))
        return;
    ::KillTimer(nullptr, id);
    g_strApology = TitleOf(pDialog->GetControl(CString(L"crash.feedback.edit.tex1")));
    Click(pDialog->GetSafeHwnd(), CentreOf(pDialog->GetControl(CString(L"crash.feedback.button.cancel"))));
}

} // namespace

TEST_F(CrashFeedbackDialog, OpensWithTheApologyTheTimeAndAnEmptyCounter)
{
    UseFeedbackServer();
    Open();
    EXPECT_EQ(CString(L"親愛的用戶您好，Kestrava執行時發生錯誤，對此造成您的不便深感抱歉\n。我們已經產生此問題的錯誤報告，"
                      L"希望您傳送錯誤回報，協助我們解決\n此問題並改善。"),
              TitleOf(Control(L"crash.feedback.edit.tex1")));
    const CString strTime = TitleOf(Control(L"crash.feedback.edit.tex2"));
    EXPECT_EQ(0, strTime.Find(L"問題發生時間：")) << CTextCodec::ToUtf8(strTime);
    // The text is a 7-character label, a 19-character time and an 8-character closing line, which
    // makes 34 characters. The closing line must start 8 characters before the end.
    EXPECT_EQ(strTime.GetLength() - 8, strTime.Find(L"\n問題發生描述：")) << "the time is \"YYYY/MM/DD HH:MM:SS\"";
    EXPECT_EQ(7 + 19 + 8, strTime.GetLength());
    EXPECT_FALSE(Control(L"crash.feedback.edit.feedback")->IsTabStop());
    EXPECT_FALSE(Control(L"crash.feedback.text.error")->IsControlVisible());
}

TEST_F(CrashFeedbackDialog, CounterFollowsTheTypedDescription)
{
    UseFeedbackServer();
    Open();
    Type(L"crash.feedback.edit.feedback", L"程式在開盤時當掉了abc");
    // Nine Chinese characters plus "abc" make 12, which is counted against a limit of 300.
    EXPECT_EQ(CString(L"(12/300)"), TitleOf(Control(L"crash.feedback.edit.wordcount")));
}

TEST_F(CrashFeedbackDialog, SendPostsTheEncodedFormAndEndsWithOK)
{
    const std::string prefix = UseFeedbackServer();
    Open();
    Type(L"crash.feedback.edit.feedback", L"開盤 a&b=c");
    Type(L"crash.feedback.edit.name", L"王小明");
    Type(L"crash.feedback.edit.phone", L"0912-345678");
    Type(L"crash.feedback.edit.mail", L"ming+test@example.com");
    Click(m_hWnd, CentreOf(Control(L"crash.feedback.button.send")));
    EXPECT_EQ(DuiKit::kEndOK, EndCode());

    const std::vector<StandInRecord> records = StandIn::Records(prefix);
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ("/" + prefix + "/feedback", records[0].path);
    EXPECT_NE(std::string::npos, records[0].Header("Content-Type").find("application/x-www-form-urlencoded"));
    // Fields come in a fixed order: MD5, the feedback, then contact details. Space, "&", "=", "+"
    // and "@" are escaped, "-" is not, and Chinese text is sent as percent-encoded UTF-8 bytes.
    // kTail follows last.
    EXPECT_EQ("MD5=0123456789abcdef0123456789abcdef"
              "&feedback=%E9%96%8B%E7%9B%A4%20a%26b%3Dc"
              "&username=%E7%8E%8B%E5%B0%8F%E6%98%8E&phoneNo=0912-345678&email=ming%2Btest%40example.com&" +
                  CTextCodec::ToUtf8(kTail),
              records[0].body);
}

TEST_F(CrashFeedbackDialog, EmptyDescriptionAndCancelSendNothing)
{
    // Each case gets its own prefix and a fresh dialog. Sending without a description still ends
    // with OK, but neither case posts anything.
    const struct
    {
        const char* what;
        const wchar_t* button;
        WPARAM end;
    } cases[] = {
        { "send without a description", L"crash.feedback.button.send", DuiKit::kEndOK },
        { "cancel with a description", L"crash.feedback.button.cancel", DuiKit::kEndCancel },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string prefix = UseFeedbackServer();
        Open();
        Type(L"crash.feedback.edit.name", L"王小明");
        if (c.end == DuiKit::kEndCancel)
            Type(L"crash.feedback.edit.feedback", L"不要送出");
        Click(m_hWnd, CentreOf(Control(c.button)));
        EXPECT_EQ(c.end, EndCode());
        EXPECT_TRUE(StandIn::Records(prefix).empty());
        Close();
    }
}

TEST_F(CrashFeedbackDialog, FailedPostIsToldAndTheDialogStaysOpen)
{
    for (const char* word : { "status500", "fail" })
    {
        SCOPED_TRACE(word);
        UseFeedbackServer(word);
        Open();
        Type(L"crash.feedback.edit.feedback", L"當掉了");
        Type(L"crash.feedback.edit.name", L"王小明");
        Type(L"crash.feedback.edit.mail", L"ming@example.com");
        Click(m_hWnd, CentreOf(Control(L"crash.feedback.button.send")));
        EXPECT_EQ(0u, EndCode()) << "the dialog does not close as if it had sent";
        CControlBase* pError = Control(L"crash.feedback.text.error");
        ASSERT_NE(pError, nullptr);
        EXPECT_TRUE(pError->IsControlVisible());
        EXPECT_FALSE(TitleOf(pError).IsEmpty());
        SaveScreen(L"crash_feedback_failed.png");
        Close();
    }
    // The framework is released before the log is read. Personal data is checked in both its raw
    // and percent-encoded forms.
    DuiSystem::Release();
    const std::string log = TestFiles::ReadFile(m_strFolder + L"crashfb.log");
    EXPECT_NE(std::string::npos, log.find("CDuiHandlerCrashFeedback")) << "the log is written";
    for (const wchar_t* personal : { L"王小明", L"ming@example.com", L"ming%40example.com" })
        EXPECT_EQ(std::string::npos, log.find(CTextCodec::ToUtf8(personal))) << "personal data is not logged";
}

TEST_F(CrashFeedbackDialog, ModalRunEndsWithCancelAndRemovesDialogAndHandler)
{
    const std::string prefix = UseFeedbackServer();
    g_strApology.Empty();
    // Once the modal dialog shows, a timer of the thread reads it and presses cancel.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, &CancelShownFeedbackDialog);
    ASSERT_NE(timer, 0u);
    CDuiHandlerCrashFeedback::ShowFeedbackDialog(L"JXQ", kMd5, kTail);
    ::KillTimer(nullptr, timer);
    EXPECT_EQ(0, g_strApology.Find(L"親愛的用戶您好")) << "initialised once its controls existed";
    // After the modal run, the dialog is no longer registered under its name, and nothing was
    // posted.
    EXPECT_EQ(nullptr, DuiSystem::Instance()->GetDuiDialogByName(L"win_crash_feedback"));
    EXPECT_TRUE(StandIn::Records(prefix).empty());
}
