#include "app/CDragCursors.h"
#include "app/res/resource.h"
#include "platform/CWinApp.h"

static_assert(CDragCursors::FirstResource == IDC_DRAG_FIRST
        && CDragCursors::FirstResource + CDragCursors::Count - 1 == IDC_DRAG_LAST,
    "the drag cursors are the program's resources 142 to 160");

CDragCursors::~CDragCursors()
{
    Release();
}

HCURSOR CDragCursors::Get(UINT nResource)
{
    if (nResource < FirstResource || nResource >= FirstResource + Count)
        return nullptr;
    if (!m_bLoaded)
        Load();
    return m_hCursors[nResource - FirstResource];
}

void CDragCursors::Release()
{
    for (HCURSOR& hCursor : m_hCursors) {
        if (hCursor)
            ::DestroyCursor(hCursor);
        hCursor = nullptr;
    }
    m_bLoaded = FALSE;
}

void CDragCursors::Load()
{
    // A resource that fails to load stays null (the drag then shows the ordinary cursor)
    // and is not tried again before the set is released.
    HINSTANCE hInstance = AfxGetResourceHandle();
    for (UINT i = 0; i < Count; ++i)
        m_hCursors[i] = static_cast<HCURSOR>(
            ::LoadImageW(hInstance, MAKEINTRESOURCEW(FirstResource + i), IMAGE_CURSOR, 256, 256, LR_DEFAULTCOLOR));
    m_bLoaded = TRUE;
    ++m_nLoads;
}
