// A tree of 100,000 nodes, ten levels deep, against the same kind of tree with 1,000 nodes,
// side by side in one run. Targets: loading the nodes (InsertNode and two SetSubItem each,
// with the row layout that follows) costs at most 1.5x per node, whether the nodes arrive
// depth first or level by level; closing and opening every node, with the layout after
// it, is linear (at most 1.5x per node); a full paint of the open tree and a paint after a
// scroll by one row cost at most 1.2x the small tree's (the cost follows the rows in view).
// A plain window's paint of one tree-size blit shows Wine's share of either paint, and the
// same items and titles allocated alone show the heap's own share of a load. A tree of 1,000
// nodes runs in memory its process has used before, a tree of 100,000 in memory the process
// takes anew, whose first touch costs what the machine makes it cost (on a virtual machine
// that backs its memory lazily, far more than the tree's own work): a hundred small trees
// loaded into fresh memory are the like-for-like form of the load's ratio, and a plain first
// touch of fresh pages, against the memory the large tree took, gives that cost's share.
#include "framework/rich/CDuiTreeCtrl.h"
#include "platform/CDialogTemplate.h"
#include "BenchControlDialog.h"
#include "BenchHarness.h"
#include <psapi.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const int kSmallNodes = 1000;
const int kLargeNodes = 100000;
const int kLevels = 10;
const int kTreeWidth = 600;
const int kTreeHeight = 400;
const int kSmallRounds = 20;
const int kLargeRounds = 7;
const int kPaintRounds = 60;

const char kResourceXml[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root/>\n";

CString DialogXml()
{
    return CString(L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg width=\"620\" height=\"420\" crbk=\"15191E\""
                   L" wnd-drag=\"0\"><body><treectrl name=\"tree\" pos=\"10,10,610,410\" row-height=\"24\""
                   L" header-height=\"24\" fontwidth=\"12\" crtext=\"D8DEE4\" img-toggle=\"bench_tree_pkg\\toggle.png\""
                   L" img-check=\"bench_tree_pkg\\check.png\"><column title=\"名稱\" width=\"360\"/>"
                   L"<column title=\"價\" width=\"-1\"/></treectrl></body></dlg>");
}

// The shape of a tree: each node's parent (an index into the list, -1 top level), in depth
// first order. Levels wander up and down between 0 and 9, as a market's groups do.
struct Shape
{
    std::vector<int> vecParent;
    std::vector<int> vecLevel;
};

Shape MakeShape(int nNodes)
{
    Shape shape;
    std::vector<int> lastAtLevel(kLevels, -1);
    unsigned int nSeed = 12345u;
    int nLevel = 0;
    for (int i = 0; i < nNodes; ++i) {
        nSeed = nSeed * 1103515245u + 12345u;
        const int nStep = static_cast<int>((nSeed >> 16) % 4);   // 0: up a level, 1: same, 2-3: down one
        if (i > 0)
            nLevel = nStep == 0 ? std::max(0, nLevel - 1 - static_cast<int>((nSeed >> 20) % 3)) : (nStep == 1 ? nLevel : std::min(kLevels - 1, nLevel + 1));
        nLevel = std::min(nLevel, i == 0 ? 0 : shape.vecLevel.back() + 1);
        shape.vecParent.push_back(nLevel == 0 ? -1 : lastAtLevel[static_cast<size_t>(nLevel - 1)]);
        shape.vecLevel.push_back(nLevel);
        lastAtLevel[static_cast<size_t>(nLevel)] = i;
    }
    return shape;
}

// The same nodes level by level: every node then goes between nodes already there.
std::vector<int> LevelOrder(const Shape& shape)
{
    std::vector<int> order(shape.vecParent.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(),
        [&](int a, int b) { return shape.vecLevel[static_cast<size_t>(a)] < shape.vecLevel[static_cast<size_t>(b)]; });
    return order;
}

struct Tree : BenchControlDialog<CDuiTreeCtrl> {
    bool Open(int x) { return BenchControlDialog::Open(DialogXml(), L"tree", x); }

    // Inserts the nodes in the given order (every parent before its children), each with a
    // name and a value, and lays the rows out.
    void Load(const Shape& shape, const std::vector<int>& order, bool bItems = true)
    {
        std::vector<UINT> ids(shape.vecParent.size(), 0);
        wchar_t szText[32];
        for (int i : order) {
            const int nParent = shape.vecParent[static_cast<size_t>(i)];
            TreeNode node;
            node.nCheck = i % 3 == 0 ? 0 : -1;
            const UINT nId = pControl->InsertNode(nParent < 0 ? 0 : ids[static_cast<size_t>(nParent)], std::move(node));
            ids[static_cast<size_t>(i)] = nId;
            if (!bItems)
                continue;
            // Names of one length in both trees: a short name lives inside its string
            // object, a longer one takes memory of its own.
            std::swprintf(szText, 32, L"節點 %05d", i);
            pControl->SetSubItem(nId, 0, szText);
            std::swprintf(szText, 32, L"%d.%02d", 100 + i % 900, i % 100);
            pControl->SetSubItem(nId, 1, szText);
        }
        pControl->GetDisplayedRows();
    }

    // Closes (or opens) every node, then lays the rows out.
    void SetAllOpen(BOOL bOpen)
    {
        const UINT nCount = static_cast<UINT>(pControl->GetNodeCount());
        for (UINT nId = 1; nId <= nCount; ++nId)
            pControl->ExpandNode(nId, bOpen);
        pControl->GetDisplayedRows();
    }
};

size_t WorkingSetBytes()
{
    PROCESS_MEMORY_COUNTERS counters {};
    counters.cb = sizeof(counters);
    return ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters)) ? counters.WorkingSetSize : 0;
}

struct LoadFigure
{
    double dSeconds { 1e9 };   // per node, the fastest round
    double dBytes { 0 };       // memory the process took on per node during that round
};

// The fastest per-node load of a tree of the shape in the order, over fresh trees.
LoadFigure LoadPerNode(const Shape& shape, const std::vector<int>& order, int nRounds, bool bItems = true)
{
    LoadFigure best;
    const double dNodes = static_cast<double>(shape.vecParent.size());
    for (int r = 0; r < nRounds; ++r) {
        Tree tree;
        if (!tree.Open(0))
            return LoadFigure();
        const size_t nBefore = WorkingSetBytes();
        const double dStart = BenchSeconds();
        tree.Load(shape, order, bItems);
        const double dSeconds = (BenchSeconds() - dStart) / dNodes;
        if (dSeconds < best.dSeconds) {
            best.dSeconds = dSeconds;
            best.dBytes = static_cast<double>(WorkingSetBytes() - std::min(WorkingSetBytes(), nBefore)) / dNodes;
        }
        tree.Close();
        BenchPump();
    }
    return best;
}

// The plain form of the first touch of fresh memory: pages taken from the system and written
// once, then written again; seconds per 4 KB page of each, the fastest of three takings.
struct PageFigure
{
    double dFresh { 0 };
    double dTouched { 0 };
};

PageFigure TouchPages()
{
    const size_t nBytes = 32u << 20;
    PageFigure best { 1e9, 1e9 };
    for (int r = 0; r < 3; ++r) {
        char* pMemory = static_cast<char*>(::VirtualAlloc(nullptr, nBytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        if (!pMemory)
            return PageFigure();
        const auto touchAll = [&](char value) {
            const double dStart = BenchSeconds();
            for (size_t i = 0; i < nBytes; i += 4096)
                pMemory[i] = value;
            return (BenchSeconds() - dStart) / static_cast<double>(nBytes / 4096);
        };
        best.dFresh = std::min(best.dFresh, touchAll(1));
        best.dTouched = std::min(best.dTouched, touchAll(2));
        ::VirtualFree(pMemory, 0, MEM_RELEASE);
    }
    return best;
}

// Loads kLargeNodes / kSmallNodes trees of the small shape one after another, all kept: the
// same number of nodes as the large tree, in memory as fresh as the large tree's, so that
// the ratio against the large tree shows the tree's own growth and nothing of the process's.
double LoadManySmallPerNode(const Shape& shape, const std::vector<int>& order)
{
    const int nTrees = kLargeNodes / kSmallNodes;
    std::vector<Tree> trees(static_cast<size_t>(nTrees));
    for (Tree& tree : trees) {
        if (!tree.Open(0))
            return 0;
    }
    const double dStart = BenchSeconds();
    for (Tree& tree : trees)
        tree.Load(shape, order);
    const double dSeconds = BenchSeconds() - dStart;
    for (Tree& tree : trees)
        tree.Close();
    BenchPump();
    return dSeconds / kLargeNodes;
}

// The heap's own part of a load: the items and the two titles of every node, made and kept
// as the tree keeps them, with nothing of the tree around them.
double AllocatePerNode(int nNodes, int nRounds)
{
    double dBest = 1e9;
    for (int r = 0; r < nRounds; ++r) {
        std::vector<std::vector<TreeItem>> kept;
        kept.reserve(static_cast<size_t>(nNodes));
        wchar_t szText[32];
        const double dStart = BenchSeconds();
        for (int i = 0; i < nNodes; ++i) {
            kept.emplace_back();
            kept.back().reserve(2);
            kept.back().resize(2);
            std::swprintf(szText, 32, L"節點 %05d", i);
            kept.back()[0].strTitle = szText;
            std::swprintf(szText, 32, L"%d.%02d", 100 + i % 900, i % 100);
            kept.back()[1].strTitle = szText;
        }
        dBest = std::min(dBest, BenchSeconds() - dStart);
    }
    return dBest / nNodes;
}

} // namespace

int main()
{
    const std::wstring strFolder = BenchScratchFolder(L"bench_tree_pkg");
    if (!BenchWriteText(strFolder + L"xml\\resource.xml", kResourceXml)
        || !BenchWriteCellPng(strFolder + L"toggle.png", 6 * 16, 16) || !BenchWriteCellPng(strFolder + L"check.png", 6 * 16, 16))
        return 1;
    CDialogTemplate::Register(102, CDialogTemplate());
    new DuiSystem(nullptr, nullptr, 1028, L"bench_tree_pkg\\xml\\resource.xml", 1, 102, CString());

    const Shape smallShape = MakeShape(kSmallNodes);
    const Shape largeShape = MakeShape(kLargeNodes);
    std::vector<int> smallDepth(kSmallNodes), largeDepth(kLargeNodes);
    for (int i = 0; i < kLargeNodes; ++i) {
        if (i < kSmallNodes)
            smallDepth[static_cast<size_t>(i)] = i;
        largeDepth[static_cast<size_t>(i)] = i;
    }
    const int nDeepest = *std::max_element(largeShape.vecLevel.begin(), largeShape.vecLevel.end());

    const LoadFigure depthSmall = LoadPerNode(smallShape, smallDepth, kSmallRounds);
    const LoadFigure depthLarge = LoadPerNode(largeShape, largeDepth, kLargeRounds);
    const double dDepthSmall = depthSmall.dSeconds, dDepthLarge = depthLarge.dSeconds;
    const double dLevelSmall = LoadPerNode(smallShape, LevelOrder(smallShape), kSmallRounds).dSeconds;
    const double dLevelLarge = LoadPerNode(largeShape, LevelOrder(largeShape), kLargeRounds).dSeconds;
    const double dPlaceSmall = LoadPerNode(smallShape, LevelOrder(smallShape), kSmallRounds, false).dSeconds;
    const double dPlaceLarge = LoadPerNode(largeShape, LevelOrder(largeShape), kLargeRounds, false).dSeconds;
    const PageFigure pages = TouchPages();
    const double dFreshSmall = LoadManySmallPerNode(smallShape, smallDepth);
    const double dHeapSmall = AllocatePerNode(kSmallNodes, kSmallRounds);
    const double dHeapLarge = AllocatePerNode(kLargeNodes, kLargeRounds);

    Tree small, large;
    if (!small.Open(0) || !large.Open(640))
        return 1;
    small.Load(smallShape, smallDepth);
    large.Load(largeShape, largeDepth);
    BenchPump();

    // Closing and opening every node, per node.
    double dCloseSmall = 1e9, dCloseLarge = 1e9, dOpenSmall = 1e9, dOpenLarge = 1e9;
    for (int r = 0; r < 3; ++r) {
        dCloseSmall = std::min(dCloseSmall, BenchFastest(1, [&] { small.SetAllOpen(FALSE); }) / kSmallNodes);
        dOpenSmall = std::min(dOpenSmall, BenchFastest(1, [&] { small.SetAllOpen(TRUE); }) / kSmallNodes);
        dCloseLarge = std::min(dCloseLarge, BenchFastest(1, [&] { large.SetAllOpen(FALSE); }) / kLargeNodes);
        dOpenLarge = std::min(dOpenLarge, BenchFastest(1, [&] { large.SetAllOpen(TRUE); }) / kLargeNodes);
    }
    const int nSmallRows = small.pControl->GetDisplayedRows();
    const int nLargeRows = large.pControl->GetDisplayedRows();

    // Both trees paint around the middle of their open rows.
    small.pControl->GetScrollVertical()->SetScrollCurrentPos(small.pControl->GetContentHeight() / 2);
    large.pControl->GetScrollVertical()->SetScrollCurrentPos(large.pControl->GetContentHeight() / 2);
    small.Repaint();
    large.Repaint();
    const BenchPair paint = BenchFastestAlternating(kPaintRounds, [&] { small.Repaint(); }, [&] { large.Repaint(); });
    const BenchPair scroll = BenchFastestAlternating(kPaintRounds, [&] { small.ScrollAndRepaint(1); },
        [&] { large.ScrollAndRepaint(1); });

    const double dPlain = BenchPlainBlitPaint(CRect(0, 440, kTreeWidth, 440 + kTreeHeight), kPaintRounds);

    std::printf("tree %dx%d, 2 columns; %d nodes against %d nodes, %d levels (deepest level %d); %d and %d rows open\n",
        kTreeWidth, kTreeHeight, kLargeNodes, kSmallNodes, kLevels, nDeepest, nLargeRows, nSmallRows);
    std::printf("load, depth first (InsertNode + 2 SetSubItem, then the layout): %7.2f us/node against %7.2f  ratio %.2f"
                " (target <= 1.5)\n",
        dDepthLarge * 1e6, dDepthSmall * 1e6, dDepthLarge / dDepthSmall);
    std::printf("load, level by level:                                            %7.2f us/node against %7.2f  ratio %.2f"
                " (target <= 1.5)\n",
        dLevelLarge * 1e6, dLevelSmall * 1e6, dLevelLarge / dLevelSmall);
    std::printf("  like for like, %d trees of %d nodes loaded depth first into fresh memory: %7.2f us/node;"
                " the large tree's ratio to it %.2f (target <= 1.5)\n",
        kLargeNodes / kSmallNodes, kSmallNodes, dFreshSmall * 1e6, dDepthLarge / dFreshSmall);
    const double dTouchLarge = depthLarge.dBytes / 4096.0 * pages.dFresh;
    const double dTouchSmall = depthSmall.dBytes / 4096.0 * pages.dFresh;
    std::printf("  memory taken anew by the load: %.0f bytes/node against %.0f; a plain first touch of fresh memory:"
                " %.2f us per 4 KB page (%.3f once touched), so %.2f us/node of the large load and %.2f of the small;\n"
                "  the loads less that first touch: %.2f against %.2f us/node  ratio %.2f (target <= 1.5)\n",
        depthLarge.dBytes, depthSmall.dBytes, pages.dFresh * 1e6, pages.dTouched * 1e6, dTouchLarge * 1e6,
        dTouchSmall * 1e6, (dDepthLarge - dTouchLarge) * 1e6, (dDepthSmall - dTouchSmall) * 1e6,
        (dDepthLarge - dTouchLarge) / (dDepthSmall - dTouchSmall));
    std::printf("  placement and layout alone (InsertNode, level by level, no items): %5.3f us/node against %5.3f  ratio %.2f\n",
        dPlaceLarge * 1e6, dPlaceSmall * 1e6, dPlaceLarge / dPlaceSmall);
    std::printf("  like for like, the same items and titles allocated alone:       %7.2f us/node against %7.2f  ratio %.2f"
                " (the heap's own growth)\n",
        dHeapLarge * 1e6, dHeapSmall * 1e6, dHeapLarge / dHeapSmall);
    std::printf("  the load less that allocation: depth first %.2f against %.2f us/node ratio %.2f; level by level %.2f"
                " against %.2f ratio %.2f\n",
        (dDepthLarge - dHeapLarge) * 1e6, (dDepthSmall - dHeapSmall) * 1e6,
        (dDepthLarge - dHeapLarge) / (dDepthSmall - dHeapSmall), (dLevelLarge - dHeapLarge) * 1e6,
        (dLevelSmall - dHeapSmall) * 1e6, (dLevelLarge - dHeapLarge) / (dLevelSmall - dHeapSmall));
    std::printf("close every node, then the layout: %7.3f us/node against %7.3f  ratio %.2f (target <= 1.5, linear)\n",
        dCloseLarge * 1e6, dCloseSmall * 1e6, dCloseLarge / dCloseSmall);
    std::printf("open every node, then the layout:  %7.3f us/node against %7.3f  ratio %.2f (target <= 1.5, linear)\n",
        dOpenLarge * 1e6, dOpenSmall * 1e6, dOpenLarge / dOpenSmall);
    std::printf("full paint, fastest of %d:      %8.3f ms against %8.3f ms  ratio %.2f (target <= 1.2)\n", kPaintRounds,
        paint.dSubject * 1000, paint.dBase * 1000, paint.dSubject / paint.dBase);
    std::printf("scroll by one row and paint:    %8.3f ms against %8.3f ms  ratio %.2f (target <= 1.2)\n",
        scroll.dSubject * 1000, scroll.dBase * 1000, scroll.dSubject / scroll.dBase);
    std::printf("a plain window's paint of one tree-size blit: %7.3f ms (Wine's share of either paint)\n", dPlain * 1000);

    small.Close();
    large.Close();
    BenchPump();
    DuiSystem::Release();
    BenchRemoveTree(strFolder.substr(0, strFolder.size() - 1));
    return 0;
}
