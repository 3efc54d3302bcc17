#include "app/handlers/CToolbarSplit.h"

CToolbarSplit::CToolbarSplit()
{
}

CToolbarSplit::~CToolbarSplit()
{
}

BOOL CToolbarSplit::LoadSplitPage(CString, CString)
{
    return FALSE;
}

bool CToolbarSplit::SaveSelectedSplit(CControlBase*)
{
    return false;
}

bool CToolbarSplit::SaveSplitJson(const CStringA&)
{
    return false;
}

bool CToolbarSplit::LoadSplitJson(CString&)
{
    return false;
}

void CToolbarSplit::OnInit()
{
}

LONG CToolbarSplit::OnDuiMessage(UINT, CString, UINT, WPARAM, LPARAM)
{
    return 0;
}
