// Opening a dialog from a skin package whose one 1024x1024 picture is the icon or the face
// of 400 small buttons (plain and image buttons, the picture named through the skin table),
// created, shown and painted, against the same dialog whose buttons show a picture of their
// own size: the like for like, the same controls doing the same work over a picture that
// costs nothing beyond what shows of it. Target: the shared picture opens within 3 s.
#include "framework/runtime/DuiSystem.h"
#include "platform/CDialogTemplate.h"
#include "BenchHarness.h"
#include "BenchSkinDialog.h"
#include <cstdio>
#include <string>

namespace {

const int kRounds = 3;
const int kButtons = 400;
const int kSide = 1024;
const double kTargetSeconds = 3.0;

const char kResourceXml[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n"
    "  <res type=\"img\" name=\"IDB_LARGE\" file=\"bench_sharedpic_pkg\\large.png\"/>\n"
    "  <res type=\"img\" name=\"IDB_SMALL\" file=\"bench_sharedpic_pkg\\small.png\"/>\n"
    "</root>\n";

// kButtons small buttons in rows, every one showing the skin's picture as its icon and as its
// face.
CString DialogXml(const wchar_t* pszSkin)
{
    std::wstring strBody;
    for (int i = 0; i < kButtons; ++i) {
        const int x = (i % 20) * 44, y = (i / 20) * 30;
        strBody += std::wstring(i % 2 ? L"<imgbtn" : L"<button") + L" name=\"b" + std::to_wstring(i) + L"\" pos=\""
            + std::to_wstring(x) + L"," + std::to_wstring(y) + L"," + std::to_wstring(x + 40) + L","
            + std::to_wstring(y + 26) + L"\" " + (i % 4 < 2 ? L"img-btn" : L"image") + L"=\"skin:" + pszSkin + L"\"/>";
    }
    return CString((L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg width=\"900\" height=\"620\" crbk=\"303840\""
                    L" wnd-drag=\"0\"><body>" + strBody + L"</body></dlg>").c_str());
}

} // namespace

int main()
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const std::wstring strFolder = BenchScratchFolder(L"bench_sharedpic_pkg");
    CDialogTemplate::Register(102, CDialogTemplate());
    if (!BenchWriteText(strFolder + L"xml\\resource.xml", kResourceXml))
        return 1;
    new DuiSystem(nullptr, nullptr, 1028, L"bench_sharedpic_pkg\\xml\\resource.xml", 1, 102, CString());
    if (!BenchWriteCellPng(strFolder + L"large.png", kSide, kSide) || !BenchWriteCellPng(strFolder + L"small.png", 40, 26))
        return 1;
    const CString strLarge = DialogXml(L"IDB_LARGE"), strSmall = DialogXml(L"IDB_SMALL");
    bool bMade = true;
    const BenchPair best = BenchFastestAlternating(kRounds,
        [&] { bMade = BenchOpenSkinDialog(strSmall) && bMade; },
        [&] { bMade = BenchOpenSkinDialog(strLarge) && bMade; });
    long long nGrowth = 0;
    bMade = BenchOpenSkinDialog(strLarge, &nGrowth) && bMade;
    DuiSystem::Release();
    BenchRemoveTree(strFolder.substr(0, strFolder.size() - 1));

    std::printf("%d small buttons (icon and face), created, shown and painted, fastest of %d:\n", kButtons, kRounds);
    std::printf("  on a picture of their own size (40x26), like for like: %9.3f s\n", best.dBase);
    std::printf("  on one %dx%d picture shared by all of them:        %9.3f s (target <= %.0f s): %s\n", kSide, kSide,
        best.dSubject, kTargetSeconds, BenchVerdict(best.dSubject <= kTargetSeconds));
    std::printf("  ratio shared large picture / own-size picture: %.2f\n", best.dSubject / best.dBase);
    std::printf("  working set the dialog added: %.1f MB\n", nGrowth / (1024.0 * 1024.0));
    return bMade ? 0 : 1;
}
