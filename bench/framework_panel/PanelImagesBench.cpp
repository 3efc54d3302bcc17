// Loading a panel of 10,000 pictures that all name one skin image, against one decode of
// that image (its file read and decoded, the work each picture would do for itself).
// Target: the pictures load in at most 15 times one decode, since the image is read and
// decoded once and every picture draws the decoded pixels; a picture that names no image
// costs what its element does. The pictures' share is measured
// as a dialog holding them against the same dialog with its panel empty, side by side.
// Like for like: the same elements read into plain objects (the text copied and parsed as
// the dialog parses it, each element's attributes read into an object of its own, the
// image looked up by name), once in small objects and once in objects of a picture's size:
// under Wine every page of fresh memory costs a fault, so a control's size weighs here.
// Last, what one fault costs on this machine (fresh pages touched one by one), which sets the
// floor under both the pictures and their like for like: where a fault costs tens of times
// what it costs on a desktop, so does every control's first use of its memory.
#include "framework/objects/CControlBase.h"
#include "framework/windows/CDlgBase.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/skin/DuiImageLoad.h"
#include "framework/controls/CDuiPicture.h"
#include "platform/CDialogTemplate.h"
#include "BenchHarness.h"
#include <gdiplus.h>
#include <pugixml.hpp>
#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

const int kPictures = 10000;
const int kColumns = 10;
const int kCellWidth = 40;
const int kCellHeight = 30;
const int kDecodeRounds = 50;
const int kDialogRounds = 3;
const int kTargetRatio = 15;

const char kResourceXml[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<root>\n"
    "  <res type=\"img\" name=\"IDB_CELL\" file=\"bench_images_pkg\\cell.png\"/>\n"
    "</root>\n";

// A dialog whose panel holds nPictures pictures in rows of kColumns, each naming the one
// skin image (or none, to tell the image's share from the pictures' own).
std::wstring DialogXml(int nPictures, bool bImage = true)
{
    std::wstring strXml = L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg width=\"420\" height=\"320\""
                          L" crbk=\"303840\" wnd-drag=\"0\"><body><div name=\"list\" pos=\"10,10,410,310\""
                          L" scroll=\"1\" virtual-height=\""
        + std::to_wstring(kPictures / kColumns * kCellHeight) + L"\">";
    for (int i = 0; i < nPictures; ++i) {
        const int x = (i % kColumns) * kCellWidth, y = (i / kColumns) * kCellHeight;
        strXml += L"<img pos=\"" + std::to_wstring(x) + L"," + std::to_wstring(y) + L"\" width=\""
            + std::to_wstring(kCellWidth - 2) + L"\" height=\"" + std::to_wstring(kCellHeight - 2)
            + (bImage ? L"\" image=\"skin:IDB_CELL\"/>" : L"\"/>");
    }
    return strXml + L"</div></body></dlg>";
}

// Builds the dialog (what is timed), counts the pictures of its panel and closes it.
size_t BuildDialog(const std::wstring& strXml, double& dSeconds)
{
    const double dStart = BenchSeconds();
    CDlgBase* pDialog = DuiSystem::CreateDuiDialog(strXml.c_str(), nullptr, CString(), FALSE, 102, TRUE);
    dSeconds = BenchSeconds() - dStart;
    if (!pDialog)
        return 0;
    size_t nPictures = 0;
    if (CControlBase* pPanel = pDialog->GetControl(CString(L"list"))) {
        for (CControlBase* pControl : pPanel->GetControls())
            nPictures += pControl->IsClass(L"img") ? 1 : 0;
    }
    DuiSystem::Instance()->RemoveDuiDialog(pDialog);
    BenchPump();
    return nPictures;
}

// What a picture's element holds, read as plain data.
struct PlainPicture
{
    std::wstring strPos;
    int nWidth = 0;
    int nHeight = 0;
    const void* pImage = nullptr;
};

// Reads every element of the panel into a plain object made in nBytes of fresh memory, the
// image found by its name in a table (what the dialog's parse and the pictures' attributes
// do, without the controls); returns how many were made.
size_t BuildPlain(const std::wstring& strXml, size_t nBytes, double& dSeconds)
{
    const std::map<std::wstring, int> images { { L"skin:IDB_CELL", 1 } };
    const double dStart = BenchSeconds();
    const std::wstring strKept = strXml;
    std::vector<std::unique_ptr<char[]>> objects;
    {
        pugi::xml_document doc;
        doc.load_string(strKept.c_str());
        pugi::xml_node panel = doc.child(L"dlg").child(L"body").child(L"div");
        objects.reserve(kPictures);
        for (pugi::xml_node element : panel.children()) {
            std::unique_ptr<char[]> pMemory(new char[nBytes]);
            auto* pPicture = new (pMemory.get()) PlainPicture;
            for (pugi::xml_attribute attr : element.attributes()) {
                const wchar_t* pszName = attr.name();
                if (std::wcscmp(pszName, L"pos") == 0)
                    pPicture->strPos = attr.value();
                else if (std::wcscmp(pszName, L"width") == 0)
                    pPicture->nWidth = attr.as_int();
                else if (std::wcscmp(pszName, L"height") == 0)
                    pPicture->nHeight = attr.as_int();
                else if (std::wcscmp(pszName, L"image") == 0) {
                    const auto it = images.find(attr.value());
                    pPicture->pImage = it == images.end() ? nullptr : &it->second;
                }
            }
            objects.push_back(std::move(pMemory));
        }
    }
    dSeconds = BenchSeconds() - dStart;
    for (std::unique_ptr<char[]>& pMemory : objects)
        reinterpret_cast<PlainPicture*>(pMemory.get())->~PlainPicture();
    return objects.size();
}

// The fastest of a few rounds of touching a fresh committed block page by page, a page's
// share of it, in seconds.
double FreshPageSeconds()
{
    const SIZE_T nBytes = 4 * 1024 * 1024;
    SYSTEM_INFO info {};
    ::GetSystemInfo(&info);
    const SIZE_T nPage = info.dwPageSize ? info.dwPageSize : 4096;
    const double dBest = BenchFastest(5, [&] {
        auto* pBlock = static_cast<volatile char*>(::VirtualAlloc(nullptr, nBytes, MEM_COMMIT | MEM_RESERVE,
            PAGE_READWRITE));
        if (!pBlock)
            return;
        for (SIZE_T n = 0; n < nBytes; n += nPage)
            pBlock[n] = 1;
        ::VirtualFree(const_cast<char*>(pBlock), 0, MEM_RELEASE);
    });
    return dBest / static_cast<double>(nBytes / nPage);
}

} // namespace

int main()
{
    const std::wstring strFolder = BenchScratchFolder(L"bench_images_pkg");
    if (!BenchWriteText(strFolder + L"xml\\resource.xml", kResourceXml))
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

    const std::wstring strEmpty = DialogXml(0);
    const std::wstring strFull = DialogXml(kPictures);
    const std::wstring strBare = DialogXml(kPictures, false);
    size_t nLoaded = 0, nPlain = 0;
    double dEmpty = 1e9, dFull = 1e9, dBare = 1e9, dPlainEmpty = 1e9, dPlainSmall = 1e9, dPlainSized = 1e9;
    for (int i = 0; i < kDialogRounds; ++i) {
        double dSeconds = 0;
        BuildDialog(strEmpty, dSeconds);
        dEmpty = std::min(dEmpty, dSeconds);
        nLoaded = BuildDialog(strFull, dSeconds);
        dFull = std::min(dFull, dSeconds);
        BuildDialog(strBare, dSeconds);
        dBare = std::min(dBare, dSeconds);
        BuildPlain(strEmpty, sizeof(PlainPicture), dSeconds);
        dPlainEmpty = std::min(dPlainEmpty, dSeconds);
        nPlain = BuildPlain(strFull, sizeof(PlainPicture), dSeconds);
        dPlainSmall = std::min(dPlainSmall, dSeconds);
        BuildPlain(strFull, sizeof(CDuiPicture), dSeconds);
        dPlainSized = std::min(dPlainSized, dSeconds);
    }
    if (nLoaded != kPictures || nPlain != kPictures)
        return 1;
    const double dPictures = dFull - dEmpty;

    std::printf("one decode of the %dx%d picture (file read and decoded), fastest of %d: %9.3f ms\n", kCellWidth,
        kCellHeight, kDecodeRounds, dDecode * 1000);
    std::printf("dialog with its panel empty, fastest of %d:                           %9.3f ms\n", kDialogRounds,
        dEmpty * 1000);
    std::printf("dialog with %d pictures naming it in the panel, fastest of %d:     %9.3f ms\n", kPictures,
        kDialogRounds, dFull * 1000);
    std::printf("dialog with %d pictures naming no image, fastest of %d:       %9.3f ms\n", kPictures,
        kDialogRounds, dBare * 1000);
    std::printf("the %d pictures' share: %.3f ms, ratio to one decode %.0f (target <= %d): %s\n", kPictures,
        dPictures * 1000, dPictures / dDecode, kTargetRatio, BenchVerdict(dPictures / dDecode <= kTargetRatio));
    std::printf("the %d pictures naming no image: %.3f ms over the empty dialog\n", kPictures, (dBare - dEmpty) * 1000);
    const double dPlainSmallShare = dPlainSmall - dPlainEmpty, dPlainSizedShare = dPlainSized - dPlainEmpty;
    std::printf("like for like, the same elements parsed into %d plain objects of %u bytes: %.3f ms;"
                " the pictures' share is %.1fx that\n",
        kPictures, static_cast<unsigned>(sizeof(PlainPicture)), dPlainSmallShare * 1000,
        dPictures / dPlainSmallShare);
    std::printf("the same into plain objects of a picture's %u bytes: %.3f ms; the pictures' share is %.1fx that\n",
        static_cast<unsigned>(sizeof(CDuiPicture)), dPlainSizedShare * 1000, dPictures / dPlainSizedShare);

    const double dPage = FreshPageSeconds();
    std::printf("one fresh page of memory touched for the first time costs %.2f us here; the pictures' share is the"
                " cost of %.0f such pages (%.1f a picture)\n",
        dPage * 1e6, dPictures / dPage, dPictures / dPage / kPictures);

    DuiSystem::Release();
    BenchRemoveTree(strFolder.substr(0, strFolder.size() - 1));
    return 0;
}
