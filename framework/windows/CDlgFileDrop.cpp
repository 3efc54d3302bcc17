/*
 * Handles files dropped on a dialog window. IsEnabled reads the "enableDragFile" setting.
 * OnDropFiles walks the dropped paths, skipping folders and unreadable entries. It offers each
 * file to the control under the mouse and applies a picture file through the skin choice, as the
 * mode allows.
 */
#include "framework/windows/CDlgFileDrop.h"
#include "framework/objects/CControlBase.h"
#include "framework/windows/CDlgBase.h"
#include "framework/windows/CDlgSkinChoice.h"
#include "framework/runtime/DuiSystem.h"
#include <vector>

BOOL CDlgFileDrop::IsEnabled()
{
    return DuiSystem::Instance()->GetConfig(L"enableDragFile") != L"0";
}

void CDlgFileDrop::OnDropFiles(CDlgBase& dialog, CDlgSkinChoice& skinChoice, HDROP hDropInfo)
{
    if (!hDropInfo)
        return;
    const CString strMode = DuiSystem::Instance()->GetConfig(L"enableDragFile");
    POINT ptDrop {};
    ::DragQueryPoint(hDropInfo, &ptDrop);
    const CPoint point(ptDrop);
    CRect rcClient;
    dialog.GetClientRect(&rcClient);
    // This is decided once for the whole drop: a drop outside the client area, or with no hover
    // control, never reaches a control.
    const BOOL bToControl = rcClient.PtInRect(point) && dialog.GetHoverControl() != nullptr;
    // The token turns false if a control deletes the dialog while taking a file, and the loop then
    // stops.
    const std::shared_ptr<bool> alive = dialog.GetAliveToken();
    const UINT nFiles = ::DragQueryFileW(hDropInfo, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < nFiles && *alive; ++i) {
        const CString strPath = PathAt(hDropInfo, i);
        if (strPath.IsEmpty() || IsFolder(strPath))
            continue;
        CControlBase* pHover = dialog.GetHoverControl();
        // A file that a control takes is finished with, and mode 2 never offers files to controls.
        if (strMode != L"2" && bToControl && pHover && pHover->OnDropFile(point, strPath))
            continue;
        if (!*alive)
            break;
        // The first picture applied ends the loop, so any later files of the same drop are
        // ignored.
        if (strMode != L"1" && CDlgSkinChoice::IsPictureFile(strPath)) {
            skinChoice.ApplyFile(strPath);
            break;
        }
    }
    ::DragFinish(hDropInfo);
}

CString CDlgFileDrop::PathAt(HDROP hDropInfo, UINT nIndex)
{
    // The returned length excludes the terminator, so the buffer adds one character for it.
    const UINT nLength = ::DragQueryFileW(hDropInfo, nIndex, nullptr, 0);
    if (nLength == 0)
        return CString();
    std::vector<WCHAR> path(nLength + 1, L'\0');
    if (::DragQueryFileW(hDropInfo, nIndex, path.data(), nLength + 1) == 0)
        return CString();
    return CString(path.data());
}

BOOL CDlgFileDrop::IsFolder(const CString& strPath)
{
    const DWORD dwAttributes = ::GetFileAttributesW(strPath);
    // A path whose attributes cannot be read does not count as a folder.
    return dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY);
}
