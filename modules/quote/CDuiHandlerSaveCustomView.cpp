/*
 * Handles the save dialog. A click on the save button takes the checked slot's radio button and
 * asks the quote module to save the main layout into that slot. On success the dialog ends with
 * OK. With no slot checked, or when the save fails, the status text shows a message and the dialog
 * stays open.
 */
#include "modules/quote/CDuiHandlerSaveCustomView.h"
#include "modules/quote/CCustomViewStore.h"
#include "modules/quote/CQuoteModule.h"
#include "framework/DuiDefines.h"
#include "framework/controls/CDuiRadioButton.h"
#include "framework/objects/CControlBaseFont.h"
#include "framework/windows/CDlgBase.h"

namespace {

const wchar_t kSaveButton[] = L"customview.save";
const wchar_t kStatusText[] = L"customview.status";

CString SlotName(int nSlot)
{
    CString strName;
    strName.Format(L"customview.slot.%d", nSlot);
    return strName;
}

} // namespace

int CDuiHandlerSaveCustomView::GetCheckedSlot()
{
    // Slots are tried from the first upward, so the lowest checked slot is returned; 0 means no
    // radio button is checked.
    for (int nSlot = CCustomViewStore::kFirstSlot; nSlot <= CCustomViewStore::kLastSlot; ++nSlot) {
        auto* pRadio = dynamic_cast<CDuiRadioButton*>(GetControl(SlotName(nSlot)));
        if (pRadio && pRadio->GetCheck())
            return nSlot;
    }
    return 0;
}

LONG CDuiHandlerSaveCustomView::OnDuiMessage(UINT /*uID*/, CString strName, UINT uMsg, WPARAM /*wParam*/,
    LPARAM /*lParam*/)
{
    if (strName == kSaveButton && uMsg == DuiKit::kNotifyClick) {
        OnSave();
        return 1;
    }
    return 0;
}

// A view that cannot be written keeps the dialog open and says so.
void CDuiHandlerSaveCustomView::OnSave()
{
    const int nSlot = GetCheckedSlot();
    if (nSlot > 0 && CQuoteModule::Instance().SaveCustomView(nSlot)) {
        CDuiObject* pObject = GetDuiObject();
        if (pObject && pObject->IsClass(L"dlg"))
            static_cast<CDlgBase*>(pObject)->PostMessage(DuiKit::kMsgEndDialog, DuiKit::kEndOK, 0);
        return;
    }
    if (auto* pStatus = dynamic_cast<CControlBaseFont*>(GetControl(kStatusText)))
        pStatus->SetTitle(L"無法儲存自訂版面，請先選擇版面配置。");
}
