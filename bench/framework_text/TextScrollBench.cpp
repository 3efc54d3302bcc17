// A text control 600 x 400 holding 1 MB (524,288 UTF-16 characters) of wrapped Traditional
// Chinese in paragraphs. Timed: laying the text out once (against measuring every
// character's extent with one GDI call per paragraph, the least any wrapping must do), and
// the repaint after scrolling by one wheel notch against the repaint of the same control
// without a change (one copy of its face). Like for like, the scroll repaint is set against
// the least any GDI+ text view that keeps its picture pays for the same scroll (move the
// rows, draw the uncovered lines), and all lines in view drawn straight are shown too.
// Everything is drawn into a memory picture, so no window system cost enters.
#include "framework/controls/CDuiText.h"
#include "framework/objects/CDuiScrollVertical.h"
#include "framework/runtime/DuiSystem.h"
#include "BenchHarness.h"
#include <gdiplus.h>
#include <algorithm>
#include <cstdio>
#include <string>

namespace {

const int kWidth = 600;
const int kHeight = 400;
const int kRounds = 300;
const size_t kCharacters = 512 * 1024;
const wchar_t kFace[] = L"WenQuanYi Micro Hei";

const char kResourceXml[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n</root>\n";

// Paragraphs of the risk note's sentences, each a line feed apart.
CString MegabyteOfText()
{
    const std::wstring sentences[] = {
        L"證券交易具有風險，投資人於開戶及交易前，應審慎評估自身財務狀況與風險承受能力。",
        L"過去之績效不代表未來之報酬，行情資訊僅供參考，投資人應自行判斷並承擔交易結果。",
        L"本系統提供之報價、新聞與分析內容，係由資訊來源提供，如有延遲、中斷或錯誤，本公司不負賠償責任。",
        L"委託下單前請確認帳號、商品代碼、價格與數量，委託一經送出即依交易所規定處理。",
    };
    std::wstring strText;
    strText.reserve(kCharacters + 256);
    for (size_t i = 0; strText.size() < kCharacters; ++i) {
        strText += sentences[i % 4];
        if (i % 5 == 4)
            strText += L'\n';
    }
    strText.resize(kCharacters);
    return CString(strText.c_str());
}

// Stands in for the dialog: an update that asks for it makes the control draw its face anew.
class Host : public CDuiObject
{
public:
    LRESULT OnControlUpdate(CRect /*rcUpdate*/, BOOL bUpdate, CControlBase* pControl) override
    {
        if (bUpdate && pControl)
            pControl->SetUpdate(FALSE);
        return 0;
    }
};

} // namespace

int main()
{
    const std::wstring strFolder = BenchScratchFolder(L"bench_text_pkg");
    if (!BenchWriteText(strFolder + L"xml\\resource.xml", kResourceXml))
        return 1;
    new DuiSystem(nullptr, nullptr, 1028, L"bench_text_pkg\\xml\\resource.xml", 1, 102, CString());

    HDC hScreen = ::GetDC(nullptr);
    HDC hMemDC = ::CreateCompatibleDC(hScreen);
    HBITMAP hBitmap = ::CreateCompatibleBitmap(hScreen, kWidth + 40, kHeight + 40);
    HGDIOBJ hOld = ::SelectObject(hMemDC, hBitmap);
    ::ReleaseDC(nullptr, hScreen);
    CDC* pDC = CDC::FromHandle(hMemDC);
    const CRect rcAll(0, 0, kWidth + 40, kHeight + 40);

    Host host;
    CDuiText text(nullptr, &host);
    const CString strText = MegabyteOfText();
    text.SetAttribute(L"fontname", kFace, TRUE);
    text.SetAttribute(L"crback", L"FFFFFF", TRUE);
    text.SetAttribute(L"title", strText, TRUE);
    text.SetRect(CRect(0, 0, kWidth, kHeight));

    // Laying out: the title set again makes the layout stale.
    const double dLayout = BenchFastest(5, [&] {
        text.SetTitle(strText);
        text.MeasureText();
    });
    // The least a wrapping layout measures: every character's extent, one call per paragraph.
    const double dExtents = BenchFastest(5, [&] {
        HDC hDC = ::CreateCompatibleDC(nullptr);
        LOGFONTW logFont {};
        logFont.lfHeight = -14;
        wcscpy_s(logFont.lfFaceName, kFace);
        HFONT hFont = ::CreateFontIndirectW(&logFont);
        const HGDIOBJ hOldFont = ::SelectObject(hDC, hFont);
        std::vector<int> extents;
        LPCWSTR lpsz = strText.GetString();
        const int nLength = strText.GetLength();
        for (int nStart = 0; nStart < nLength;) {
            int nEnd = nStart;
            while (nEnd < nLength && lpsz[nEnd] != L'\n')
                ++nEnd;
            if (nEnd > nStart) {
                extents.resize(static_cast<size_t>(nEnd - nStart));
                SIZE size {};
                ::GetTextExtentExPointW(hDC, lpsz + nStart, nEnd - nStart, 0, nullptr, extents.data(), &size);
            }
            nStart = nEnd + 1;
        }
        ::SelectObject(hDC, hOldFont);
        ::DeleteObject(hFont);
        ::DeleteDC(hDC);
    });

    text.Draw(*pDC, rcAll);
    CDuiScrollVertical* pBar = text.GetScrollBar();
    // Half way down, so that both directions have room.
    pBar->SetScrollCurrentPos(pBar->GetScrollMaxRange() / 2);
    text.UpdateControl(TRUE);
    text.Draw(*pDC, rcAll);

    bool bForward = true;
    const CPoint ptInside(100, 100);
    const BenchPair scroll = BenchFastestAlternating(kRounds,
        [&] {
            text.OnScroll(TRUE, bForward ? 1 : 0, ptInside, 1);
            bForward = !bForward;
            text.Draw(*pDC, rcAll);
        },
        [&] { text.Draw(*pDC, rcAll); });

    // Like for like: the least a scroll by one notch costs any GDI+ text view that keeps its
    // picture: the rows still in view moved by one copy, the uncovered band cleared and the
    // lines reaching into it drawn, one GDI+ call each.
    const CDuiTextLayout& layout = text.GetLayout();
    const float fSpacing = layout.GetLineSpacing();
    const int nNotch = text.GetScrollBar()->GetScrollRowRange() * (text.GetTextHeight() - kHeight)
        / text.GetScrollBar()->GetScrollMaxRange();
    const int nFirst = layout.LineAt(text.GetScrollOffset());
    const int nInView = static_cast<int>(kHeight / std::max(fSpacing, 1.0f)) + 2;
    const int nInBand = static_cast<int>(nNotch / std::max(fSpacing, 1.0f)) + 2;
    Gdiplus::FontFamily family(kFace);
    Gdiplus::Font font(&family, 14.0f, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    Gdiplus::StringFormat format(Gdiplus::StringFormat::GenericTypographic());
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsNoClip);
    Gdiplus::SolidBrush brush(Gdiplus::Color(0xFE000000));
    const BenchPair plain = BenchFastestAlternating(kRounds,
        [&] {
            text.OnScroll(TRUE, bForward ? 1 : 0, ptInside, 1);
            bForward = !bForward;
            text.Draw(*pDC, rcAll);
        },
        [&] {
            ::BitBlt(hMemDC, 0, 0, kWidth, kHeight - nNotch, hMemDC, 0, nNotch, SRCCOPY);
            ::PatBlt(hMemDC, 0, kHeight - nNotch, kWidth, nNotch, WHITENESS);
            Gdiplus::Graphics graphics(hMemDC);
            graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
            graphics.SetClip(Gdiplus::Rect(0, kHeight - nNotch, kWidth, nNotch));
            LPCWSTR lpsz = strText.GetString();
            for (int i = nFirst; i < std::min(nFirst + nInBand, layout.GetLineCount()); ++i) {
                const CDuiTextLayout::Line& line = layout.GetLine(i);
                graphics.DrawString(lpsz + line.nStart, line.nLength, &font,
                    Gdiplus::RectF(0.0f, kHeight - nNotch + (i - nFirst) * fSpacing, 592.0f, fSpacing), &format, &brush);
            }
        });
    // All the lines in view drawn straight: what the repaint would cost if it drew them all.
    const double dAllLines = BenchFastest(20, [&] {
        ::PatBlt(hMemDC, 0, 0, kWidth, kHeight, WHITENESS);
        Gdiplus::Graphics graphics(hMemDC);
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        LPCWSTR lpsz = strText.GetString();
        for (int i = nFirst; i < std::min(nFirst + nInView, layout.GetLineCount()); ++i) {
            const CDuiTextLayout::Line& line = layout.GetLine(i);
            graphics.DrawString(lpsz + line.nStart, line.nLength, &font,
                Gdiplus::RectF(0.0f, (i - nFirst) * fSpacing, 592.0f, fSpacing), &format, &brush);
        }
    });
    // Where Wine's GDI+ spends: a call of one character, as many times as there are lines.
    const double dCalls = BenchFastest(20, [&] {
        Gdiplus::Graphics graphics(hMemDC);
        for (int i = 0; i < nInView; ++i)
            graphics.DrawString(L"\x570b", 1, &font, Gdiplus::PointF(0.0f, 0.0f), &format, &brush);
    });

    std::printf("text: %d characters, %d lines of %.2f px, text height %d px\n", strText.GetLength(),
        layout.GetLineCount(), layout.GetLineSpacing(), text.GetTextHeight());
    std::printf("layout once: %.1f ms (every character's extent alone: %.1f ms, ratio %.2f)\n", dLayout * 1e3,
        dExtents * 1e3, dLayout / dExtents);
    std::printf("repaint after one wheel notch: %.3f ms; repaint without change: %.3f ms; ratio %.1f\n",
        scroll.dBase * 1e3, scroll.dSubject * 1e3, scroll.dBase / scroll.dSubject);
    std::printf("like for like: scroll repaint %.3f ms against moving the rows and drawing the %d uncovered lines"
                " straight %.3f ms; ratio %.2f\n",
        plain.dBase * 1e3, nInBand, plain.dSubject * 1e3, plain.dBase / plain.dSubject);
    std::printf("all %d lines in view drawn straight (a repaint that draws everything): %.3f ms\n", nInView,
        dAllLines * 1e3);
    std::printf("scroll repaint against one layout: %.5f\n", scroll.dBase / dLayout);
    std::printf("Wine's GDI+: %d calls of one character each: %.3f ms\n", nInView, dCalls * 1e3);

    ::SelectObject(hMemDC, hOld);
    ::DeleteObject(hBitmap);
    ::DeleteDC(hMemDC);
    DuiSystem::Release();
    return 0;
}
