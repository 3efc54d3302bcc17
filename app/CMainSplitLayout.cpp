/*
 * Restores and saves the main window's split as a button id of the form toolbar.split.NN, whose
 * last two characters pick the arrangement in every view mode.
 */
#include "app/CMainSplitLayout.h"
#include "app/CViewModeFile.h"
#include "app/CZeloApp.h"
#include "app/handlers/CToolbarSplit.h"
#include "framework/DuiDefines.h"
#include "framework/objects/CDuiPanel.h"
#include "framework/windows/CDlgBase.h"

void CMainSplitLayout::Restore(CDlgBase* pMain, int nMode)
{
    if (!pMain)
        return;
    CString strSplit;
    // With nothing saved, the first split button is used.
    if (!CToolbarSplit::LoadSplitJson(strSplit))
        strSplit = L"toolbar.split.01";
    if (nMode == CViewModeFile::ModeNormal) {
        if (CControlBase* pButton = pMain->GetControl(strSplit))
            pButton->SendMessage(DuiKit::kNotifyClick, 0, 0);
    } else if (nMode == CViewModeFile::ModeSingleLine) {
        if (CControlBase* pSplitButton = pMain->GetControl(L"dlg.split.btn"))
            pSplitButton->SetAttribute(L"skin", L"IDB_PC_NAVI_ICON_STYLE" + strSplit.Right(2), TRUE);
        CToolbarSplit::RunOnPanel(dynamic_cast<CDuiPanel*>(pMain->GetControl(L"layout_full")), 0, strSplit);
    } else if (nMode == CViewModeFile::ModeLite) {
        if (auto* pLite = dynamic_cast<CDuiPanel*>(pMain->GetControl(L"layout_lite")))
            pLite->SplitToTabs(L"view_stkgroup_vertical_lite_mode", CString());
    }
}

void CMainSplitLayout::Save(CDlgBase* pMain)
{
    auto* pFull = pMain ? dynamic_cast<CDuiPanel*>(pMain->GetControl(L"layout_full")) : nullptr;
    if (!pFull)
        return;
    // The arrangement "layout_split_NN" the panel shows belongs to the button "toolbar.split.NN".
    CToolbarSplit::SaveSplitJson(CStringA(L"toolbar.split." + pFull->GetXmlFile().Right(2)));
    CZeloApp* pApp = CZeloApp::GetApp();
    // The quote module's hook may be unset; it is called only when present.
    if (pApp && pApp->GetModuleHost().Quote().SaveLayoutSetting)
        pApp->GetModuleHost().Quote().SaveLayoutSetting(pFull);
}
