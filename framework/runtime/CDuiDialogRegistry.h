#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include <vector>

class CControlBase;
class CDlgBase;
class CDuiHandlerRegistry;
class CDuiObject;
class IDuiDialogBuilder;

// The open dialogs, in the order they came (the first is the main dialog), with the one
// notification dialog; every listed dialog is owned here. It builds dialogs from their
// template through the application's dialog builder and shows them modal or modeless.
// A dialog that goes takes the handlers registered for it and its controls along.
// The builder and the default dialog template id are process-wide: the id is set once,
// by the first construction or dialog that names one. User-interface thread only.
class DUIKIT_API CDuiDialogRegistry
{
public:
    // construction
    explicit CDuiDialogRegistry(CDuiHandlerRegistry& handlers) : m_handlers(handlers) {}
    ~CDuiDialogRegistry();
    CDuiDialogRegistry(const CDuiDialogRegistry&) = delete;
    CDuiDialogRegistry& operator=(const CDuiDialogRegistry&) = delete;

    // attributes
    static void SetDialogBuilder(IDuiDialogBuilder* pDialogBuilder);
    static IDuiDialogBuilder* GetDialogBuilder();
    static UINT GetDefaultTemplateId();
    // Keeps the id when none is set yet.
    static void OfferDefaultTemplateId(UINT nIDTemplate);
    // Null outside the list.
    CDlgBase* GetDialog(int nIndex) const;
    CDlgBase* GetMainDialog() const { return GetDialog(0); }
    // The first dialog whose object name is the name.
    CDlgBase* GetDialogByName(const CString& strName) const;
    // The first dialog whose template name holds the text.
    CDlgBase* FindDialogByXml(const CString& strXmlTemplate) const;
    // The first control with the id in any dialog, in list order.
    CControlBase* FindControl(UINT uControlID) const;
    // The object itself when it is a listed dialog, or the sender with that id (or one of
    // its ancestors) that a listed dialog still holds; else null. Compares pointers only
    // until it finds a match, so a deleted object is never touched.
    CDuiObject* FindLiveObject(CDuiObject* pObject, UINT uControlID) const;

    // operations
    // A dialog for the template file or the XML text, under the parent object (a dialog,
    // or a control whose dialog becomes the parent). Modeless: its window is made now. The
    // XML text moves into the dialog, which keeps it.
    CDlgBase* Create(const CString& strXmlFile, CString strXmlContent, CDuiObject* pParentObject,
        const CString& strName, BOOL bModal, UINT nIDTemplate, BOOL bAdd);
    // Modal: runs the dialog, then removes and deletes it, and returns its result.
    // Modeless: shows it, to delete itself when it ends; returns 0.
    int Show(CDlgBase* pDialog, BOOL bModal);
    void Add(CDlgBase* pDialog);
    // Unlists and deletes the dialog, also one that was not listed; the handlers registered
    // for the dialog or one of its controls are removed (and deleted) first.
    void Remove(CDlgBase* pDialog);
    // Every dialog goes; the caller has removed the handlers before.
    void DeleteAll();
    // The one notification dialog: the one before is removed first, the new one is kept
    // hidden.
    void RemoveNotifyMsgBox();
    CDlgBase* SetNotifyMsgBox(CDlgBase* pDialog);
    // Every dialog with a window applies the stored window background again.
    void BroadcastBackground();

private:
    // The dialog and the controls of its body and of its base (the title bar and system
    // buttons), which handlers may be attached to.
    static std::vector<CDuiObject*> ObjectsOf(CDlgBase* pDialog);

    // state
    CDuiHandlerRegistry& m_handlers;
    std::vector<CDlgBase*> m_vecDialog;
    CDlgBase* m_pNotifyMsgBox { nullptr };
};
