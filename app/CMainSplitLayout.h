#pragma once
// The main window's split arrangement across runs: before the window's loop the split
// saved for the account comes back in the way the view mode shows it, and after the loop
// the arrangement the full layout shows is saved with the quote module's contents.
class CDlgBase;

class CMainSplitLayout
{
public:
    // Mode 0 clicks the saved split button, mode 1 splits the full layout through the
    // single-line split button, mode 2 fills the lite layout; other modes restore nothing.
    static void Restore(CDlgBase* pMain, int nMode);
    static void Save(CDlgBase* pMain);
};
