#include "EndingTestKit.h"
#include "framework/objects/CControlBase.h"
#include "framework/windows/CDlgBase.h"
#include "framework/windows/CDlgHandOver.h"
#include "framework/windows/CHandOverRecord.h"
#include "framework/runtime/IDuiDialogBuilder.h"
#include "ForgedMessages.h"
#include "TestFiles.h"
#include "framework/runtime/CLogWriter.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>

using namespace EndingTestKit;

namespace {

std::string Resources()
{
    return "  <res type=\"cfg\" name=\"appMutex\" value=\"JXQ\"/>\n"
           "  <res type=\"cfg\" name=\"logfile\" value=\"" + PackageNameA() + "\\dialog_message.log\"/>\n"
           "  <res type=\"cfg\" name=\"loglevel\" value=\"1\"/>\n"
           "  <res type=\"cfg\" name=\"logFileSize\" value=\"4096\"/>\n"
           "  <res type=\"img\" name=\"SKIN_PIC_3\" file=\"" + PackageNameA() + "\\pic3.png\"/>\n"
           "  <res type=\"xml\" name=\"dlg_CloseWindow\" file=\"" + PackageNameA() + "\\close.xml\"/>\n";
}
const char kCloseQuestionXml[] = "<?xml version=\"1.0\"?>\n<dlg width=\"150\" height=\"70\"/>\n";

// The main dialog: reserved buttons in "base", a control that takes dropped files in "body".
const wchar_t kMainDialog[] =
    L"<?xml version=\"1.0\"?><dlg width=\"300\" height=\"200\">"
    L"<base>"
    L"<button name=\"button.close\" action=\"hide-window\" pos=\"270,0,300,20\"/>"
    L"<button name=\"button.max\" skin1=\"max_normal\" skin2=\"max_restore\" pos=\"240,0,270,20\"/>"
    L"<button name=\"button.min\" pos=\"210,0,240,20\"/>"
    L"<button name=\"button.skin\" pos=\"180,0,210,20\"/>"
    L"</base>"
    L"<body><button name=\"drop.target\" dropfile=\"1\" pos=\"10,40,110,140\"/></body>"
    L"</dlg>";
const wchar_t kOtherDialog[] =
    L"<?xml version=\"1.0\"?><dlg width=\"120\" height=\"80\">"
    L"<base><button name=\"button.close\" action=\"close-check-window\" pos=\"90,0,120,20\"/></base></dlg>";

const UINT kSkinWindowID = 905;
const UINT kSkinStore = 3;

// The layout of WM_DROPFILES' memory block (the shell's DROPFILES).
struct DropHeader
{
    DWORD dwFilesOffset;
    POINT pt;
    BOOL bNonClient;
    BOOL bWide;
};

HDROP MakeDrop(const std::vector<std::wstring>& files, POINT pt)
{
    size_t nChars = 1;
    for (const std::wstring& file : files)
        nChars += file.size() + 1;
    HGLOBAL hDrop = ::GlobalAlloc(GHND, sizeof(DropHeader) + nChars * sizeof(WCHAR));
    auto* pHeader = static_cast<DropHeader*>(::GlobalLock(hDrop));
    pHeader->dwFilesOffset = sizeof(DropHeader);
    pHeader->pt = pt;
    pHeader->bWide = TRUE;
    WCHAR* pText = reinterpret_cast<WCHAR*>(pHeader + 1);
    for (const std::wstring& file : files) {
        std::memcpy(pText, file.c_str(), file.size() * sizeof(WCHAR));
        pText += file.size() + 1;
    }
    ::GlobalUnlock(hDrop);
    return static_cast<HDROP>(hDrop);
}

// The user's answer to the close question ("dlg_CloseWindow") is given as soon as it is up.
class AnsweringDialog : public CDlgBase
{
public:
    AnsweringDialog(UINT nIDTemplate, CDlgBase* pParent, int* pAsked) : CDlgBase(nIDTemplate, pParent), m_pAsked(pAsked) {}
    BOOL OnInitDialog() override
    {
        const BOOL bResult = CDlgBase::OnInitDialog();
        if (GetXmlFile().Find(L"close.xml") >= 0) {
            ++*m_pAsked;
            PostMessage(WM_USER + 5, 1, 0);
        }
        return bResult;
    }

private:
    int* m_pAsked;
};

class AnsweringBuilder : public IDuiDialogBuilder
{
public:
    CDlgBase* CreateDialog(UINT nIDTemplate, CDlgBase* pParentDialog) override
    {
        return new AnsweringDialog(nIDTemplate, pParentDialog, &m_nAsked);
    }
    int m_nAsked { 0 };
};

// One framework and two dialogs for the whole suite: each dialog window costs seconds to
// destroy here. The handler is the first registered, so it also stores the skin choices.
class DialogMessageTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_pSystem = StartFramework(Resources());
        TestFiles::WriteFile(TestFiles::ProgramFolder() + PackageName() + L"\\close.xml", std::string(kCloseQuestionXml));
        DuiSystem::SetDialogBuilder(&s_builder);
        s_pMain = DuiSystem::CreateDuiDialog(kMainDialog, nullptr, L"main", FALSE, IDD_DUI, TRUE);
        s_pOther = DuiSystem::CreateDuiDialog(kOtherDialog, nullptr, L"other", FALSE, IDD_DUI, TRUE);
        s_pHandler = new RecordingHandler;
        s_pSystem->AddDuiHandler(s_pHandler);
    }
    static void TearDownTestSuite()
    {
        StopFramework();
        DuiSystem::SetDialogBuilder(nullptr);
        s_pSystem = nullptr;
        s_pMain = s_pOther = nullptr;
        s_pHandler = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(s_pMain, nullptr);
        ASSERT_NE(s_pOther, nullptr);
        s_pHandler->m_calls.clear();
        s_pMain->ShowWindow(SW_SHOWNORMAL);
        MessagePump::RunQueued();
    }

    static UINT IdOf(const CString& strName)
    {
        CControlBase* pControl = s_pMain->GetBaseControl(strName);
        if (!pControl)
            pControl = s_pMain->GetControl(strName);
        return pControl ? pControl->GetID() : 0;
    }
    static std::vector<RecordingHandler::Call> SkinStores()
    {
        std::vector<RecordingHandler::Call> stores;
        for (const RecordingHandler::Call& call : s_pHandler->m_calls) {
            if (call.uID == kSkinWindowID && call.uMsg == kSkinStore)
                stores.push_back(call);
        }
        return stores;
    }

    static DuiSystem* s_pSystem;
    static CDlgBase* s_pMain;
    static CDlgBase* s_pOther;
    static RecordingHandler* s_pHandler;
    static AnsweringBuilder s_builder;
};

DuiSystem* DialogMessageTest::s_pSystem = nullptr;
CDlgBase* DialogMessageTest::s_pMain = nullptr;
CDlgBase* DialogMessageTest::s_pOther = nullptr;
RecordingHandler* DialogMessageTest::s_pHandler = nullptr;
AnsweringBuilder DialogMessageTest::s_builder;

// The hand-over record of a second copy, in the shared memory that it would leave.
class HandOverBlock
{
public:
    HandOverBlock()
    {
        m_hMapping = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 41768,
            CHandOverRecord::MappingName(EndingTestKit::AppId()).GetString());
        m_pView = m_hMapping ? static_cast<BYTE*>(::MapViewOfFile(m_hMapping, FILE_MAP_ALL_ACCESS, 0, 0, 0)) : nullptr;
    }
    ~HandOverBlock()
    {
        if (m_pView)
            ::UnmapViewOfFile(m_pView);
        if (m_hMapping)
            ::CloseHandle(m_hMapping);
    }
    bool IsReady() const { return m_pView != nullptr; }
    // A record as a second copy writes it.
    void Write(const wchar_t* pszKey, INT32 nWParam, const std::wstring& strCommand)
    {
        Write(ForgedMessages::HandOverRecord(pszKey, 100, L"", 0, static_cast<UINT32>(nWParam), 1, strCommand));
    }
    void Write(const std::vector<unsigned char>& record)
    {
        std::memcpy(m_pView, record.data(), record.size());
    }

private:
    HANDLE m_hMapping { nullptr };
    BYTE* m_pView { nullptr };
};

// A block of the hand-over's name that another program made with its pages reserved
// (SEC_RESERVE) and only the first nCommitted bytes committed, holding as much of a second
// copy's record as fits there.
class ReservedBlock
{
public:
    explicit ReservedBlock(SIZE_T nCommitted)
    {
        m_hMapping = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_RESERVE, 0, 41768,
            CHandOverRecord::MappingName(EndingTestKit::AppId()).GetString());
        m_bFresh = m_hMapping && ::GetLastError() != ERROR_ALREADY_EXISTS;
        m_pView = m_hMapping ? static_cast<BYTE*>(::MapViewOfFile(m_hMapping, FILE_MAP_ALL_ACCESS, 0, 0, 0)) : nullptr;
        if (!m_pView || nCommitted == 0)
            return;
        m_bCommitted = ::VirtualAlloc(m_pView, nCommitted, MEM_COMMIT, PAGE_READWRITE) != nullptr;
        if (m_bCommitted) {
            m_written = ForgedMessages::HandOverRecord(L"JXQ", 100, L"", 0, EndingTestKit::AppId(), 1, L"C:\\a.txt");
            m_written.resize(nCommitted);
            std::memcpy(m_pView, m_written.data(), nCommitted);
        }
    }
    ~ReservedBlock()
    {
        if (m_pView)
            ::UnmapViewOfFile(m_pView);
        if (m_hMapping)
            ::CloseHandle(m_hMapping);
    }
    bool IsReady(SIZE_T nCommitted) const { return m_bFresh && m_pView && (nCommitted == 0 || m_bCommitted); }
    // The state of the page that holds the byte at nOffset, as the system tells it.
    DWORD PageState(size_t nOffset) const
    {
        MEMORY_BASIC_INFORMATION info {};
        return ::VirtualQuery(m_pView + nOffset, &info, sizeof(info)) == sizeof(info) ? info.State : 0;
    }
    // Whether the committed part still holds what was written there.
    bool KeptWhatWasWritten() const { return std::memcmp(m_pView, m_written.data(), m_written.size()) == 0; }

private:
    HANDLE m_hMapping { nullptr };
    BYTE* m_pView { nullptr };
    bool m_bFresh { false };
    bool m_bCommitted { false };
    std::vector<unsigned char> m_written;
};

} // namespace

TEST_F(DialogMessageTest, ReservedButtonsMinimizeMaximizeAndHide)
{
    const HWND hWnd = s_pMain->GetSafeHwnd();
    s_pMain->OnMessage(IdOf(L"button.min"), 1, 0, 0);
    EXPECT_FALSE(::IsIconic(hWnd)) << "\"button.min\" reacts to a click only";
    s_pMain->OnMessage(IdOf(L"button.min"), 2, 0, 0);
    EXPECT_TRUE(::IsIconic(hWnd));
    s_pMain->ShowWindow(SW_RESTORE);

    CControlBase* pMax = s_pMain->GetBaseControl(L"button.max");
    ASSERT_NE(pMax, nullptr);
    s_pMain->OnMessage(IdOf(L"button.max"), 2, 0, 0);
    EXPECT_TRUE(::IsZoomed(hWnd));
    EXPECT_STREQ(pMax->GetTooltip().GetString(), L"還原");
    EXPECT_EQ(pMax->GetImgChange(), 0);
    // Another size change while maximized keeps the restore look.
    ::SendMessageW(hWnd, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(300, 200));
    EXPECT_STREQ(pMax->GetTooltip().GetString(), L"還原");
    s_pMain->OnMessage(IdOf(L"button.max"), 2, 0, 0);
    EXPECT_FALSE(::IsZoomed(hWnd));
    EXPECT_STREQ(pMax->GetTooltip().GetString(), L"最大化");
    EXPECT_EQ(pMax->GetImgChange(), 1);

    // "hide-window" hides already on the press notification, and on WM_CLOSE.
    s_pMain->OnMessage(IdOf(L"button.close"), 1, 0, 0);
    EXPECT_FALSE(::IsWindowVisible(hWnd));
    s_pMain->ShowWindow(SW_SHOW);
    ::SendMessageW(hWnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindowVisible(hWnd));
    MessagePump::RunQueued();
    EXPECT_EQ(DialogCount(), 2) << "a hidden dialog stays registered";
}

TEST_F(DialogMessageTest, TrayIconQueuesTheClickShowsTheWindowAndHasNoMenuYet)
{
    const HWND hWnd = s_pMain->GetSafeHwnd();
    EXPECT_FALSE(s_pSystem->InitTray()) << "no icon in the package";

    ::SendMessageW(hWnd, WM_USER + 4, 1, WM_LBUTTONDOWN);
    ASSERT_TRUE(MessagePump::RunUntil([] { return !s_pHandler->CallsFrom(L"tray.icon").empty(); }, 3000))
        << "the tray click never reached the handlers";
    const RecordingHandler::Call call = s_pHandler->CallsFrom(L"tray.icon").front();
    EXPECT_EQ(call.uID, 800u);
    EXPECT_EQ(call.uMsg, 2u);

    s_pMain->ShowWindow(SW_HIDE);
    ::SendMessageW(hWnd, WM_USER + 4, 1, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(::IsWindowVisible(hWnd)) << "the double click brings the window back";

    // Neither the tray menu nor the skin chooser exists yet: nothing opens, nothing breaks.
    const int nDialogs = DialogCount();
    EXPECT_EQ(::SendMessageW(hWnd, WM_USER + 4, 1, WM_RBUTTONUP), 0);
    s_pMain->OnMessage(IdOf(L"button.skin"), 2, 0, 0);
    MessagePump::RunQueued();
    EXPECT_EQ(DialogCount(), nDialogs);
    EXPECT_TRUE(::IsWindowVisible(hWnd));
}

TEST_F(DialogMessageTest, TrayMenuIsPlacedAboveTheCursorInsideTheScreen)
{
    struct Case
    {
        CRect rcAtCursor;
        CRect rcExpected;
    };
    const Case cases[] = {
        { CRect(500, 600, 620, 700), CRect(500, 500, 620, 600) },       // above the cursor
        { CRect(1850, 600, 1970, 700), CRect(1730, 500, 1850, 600) },   // past the right edge: left of it
        { CRect(500, 50, 620, 150), CRect(500, 10, 620, 110) },         // above the screen: top at 10
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDlgBase::PlaceTrayMenu(c.rcAtCursor, 1920), c.rcExpected);
}

TEST_F(DialogMessageTest, SkinChoiceSetsTheBackgroundAndStoresIt)
{
    const HWND hWnd = s_pMain->GetSafeHwnd();
    EXPECT_EQ(::SendMessageW(hWnd, WM_USER + 1, 1, 0), 0);
    EXPECT_EQ(::SendMessageW(hWnd, WM_USER + 1, 1001, 0), 0) << "a choice without its record";
    EXPECT_TRUE(SkinStores().empty());

    // A record the chooser did not send through the dialog is no choice.
    const INT32 colour[] = { 1, 0x00112233, 0 };
    ::SendMessageW(hWnd, WM_USER + 1, 1001, reinterpret_cast<LPARAM>(colour));
    EXPECT_TRUE(SkinStores().empty()) << "a record from elsewhere was taken";

    s_pMain->GetSkinChoice().SendChoice(WM_USER + 1, { 1, 0x00112233, 0 });
    EXPECT_EQ(s_pMain->GetBkColor(), RGB(0x11, 0x22, 0x33));
    ASSERT_EQ(SkinStores().size(), 1u);
    EXPECT_EQ(SkinStores()[0].wParam, 1u);
    EXPECT_EQ(static_cast<COLORREF>(SkinStores()[0].lParam), RGB(0x11, 0x22, 0x33));

    s_pMain->GetSkinChoice().SendChoice(WM_USER + 1, { 0, 0, 3 });
    ASSERT_EQ(SkinStores().size(), 2u);
    EXPECT_EQ(SkinStores()[1].wParam, 2u);
    EXPECT_EQ(std::wstring(SkinStores()[1].strText.GetString()), PackageName() + L"\\pic3.png") << "a missing picture is still stored";
}

TEST_F(DialogMessageTest, DroppedFilesGoToTheControlUnderTheMouseElseAPictureBecomesTheBackground)
{
    const HWND hWnd = s_pMain->GetSafeHwnd();
    const std::wstring strFolder = TestFiles::ProgramFolder() + PackageName();

    // Nothing under the mouse: the folder and the text file are passed over, the first
    // picture becomes the background and the second is not looked at.
    ::SendMessageW(hWnd, WM_MOUSELEAVE, 0, 0);
    ::SendMessageW(hWnd, WM_DROPFILES,
        reinterpret_cast<WPARAM>(MakeDrop({ strFolder, L"C:\\notes.txt", L"C:\\Pic.PNG", L"C:\\other.bmp" }, { 50, 80 })), 0);
    ASSERT_EQ(SkinStores().size(), 1u);
    EXPECT_STREQ(SkinStores()[0].strText.GetString(), L"C:\\Pic.PNG");

    // Over the drop target every file goes to it, pictures too.
    s_pHandler->m_calls.clear();
    ::SendMessageW(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(50, 80));
    ASSERT_EQ(s_pMain->GetHoverControl(), s_pMain->GetControl(L"drop.target"));
    ::SendMessageW(hWnd, WM_DROPFILES,
        reinterpret_cast<WPARAM>(MakeDrop({ strFolder, L"C:\\notes.txt", L"C:\\Pic.PNG" }, { 50, 80 })), 0);
    const std::vector<RecordingHandler::Call> drops = s_pHandler->CallsFrom(L"drop.target");
    ASSERT_EQ(drops.size(), 2u);
    EXPECT_STREQ(drops[0].strText.GetString(), L"C:\\notes.txt");
    EXPECT_STREQ(drops[1].strText.GetString(), L"C:\\Pic.PNG");
    EXPECT_TRUE(SkinStores().empty());
}

TEST_F(DialogMessageTest, OnlyTheMainDialogTakesAHandOverWithItsKeyAndApplicationId)
{
    HandOverBlock block;
    ASSERT_TRUE(block.IsReady());
    const UINT uMessage = DuiSystem::GetApplicationMessage();
    const HWND hMain = s_pMain->GetSafeHwnd();
    const UINT uApp = EndingTestKit::AppId();

    block.Write(L"JXQ", uApp, L"C:\\quotes\\list.txt");
    EXPECT_EQ(::SendMessageW(s_pOther->GetSafeHwnd(), uMessage, uApp, 0), 0) << "not the main dialog";
    EXPECT_EQ(::SendMessageW(hMain, uMessage, uApp + 1, 0), 0) << "another program's id";
    MessagePump::RunQueued();
    EXPECT_TRUE(s_pHandler->m_calls.empty());
    EXPECT_EQ(::SendMessageW(hMain, uMessage, uApp, 0), 1);
    EXPECT_TRUE(s_pHandler->m_calls.empty()) << "the handlers ran inside the sender's send";
    MessagePump::RunQueued();
    ASSERT_EQ(s_pHandler->m_calls.size(), 1u);
    const RecordingHandler::Call call = s_pHandler->m_calls[0];
    EXPECT_EQ(call.uID, 100u);
    EXPECT_TRUE(call.strName.IsEmpty());
    EXPECT_EQ(call.uMsg, 0u);
    EXPECT_EQ(call.wParam, uApp);
    EXPECT_STREQ(call.strText.GetString(), L"C:\\quotes\\list.txt");

    s_pHandler->m_calls.clear();
    block.Write(L"ABC", uApp, L"x");
    EXPECT_EQ(::SendMessageW(hMain, uMessage, uApp, 0), 0) << "a foreign key";
    MessagePump::RunQueued();
    EXPECT_TRUE(s_pHandler->m_calls.empty());

    // The longest command line a second copy writes arrives whole.
    block.Write(L"JXQ", uApp, std::wstring(10239, L'a'));
    EXPECT_EQ(::SendMessageW(hMain, uMessage, uApp, 0), 1);
    MessagePump::RunQueued();
    ASSERT_EQ(s_pHandler->m_calls.size(), 1u);
    EXPECT_EQ(s_pHandler->m_calls[0].strText.GetLength(), 10239);
}

// The log from nothing: the writer opens the file for each line, and may move a long one aside.
void EmptyLog()
{
    ::DeleteFileW(CLogWriter::GetInstance()->GetLogFile().GetString());
}

std::string LogText()
{
    return TestFiles::ReadFile(CLogWriter::GetInstance()->GetLogFile().GetString());
}

// Any program can leave a record and send the message. The handlers hear the hand-over's own
// call alone (id 100, no name, code 0, the application id) with a record of this process
// holding the command line; a record that no second copy writes is dropped with one line,
// which names the check that refused it.
TEST_F(DialogMessageTest, AHandOverTakesOnlyTheCommandLineOfARecordASecondCopyWrites)
{
    HandOverBlock block;
    ASSERT_TRUE(block.IsReady());
    const UINT uApp = EndingTestKit::AppId();
    const std::wstring strFull(10240, L'c');
    const struct
    {
        const char* pszWhat;
        std::wstring strKey;
        INT32 nID;
        std::wstring strName;
        INT32 nCode;
        UINT32 uWParam;
        std::wstring strCommand;
        const char* pszRefusal;   // null: it arrives
    } cases[] = {
        { "a second copy's record", L"JXQ", 100, L"", 0, uApp, L"C:\\a.txt", nullptr },
        { "its code is not handed on", L"JXQ", 100, L"", 3, uApp, L"C:\\a.txt", nullptr },
        { "another control id", L"JXQ", 905, L"", 3, uApp, L"", "control id 905" },
        { "control id 0", L"JXQ", 0, L"", 0, uApp, L"", "control id 0" },
        { "a name", L"JXQ", 100, L"skin.wnd", 3, uApp, L"", "a name" },
        { "a wParam of its own", L"JXQ", 100, L"", 1, 0xDEAD0, L"", "wParam 912080" },
        { "a wParam of 7", L"JXQ", 100, L"", 3, 7, L"", "wParam 7" },
        { "a command line without its end", L"JXQ", 100, L"", 0, uApp, strFull,
            "the command line runs to the end of its field" },
        // The name check alone would refuse this one too: the line tells which check did.
        { "a name without its end", L"JXQ", 100, std::wstring(64, L'n'), 0, uApp, L"",
            "the name runs to the end of its field" },
        // The key fills its field: cut at its last character it would still not be "JXQ".
        { "a key without its end", L"JXQ" + std::wstring(125, L'k'), 100, L"", 0, uApp, L"",
            "the key runs to the end of its field" },
    };
    for (const auto& c : cases) {
        s_pHandler->m_calls.clear();
        block.Write(ForgedMessages::HandOverRecord(c.strKey, c.nID, c.strName, c.nCode, c.uWParam, 1, c.strCommand));
        EmptyLog();
        const LRESULT lResult = ::SendMessageW(s_pMain->GetSafeHwnd(), DuiSystem::GetApplicationMessage(), uApp, 0);
        MessagePump::RunQueued();
        const std::string strLog = LogText();
        const size_t nLines = std::count(strLog.begin(), strLog.end(), '\n');
        if (c.pszRefusal) {
            EXPECT_EQ(lResult, 0) << c.pszWhat;
            EXPECT_TRUE(s_pHandler->m_calls.empty()) << c.pszWhat;
            EXPECT_EQ(nLines, 1u) << c.pszWhat << ": " << strLog;
            EXPECT_NE(strLog.find(std::string("was dropped: ") + c.pszRefusal), std::string::npos)
                << c.pszWhat << ": " << strLog;
            continue;
        }
        EXPECT_EQ(lResult, 1) << c.pszWhat;
        EXPECT_EQ(nLines, 0u) << c.pszWhat << ": " << strLog;
        ASSERT_EQ(s_pHandler->m_calls.size(), 1u) << c.pszWhat;
        const RecordingHandler::Call call = s_pHandler->m_calls[0];
        EXPECT_EQ(call.uID, 100u) << c.pszWhat;
        EXPECT_TRUE(call.strName.IsEmpty()) << c.pszWhat;
        EXPECT_EQ(call.uMsg, 0u) << c.pszWhat;
        EXPECT_EQ(call.wParam, static_cast<WPARAM>(uApp)) << c.pszWhat;
        EXPECT_STREQ(call.strText.GetString(), c.strCommand.c_str()) << c.pszWhat;
    }
}

// The handlers hear a hand-over from the dialog's own loop, through a message to itself that
// carries only the number of a hand-over waiting in its list. A few wait at most (more are
// dropped, a line each), each arrives once and in order, and the message posted with any
// number that names nothing waiting, as another program can post it, does nothing.
TEST_F(DialogMessageTest, HandOversWaitInAShortListOfTheDialogsOwnThatOnlyItsNumbersReach)
{
    HandOverBlock block;
    ASSERT_TRUE(block.IsReady());
    const UINT uApp = EndingTestKit::AppId();
    const HWND hMain = s_pMain->GetSafeHwnd();
    const UINT uDue = CDlgHandOver::DueMessage();
    const auto postEveryNumber = [&] {
        for (UINT_PTR nValue : ForgedMessages::Values({ 2, 3, 4, 5, 6, 7, 8, 9, 10, 100, 1000 }))
            ::PostMessageW(hMain, uDue, nValue, static_cast<LPARAM>(nValue));
        MessagePump::RunQueued();
    };
    postEveryNumber();
    EXPECT_TRUE(s_pHandler->m_calls.empty()) << "a number no hand-over waits under reached the handlers";

    // Six second copies send before the dialog's loop comes round to their posts.
    EmptyLog();
    std::vector<LRESULT> answers;
    for (int i = 0; i < 6; ++i) {
        block.Write(L"JXQ", uApp, L"C:\\" + std::to_wstring(i));
        answers.push_back(::SendMessageW(hMain, DuiSystem::GetApplicationMessage(), uApp, 0));
    }
    EXPECT_EQ(answers, (std::vector<LRESULT> { 1, 1, 1, 1, 0, 0 }));
    EXPECT_TRUE(s_pHandler->m_calls.empty()) << "a handler ran inside a second copy's send";
    const std::string strLog = LogText();
    EXPECT_EQ(std::count(strLog.begin(), strLog.end(), '\n'), 2) << strLog;
    EXPECT_NE(strLog.find("hand-overs wait already"), std::string::npos) << strLog;
    MessagePump::RunQueued();
    ASSERT_EQ(s_pHandler->m_calls.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::wstring(s_pHandler->m_calls[i].strText.GetString()), L"C:\\" + std::to_wstring(i));

    // Their numbers again, and any other: nothing more arrives.
    postEveryNumber();
    EXPECT_EQ(s_pHandler->m_calls.size(), 4u);
}

// A block of the hand-over's name whose pages are reserved (SEC_RESERVE) and not all
// committed faults where nothing is committed (Wine reads zeros there): the running copy
// drops it with a line, reading nothing, and a second copy writes no record into it.
TEST_F(DialogMessageTest, ABlockWhoseRecordIsNotAllCommittedIsNeitherReadNorWritten)
{
    const UINT uApp = EndingTestKit::AppId();
    const size_t kRecordEnd = ForgedMessages::kHandOverRecordSize - 1;
    const struct
    {
        const char* pszWhat;
        SIZE_T nCommitted;
    } cases[] = {
        { "nothing committed", 0 },
        { "all but the record's last 404 bytes committed", 20480 },
    };
    for (const auto& c : cases) {
        ReservedBlock block(c.nCommitted);
        ASSERT_TRUE(block.IsReady(c.nCommitted)) << c.pszWhat << ": " << ::GetLastError();
        ASSERT_EQ(block.PageState(kRecordEnd), static_cast<DWORD>(MEM_RESERVE)) << c.pszWhat;
        if (c.nCommitted) {
            ASSERT_EQ(block.PageState(0), static_cast<DWORD>(MEM_COMMIT)) << c.pszWhat;
        }
        s_pHandler->m_calls.clear();
        EmptyLog();
        EXPECT_EQ(::SendMessageW(s_pMain->GetSafeHwnd(), DuiSystem::GetApplicationMessage(), uApp, 0), 0) << c.pszWhat;
        MessagePump::RunQueued();
        EXPECT_TRUE(s_pHandler->m_calls.empty()) << c.pszWhat;
        EXPECT_NE(LogText().find("was dropped: the block holds no whole record in committed, readable memory"),
            std::string::npos) << c.pszWhat << ": " << LogText();

        CHandOverRecord record;
        record.Build(L"JXQ", 0, uApp, 1, L"C:\\b.txt");
        EXPECT_FALSE(record.Publish(uApp, DuiSystem::GetApplicationMessage())) << c.pszWhat;
        MessagePump::RunQueued();
        EXPECT_TRUE(s_pHandler->m_calls.empty()) << c.pszWhat << ": a record was published";
        EXPECT_TRUE(block.KeptWhatWasWritten()) << c.pszWhat << ": a record was written into the block";
        EXPECT_EQ(block.PageState(kRecordEnd), static_cast<DWORD>(MEM_RESERVE)) << c.pszWhat;
    }
}

// Message 0x4CE may be posted by any program: the handlers hear that it came (code 23) and
// none of its numbers.
TEST_F(DialogMessageTest, Message4CETellsTheHandlersWithoutItsNumbers)
{
    MSG msg {};
    msg.hwnd = s_pMain->GetSafeHwnd();
    msg.message = 0x4CE;
    msg.wParam = 0xDEAD0;
    msg.lParam = reinterpret_cast<LPARAM>(&msg);
    s_pMain->PreTranslateMessage(&msg);
    ASSERT_EQ(s_pHandler->m_calls.size(), 1u);
    EXPECT_EQ(s_pHandler->m_calls[0].uMsg, 23u);
    EXPECT_EQ(s_pHandler->m_calls[0].wParam, 0u);
    EXPECT_EQ(s_pHandler->m_calls[0].lParam, 0);
}

// Starts the second copy with the arguments and serves this thread's windows until it
// ends; its exit code, or -1 when it could not start or did not end.
int RunSecondCopy(const std::wstring& strArguments)
{
    std::wstring strCommand = L"\"" + TestFiles::ProgramFolder() + L"HandOverSender.exe\" " + strArguments;
    STARTUPINFOW si { sizeof(si) };
    PROCESS_INFORMATION pi {};
    if (!::CreateProcessW(nullptr, &strCommand[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return -1;
    ::CloseHandle(pi.hThread);
    MessagePump::RunUntil([&pi] { return ::WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; }, 20000);
    DWORD dwCode = static_cast<DWORD>(-1);
    if (::WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0)
        ::GetExitCodeProcess(pi.hProcess, &dwCode);
    ::CloseHandle(pi.hProcess);
    return static_cast<int>(dwCode);
}

TEST_F(DialogMessageTest, ASecondCopyHandsItsCommandLineOverAndEnds)
{
    const std::wstring strApp = std::to_wstring(EndingTestKit::AppId());
    const std::wstring strOtherApp = std::to_wstring(EndingTestKit::AppId() + 1);
    const struct
    {
        std::wstring strArguments;
        bool bArrives;
        std::wstring strText;
        const char* pszWhat;
    } cases[] = {
        { L"JXQ " + strApp + L" C:\\quotes\\list.txt", true, L"C:\\quotes\\list.txt", "a plain command line" },
        { L"JXQ " + strApp, true, L"", "no argument: an empty text" },
        { L"ABC " + strApp + L" x", false, L"", "another key" },
        { L"JXQ " + strOtherApp + L" x", false, L"", "another application id" },
        { L"JXQ " + strApp + L" " + std::wstring(10239, L'a'), true, std::wstring(10239, L'a'), "the longest that fits" },
        { L"JXQ " + strApp + L" " + std::wstring(12000, L'b'), true, std::wstring(10239, L'b'), "a longer one is cut" },
        { std::wstring(300, L'K') + L" " + strApp + L" x", false, L"", "a key that does not fit is cut, never matched" },
    };
    for (const auto& c : cases) {
        s_pHandler->m_calls.clear();
        EXPECT_EQ(RunSecondCopy(c.strArguments), 0) << c.pszWhat;
        MessagePump::RunQueued();
        if (!c.bArrives) {
            EXPECT_TRUE(s_pHandler->m_calls.empty()) << c.pszWhat;
            continue;
        }
        ASSERT_EQ(s_pHandler->m_calls.size(), 1u) << c.pszWhat;
        EXPECT_EQ(s_pHandler->m_calls[0].uID, 100u);
        EXPECT_EQ(s_pHandler->m_calls[0].wParam, static_cast<WPARAM>(EndingTestKit::AppId()));
        EXPECT_TRUE(std::wstring(s_pHandler->m_calls[0].strText.GetString()) == c.strText)
            << c.pszWhat << ": " << s_pHandler->m_calls[0].strText.GetLength() << " characters arrived";
    }
}

// Declared last: it ends the second dialog, which the cases above still use.
TEST_F(DialogMessageTest, CloseCheckAsksOnClickAndAYesEndsTheDialogWithNo)
{
    CControlBase* pClose = s_pOther->GetBaseControl(L"button.close");
    ASSERT_NE(pClose, nullptr);
    const HWND hOther = s_pOther->GetSafeHwnd();
    s_pOther->OnMessage(pClose->GetID(), 1, 0, 0);
    EXPECT_EQ(s_builder.m_nAsked, 0) << "a press asks nothing";
    s_pOther->OnMessage(pClose->GetID(), 2, 0, 0);
    EXPECT_EQ(s_builder.m_nAsked, 1);
    EXPECT_TRUE(MessagePump::RunUntil([&] { return !::IsWindowVisible(hOther); }, 3000)) << "the confirmed close did not end the dialog";
    EXPECT_EQ(s_pOther->GetModalResult(), 7);
}
