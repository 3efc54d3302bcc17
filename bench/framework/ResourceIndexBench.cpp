// Opening a folder package whose "resource.xml" holds 2,000 entries, against a plain
// pugixml parse of the same file in the same run.
#include "framework/runtime/DuiSystem.h"
#include "BenchClock.h"
#include <pugixml.hpp>
#include <algorithm>
#include <cstdio>
#include <string>

namespace {

const int kEntries = 2000;
const int kRounds = 10;

std::string BuildIndex()
{
    std::string strText = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<root>\r\n";
    for (int i = 0; i < kEntries; ++i) {
        const std::string n = std::to_string(i);
        switch (i % 5) {
        case 0: strText += "  <res type=\"str\" name=\"STR_" + n + "\" value=\"\xE8\xAD\x89\xE5\x88\xB8 text " + n + "\"/>\r\n"; break;
        case 1: strText += "  <res type=\"img\" name=\"IMG_" + n + "\" file=\"image\\\\img_" + n + ".png\"/>\r\n"; break;
        case 2: strText += "  <res type=\"xml\" name=\"dlg_" + n + "\" file=\"xml\\\\dlg_" + n + ".xml\"/>\r\n"; break;
        case 3: strText += "  <res type=\"cfg\" name=\"cfg_" + n + "\" value=\"" + n + "\"/>\r\n"; break;
        default: strText += "  <res type=\"font\" name=\"font_" + n + "\" font=\"Arial\" size=\"12\" bold=\"true\"/>\r\n"; break;
        }
    }
    return strText + "</root>\r\n";
}

} // namespace

int main()
{
    const std::wstring strFolder = BenchScratchFolder(L"bench_resource_index");
    const std::wstring strIndexPath = strFolder + L"xml\\resource.xml";
    const std::string strIndex = BuildIndex();
    HANDLE hFile = ::CreateFileW(strIndexPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD nWritten = 0;
    ::WriteFile(hFile, strIndex.data(), static_cast<DWORD>(strIndex.size()), &nWritten, nullptr);
    ::CloseHandle(hFile);

    double dPugi = 1e9, dOpen = 1e9, dRead = 1e9;
    bool bComplete = true;
    // The parse costs several times more when its memory is freshly committed than when the
    // heap hands back pages it kept: it is timed both where the construction starts (after
    // the last round's tables were freed) and right before the index is read again, so that
    // each side is set against a parse made in the same state of the heap.
    const auto ParseWithPugixml = [&]() {
        const double dStart = BenchSeconds();
        {
            pugi::xml_document doc;
            doc.load_file(strIndexPath.c_str(), pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol);
            bComplete = bComplete && doc.child(L"root").first_child();
        }
        dPugi = std::min(dPugi, BenchSeconds() - dStart);
    };
    for (int nRound = 0; nRound < kRounds; ++nRound) {
        ParseWithPugixml();

        double dStart = BenchSeconds();
        DuiSystem* pSystem = new DuiSystem(nullptr, nullptr, 1028, L"bench_resource_index\\xml\\resource.xml", 1, 102, CString());
        dOpen = std::min(dOpen, BenchSeconds() - dStart);
        bComplete = bComplete && pSystem->GetConfig(L"cfg_1998") == L"1998" && pSystem->GetFont(L"font_1999");

        ParseWithPugixml();
        dStart = BenchSeconds();
        pSystem->LoadResourceXml(CString(), L"bench_resource_index\\xml\\resource.xml");
        dRead = std::min(dRead, BenchSeconds() - dStart);
        DuiSystem::Release();
    }
    BenchRemoveTree(strFolder.substr(0, strFolder.size() - 1));

    std::printf("resource.xml: %d entries, %u bytes\n", kEntries, static_cast<unsigned>(strIndex.size()));
    std::printf("pugixml parse of the file:              %8.3f ms\n", dPugi * 1000);
    std::printf("DuiSystem construction on the package:  %8.3f ms (tables complete: %s)\n", dOpen * 1000, bComplete ? "yes" : "NO");
    std::printf("LoadResourceXml of the index alone:     %8.3f ms\n", dRead * 1000);
    std::printf("ratio construction / pugixml parse: %.2f\n", dOpen / dPugi);
    std::printf("ratio LoadResourceXml / pugixml parse: %.2f\n", dRead / dPugi);
    return bComplete ? 0 : 1;
}
