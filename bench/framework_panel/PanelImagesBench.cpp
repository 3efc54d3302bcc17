// Loading a panel of 10,000 pictures that all name one skin image, against one decode of
// that image (its file read and decoded, the work each picture would do for itself).
// Target: the panel loads in at most 100 times one decode, since the image is read and
// decoded once and every picture takes a copy of the decoded image.
#include "framework/objects/CDuiPanel.h"
#include "framework/windows/CDlgBase.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/skin/DuiImageLoad.h"
#include "platform/CDialogTemplate.h"
#include "BenchHarness.h"
#include <gdiplus.h>
#include <cstdio>
#include <memory>
#include <string>

namespace {

const int kPictures = 10000;
const int kColumns = 10;
const int kCellWidth = 40;
const int kCellHeight = 30;
const int kDecodeRounds = 50;
const int kPanelRounds = 3;

const char kResourceXml[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<root>\n"
    "  <res type=\"img\" name=\"IDB_CELL\" file=\"bench_images_pkg\\cell.png\"/>\n"
    "</root>\n";

const wchar_t kDialogXml[] = L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg width=\"420\" height=\"320\""
                             L" crbk=\"303840\" wnd-drag=\"0\"><body/></dlg>";

// A panel file of kPictures pictures in rows of kColumns, each naming the one skin image.
std::string PanelXml()
{
    std::string strXml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><div pos=\"10,10,410,310\" scroll=\"1\""
                         " virtual-height=\""
        + std::to_string(kPictures / kColumns * kCellHeight) + "\">";
    for (int i = 0; i < kPictures; ++i) {
        const int x = (i % kColumns) * kCellWidth, y = (i / kColumns) * kCellHeight;
        strXml += "<img pos=\"" + std::to_string(x) + "," + std::to_string(y) + "\" width=\""
            + std::to_string(kCellWidth - 2) + "\" height=\"" + std::to_string(kCellHeight - 2)
            + "\" image=\"skin:IDB_CELL\"/>";
    }
    return strXml + "</div>";
}

} // namespace

int main()
{
    const std::wstring strFolder = BenchScratchFolder(L"bench_images_pkg");
    if (!BenchWriteText(strFolder + L"xml\\resource.xml", kResourceXml)
        || !BenchWriteText(strFolder + L"pictures.xml", PanelXml()))
        return 1;
    CDialogTemplate::Register(102, CDialogTemplate());
    new DuiSystem(nullptr, nullptr, 1028, L"bench_images_pkg\\xml\\resource.xml", 1, 102, CString());
    if (!BenchWriteCellPng(strFolder + L"cell.png", kCellWidth, kCellHeight))
        return 1;

    const std::wstring strImage = strFolder + L"cell.png";
    const double dDecode = BenchFastest(kDecodeRounds, [&] {
        Gdiplus::Image* pImage = nullptr;
        LoadImageFromFile(strImage.c_str(), FALSE, pImage);
        delete pImage;
    });

    CDlgBase* pDialog = DuiSystem::CreateDuiDialog(kDialogXml, nullptr, CString(), FALSE, 102, TRUE);
    if (!pDialog || !pDialog->GetSafeHwnd())
        return 1;
    BenchPump();
    size_t nLoaded = 0;
    const double dPanel = BenchFastest(kPanelRounds, [&] {
        std::unique_ptr<CControlBase> pPanel(
            DuiSystem::CreateControlByName(L"div", pDialog->GetSafeHwnd(), pDialog));
        static_cast<CDuiPanel*>(pPanel.get())->LoadXmlFile(L"bench_images_pkg\\pictures.xml");
        nLoaded = 0;
        for (CControlBase* pControl : pPanel->GetControls())
            nLoaded += pControl->IsClass(L"img") ? 1 : 0;
    });
    DuiSystem::Instance()->RemoveDuiDialog(pDialog);
    BenchPump();
    if (nLoaded != kPictures)
        return 1;

    std::printf("one decode of the %dx%d picture (file read and decoded), fastest of %d: %9.3f ms\n", kCellWidth,
        kCellHeight, kDecodeRounds, dDecode * 1000);
    std::printf("loading a panel of %d pictures naming it, fastest of %d:       %9.3f ms  ratio %.0f (target <= 100)\n",
        kPictures, kPanelRounds, dPanel * 1000, dPanel / dDecode);

    DuiSystem::Release();
    BenchRemoveTree(strFolder.substr(0, strFolder.size() - 1));
    return 0;
}
