/*
 * Keeps the list of open dialogs and the one notification dialog, and builds, shows and removes
 * dialogs. Create takes the parent dialog and template id from the parent object, builds the
 * dialog through the installed builder or as a plain CDlgBase, lists it when asked, and makes the
 * window at once for a modeless dialog. Show then either runs it modal, after which Remove
 * unregisters its handlers and deletes it, or shows it modeless. The builder and the default
 * template id are file-level values shared by every registry, and each lookup walks the list in
 * order and returns the first match.
 */
#include "framework/runtime/CDuiDialogRegistry.h"
#include "framework/objects/CControlBase.h"
#include "framework/runtime/CDuiHandlerRegistry.h"
#include "framework/runtime/IDuiDialogBuilder.h"
#include "framework/windows/CDlgBase.h"
#include <algorithm>
#include <utility>

namespace {

// Zero means none is set yet; the first nonzero id offered is kept.
UINT g_nIDTemplate = 0;
IDuiDialogBuilder* g_pDialogBuilder = nullptr;

CControlBase* ControlOfDialog(CDlgBase* pDialog, UINT uControlID)
{
    // The dialog's own controls are searched first, then its base controls.
    CControlBase* pControl = pDialog->GetControl(uControlID);
    return pControl ? pControl : pDialog->GetBaseControl(uControlID);
}


} // namespace

// construction

CDuiDialogRegistry::~CDuiDialogRegistry()
{
    DeleteAll();
}

// attributes

void CDuiDialogRegistry::SetDialogBuilder(IDuiDialogBuilder* pDialogBuilder)
{
    g_pDialogBuilder = pDialogBuilder;
}

IDuiDialogBuilder* CDuiDialogRegistry::GetDialogBuilder()
{
    return g_pDialogBuilder;
}

UINT CDuiDialogRegistry::GetDefaultTemplateId()
{
    return g_nIDTemplate;
}

void CDuiDialogRegistry::OfferDefaultTemplateId(UINT nIDTemplate)
{
    if (g_nIDTemplate == 0)
        g_nIDTemplate = nIDTemplate;
}

CDlgBase* CDuiDialogRegistry::GetDialog(int nIndex) const
{
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_vecDialog.size())
        return nullptr;
    return m_vecDialog[static_cast<size_t>(nIndex)];
}

CDlgBase* CDuiDialogRegistry::GetDialogByName(const CString& strName) const
{
    for (CDlgBase* pDialog : m_vecDialog) {
        if (pDialog->GetName() == strName)
            return pDialog;
    }
    return nullptr;
}

CDlgBase* CDuiDialogRegistry::FindDialogByXml(const CString& strXmlTemplate) const
{
    for (CDlgBase* pDialog : m_vecDialog) {
        // A substring match: "about" finds a dialog built from "dlg_about.xml".
        if (pDialog->GetXmlFile().Find(strXmlTemplate) >= 0)
            return pDialog;
    }
    return nullptr;
}

CControlBase* CDuiDialogRegistry::FindControl(UINT uControlID) const
{
    for (CDlgBase* pDialog : m_vecDialog) {
        if (CControlBase* pControl = ControlOfDialog(pDialog, uControlID))
            return pControl;
    }
    return nullptr;
}

CDuiObject* CDuiDialogRegistry::FindLiveObject(CDuiObject* pObject, UINT uControlID) const
{
    if (!pObject)
        return nullptr;
    for (CDlgBase* pDialog : m_vecDialog) {
        if (static_cast<CDuiObject*>(pDialog) == pObject)
            return pObject;
        // Both lookups by id are tried, and from each sender the chain of parents is climbed, so
        // pObject may be the sender or any control that contains it.
        for (CControlBase* pSender : { pDialog->GetControl(uControlID), pDialog->GetBaseControl(uControlID) }) {
            CDuiObject* pAncestor = pSender;
            while (pAncestor) {
                if (pAncestor == pObject)
                    return pObject;
                // A parent that is not a control ends the climb; the dialog itself was already
                // compared above.
                pAncestor = pAncestor->IsClass(L"control") ? static_cast<CControlBase*>(pAncestor)->GetParent() : nullptr;
            }
        }
    }
    return nullptr;
}

// operations

CDlgBase* CDuiDialogRegistry::Create(const CString& strXmlFile, CString strXmlContent,
    CDuiObject* pParentObject, const CString& strName, BOOL bModal, UINT nIDTemplate, BOOL bAdd)
{
    // Nothing can be built when both the file and the XML text are empty.
    if (strXmlContent.IsEmpty() && strXmlFile.IsEmpty())
        return nullptr;

    CDlgBase* pParentDialog = nullptr;
    // A dialog parent also lends its template id when none is given; a control parent lends only
    // its dialog.
    if (pParentObject && pParentObject->IsClass(L"dlg")) {
        pParentDialog = static_cast<CDlgBase*>(pParentObject);
        if (nIDTemplate == 0)
            nIDTemplate = pParentDialog->GetTemplateId();
    } else if (pParentObject && pParentObject->IsClass(L"control")) {
        pParentDialog = static_cast<CControlBase*>(pParentObject)->GetParentDialog(TRUE);
    }
    // E.g. id 0 under a control parent takes the process-wide default, while a nonzero id is
    // offered as that default, where only the first one sticks.
    if (nIDTemplate == 0)
        nIDTemplate = g_nIDTemplate;
    else
        OfferDefaultTemplateId(nIDTemplate);

    CDlgBase* pDialog = g_pDialogBuilder ? g_pDialogBuilder->CreateDialog(nIDTemplate, pParentDialog)
                                         : new CDlgBase(nIDTemplate, pParentDialog);
    if (!pDialog)
        return nullptr;
    pDialog->SetParentObject(pParentObject);
    pDialog->SetXmlFile(strXmlFile);
    pDialog->SetXmlContent(std::move(strXmlContent));
    if (!strName.IsEmpty())
        pDialog->SetControlValue(CString(), L"name", strName);
    if (bAdd)
        Add(pDialog);
    if (!bModal) {
        CWnd* pParentWnd = pParentDialog;
        // Only with neither a parent dialog nor a parent object does the window get the desktop as
        // its parent.
        if (!pParentWnd && !pParentObject)
            pParentWnd = CWnd::FromHandle(::GetDesktopWindow());
        pDialog->Create(nIDTemplate, pParentWnd);
    }
    return pDialog;
}

int CDuiDialogRegistry::Show(CDlgBase* pDialog, BOOL bModal)
{
    if (!pDialog)
        return 0;
    if (bModal) {
        const int nResult = static_cast<int>(pDialog->DoModal());
        // Remove also unregisters the handlers and deletes the dialog, so pDialog must not be used
        // afterwards.
        Remove(pDialog);
        return nResult;
    }
    // A modeless dialog deletes itself when it ends.
    pDialog->SetAutoDelete(TRUE);
    pDialog->ShowWindow(SW_SHOW);
    return 0;
}

void CDuiDialogRegistry::Add(CDlgBase* pDialog)
{
    if (pDialog)
        m_vecDialog.push_back(pDialog);
}

// Walked without recursion: however deep a skin nests its controls, the stack holds.
std::vector<CDuiObject*> CDuiDialogRegistry::ObjectsOf(CDlgBase* pDialog)
{
    std::vector<CDuiObject*> objects { pDialog };
    const std::vector<CControlBase*>& body = pDialog->GetBodyHost().GetControls();
    const std::vector<CControlBase*>& base = pDialog->GetBaseHost().GetControls();
    std::vector<CControlBase*> pending(body.begin(), body.end());
    pending.insert(pending.end(), base.begin(), base.end());
    while (!pending.empty()) {
        CControlBase* pControl = pending.back();
        pending.pop_back();
        objects.push_back(pControl);
        // Each control's children are pushed after it is taken, so the walk goes depth-first from
        // the last control of the base host.
        pending.insert(pending.end(), pControl->GetControls().begin(), pControl->GetControls().end());
    }
    return objects;
}

void CDuiDialogRegistry::Remove(CDlgBase* pDialog)
{
    if (!pDialog)
        return;
    // The handlers first, while their dialog still stands: its destruction must not reach
    // them, and left listed they would outlive what they serve.
    m_handlers.RemoveOwnedBy(ObjectsOf(pDialog));
    auto it = std::find(m_vecDialog.begin(), m_vecDialog.end(), pDialog);
    if (it != m_vecDialog.end())
        m_vecDialog.erase(it);
    // Cleared so the notification pointer never refers to the deleted dialog.
    if (m_pNotifyMsgBox == pDialog)
        m_pNotifyMsgBox = nullptr;
    delete pDialog;
}

void CDuiDialogRegistry::DeleteAll()
{
    m_pNotifyMsgBox = nullptr;
    std::vector<CDlgBase*> dialogs;
    // Swapped out first, so the list is already empty while the dialogs' destructors run.
    dialogs.swap(m_vecDialog);
    for (CDlgBase* pDialog : dialogs)
        delete pDialog;
}

void CDuiDialogRegistry::RemoveNotifyMsgBox()
{
    // Remove clears m_pNotifyMsgBox as well, since the pointer matches.
    if (m_pNotifyMsgBox)
        Remove(m_pNotifyMsgBox);
}

CDlgBase* CDuiDialogRegistry::SetNotifyMsgBox(CDlgBase* pDialog)
{
    // The previous dialog is not removed here; RemoveNotifyMsgBox does that beforehand.
    m_pNotifyMsgBox = pDialog;
    // A dialog that has no window yet is stored without being hidden.
    if (m_pNotifyMsgBox && m_pNotifyMsgBox->GetSafeHwnd())
        m_pNotifyMsgBox->ShowWindow(SW_HIDE);
    return m_pNotifyMsgBox;
}

void CDuiDialogRegistry::BroadcastBackground()
{
    // By index: a dialog's background handling may reach the list.
    for (size_t i = 0; i < m_vecDialog.size(); ++i) {
        if (m_vecDialog[i]->GetSafeHwnd())
            m_vecDialog[i]->OnAttributeImageBk();
    }
}
