// Places trees of 1,000 and 10,000 controls by their position strings and lays them out
// again after the window is resized; prints the time per control of each, which must stay
// flat as the tree grows.
#include "framework/objects/CControlBase.h"
#include "framework/runtime/DuiSystem.h"
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The window object at the top: it takes repaint requests and forgets them.
class BenchWindow : public CDuiObject
{
public:
    LRESULT OnControlUpdate(CRect /*rc*/, BOOL /*bUpdate*/, CControlBase* /*pControl*/) override { return 0; }
};

const int kChildrenPerPanel = 99;
const wchar_t* const kPanelPositions[] = { L"0,0,-0,-0", L"%10,%10,%90,%90", L"|-300,|-200,|300,|200" };
const wchar_t* const kLeafPositions[] = { L"10,20", L"-110,-40", L"|-50,|-20,|50,|20", L"%25,5,%75,-5",
    L"5,5,-5,30", L"%50,|-10" };

double Seconds()
{
    LARGE_INTEGER frequency {}, counter {};
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// A root control over the window with panels of leaves; nControls in all, root excluded.
std::unique_ptr<CControlBase> BuildTree(BenchWindow& window, int nControls, std::vector<CControlBase*>& all)
{
    std::unique_ptr<CControlBase> pRoot(new CControlBase(nullptr, &window));
    all.clear();
    CControlBase* pPanel = nullptr;
    for (int i = 0; i < nControls; ++i) {
        if (i % (kChildrenPerPanel + 1) == 0) {
            pPanel = new CControlBase(nullptr, pRoot.get());
            pRoot->AddControl(pPanel);
            all.push_back(pPanel);
            continue;
        }
        auto* pLeaf = new CControlBase(nullptr, pPanel);
        pPanel->AddControl(pLeaf);
        all.push_back(pLeaf);
    }
    return pRoot;
}

// Applies every control's size and position string, as loading an element does.
void PlaceAll(CControlBase& root, std::vector<CControlBase*>& all)
{
    root.SetAttribute(L"pos", L"0,0,-0,-0", TRUE);
    for (size_t i = 0; i < all.size(); ++i) {
        CControlBase* pControl = all[i];
        if (pControl->GetParent() == &root) {
            pControl->SetAttribute(L"pos", kPanelPositions[i % 3], TRUE);
            continue;
        }
        pControl->SetAttribute(L"width", L"100", TRUE);
        pControl->SetAttribute(L"height", L"20", TRUE);
        pControl->SetAttribute(L"pos", kLeafPositions[i % 6], TRUE);
    }
}

struct Result
{
    double dPlace { 1e9 };
    double dLayout { 1e9 };
};

Result Measure(int nControls, int nRounds)
{
    Result best;
    for (int nRound = 0; nRound < nRounds; ++nRound) {
        BenchWindow window;
        window.SetRect(CRect(0, 0, 1920, 1080));
        std::vector<CControlBase*> all;
        std::unique_ptr<CControlBase> pRoot = BuildTree(window, nControls, all);

        const double dStart = Seconds();
        PlaceAll(*pRoot, all);
        const double dPlaced = Seconds();
        window.SetRect(CRect(0, 0, 1280, 720));
        pRoot->OnPositionChange();
        const double dLaidOut = Seconds();

        best.dPlace = std::min(best.dPlace, dPlaced - dStart);
        best.dLayout = std::min(best.dLayout, dLaidOut - dPlaced);
    }
    return best;
}

} // namespace

int main()
{
    DuiSystem::Instance();
    std::printf("controls  place total ms  place us/control  layout total ms  layout us/control\n");
    for (int nControls : { 1000, 10000 }) {
        const Result result = Measure(nControls, 5);
        std::printf("%8d  %14.2f  %16.3f  %15.2f  %17.3f\n", nControls, result.dPlace * 1e3,
            result.dPlace * 1e6 / nControls, result.dLayout * 1e3, result.dLayout * 1e6 / nControls);
    }
    DuiSystem::Release();
    return 0;
}
