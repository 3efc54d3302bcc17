// Resizing a dialog of 1,000 and of 10,000 controls: every control places itself anew from
// its position string and the control under the mouse is looked for again. The controls'
// share of one resize divided by their number must stay flat from the small dialog to the
// large one (linear), as the layout bench shows for placement alone.
#include "framework/windows/CDlgBase.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/runtime/IDuiDialogBuilder.h"
#include "platform/CDialogTemplate.h"
#include "BenchHarness.h"
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Areas of pictures, each placed against the right and bottom edges, so that every resize
// moves all of them.
CString DialogXml(int nControls)
{
    std::wstring strXml = L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg width=\"800\" height=\"600\" resize=\"1\""
                          L" crbk=\"303840\" wnd-drag=\"0\"><body>";
    for (int i = 0; i < nControls; ++i) {
        const int x = 10 + (i % 100) * 7, y = 10 + (i / 100) % 80 * 7;
        strXml += L"<img name=\"c" + std::to_wstring(i) + L"\" pos=\"-" + std::to_wstring(x + 6) + L",-"
            + std::to_wstring(y + 6) + L",-" + std::to_wstring(x) + L",-" + std::to_wstring(y) + L"\"/>";
    }
    strXml += L"</body></dlg>";
    return CString(strXml.c_str());
}

const int kRounds = 31;
// Resizes timed as one sample, so that one sample's work stands above the clock's grain and
// a single preemption weighs on one resize of many.
const int kResizesPerSample = 16;
const int kSizes[] = { 0, 1000, 10000 };
const int kSizeCount = 3;

struct ResizeSubject {
    CDlgBase* pDialog = nullptr;
    HWND hWnd = nullptr;
};

// The pointer rests over the dialog, so that the hover is looked for as when a user drags
// the frame.
ResizeSubject OpenDialog(int nControls)
{
    ResizeSubject subject;
    subject.pDialog = DuiSystem::CreateDuiDialog(DialogXml(nControls), nullptr, L"resize", FALSE, 102, TRUE);
    if (!subject.pDialog || !subject.pDialog->GetSafeHwnd())
        return ResizeSubject();
    subject.hWnd = subject.pDialog->GetSafeHwnd();
    ::SetWindowPos(subject.hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ::UpdateWindow(subject.hWnd);
    return subject;
}

// The controls' part of a size change (every control placed anew, the hover looked for
// again), timed inside the resize, from the dialog's size hook to the end of its WM_SIZE:
// what the window system does around it (the frame, the region, the layered attributes, the
// X server's round trips) is many times the controls' share, and its noise alone could turn
// that share negative. The window procedure is wrapped to end the time.
double g_dSizeStart = -1;
double g_dInSize = 0;
WNDPROC g_pfnDialogProc = nullptr;

class TimedDialog : public CDlgBase
{
public:
    TimedDialog(UINT nIDTemplate, CWnd* pParent) : CDlgBase(nIDTemplate, pParent) {}
    void OnWindowSize(CRect rcClient) override
    {
        CDlgBase::OnWindowSize(rcClient);
        g_dSizeStart = BenchSeconds();
    }
};

class TimedDialogBuilder : public IDuiDialogBuilder
{
public:
    CDlgBase* CreateDialog(UINT nIDTemplate, CDlgBase* pParentDialog) override
    {
        return new TimedDialog(nIDTemplate, pParentDialog);
    }
};

TimedDialogBuilder g_builder;

LRESULT CALLBACK TimingProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg != WM_SIZE)
        return ::CallWindowProcW(g_pfnDialogProc, hWnd, uMsg, wParam, lParam);
    g_dSizeStart = -1;
    const LRESULT lResult = ::CallWindowProcW(g_pfnDialogProc, hWnd, uMsg, wParam, lParam);
    if (g_dSizeStart >= 0)
        g_dInSize += BenchSeconds() - g_dSizeStart;
    return lResult;
}

// One sample: the dialog resized back and forth between two sizes; the time of one size
// change's controls' part.
double TimeResizes(HWND hWnd)
{
    ::SetCursorPos(400, 300);
    BenchPump();
    const WNDPROC pfnOld = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TimingProc)));
    g_pfnDialogProc = pfnOld;
    g_dInSize = 0;
    for (int i = 0; i < kResizesPerSample; ++i) {
        const int nGrow = (i % 2) ? 0 : 60;
        ::SetWindowPos(hWnd, nullptr, 0, 0, 800 + nGrow, 600 + nGrow, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        ::ValidateRect(hWnd, nullptr);   // the paint is not what is measured here
    }
    ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pfnOld));
    return g_dInSize / kResizesPerSample;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// What the controls of one dialog add to a resize, against the empty dialog: the median of
// the differences within each round (a noisy stretch weighs on both sides of one round
// alike), and the difference of the fastest samples.
struct ControlShare {
    double dMedian = 0;
    double dFastest = 0;
};

ControlShare ShareOf(const std::vector<double>& subject, const std::vector<double>& empty)
{
    std::vector<double> differences;
    for (size_t i = 0; i < subject.size(); ++i)
        differences.push_back(subject[i] - empty[i]);
    ControlShare share;
    share.dMedian = Median(differences);
    share.dFastest = *std::min_element(subject.begin(), subject.end()) - *std::min_element(empty.begin(), empty.end());
    return share;
}

// A ratio of two shares, or "not measurable" when either is zero or less: a share lost in
// the run's noise gives no ratio (it would print inf, nan or a negative number).
std::string RatioText(double dNumerator, double dDenominator, const char* pszFormat)
{
    if (!(dNumerator > 0) || !(dDenominator > 0))
        return "not measurable";
    char szText[64];
    std::snprintf(szText, sizeof szText, pszFormat, dNumerator / dDenominator);
    return szText;
}

// A share per control in microseconds, or "not measurable" when it is zero or less.
std::string PerControlText(double dShare, int nControls)
{
    if (!(dShare > 0))
        return "not measurable";
    char szText[64];
    std::snprintf(szText, sizeof szText, "%6.3f us", dShare / nControls * 1e6);
    return szText;
}

} // namespace

int main()
{
    const std::wstring strFolder = BenchScratchFolder(L"bench_resize_pkg");
    if (!BenchWriteText(strFolder + L"xml\\resource.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n</root>\n"))
        return 1;
    CDialogTemplate::Register(102, CDialogTemplate());
    new DuiSystem(nullptr, nullptr, 1028, L"bench_resize_pkg\\xml\\resource.xml", 1, 102, CString());
    DuiSystem::SetDialogBuilder(&g_builder);

    // What the dialog does besides placing its controls does not grow with them: the empty
    // dialog's, timed in the same rounds, is taken off before dividing. The three dialogs
    // take turns within each round, in an order that rotates from round to round.
    ResizeSubject subjects[kSizeCount];
    for (int i = 0; i < kSizeCount; ++i) {
        subjects[i] = OpenDialog(kSizes[i]);
        if (!subjects[i].hWnd)
            return 1;
    }
    std::vector<double> samples[kSizeCount];
    for (int nRound = 0; nRound < kRounds; ++nRound) {
        for (int k = 0; k < kSizeCount; ++k) {
            const int i = (nRound + k) % kSizeCount;
            samples[i].push_back(TimeResizes(subjects[i].hWnd));
        }
    }
    for (ResizeSubject& subject : subjects)
        DuiSystem::Instance()->RemoveDuiDialog(subject.pDialog);
    BenchPump();

    const ControlShare small = ShareOf(samples[1], samples[0]);
    const ControlShare large = ShareOf(samples[2], samples[0]);
    std::vector<double> emptySorted = samples[0];
    std::sort(emptySorted.begin(), emptySorted.end());
    const double dEmptySpread = emptySorted[emptySorted.size() * 3 / 4] - emptySorted[emptySorted.size() / 4];
    std::printf("controls placed on one size change, %d resizes a sample, %d interleaved rounds\n", kResizesPerSample, kRounds);
    std::printf("      no controls: median %8.3f ms, fastest %8.3f ms, spread (quartiles) %6.3f ms\n",
        Median(samples[0]) * 1000, emptySorted.front() * 1000, dEmptySpread * 1000);
    std::printf("  1,000 controls: median %8.3f ms; controls' share: median %s, fastest %s per control\n",
        Median(samples[1]) * 1000, PerControlText(small.dMedian, 1000).c_str(), PerControlText(small.dFastest, 1000).c_str());
    std::printf(" 10,000 controls: median %8.3f ms; controls' share: median %s, fastest %s per control\n",
        Median(samples[2]) * 1000, PerControlText(large.dMedian, 10000).c_str(), PerControlText(large.dFastest, 10000).c_str());
    std::printf("1,000 controls' share against the empty dialog's spread: %s of the median, %s of the fastest\n",
        RatioText(small.dMedian, dEmptySpread, "%.1fx").c_str(), RatioText(small.dFastest, dEmptySpread, "%.1fx").c_str());
    // The fastest samples are the measure: the run's noise only ever adds time. The medians
    // stand beside them to show how much the noise moved.
    std::printf("per-control time, 10,000 against 1,000: ratio %s of the fastest (flat: about 1), %s of medians\n",
        RatioText(large.dFastest / 10000, small.dFastest / 1000, "%.2f").c_str(),
        RatioText(large.dMedian / 10000, small.dMedian / 1000, "%.2f").c_str());

    DuiSystem::SetDialogBuilder(nullptr);
    DuiSystem::Release();
    BenchRemoveTree(strFolder.substr(0, strFolder.size() - 1));
    return 0;
}
