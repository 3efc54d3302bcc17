// Measures what opening a skinned dialog adds to the process. BenchOpenSkinDialog calls
// LoadResource, then notes the working set, creates the dialog, forces a full repaint of it and
// its children, and pumps messages. It reads the growth and the image budget's charged pixels
// while the dialog is still up, and only then removes it.
#define PSAPI_VERSION 2
#include "BenchSkinDialog.h"
#include "BenchHarness.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/skin/CSkinImageBudget.h"
#include "framework/windows/CDlgBase.h"
#include <psapi.h>

long long BenchWorkingSet()
{
    PROCESS_MEMORY_COUNTERS counters {};
    counters.cb = sizeof(counters);
    // A failed query yields 0 rather than an error.
    return ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters))
        ? static_cast<long long>(counters.WorkingSetSize) : 0;
}

bool BenchOpenSkinDialog(const CString& strXml, long long* pGrowth, unsigned long long* pCharged)
{
    DuiSystem::Instance()->LoadResource();
    const long long nBefore = BenchWorkingSet();
    CDlgBase* pDialog = DuiSystem::CreateDuiDialog(strXml, nullptr, L"bench", FALSE, 102, TRUE);
    if (!pDialog || !pDialog->GetSafeHwnd())
        return false;
    ::RedrawWindow(pDialog->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    BenchPump();
    // Both readings are taken before RemoveDuiDialog, while the dialog still holds its memory and
    // pixels.
    if (pGrowth)
        *pGrowth = BenchWorkingSet() - nBefore;
    if (pCharged)
        *pCharged = DuiSystem::Instance()->GetSkinPackage().GetImageBudget().GetChargedPixels();
    DuiSystem::Instance()->RemoveDuiDialog(pDialog);
    BenchPump();
    return true;
}
