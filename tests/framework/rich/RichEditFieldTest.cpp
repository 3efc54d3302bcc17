// The rich edit field's own parts: its attributes and the edit style and property bits they
// give the text services, the side images' frames, the host's answers and reference counts,
// the text of a "file" in each encoding, the colour kept through disabling, the
// notifications the dialog window hears, a parent that deletes the field inside one, a field
// whose text services cannot be made, and a picture of a dialog of fields for a person to look at.
#include "RichEditTestKit.h"
#include "DialogTestKit.h"
#include "TestFiles.h"
#include "framework/rich/CDuiRichEdit.h"
#include "framework/rich/CTxtWinHost.h"
#include "framework/rich/RichTextFile.h"
#include "framework/runtime/RichEditLibrary.h"
#include "framework/windows/CDlgBase.h"
#include <gtest/gtest.h>
#include <functional>
#include <string>

using namespace RichEditTestKit;
using DialogTestKit::PumpQueued;
using DialogTestKit::PumpUntil;

namespace {

// Converts in two passes. The first call only measures the UTF-8 length, and the second fills a
// string of exactly that size. An empty input measures 0 and gives an empty string.
std::string Utf8(const std::wstring& str)
{
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, str.c_str(), static_cast<int>(str.size()), nullptr, 0, nullptr,
        nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, str.c_str(), static_cast<int>(str.size()), &out[0], n, nullptr, nullptr);
    return out;
}

// Splits each UTF-16 unit into two bytes, low byte first unless big-endian is asked for. For
// example, U+53F0 becomes F0 53 little-endian and 53 F0 big-endian. No byte-order mark is added.
std::vector<uint8_t> Utf16(const std::wstring& str, bool bBigEndian)
{
    std::vector<uint8_t> out;
    for (wchar_t ch : str) {
        const uint8_t lo = static_cast<uint8_t>(ch & 0xFF), hi = static_cast<uint8_t>(ch >> 8);
        out.push_back(bBigEndian ? hi : lo);
        out.push_back(bBigEndian ? lo : hi);
    }
    return out;
}

// Copies a CString into a std::wstring so that gtest can compare and print it.
std::wstring Wide(const CString& str)
{
    return std::wstring(str.GetString());
}

// Mixed CJK and ASCII text, used as the content of every encoded file and as a drawn title.
const wchar_t kMixed[] = L"\u53F0\u7A4D\u96FB TSMC 2330";

class RichEditField : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartFramework(); }
    static void TearDownTestSuite() { StopFramework(); }

    void TearDown() override { Close(); }

    // Closes any dialog left from an earlier case first, so a loop can open one dialog per case.
    // EXPECT is used here rather than ASSERT because gtest's ASSERT macros can only appear in
    // functions that return void.
    CDuiRichEdit* Open(const std::wstring& strBody)
    {
        Close();
        m_pDialog = OpenDialog(strBody);
        EXPECT_NE(m_pDialog, nullptr);
        if (!m_pDialog)
            return nullptr;
        // Every field under test is named "field". A null result is reported and also passed back
        // to the caller, which asserts on it.
        CDuiRichEdit* pField = FindField(m_pDialog, L"field");
        EXPECT_NE(pField, nullptr);
        return pField;
    }

    void Close()
    {
        if (m_pDialog)
            DestroyDialog(m_pDialog);
        m_pDialog = nullptr;
    }

    CDlgBase* m_pDialog { nullptr };
};

} // namespace

TEST_F(RichEditField, AttributesGiveTheEditStyleAndThePropertyBits)
{
    struct Case
    {
        const wchar_t* pszAttributes;
        DWORD dwStyleOn;
        DWORD dwStyleOff;
        DWORD dwBits;
        int nMaxChar;
    };
    const DWORD kHide = TXTBIT_HIDESELECTION;
    // dwStyleOn bits must all be set and dwStyleOff bits must all be clear, while dwBits must
    // match the property bits exactly. With no attributes the field is rich text with word wrap
    // and a hidden selection, limited to 32767 characters. A maxchar of 0 or below falls back to
    // 32767. autohscroll or hscrollbar drops word wrap unless wordwrap="1" is also given.
    const Case cases[] = {
        { L"", 0, ES_MULTILINE | ES_READONLY | ES_PASSWORD, TXTBIT_RICHTEXT | kHide | TXTBIT_WORDWRAP, 32767 },
        { L"multiline=\"1\" rich=\"0\"", ES_MULTILINE, 0, TXTBIT_MULTILINE | kHide | TXTBIT_WORDWRAP, 32767 },
        { L"multiline=\"true\" readonly=\"1\" password=\"1\"", ES_MULTILINE | ES_READONLY | ES_PASSWORD, 0,
            TXTBIT_MULTILINE | TXTBIT_RICHTEXT | TXTBIT_READONLY | TXTBIT_USEPASSWORD | kHide | TXTBIT_WORDWRAP, 32767 },
        { L"autohscroll=\"1\" maxchar=\"0\"", ES_AUTOHSCROLL, 0, TXTBIT_RICHTEXT | kHide, 32767 },
        { L"hscrollbar=\"1\" maxchar=\"-5\"", WS_HSCROLL | ES_DISABLENOSCROLL, 0, TXTBIT_RICHTEXT | kHide, 32767 },
        { L"autohscroll=\"1\" wordwrap=\"1\" maxchar=\"12\"", ES_AUTOHSCROLL, 0,
            TXTBIT_RICHTEXT | kHide | TXTBIT_WORDWRAP, 12 },
        { L"multiline=\"1\" vscrollbar=\"1\" autovscroll=\"1\"",
            ES_MULTILINE | WS_VSCROLL | ES_DISABLENOSCROLL | ES_AUTOVSCROLL, 0,
            TXTBIT_MULTILINE | TXTBIT_RICHTEXT | kHide | TXTBIT_WORDWRAP, 32767 },
        { L"align=\"center\"", ES_CENTER, ES_RIGHT, TXTBIT_RICHTEXT | kHide | TXTBIT_WORDWRAP, 32767 },
        { L"align=\"right\"", ES_RIGHT, ES_CENTER, TXTBIT_RICHTEXT | kHide | TXTBIT_WORDWRAP, 32767 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << Utf8(c.pszAttributes));
        // Every case opens a fresh field at 10,10 to 300,60 with the case's attributes appended.
        CDuiRichEdit* pField = Open(std::wstring(L"<richedit name=\"field\" pos=\"10,10,300,60\" ") + c.pszAttributes + L"/>");
        ASSERT_NE(pField, nullptr);
        CTxtWinHost* pHost = pField->GetTextHost();
        ASSERT_NE(pHost, nullptr);
        EXPECT_EQ(pField->GetEditStyle() & c.dwStyleOn, c.dwStyleOn);
        EXPECT_EQ(pField->GetEditStyle() & c.dwStyleOff, 0u);
        DWORD dwBits = 0;
        // The mask 0xFFFFFFFF asks for every property bit at once.
        EXPECT_EQ(pHost->TxGetPropertyBits(0xFFFFFFFF, &dwBits), S_OK);
        EXPECT_EQ(dwBits, c.dwBits);
        DWORD dwMax = 0;
        pHost->TxGetMaxLength(&dwMax);
        // The host's reported maximum and the field's own value must agree.
        EXPECT_EQ(dwMax, static_cast<DWORD>(c.nMaxChar));
        EXPECT_EQ(pField->GetMaxChar(), c.nMaxChar);
        const WORD wAlign = pHost->GetParaFormat().wAlignment;
        // The paragraph alignment must follow the style bit: ES_CENTER gives PFA_CENTER, ES_RIGHT
        // gives PFA_RIGHT, and neither gives PFA_LEFT.
        EXPECT_EQ(wAlign, (c.dwStyleOn & ES_CENTER) ? PFA_CENTER : (c.dwStyleOn & ES_RIGHT) ? PFA_RIGHT : PFA_LEFT);
    }
}

TEST_F(RichEditField, SideImagesSplitIntoFramesAndNarrowTheText)
{
    struct Case
    {
        const wchar_t* pszAttribute;
        const wchar_t* pszFile;
        CSize sizeFrame;
        int nFrames;
        bool bButton;
    };
    // A side image is split into frames. side48.png as a left image gives four frames of 12 x 16.
    // Of these cases, the four-frame small image becomes a button and the two-frame one does not.
    const Case cases[] = {
        { L"left-image", L"side32.png", CSize(16, 16), 2, false },
        { L"left-image", L"side48.png", CSize(12, 16), 4, false },
        { L"small-image", L"side64.png", CSize(16, 16), 4, true },
        { L"small-image", L"side32.png", CSize(16, 16), 2, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << Utf8(c.pszAttribute) << " " << Utf8(c.pszFile));
        CDuiRichEdit* pField = Open(std::wstring(L"<richedit name=\"field\" pos=\"10,10,300,60\" ") + c.pszAttribute
            + L"=\"" + PackageFile(c.pszFile) + L"\"/>");
        ASSERT_NE(pField, nullptr);
        const bool bSmall = wcscmp(c.pszAttribute, L"small-image") == 0;
        const DuiSideImage& image = bSmall ? pField->GetSmallImage() : pField->GetLeftImage();
        EXPECT_EQ(image.GetFrameSize(), c.sizeFrame);
        EXPECT_EQ(image.GetFrameCount(), c.nFrames);
        EXPECT_EQ(pField->IsSmallImageButton() != FALSE, c.bButton);
        const CRect rcText = pField->GetTextRect();
        // The text area is the field's rectangle inset by 6 on the left and 3 on the right, plus
        // the left image's frame width on the left or the small image's on the right. For example,
        // side48 on the left gives 10 + 12 + 6 = 28, and side64 as the small image gives 300 - 16
        // - 3 = 281 on the right.
        EXPECT_EQ(rcText.left, 10 + (bSmall ? 0 : c.sizeFrame.cx) + 6);
        EXPECT_EQ(rcText.right, 300 - (bSmall ? c.sizeFrame.cx : 0) - 3);
        // The top and bottom are inset by 4 from the field's 10 and 60.
        EXPECT_EQ(rcText.top, 14);
        EXPECT_EQ(rcText.bottom, 56);
        EXPECT_EQ(pField->GetTextHost()->GetClientRect(), rcText) << "the text services get the text area";
    }

    // Values that load nothing are refused; accepted values answer 1.
    CDuiRichEdit* pField = Open(L"<richedit name=\"field\" pos=\"10,10,300,60\"/>");
    ASSERT_NE(pField, nullptr);
    // An empty value, an unknown skin name, a missing file and an unknown attribute name each fail
    // with E_FAIL.
    EXPECT_EQ(pField->SetAttribute(L"left-image", L"", TRUE), E_FAIL);
    EXPECT_EQ(pField->SetAttribute(L"small-image", L"skin:NO_SUCH_IMAGE", TRUE), E_FAIL);
    EXPECT_EQ(pField->SetAttribute(L"left-image", PackageFile(L"missing.png").c_str(), TRUE), E_FAIL);
    EXPECT_EQ(pField->SetAttribute(L"no-such-attribute", L"1", TRUE), E_FAIL);
    // A comma colour is decimal and a six-digit one is hex, both with full alpha: 192,0,0 gives
    // 0xFFC00000.
    EXPECT_EQ(pField->SetAttribute(L"crtext", L"192,0,0", TRUE), S_FALSE);
    EXPECT_EQ(pField->GetTextColor().GetValue(), 0xFFC00000u);
    EXPECT_EQ(pField->SetAttribute(L"crtext", L"00A000", TRUE), S_FALSE);
    EXPECT_EQ(pField->GetTextColor().GetValue(), 0xFF00A000u);
}

TEST_F(RichEditField, TheHostAnswersItsQuestionsAndHoldsOneReferenceEachWay)
{
    CDuiRichEdit* pField = Open(L"<richedit name=\"field\" pos=\"10,10,300,60\" multiline=\"1\" title=\"2330\"/>");
    ASSERT_NE(pField, nullptr);
    CTxtWinHost* pHost = pField->GetTextHost();
    ASSERT_NE(pHost, nullptr);
    // The title attribute is the field's initial text.
    EXPECT_EQ(pField->GetTitle(), CString(L"2330")) << "the title is the first text";

    const IID kUnknownIid = { 0x12345678, 0x1234, 0x1234, { 1, 2, 3, 4, 5, 6, 7, 8 } };
    // pv starts non-null to show that a refused query writes null into it rather than leaving it
    // alone.
    void* pv = reinterpret_cast<void*>(1);
    EXPECT_EQ(pHost->QueryInterface(kUnknownIid, &pv), E_NOINTERFACE);
    EXPECT_EQ(pv, nullptr);
    // The test expects this id to return the host's ITextHost pointer.
    const IID kTextHostIid = { 0xC5BDD8D0, 0xD26E, 0x11CE, { 0xA8, 0x9E, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5 } };
    ASSERT_EQ(pHost->QueryInterface(kTextHostIid, &pv), S_OK);
    EXPECT_EQ(pv, static_cast<ITextHost*>(pHost));
    const ULONG cRefs = pHost->GetRefCount();
    // A successful QueryInterface added one reference; releasing it must leave exactly the field's
    // single reference.
    EXPECT_EQ(pHost->Release(), cRefs - 1) << "QueryInterface took one reference";
    EXPECT_EQ(pHost->GetRefCount(), 1u) << "only the field holds the host";

    ITextServices* pServices = pHost->GetTextServices();
    // AddRef returning 2 shows the host holds the text services once; the Release restores that
    // count.
    EXPECT_EQ(pServices->AddRef(), 2u) << "the host holds the text services once";
    EXPECT_EQ(pServices->Release(), 1u);

    DWORD dwBits = 0xFFFF;
    // A mask of 0 clears the preset 0xFFFF, so only bits that are asked for are reported.
    EXPECT_EQ(pHost->TxGetPropertyBits(0, &dwBits), S_OK);
    EXPECT_EQ(dwBits, 0u);
    // TxSetTimer returns FALSE yet records the request, and TxKillTimer clears the record.
    EXPECT_FALSE(pHost->TxSetTimer(1, 100)) << "no timer is started";
    EXPECT_TRUE(pHost->IsTimerRequested());
    pHost->TxKillTimer(1);
    EXPECT_FALSE(pHost->IsTimerRequested());

    // The extent is the text area in HIMETRIC.
    const CRect rcText = pField->GetTextRect();
    HDC hdc = ::GetDC(nullptr);
    const int nDpiX = ::GetDeviceCaps(hdc, LOGPIXELSX), nDpiY = ::GetDeviceCaps(hdc, LOGPIXELSY);
    ::ReleaseDC(nullptr, hdc);
    SIZEL extent {};
    pHost->TxGetExtent(&extent);
    // HIMETRIC has 2540 units per inch, so pixels are scaled by 2540 / dpi. The 281 x 42 text area
    // at 96 dpi becomes 7435 x 1111 through MulDiv's rounding.
    EXPECT_EQ(extent.cx, ::MulDiv(rcText.Width(), 2540, nDpiX));
    EXPECT_EQ(extent.cy, ::MulDiv(rcText.Height(), 2540, nDpiY));

    // A request to resize moves the bottom right of the client area.
    REQRESIZE request {};
    request.rc = { 0, 0, 50, 20 };
    pHost->TxNotify(EN_REQUESTRESIZE, &request);
    // The client area keeps its top-left corner and takes its size from the request: 50 x 20.
    EXPECT_EQ(pHost->GetClientRect(), CRect(rcText.left, rcText.top, rcText.left + 50, rcText.top + 20));
}

TEST_F(RichEditField, AFileIsReadByItsSizeAndEncoding)
{
    // The same text is written as UTF-8 with a mark, as UTF-16 little-endian with the FF FE mark,
    // and as UTF-16 with no mark.
    std::vector<uint8_t> utf8Bom { 0xEF, 0xBB, 0xBF };
    const std::string strMixed = Utf8(kMixed);
    utf8Bom.insert(utf8Bom.end(), strMixed.begin(), strMixed.end());
    std::vector<uint8_t> utf16 { 0xFF, 0xFE };
    const std::vector<uint8_t> body = Utf16(kMixed, false);
    utf16.insert(utf16.end(), body.begin(), body.end());

    struct Case
    {
        const wchar_t* pszFile;
        std::vector<uint8_t> bytes;
        bool bWrite;
        const wchar_t* pszMaxChar;
        std::wstring strExpected;
    };
    // Every field starts with the title "stale". A missing file leaves that title in place, while
    // an empty file replaces it with nothing. maxchar 40 cuts the 100-character file to 40, and
    // maxchar 0 applies no limit below the file's length.
    const Case cases[] = {
        { L"utf8bom.txt", utf8Bom, true, L"0", kMixed },
        { L"utf16.txt", utf16, true, L"0", kMixed },
        { L"utf16nomark.txt", body, true, L"0", kMixed },
        { L"empty.txt", {}, true, L"0", L"" },
        { L"missing.txt", {}, false, L"0", L"stale" },
        { L"long.txt", Utf16(std::wstring(100, L'x'), false), true, L"40", std::wstring(40, L'x') },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << Utf8(c.pszFile));
        const std::wstring strPath = PackagePath(c.pszFile);
        ::DeleteFileW(strPath.c_str());
        // The file is deleted first so that nothing from an earlier run remains, and the missing
        // case really has no file.
        if (c.bWrite)
            TestFiles::WriteFile(strPath, c.bytes);
        CDuiRichEdit* pField = Open(std::wstring(L"<richedit name=\"field\" pos=\"10,10,300,60\" title=\"stale\""
            L" maxchar=\"") + c.pszMaxChar + L"\" file=\"" + PackageFile(c.pszFile) + L"\"/>");
        ASSERT_NE(pField, nullptr);
        EXPECT_EQ(Wide(pField->GetTitle()), c.strExpected);
    }
    const std::string strLog = TestFiles::ReadFile(PackagePath(L"richedit.log"));
    // The field writes the reason for the missing file to the package's log.
    EXPECT_NE(strLog.find("missing.txt\" is missing or unreadable"), std::string::npos) << "the log says why: " << strLog;
}

TEST(RichTextFile, DecodesByTheByteOrderMark)
{
    struct Case
    {
        const char* pszName;
        std::vector<uint8_t> bytes;
        std::wstring strExpected;
    };
    // A mark chooses the encoding and is not part of the text. Without a mark the bytes are taken
    // as UTF-16 little-endian, even when they would form valid UTF-8: E5 8F B0 41 becomes U+8FE5
    // and U+41B0. A trailing odd byte is dropped, so FF FE 30 00 F0 53 41 decodes to "0" and
    // U+53F0.
    const Case cases[] = {
        { "utf-16 le, odd last byte dropped", { 0xFF, 0xFE, 0x30, 0x00, 0xF0, 0x53, 0x41 }, L"0\u53F0" },
        { "utf-16 be", { 0xFE, 0xFF, 0x53, 0xF0, 0x00, 0x41 }, L"\u53F0A" },
        { "utf-8 with mark", { 0xEF, 0xBB, 0xBF, 0xE5, 0x8F, 0xB0 }, L"\u53F0" },
        { "no mark: utf-16 le", { 0x30, 0x00, 0xF0, 0x53, 0x41, 0x00 }, L"0\u53F0A" },
        { "no mark, odd last byte dropped", { 0xF0, 0x53, 0x41 }, L"\u53F0" },
        { "no mark, bytes that would be utf-8 are still utf-16", { 0xE5, 0x8F, 0xB0, 0x41 }, L"\u8FE5\u41B0" },
        { "a lone mark", { 0xFF, 0xFE }, L"" },
        { "nothing", {}, L"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(Wide(DecodeTextFile(std::vector<BYTE>(c.bytes.begin(), c.bytes.end()))), c.strExpected);
    }
}

TEST_F(RichEditField, TheTextColourSurvivesDisablingAndEnabling)
{
    CDuiRichEdit* pField = Open(std::wstring(L"<richedit name=\"field\" pos=\"10,10,300,60\" crtext=\"C00000\""
        L" font=\"Tahoma\" fontwidth=\"20\" title=\"") + kMixed + L"\"/>");
    ASSERT_NE(pField, nullptr);
    // Reads the default character format through the field's own message path, not through a
    // window.
    auto defaultFormat = [pField] {
        CHARFORMAT2W format {};
        format.cbSize = sizeof(format);
        LRESULT lResult = 0;
        pField->OnTxMessage(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format), &lResult);
        return format;
    };
    // Counts strongly red pixels (red above 150, green and blue below 90) in the area the text is
    // drawn in. More than 20 means the red text shows, and 0 means none of it does.
    auto reddish = [this] {
        WaitPainted(m_pDialog);
        auto pPicture = DialogTestKit::PaintDialog(m_pDialog, RGB(255, 255, 255));
        int nRed = 0;
        for (int y = 14; y < 56; ++y) {
            for (int x = 16; x < 290; ++x) {
                const COLORREF cr = pPicture->Pixel(x, y);
                if (GetRValue(cr) > 150 && GetGValue(cr) < 90 && GetBValue(cr) < 90)
                    ++nRed;
            }
        }
        return nRed;
    };
    EXPECT_EQ(defaultFormat().crTextColor, RGB(0xC0, 0, 0));
    EXPECT_GT(reddish(), 20) << "the text is drawn in its colour";

    m_pDialog->SetControlDisable(pField, TRUE);
    // A disabled field reports back state 3.
    EXPECT_EQ(pField->GetBackState(), 3);
    EXPECT_EQ(reddish(), 0) << "a disabled text is grey";

    m_pDialog->SetControlDisable(pField, FALSE);
    const CHARFORMAT2W format = defaultFormat();
    EXPECT_EQ(format.crTextColor, RGB(0xC0, 0, 0));
    // After re-enabling, the explicit C00000 colour is back, and neither the automatic-colour nor
    // the disabled effect remains set.
    EXPECT_EQ(format.dwEffects & (CFE_AUTOCOLOR | CFE_DISABLED), 0u) << "no automatic colour is left behind";
    EXPECT_GT(reddish(), 20) << "the colour is back";
}

namespace {

// One WM_NOTIFY as the dialog window received it.
struct NotifySeen
{
    UINT uCode;
    HWND hwndFrom;
    UINT_PTR idFrom;
    WPARAM wParam;
};

// Stores each WM_NOTIFY in the vector passed as dwRef, then passes every message on so the dialog
// still handles it.
LRESULT CALLBACK RecordNotify(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR dwRef)
{
    if (uMsg == WM_NOTIFY) {
        const NMHDR* pHeader = reinterpret_cast<const NMHDR*>(lParam);
        reinterpret_cast<std::vector<NotifySeen>*>(dwRef)->push_back(
            { pHeader->code, pHeader->hwndFrom, pHeader->idFrom, wParam });
    }
    return ::DefSubclassProc(hWnd, uMsg, wParam, lParam);
}

} // namespace

TEST_F(RichEditField, RichEditNotificationsReachTheDialogWindowAndTextChangesDoNot)
{
    CDuiRichEdit* pField = Open(L"<richedit name=\"field\" pos=\"10,10,300,60\" title=\"2330 2317\"/>");
    ASSERT_NE(pField, nullptr);
    std::vector<NotifySeen> seen;
    HWND hDialog = m_pDialog->GetSafeHwnd();
    // Subclass id 1 keeps this recorder apart from any other subclass on the dialog.
    ASSERT_TRUE(::SetWindowSubclass(hDialog, &RecordNotify, 1, reinterpret_cast<DWORD_PTR>(&seen)));
    LRESULT lResult = 0;
    // The field asks for selection changes and text changes alike.
    pField->OnTxMessage(EM_SETEVENTMASK, 0, ENM_SELCHANGE | ENM_CHANGE, &lResult);
    CHARRANGE range { 0, 4 };
    pField->OnTxMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range), &lResult);
    // SetTitle changes the text while the subclass is still in place, so any EN_CHANGE it raised
    // would be recorded.
    pField->SetTitle(L"2454");
    ::RemoveWindowSubclass(hDialog, &RecordNotify, 1);

    bool bSelChange = false;
    for (const NotifySeen& n : seen) {
        // No EN_CHANGE may arrive, even though ENM_CHANGE was asked for.
        EXPECT_NE(n.uCode, static_cast<UINT>(EN_CHANGE)) << "a text change is not reported";
        if (n.uCode == EN_SELCHANGE) {
            bSelChange = true;
            // The dialog window is the sender, and its control id is both idFrom and the
            // notification's wParam.
            EXPECT_EQ(n.hwndFrom, hDialog);
            EXPECT_EQ(n.idFrom, static_cast<UINT_PTR>(::GetWindowLongW(hDialog, GWL_ID)));
            EXPECT_EQ(n.wParam, n.idFrom);
        }
    }
    EXPECT_TRUE(bSelChange) << "the selection change reached the dialog window";
}

namespace {

// A parent that answers the field's selection change by deleting the field, as a dialog that
// closes a form on the first edit does.
struct DeleteOnNotify
{
    // The container the field sits in; the field is removed through it.
    CControlBase* pBox;
    CDuiRichEdit* pField;
    // Counts removals, so the test can demand exactly one.
    int nDeleted;
};

LRESULT CALLBACK DeleteFieldOnSelChange(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, UINT_PTR,
    DWORD_PTR dwRef)
{
    auto* pWatch = reinterpret_cast<DeleteOnNotify*>(dwRef);
    if (uMsg == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == EN_SELCHANGE && pWatch->pField) {
        CDuiRichEdit* pField = pWatch->pField;
        // The field pointer is cleared before the removal, so a second EN_SELCHANGE raised during
        // it finds nothing to delete.
        pWatch->pField = nullptr;
        if (pWatch->pBox->RemoveControl(pField))
            ++pWatch->nDeleted;
        // The message is consumed here and not passed on, since the field it names has just been
        // removed.
        return 0;
    }
    return ::DefSubclassProc(hWnd, uMsg, wParam, lParam);
}

} // namespace

// The text services raise the notification from inside a call; the field and its text services
// are gone when it returns, and the process goes on: the dialog still answers, paints and closes.
TEST_F(RichEditField, AParentMayDeleteTheFieldInsideItsNotification)
{
    struct Trigger
    {
        const char* pszWhat;
        std::function<void(CDlgBase*, CDuiRichEdit*)> fnTrigger;
    };
    // One trigger raises the selection change through a text change, the other through a mouse
    // click in the text.
    const Trigger triggers[] = {
        { "setting the text", [](CDlgBase*, CDuiRichEdit* pField) { pField->SetTitle(L"2454 \u806F\u767C\u79D1"); } },
        { "a click in the text", [](CDlgBase* pDialog, CDuiRichEdit* pField) { ClickText(pDialog, pField, 30); } },
    };
    for (const Trigger& trigger : triggers) {
        SCOPED_TRACE(trigger.pszWhat);
        // The field is placed inside a div named "box", so that the box's RemoveControl can delete
        // it.
        CDuiRichEdit* pField = Open(L"<div name=\"box\" pos=\"0,0,-0,-0\">"
                                    L"<richedit name=\"field\" pos=\"10,10,300,60\" title=\"2330 2317 2303\"/></div>");
        ASSERT_NE(pField, nullptr);
        WaitPainted(m_pDialog);
        LRESULT lResult = 0;
        // Only selection changes are asked for.
        pField->OnTxMessage(EM_SETEVENTMASK, 0, ENM_SELCHANGE, &lResult);
        HWND hDialog = m_pDialog->GetSafeHwnd();
        DeleteOnNotify watch { m_pDialog->GetControl(CString(L"box")), pField, 0 };
        ASSERT_NE(watch.pBox, nullptr);
        ASSERT_TRUE(::SetWindowSubclass(hDialog, &DeleteFieldOnSelChange, 2, reinterpret_cast<DWORD_PTR>(&watch)));

        trigger.fnTrigger(m_pDialog, pField);
        // A click arrives through the message queue, so the loop pumps for up to 5 seconds until
        // the deletion has happened.
        PumpUntil([&] { return watch.nDeleted > 0; }, 5000);
        ::RemoveWindowSubclass(hDialog, &DeleteFieldOnSelChange, 2);

        // Exactly one removal, and the dialog no longer finds the field by name.
        EXPECT_EQ(watch.nDeleted, 1) << "the parent deleted the field inside the notification";
        EXPECT_EQ(FindField(m_pDialog, L"field"), nullptr);
        ::RedrawWindow(hDialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        // A forced repaint is followed by pumping, to show the dialog still paints once the field
        // is gone.
        PumpQueued();
        WaitPainted(m_pDialog);
        EXPECT_TRUE(::IsWindow(hDialog));
        // Closed inside the loop, so the next trigger starts with a fresh dialog.
        Close();
    }
}

TEST_F(RichEditField, APictureOfFieldsIsSaved)
{
    // Four fields: a focused one with a selection, a disabled one, one with both side images, and
    // a multi-line one with a vertical scroll bar.
    Open(std::wstring(L"<richedit name=\"field\" pos=\"10,10,410,44\" image=\"skin:IDB_FIELD\" font=\"Tahoma\""
                      L" fontwidth=\"16\" title=\"") + kMixed + L" \u9D3B\u6D77 Foxconn\"/>"
         L"<richedit name=\"disabled\" pos=\"10,54,410,88\" image=\"skin:IDB_FIELD\" font=\"Tahoma\" fontwidth=\"16\""
         L" crtext=\"0C6FCF\" title=\"\u505C\u7528 disabled 2412 \u4E2D\u83EF\u96FB\"/>"
         L"<richedit name=\"side\" pos=\"10,98,410,132\" image=\"skin:IDB_FIELD\" font=\"Tahoma\" fontwidth=\"16\""
         L" left-image=\"" + PackageFile(L"side32.png") + L"\" small-image=\"" + PackageFile(L"side64.png")
         + L"\" crtext=\"E53935\" title=\"\u641C\u5C0B search \u80A1\u7968\"/>"
         L"<richedit name=\"long\" pos=\"10,142,410,290\" image=\"skin:IDB_FIELD\" font=\"Tahoma\" fontwidth=\"14\""
         L" multiline=\"1\" vscrollbar=\"1\" title=\"\"/>");
    CDuiRichEdit* pField = FindField(m_pDialog, L"field");
    CDuiRichEdit* pLong = FindField(m_pDialog, L"long");
    ASSERT_NE(pField, nullptr);
    ASSERT_NE(pLong, nullptr);
    CString strLong;
    // Twelve lines separated by \r. Line i shows 17000 + 37 * i and i, for example "1. ...
    // 17037.01" and "12. ... 17444.12".
    for (int i = 1; i <= 12; ++i)
        strLong.AppendFormat(L"%d. \u53F0\u7063\u52A0\u6B0A\u6307\u6578 TAIEX %d.%02d\r", i, 17000 + 37 * i, i);
    pLong->SetTitle(strLong);
    m_pDialog->SetControlDisable(FindField(m_pDialog, L"disabled"), TRUE);
    // The click gives the field the focus, which the selection needs in order to be drawn.
    ClickText(m_pDialog, pField);
    ASSERT_TRUE(PumpUntil([&] { return m_pDialog->GetFocusControl() == pField; }, 2000));
    CHARRANGE range { 0, 3 };
    LRESULT lResult = 0;
    pField->OnTxMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range), &lResult);
    WaitPainted(m_pDialog);
    auto pPicture = DialogTestKit::PaintDialog(m_pDialog, RGB(255, 255, 255));
    // The picture is saved for a person to look at. The checks below it still test the selection.
    EXPECT_TRUE(pPicture->SaveScreenshot(L"richedit_fields.png"));
    // The selection is drawn: the first characters sit on the selection colour.
    const COLORREF crSelection = ::GetSysColor(COLOR_HIGHLIGHT);
    // Counts pixels within 8 of the system highlight colour in the first 40 columns of the text
    // area. More than 40 of them means the selection is drawn.
    int nSelected = 0;
    const CRect rcText = pField->GetTextRect();
    for (int x = rcText.left; x < rcText.left + 40; ++x) {
        for (int y = rcText.top; y < rcText.bottom; ++y)
            nSelected += DialogTestKit::Near(pPicture->Pixel(x, y), crSelection, 8) ? 1 : 0;
    }
    EXPECT_GT(nSelected, 40) << "the selection shows";
}

namespace {

// A framework whose "api" entries name libraries that do not exist.
class RichEditWithoutServices : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Both "api" entries point to libraries that cannot be found, so no field in this suite
        // can create its text services.
        StartFramework("  <res type=\"api\" name=\"msftedit\" file=\"no_such_msftedit.dll\"/>\n"
                       "  <res type=\"api\" name=\"riched20\" file=\"no_such_riched20.dll\"/>\n");
    }
    static void TearDownTestSuite() { StopFramework(); }
};

} // namespace

TEST_F(RichEditWithoutServices, TheFieldDrawsItsBackgroundAndCallsIntoNothing)
{
    CDlgBase* pDialog = OpenDialog(L"<richedit name=\"field\" pos=\"10,10,300,60\" image=\"skin:IDB_FIELD\""
                                   L" title=\"2330\" file=\"dlgtest_pkg\\\\utf8.txt\"/>");
    ASSERT_NE(pDialog, nullptr);
    CDuiRichEdit* pField = FindField(pDialog, L"field");
    ASSERT_NE(pField, nullptr);
    // Without text services there is no host.
    EXPECT_EQ(pField->GetTextHost(), nullptr);
    // 77 is preset to show that the call returns S_FALSE and leaves the result as it was.
    LRESULT lResult = 77;
    EXPECT_EQ(pField->OnTxMessage(WM_GETTEXTLENGTH, 0, 0, &lResult), S_FALSE);
    EXPECT_EQ(lResult, 77) << "no result is made up";

    // Input, focus, disabling and a new title reach nothing and break nothing.
    ClickText(pDialog, pField);
    DialogTestKit::PressKeys({ 'A' });
    DialogTestKit::PressKeys({ VK_RETURN });
    ::PostMessageW(pDialog->GetSafeHwnd(), WM_IME_CHAR, L'\u53F0', 1);
    PumpQueued();
    // The title is still stored and read back even though no text services hold it.
    pField->SetTitle(L"2317");
    EXPECT_EQ(pField->GetTitle(), CString(L"2317"));
    pDialog->SetControlDisable(pField, TRUE);
    pDialog->SetControlDisable(pField, FALSE);

    WaitPainted(pDialog);
    auto pPicture = DialogTestKit::PaintDialog(pDialog, RGB(0, 0, 0));
    // The frame pixel may be in any one of three colours, since the frame's state at that moment
    // is not fixed.
    EXPECT_TRUE(DialogTestKit::Near(pPicture->Pixel(10, 35), RGB(0xA3, 0xAE, 0xB2), 8)
        || DialogTestKit::Near(pPicture->Pixel(10, 35), RGB(0x3B, 0xA3, 0xDB), 8)
        || DialogTestKit::Near(pPicture->Pixel(10, 35), RGB(0x0C, 0x6F, 0xCF), 8))
        << "the frame is drawn: " << DialogTestKit::Describe(pPicture->Pixel(10, 35));
    // Inside the frame only the background is drawn.
    EXPECT_TRUE(DialogTestKit::Near(pPicture->Pixel(150, 35), RGB(255, 255, 255), 3)) << "inside is the background";
    const std::string strLog = TestFiles::ReadFile(PackagePath(L"richedit.log"));
    // The missing services are reported in the log.
    EXPECT_NE(strLog.find("no text services"), std::string::npos);
    DestroyDialog(pDialog);
}

TEST(RichEditLibrary, IsLoadedOnceForAllFieldsAndFreedWhenTheFrameworkStops)
{
    StartFramework();
    // The library must not be in the process before a field asks for it. Anything that loaded it
    // earlier would fail this assertion.
    ASSERT_EQ(::GetModuleHandleW(L"msftedit.dll"), nullptr) << "nothing loads the library before a field needs it";
    CDlgBase* pDialog = OpenDialog(L"<richedit name=\"a\" pos=\"10,10,300,40\"/><richedit name=\"b\" pos=\"10,50,300,80\"/>");
    ASSERT_NE(pDialog, nullptr);
    ASSERT_NE(FindField(pDialog, L"a")->GetTextHost(), nullptr);
    ASSERT_NE(FindField(pDialog, L"b")->GetTextHost(), nullptr);
    HMODULE hModule = ::GetModuleHandleW(L"msftedit.dll");
    EXPECT_NE(hModule, nullptr);
    // Repeat calls must return the same creation function, so the library is loaded once for both
    // fields.
    const PCreateTextServices pfnFirst = LoadRichEditLibrary();
    EXPECT_EQ(LoadRichEditLibrary(), pfnFirst) << "later requests reuse the library";
    DestroyDialog(pDialog);
    StopFramework();
    // After StopFramework the module is no longer in the process.
    EXPECT_EQ(::GetModuleHandleW(L"msftedit.dll"), nullptr) << "the framework's shutdown freed the library";
}
