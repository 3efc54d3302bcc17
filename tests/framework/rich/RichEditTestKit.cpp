/*
 * Prepares the rich edit tests and gives them small helpers. StartFramework rewrites the dialog
 * package's resource XML with log settings, a field-frame image and "api" entries, paints the PNG
 * files the tests use, then builds a new DuiSystem on that resource file. OpenDialog wraps body
 * XML in a fixed dialog, shows it and brings it to the front. FindField, Selection, ClickText and
 * WaitPainted then act on that shown dialog. StartFramework has to run before OpenDialog, since
 * dialogs are created through DuiSystem.
 */
#include "RichEditTestKit.h"
#include "DialogTestKit.h"
#include "TestFiles.h"
#include "framework/rich/CDuiRichEdit.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"
#include <gtest/gtest.h>

namespace RichEditTestKit
{

LONG NotifyRecorder::OnDuiMessage(UINT /*uID*/, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    m_notifications.push_back({ strName, uMsg, wParam, lParam });
    // The title is read when the notification arrives, so m_strRead holds the text as it was then;
    // each later code 6 overwrites it.
    if (uMsg == 6 && m_pReadField)
        m_strRead = m_pReadField->GetTitle();
    return 0;
}

std::vector<std::pair<WPARAM, LPARAM>> NotifyRecorder::PartCodes(const CString& strName) const
{
    std::vector<std::pair<WPARAM, LPARAM>> codes;
    for (const Notification& n : m_notifications) {
        // Pairs keep arrival order; a name with no code 6 gives an empty vector.
        if (n.uMsg == 6 && n.strName == strName)
            codes.emplace_back(n.wParam, n.lParam);
    }
    return codes;
}

void StartFramework(const std::string& strApiEntries)
{
    DialogTestKit::StartFramework();
    // Release comes before the resource file is rewritten, and the DuiSystem made at the end reads
    // the new file.
    DuiSystem::Release();
    // An empty argument selects both default entries, msftedit before riched20; any other string
    // replaces both.
    const std::string strApi = strApiEntries.empty()
        ? std::string("  <res type=\"api\" name=\"msftedit\" file=\"msftedit.dll\"/>\n"
                      "  <res type=\"api\" name=\"riched20\" file=\"riched20.dll\"/>\n")
        : strApiEntries;
    const std::string strXml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n"
        "  <res type=\"cfg\" name=\"logfile\" value=\"dlgtest_pkg\\richedit.log\"/>\n"
        "  <res type=\"cfg\" name=\"loglevel\" value=\"1\"/>\n"
        "  <res type=\"cfg\" name=\"logFileSize\" value=\"100000\"/>\n"
        "  <res type=\"cfg\" name=\"logFileNumber\" value=\"2\"/>\n"
        "  <res type=\"img\" name=\"IDB_FIELD\" file=\"dlgtest_pkg\\field4.png\"/>\n"
        + strApi + "</root>\n";
    TestFiles::WriteFile(DialogTestKit::PackageFolder() + L"xml\\resource.xml", strXml);
    // The field frame: four 24 x 24 frames with a 2-pixel border of grey, blue (hover),
    // deep blue (focused) and light grey (disabled) around white.
    DialogTestKit::WritePng(L"field4.png", 96, 24, [](int x, int y) -> Gdiplus::ARGB {
        static const Gdiplus::ARGB borders[4] = { 0xFFA3AEB2, 0xFF3BA3DB, 0xFF0C6FCF, 0xFFD0D4D8 };
        // Example: x = 23 gives frame 0 with cx = 23, an edge pixel; x = 30 gives frame 1 with cx
        // = 6, inside unless y is near the top or bottom.
        const int cx = x % 24;
        const bool bEdge = cx < 2 || cx >= 22 || y < 2 || y >= 22;
        return bEdge ? borders[x / 24] : (x / 24 == 3 ? 0xFFF0F0F0u : 0xFFFFFFFFu);
    });
    // Side images: a 32 x 16 strip (two square frames), a 48 x 16 and a 64 x 16 strip (four
    // frames each), in four colours.
    const auto strip = [](int nFrameWidth) {
        return [nFrameWidth](int x, int y) -> Gdiplus::ARGB {
            static const Gdiplus::ARGB colours[4] = { 0xFF2E9E4F, 0xFFF2C94C, 0xFFE53935, 0xFF9AA3AD };
            // Example for strip(12) on the 48-wide image: x = 30 is frame 2 with cx = 6, so rows 2
            // to 13 take colours[2]. Everything outside the inner box is fully transparent.
            const int cx = x % nFrameWidth;
            const bool bInside = cx >= 2 && cx < nFrameWidth - 2 && y >= 2 && y < 14;
            return bInside ? colours[(x / nFrameWidth) % 4] : 0x00000000u;
        };
    };
    DialogTestKit::WritePng(L"side32.png", 32, 16, strip(16));
    DialogTestKit::WritePng(L"side48.png", 48, 16, strip(12));
    DialogTestKit::WritePng(L"side64.png", 64, 16, strip(16));
    // The instance is not stored here; later calls reach it through DuiSystem's static members.
    new DuiSystem(nullptr, nullptr, 1028, L"dlgtest_pkg\\xml\\resource.xml", 1116, 102, CString());
}

void StopFramework()
{
    DialogTestKit::StopFramework();
}

CDlgBase* OpenDialog(const std::wstring& strBody)
{
    const std::wstring strXml = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        L"<dlg width=\"420\" height=\"300\" crbk=\"F4F6F8\" wnd-drag=\"0\"><body>" + strBody + L"</body></dlg>";
    // On failure nothing is shown, and the caller gets null.
    CDlgBase* pDialog = DuiSystem::CreateDuiDialog(strXml.c_str(), nullptr, L"richedit", FALSE, 102, TRUE);
    if (!pDialog)
        return nullptr;
    pDialog->ShowWindow(SW_SHOW);
    DialogTestKit::BringToFront(pDialog->GetSafeHwnd());
    return pDialog;
}

void DestroyDialog(CDlgBase* pDialog)
{
    DialogTestKit::RemoveDialog(pDialog);
}

CDuiRichEdit* FindField(CDlgBase* pDialog, const wchar_t* pszName)
{
    // The result is null when the named control is not a CDuiRichEdit.
    return dynamic_cast<CDuiRichEdit*>(pDialog->GetControl(CString(pszName)));
}

std::wstring PackageFile(const std::wstring& strName)
{
    return L"dlgtest_pkg\\" + strName;
}

std::wstring PackagePath(const std::wstring& strName)
{
    return DialogTestKit::PackageFolder() + strName;
}

void WaitPainted(CDlgBase* pDialog)
{
    DialogTestKit::PumpUntilPainted(pDialog->GetSafeHwnd());
}

CHARRANGE Selection(CDuiRichEdit* pField)
{
    // If the message leaves the range untouched, the result reads {-2, -2} rather than a plausible
    // selection.
    CHARRANGE range { -2, -2 };
    LRESULT lResult = 0;
    pField->OnTxMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range), &lResult);
    return range;
}

void ClickText(CDlgBase* pDialog, CDuiRichEdit* pField, int nX, int nY)
{
    const CRect rcText = pField->GetTextRect();
    // A negative nY means the vertical middle. Example: a text rect at left 10, top 20, height 30
    // with the defaults (4, -1) clicks at (14, 35).
    const CPoint pt(rcText.left + nX, nY < 0 ? rcText.top + rcText.Height() / 2 : rcText.top + nY);
    DialogTestKit::ClickAt(pDialog->GetSafeHwnd(), pt);
}

std::wstring ClipboardText()
{
    std::wstring strText;
    // If the clipboard cannot be opened, the result is empty.
    if (!::OpenClipboard(nullptr))
        return strText;
    if (HANDLE hData = ::GetClipboardData(CF_UNICODETEXT)) {
        if (const wchar_t* psz = static_cast<const wchar_t*>(::GlobalLock(hData))) {
            // The text is copied before GlobalUnlock, while the pointer is still valid.
            strText = psz;
            ::GlobalUnlock(hData);
        }
    }
    ::CloseClipboard();
    return strText;
}
}
