/*
 * Opens the skin chooser under a dialog's skin button and switches between its colour and picture
 * pages. It forwards box selections and customize requests to the owning dialog's skin choice,
 * tagged with the popup's message id. The dialog, not the popup, applies the chosen background.
 */
#include "framework/controls/CDlgSkin.h"
#include "framework/controls/CSelectBox.h"
#include "framework/objects/CControlBase.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"
#include "framework/DuiDefines.h"

IMPLEMENT_DYNAMIC(CDlgSkin, CDlgPopup)

namespace {

// The selection marker moves this far left going to the picture page and back right going to the
// colour page.
const int kMarkerStep = 40;
const int kChooserLeftOfButton = 95;
const int kPageColour = 0;
const int kPagePicture = 1;

} // namespace

// operations

CDlgSkin* CDlgSkin::Open(CDlgBase* pDialog)
{
    if (!pDialog)
        return nullptr;
    // The reserved id is tried first, then the reserved name.
    CControlBase* pButton = pDialog->GetBaseControl(DuiKit::kIdButtonSkin);
    if (!pButton)
        pButton = pDialog->GetBaseControl(CString(L"button.skin"));
    if (!pButton)
        return nullptr;
    const CRect rcSkinButton = pButton->GetRect();
    CDlgSkin* pSkin = new CDlgSkin;
    pSkin->SetParentObject(pDialog);
    pSkin->LoadXmlFile(DuiSystem::Instance()->GetXmlFile(L"dlg_skin"));
    CRect rc = rcSkinButton;
    // The rect keeps the button's size, shifted 95 left and one button height down: a button at
    // (500,10)-(530,40) gives (405,40)-(435,70).
    rc.OffsetRect(-kChooserLeftOfButton, rcSkinButton.Height());
    pDialog->OpenDlgPopup(pSkin, rc, DuiKit::kMsgSkinPicture, TRUE);
    // Returns whatever popup the dialog now holds, not pSkin directly.
    return static_cast<CDlgSkin*>(pDialog->GetDlgPopup());
}

// CDlgPopup overrides

void CDlgSkin::InitUI(CRect rcClient)
{
    CDlgPopup::InitUI(rcClient);
}

LRESULT CDlgSkin::OnControlMessage(UINT uID, UINT uMsg, WPARAM /*wParam*/, LPARAM lParam)
{
    CControlBase* pControl = GetControl(uID);
    if (!pControl)
        return 0;
    const CString strName = pControl->GetName();
    // The page checks make a click on the current page's button do nothing; the chooser starts on
    // the picture page.
    if (strName == L"skin.button.image" && uMsg == DuiKit::kNotifyClick && m_nPage == kPageColour)
        ShowPage(kPagePicture, -kMarkerStep, L"skin.box.color", L"skin.box.image");
    else if (strName == L"skin.button.color" && uMsg == DuiKit::kNotifyClick && m_nPage == kPagePicture)
        ShowPage(kPageColour, kMarkerStep, L"skin.box.image", L"skin.box.color");
    else if ((strName == L"skin.box.color" || strName == L"skin.box.image") && uMsg == DuiKit::kNotifyDown)
        SendChoice(lParam);
    else if (strName == L"skin.button.customize" && uMsg == DuiKit::kNotifyDown)
        if (CDlgBase* pDialog = GetOwnerDialog())
            pDialog->GetSkinChoice().PostFileWanted(m_uMessageID, lParam);
    return 0;
}

CDlgBase* CDlgSkin::GetOwnerDialog()
{
    CDuiObject* pOwner = GetParentObject();
    // An owner that is a control leads to the dialog that holds that control.
    if (auto* pControl = dynamic_cast<CControlBase*>(pOwner))
        return pControl->GetParentDialog();
    return dynamic_cast<CDlgBase*>(pOwner);
}

// The box's item (lParam, from the box's own notification) goes to the dialog through the
// dialog's skin choice, which keeps the record while the message is on its way.
void CDlgSkin::SendChoice(LPARAM lParam)
{
    const auto* pItem = reinterpret_cast<const SelectBoxItemInfo*>(lParam);
    CDlgBase* pDialog = GetOwnerDialog();
    // A null item or an owner that is no dialog drops the choice.
    if (!pItem || !pDialog)
        return;
    // The colour is narrowed to INT32 for the record.
    const CDlgSkinChoice::SkinPicture picture { pItem->nType, static_cast<INT32>(pItem->clr), pItem->nIndex };
    pDialog->GetSkinChoice().SendChoice(m_uMessageID, picture);
}

void CDlgSkin::ShowPage(int nPage, int nMarkerShift, LPCTSTR lpszHide, LPCTSTR lpszShow)
{
    // The page is recorded even when the marker or boxes are missing; missing controls are just
    // skipped.
    m_nPage = nPage;
    if (CControlBase* pMarker = GetControlByName(L"skin.pic.select")) {
        CRect rc = pMarker->GetRect();
        rc.OffsetRect(nMarkerShift, 0);
        SetControlRect(pMarker, rc);
    }
    if (CControlBase* pHide = GetControlByName(lpszHide))
        pHide->SetVisible(FALSE);
    if (CControlBase* pShow = GetControlByName(lpszShow))
        pShow->SetVisible(TRUE);
}
