/*
 * Drives the load dialog. OnInit shows each slot's load button only when HasCustomView can read a
 * usable view for that slot, and shows the none text when no slot has one. A click on a button
 * whose name SlotOf maps to a slot asks the quote module to load that view. When the load
 * succeeds, EndDialog posts the end message to the dialog that holds this handler's control.
 */
#include "modules/quote/CDuiHandlerLoadCustomView.h"
#include "modules/quote/CCustomViewStore.h"
#include "modules/quote/CQuoteModule.h"
#include "framework/DuiDefines.h"
#include "framework/objects/CControlBase.h"
#include "framework/windows/CDlgBase.h"

namespace {

const wchar_t kLoadButtonPrefix[] = L"customview.load.";
const wchar_t kNoneText[] = L"customview.none";

} // namespace

void CDuiHandlerLoadCustomView::OnInit()
{
    bool bAny = false;
    for (int nSlot = CCustomViewStore::kFirstSlot; nSlot <= CCustomViewStore::kLastSlot; ++nSlot) {
        CString strName;
        strName.Format(L"%s%d", kLoadButtonPrefix, nSlot);
        const bool bSaved = CQuoteModule::Instance().HasCustomView(nSlot);
        if (CControlBase* pButton = GetControl(strName))
            pButton->SetVisible(bSaved ? TRUE : FALSE);
        bAny = bAny || bSaved;
    }
    if (CControlBase* pNone = GetControl(kNoneText))
        pNone->SetVisible(bAny ? FALSE : TRUE);
}

LONG CDuiHandlerLoadCustomView::OnDuiMessage(UINT /*uID*/, CString strName, UINT uMsg, WPARAM /*wParam*/,
    LPARAM /*lParam*/)
{
    const int nSlot = SlotOf(strName);
    if (nSlot == 0 || uMsg != DuiKit::kNotifyClick)
        return 0;
    if (CQuoteModule::Instance().LoadCustomView(nSlot))
        EndDialog();
    return 1;
}

int CDuiHandlerLoadCustomView::SlotOf(const CString& strName)
{
    const CString strPrefix(kLoadButtonPrefix);
    // The name must be the prefix plus exactly one character. For example, "customview.load.3"
    // gives '3' - '0' = 3, while "customview.load.7" falls outside the slot range and gives 0.
    if (strName.GetLength() != strPrefix.GetLength() + 1 || strName.Left(strPrefix.GetLength()) != strPrefix)
        return 0;
    const int nSlot = strName[strPrefix.GetLength()] - L'0';
    return (nSlot >= CCustomViewStore::kFirstSlot && nSlot <= CCustomViewStore::kLastSlot) ? nSlot : 0;
}

void CDuiHandlerLoadCustomView::EndDialog()
{
    CDuiObject* pObject = GetDuiObject();
    CDlgBase* pDialog = (pObject && pObject->IsClass(L"control"))
        ? static_cast<CControlBase*>(pObject)->GetParentDialog(TRUE) : nullptr;
    if (pDialog)
        pDialog->PostMessage(DuiKit::kMsgEndDialog, DuiKit::kEndOK, 0);
}
