// Opening a dialog from a skin package whose one 1024x1024 picture is the face of 400 small
// buttons (an archive package, the picture named through the skin table), created, shown and
// painted, against the same dialog whose buttons show a picture of their own size: the like
// for like, the same controls doing the same work over a picture that costs nothing to scale.
// Target: the 400-button package opens within 3 s, and its working set stays where the
// package's ledger holds it.
#define PSAPI_VERSION 2
#include "framework/runtime/DuiSystem.h"
#include "framework/skin/CSkinImageBudget.h"
#include "framework/windows/CDlgBase.h"
#include "platform/CDialogTemplate.h"
#include "BenchHarness.h"
#include <psapi.h>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const int kRounds = 3;
const int kButtons = 400;
const int kSide = 1024;
const double kTargetSeconds = 3.0;

std::string IndexXml(const char* pszPicture)
{
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n"
                       "  <res type=\"img\" name=\"IDB_FACE\" file=\"bench_sharedpic_pkg\\")
        + pszPicture + "\"/>\n</root>\n";
}

// kButtons small buttons in rows, every one showing the skin's one picture.
CString DialogXml(const wchar_t* pszElement, const wchar_t* pszAttribute)
{
    std::wstring strBody;
    for (int i = 0; i < kButtons; ++i) {
        const int x = (i % 20) * 44, y = (i / 20) * 30;
        strBody += std::wstring(L"<") + pszElement + L" name=\"b" + std::to_wstring(i) + L"\" pos=\"" + std::to_wstring(x)
            + L"," + std::to_wstring(y) + L"," + std::to_wstring(x + 40) + L"," + std::to_wstring(y + 26) + L"\" "
            + pszAttribute + L"=\"skin:IDB_FACE\"/>";
    }
    return CString((L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg width=\"900\" height=\"620\" crbk=\"303840\""
                    L" wnd-drag=\"0\"><body>" + strBody + L"</body></dlg>").c_str());
}

long long MemoryInUse()
{
    PROCESS_MEMORY_COUNTERS counters {};
    counters.cb = sizeof(counters);
    return ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters))
        ? static_cast<long long>(counters.WorkingSetSize) : 0;
}

// The package read afresh, the dialog created, shown, painted and taken down; false when it
// could not be made.
bool OpenDialog(const CString& strXml, long long* pGrowth = nullptr)
{
    DuiSystem::Instance()->LoadResource();
    const long long nBefore = MemoryInUse();
    const double d0 = BenchSeconds();
    CDlgBase* pDialog = DuiSystem::CreateDuiDialog(strXml, nullptr, L"bench", FALSE, 102, TRUE);
    if (!pDialog || !pDialog->GetSafeHwnd())
        return false;
    const double d1 = BenchSeconds();
    ::RedrawWindow(pDialog->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const double d2 = BenchSeconds();
    BenchPump();
    std::printf("phase create %.3f paint %.3f pump %.3f\n", d1 - d0, d2 - d1, BenchSeconds() - d2);
    if (pGrowth)
        *pGrowth = MemoryInUse() - nBefore;
    DuiSystem::Instance()->RemoveDuiDialog(pDialog);
    BenchPump();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const std::wstring strFolder = BenchScratchFolder(L"bench_sharedpic_pkg");
    CDialogTemplate::Register(102, CDialogTemplate());
    const char* pszPicture = argc > 1 && std::string(argv[1]) == "small" ? "small.png" : "large.png";
    if (!BenchWriteText(strFolder + L"xml\\resource.xml", IndexXml(pszPicture)))
        return 1;
    new DuiSystem(nullptr, nullptr, 1028, L"bench_sharedpic_pkg\\xml\\resource.xml", 1, 102, CString());
    if (!BenchWriteCellPng(strFolder + L"large.png", kSide, kSide) || !BenchWriteCellPng(strFolder + L"small.png", 160, 26))
        return 1;
    const wchar_t* pszElement = argc > 2 ? L"button" : L"imgbtn";
    const wchar_t* pszAttribute = argc > 3 ? L"img-btn" : L"image";
    const CString strXml = DialogXml(pszElement, pszAttribute);
    bool bMade = true;
    const double dSeconds = BenchFastest(kRounds, [&] { bMade = OpenDialog(strXml) && bMade; });
    long long nGrowth = 0;
    bMade = OpenDialog(strXml, &nGrowth) && bMade;
    std::printf("%s %ls %ls: %.3f s, %.1f MB\n", pszPicture, pszElement, pszAttribute, dSeconds, nGrowth / 1048576.0);
    DuiSystem::Release();
    BenchRemoveTree(strFolder.substr(0, strFolder.size() - 1));
    return bMade ? 0 : 1;
}
