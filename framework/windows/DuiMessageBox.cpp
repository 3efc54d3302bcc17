#include "framework/windows/DuiMessageBox.h"
#include "framework/windows/CDlgBase.h"
#include "framework/runtime/DuiSystem.h"

namespace {

const UINT kButtonGroupCount = 10;
const UINT kButtonMask = 0x0F;
const UINT kIconMask = 0xF0;

} // namespace

CString GetMessageBoxIcon(UINT uStyle)
{
    switch (uStyle & kIconMask) {
    case MB_ICONINFORMATION:
        return L"skin:IDB_ICON_INFO";
    case MB_ICONQUESTION:
        return L"skin:IDB_ICON_QUESTION";
    case MB_ICONWARNING:
        return L"skin:IDB_ICON_WARN";
    case MB_ICONERROR:
        return L"skin:IDB_ICON_ERROR";
    default:
        return L"skin:IDB_ICON_CHECK";
    }
}

void SetMessageBoxValues(CDlgBase* pDialog, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT uStyle, int nWidth,
    int nHeight)
{
    if (!pDialog)
        return;
    pDialog->SetControlValue(L"msgbox.text", L"title", lpszText);
    if (lpszCaption)
        pDialog->SetControlValue(L"msgbox.title", L"title", lpszCaption);
    // Exactly one group shows; a layout without a group (10 to 15) shows none.
    const UINT uButtons = uStyle & kButtonMask;
    for (UINT n = 0; n < kButtonGroupCount; ++n) {
        CString strGroup;
        strGroup.Format(L"msgbox.type.%u", n);
        pDialog->SetControlValue(strGroup, L"show", n == uButtons ? L"1" : L"0");
    }
    pDialog->SetControlValue(L"msgbox.icon", L"image", GetMessageBoxIcon(uStyle));
    if (nWidth != 0) {
        CString strWidth;
        strWidth.Format(L"%d", nWidth);
        pDialog->SetControlValue(CString(), L"width", strWidth);
    }
    if (nHeight != 0) {
        CString strHeight;
        strHeight.Format(L"%d", nHeight);
        pDialog->SetControlValue(CString(), L"height", strHeight);
    }
}

int DuiMessageBox(CDuiObject* pParent, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT uStyle, int nWidth, int nHeight)
{
    CDlgBase* pDialog = DuiSystem::CreateDuiDialog(L"dlg_msgbox", pParent, CString(), TRUE, 0, TRUE);
    if (!pDialog)
        return 0;
    SetMessageBoxValues(pDialog, lpszText, lpszCaption, uStyle, nWidth, nHeight);
    const int nResult = static_cast<int>(pDialog->DoModal());
    // A framework released while the box was open deleted the box with its dialogs.
    if (DuiSystem* pSystem = DuiSystem::Instance())
        pSystem->RemoveDuiDialog(pDialog);
    // -1: the window itself could not be made, which the caller sees as no box at all.
    return nResult == -1 ? 0 : nResult;
}
