// A 200 KB local page (quote tables and paragraphs of Traditional Chinese) in a 600 x 400 view.
// Timed: loading it through the library until its loading-finished event (the file read on the
// library's worker, the hop back to this thread, parse, layout and the first picture) against
// litehtml's own parse and layout of the same bytes called directly (through the same container); and the repaint after
// scrolling by one line (the rows moved, one line drawn, the copy out) against the repaint of
// the view without a change (the copy out alone). Like for like under Wine: one plain window's
// repaint of the same area, which any view shown on the screen pays on top.
#include "BenchHarness.h"
#include "CGdiContainer.h"
#include "wke.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

const int kWidth = 600;
const int kHeight = 400;
const int kLoadRounds = 15;
const int kPaintRounds = 300;
const int kLineDelta = WHEEL_DELTA / 3;  // a notch moves three lines

std::string Utf8(const std::wstring& text)
{
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

std::string MakePage(size_t bytes)
{
    const std::wstring names[] = { L"台積電", L"鴻海", L"聯發科", L"富邦金", L"國泰金", L"中華電", L"台達電", L"日月光投控" };
    const std::wstring note = L"證券交易具有風險，投資人於開戶及交易前，應審慎評估自身財務狀況與風險承受能力。"
        L"過去之績效不代表未來之報酬，行情資訊僅供參考。";
    std::wstring page = L"<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>盤後行情</title>"
        L"<style>table{border-collapse:collapse} .up{color:#c00000} .down{color:#008000} th{background:#e0e8f0}</style>"
        L"</head><body>";
    for (int block = 0; Utf8(page).size() < bytes; ++block) {
        page += L"<h2>第 " + std::to_wstring(block + 1) + L" 節 盤後行情</h2><p>" + note + L"</p>";
        page += L"<table border=\"1\" cellpadding=\"3\"><tr><th>代號</th><th>名稱</th><th>成交價</th><th>漲跌</th><th>成交量</th></tr>";
        for (int row = 0; row < 20; ++row) {
            const int code = 1101 + block * 20 + row;
            page += L"<tr><td>" + std::to_wstring(code) + L"</td><td>" + names[(block + row) % 8] + L"</td><td>"
                + std::to_wstring(100 + row) + L".50</td><td class=\"" + (row % 2 ? L"up\">+" : L"down\">-")
                + std::to_wstring(row % 7) + L".00</td><td>" + std::to_wstring(1000 * (row + 3)) + L"</td></tr>";
        }
        page += L"</table>";
    }
    page += L"</body></html>";
    return Utf8(page);
}

int g_nFinished = 0;

// The page's images and links go nowhere when litehtml is called directly.
class CNoHost : public IPageHost {
public:
    void RequestImage(const std::wstring&) override {}
    void AnchorClicked(const std::wstring&) override {}
    std::wstring ResolveUrl(const std::wstring& href, const std::wstring&) const override { return href; }
};

} // namespace

int main()
{
    const std::wstring folder = BenchScratchFolder(L"wke_bench");
    const std::wstring path = folder + L"page.html";
    const std::string bytes = MakePage(200 * 1024);
    BenchWriteText(path, bytes);
    std::printf("page: %zu bytes of HTML in a %d x %d view\n", bytes.size(), kWidth, kHeight);

    wkeInitialize();
    wkeWebView view = wkeCreateWebView();
    wkeResize(view, kWidth, kHeight);
    wkeOnLoadingFinish(view, [](wkeWebView, void*, wkeString, wkeLoadingResult, wkeString) { ++g_nFinished; }, nullptr);
    auto loadThroughLibrary = [&] {
        const int before = g_nFinished;
        wkeLoadFileW(view, path.c_str());
        MSG message;
        while (g_nFinished == before && ::GetMessageW(&message, nullptr, 0, 0) > 0)
            ::DispatchMessageW(&message);
    };
    CNoHost host;
    CGdiFontCache fonts;
    CGdiContainer container(&host, fonts);
    container.SetClientSize(kWidth, kHeight);
    int height = 0;
    auto parseAndLayOut = [&] {
        litehtml::document::ptr document = litehtml::document::createFromString(bytes.c_str(), &container,
            CGdiContainer::MasterCss());
        document->render(kWidth);
        height = document->height();
    };
    loadThroughLibrary();  // the fonts' widths measured once on either side
    parseAndLayOut();
    const BenchPair load = BenchFastestAlternating(kLoadRounds, parseAndLayOut, loadThroughLibrary);
    std::printf("load and lay out: litehtml direct %.2f ms, through the library %.2f ms, ratio %.2f (target <= 1.30); page %d px high\n",
        load.dBase * 1e3, load.dSubject * 1e3, load.dSubject / load.dBase, height);

    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    int direction = -1;
    auto repaintUnchanged = [&] {
        wkeSetDirty(view, true);
        wkePaint2(view, pixels.data(), 0);
    };
    auto repaintScrolled = [&] {
        direction = -direction;  // down and up in turn, so the page never runs out
        wkeFireMouseWheelEvent(view, 10, 10, -direction * kLineDelta, 0);
        wkePaint2(view, pixels.data(), 0);
    };
    const BenchPair paint = BenchFastestAlternating(kPaintRounds, repaintUnchanged, repaintScrolled);
    std::printf("repaint: without a change %.3f ms, after scrolling one line %.3f ms, ratio %.2f\n",
        paint.dBase * 1e3, paint.dSubject * 1e3, paint.dSubject / paint.dBase);
    const RECT area { 0, 0, kWidth, kHeight };
    std::printf("like for like: a plain window's repaint of the same area %.3f ms\n",
        BenchPlainBlitPaint(area, 100) * 1e3);

    wkeDestroyWebView(view);
    wkeFinalize();
    BenchRemoveTree(folder);
    return 0;
}
