/*
 * Tests how DuiSystem creates, lists, finds and deletes dialogs. The fixture installs AppBuilder
 * as the dialog builder, so each dialog the framework makes is an AppDialog that keeps the parent
 * dialog it was given and counts its own destruction, while the builder records every template id
 * it receives. The tests compare these records with what CreateDuiDialog was given: inline XML or
 * file names, parent objects, template ids and the add flag that decides whether a dialog is
 * listed. DialogCount measures the list by probing GetDuiDialog from index 0 until it returns
 * null.
 */
#include "ControlsTestPackage.h"
#include "TestControls.h"
#include "framework/windows/CDlgBase.h"
#include "framework/windows/CDlgPopup.h"
#include "framework/runtime/IDuiDialogBuilder.h"
#include "framework/runtime/IDuiLoadCallback.h"
#include "TestFiles.h"
#include <vector>

namespace {

// The application's dialog class, counting its own destruction.
class AppDialog : public CDlgBase
{
public:
    // pDeleted may be null; when set it points at the builder's counter, which must outlive the
    // dialog.
    AppDialog(UINT nIDTemplate, CDlgBase* pParent, int* pDeleted)
        : CDlgBase(nIDTemplate, pParent), m_pParentDialog(pParent), m_pDeleted(pDeleted)
    {
    }
    ~AppDialog() override
    {
        if (m_pDeleted)
            ++*m_pDeleted;
    }

    // The parent dialog exactly as the framework passed it to the builder, so tests can see what a
    // control or a plain object resolves to.
    CDlgBase* m_pParentDialog;
    int* m_pDeleted;
};

class AppBuilder : public IDuiDialogBuilder
{
public:
    // Called for every dialog the framework creates; the recorded id is the one after the
    // framework's choice, so a request with 0 shows up as 102 in the first test.
    CDlgBase* CreateDialog(UINT nIDTemplate, CDlgBase* pParentDialog) override
    {
        m_templates.push_back(nIDTemplate);
        return new AppDialog(nIDTemplate, pParentDialog, &m_nDeleted);
    }

    std::vector<UINT> m_templates;
    int m_nDeleted { 0 };
};

class DialogRegistry : public ControlsTest
{
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        // Installed after the base SetUp has made the system, so every dialog in these tests comes
        // from m_builder.
        DuiSystem::SetDialogBuilder(&m_builder);
    }
    void TearDown() override
    {
        ControlsTest::TearDown();
        DuiSystem::SetDialogBuilder(nullptr);
    }

    // Asks for index 0, 1, 2 and so on until GetDuiDialog returns null; the count is right only
    // while the list has no gaps.
    int DialogCount()
    {
        int nCount = 0;
        while (m_pSystem->GetDuiDialog(nCount))
            ++nCount;
        return nCount;
    }

    AppBuilder m_builder;
};

const wchar_t kInlineXml[] = L"<?xml version=\"1.0\"?><dlg width=\"200\" height=\"100\"/>";

} // namespace

TEST_F(DialogRegistry, TemplatesResolveToContentFilesAndTableEntries)
{
    // Content that starts with an XML declaration is kept as content and no file is set; the given
    // name is already answered as the "name" value although no window exists yet.
    CDlgBase* pInline = DuiSystem::CreateDuiDialog(kInlineXml, nullptr, L"inline", TRUE, 0, TRUE);
    ASSERT_NE(pInline, nullptr);
    EXPECT_EQ(pInline->GetXmlContent(), kInlineXml);
    EXPECT_TRUE(pInline->GetXmlFile().IsEmpty());
    EXPECT_EQ(pInline->GetControlValue(CString(), L"name"), L"inline") << "the name waits for the window";

    // A bare file name gets the "xml:" prefix and an already prefixed one is kept, while a name
    // matching an xml entry of resource.xml (dlg_test) resolves to that entry's file; pNamed is
    // made with the add flag FALSE.
    CDlgBase* pFile = DuiSystem::CreateDuiDialog(L"dlg_other.xml", nullptr, CString(), TRUE, 0, TRUE);
    ASSERT_NE(pFile, nullptr);
    EXPECT_EQ(pFile->GetXmlFile(), L"xml:dlg_other.xml");
    CDlgBase* pQualified = DuiSystem::CreateDuiDialog(L"res:dlg_other.xml", nullptr, CString(), TRUE, 0, TRUE);
    EXPECT_EQ(pQualified->GetXmlFile(), L"res:dlg_other.xml");
    CDlgBase* pNamed = DuiSystem::CreateDuiDialog(L"dlg_test", nullptr, CString(), TRUE, 0, FALSE);
    ASSERT_NE(pNamed, nullptr);
    EXPECT_EQ(pNamed->GetXmlFile(), L"ctltest_pkg\\dlg_test.xml");

    // An unknown name resolves to nothing: creation returns null and ShowDuiDialog returns 0, and
    // neither reaches the builder, as its count of 4 below shows.
    EXPECT_EQ(DuiSystem::CreateDuiDialog(L"dlg_unknown", nullptr, CString(), TRUE, 0, TRUE), nullptr);
    EXPECT_EQ(DuiSystem::ShowDuiDialog(L"dlg_unknown", nullptr, CString(), TRUE), 0);

    // Listed are the inline, file and prefixed dialogs; the builder saw those three plus pNamed.
    EXPECT_EQ(DialogCount(), 3) << "the dialog made without the add flag is not listed";
    EXPECT_EQ(m_builder.m_templates.size(), 4u) << "every dialog comes from the application's builder";
    EXPECT_EQ(m_builder.m_templates[0], 102u) << "template id 0 means the default one";
    EXPECT_EQ(m_pSystem->FindDuiDialogByXml(L"other"), pFile);
    // pNamed was never listed, so nothing else removes it and the test does it here;
    // RemoveDuiDialog deletes unlisted dialogs as well.
    m_pSystem->RemoveDuiDialog(pNamed);
}

TEST_F(DialogRegistry, ParentDialogAndItsTemplateComeFromTheParentObject)
{
    // pMain is created first with template 205, so it is also index 0, the main dialog.
    CDlgBase* pMain = DuiSystem::CreateDuiDialog(kInlineXml, nullptr, CString(), TRUE, 205, TRUE);
    auto* pControl = new CControlBase(nullptr, pMain);
    pMain->AddControl(pControl);

    // A dialog parent is passed on as the parent dialog, and with template 0 the child takes the
    // parent's 205.
    auto* pChild = static_cast<AppDialog*>(DuiSystem::CreateDuiDialog(kInlineXml, pMain, CString(), TRUE, 0, TRUE));
    EXPECT_EQ(pChild->m_pParentDialog, pMain);
    EXPECT_EQ(pChild->GetTemplateId(), 205u) << "a dialog parent lends its template id";
    EXPECT_EQ(pChild->GetParentObject(), pMain);

    // A control parent passes on its own dialog as the parent dialog but stays the parent object,
    // and it lends no template, so 0 becomes 102.
    auto* pFromControl = static_cast<AppDialog*>(DuiSystem::CreateDuiDialog(kInlineXml, pControl, CString(), TRUE, 0, TRUE));
    EXPECT_EQ(pFromControl->m_pParentDialog, pMain) << "a control's dialog is the parent";
    EXPECT_EQ(pFromControl->GetParentObject(), pControl);
    EXPECT_EQ(pFromControl->GetTemplateId(), 102u);

    // RecordingParent is neither a dialog nor a control, so no parent dialog is found for it.
    RecordingParent plain;
    auto* pOrphan = static_cast<AppDialog*>(DuiSystem::CreateDuiDialog(kInlineXml, &plain, CString(), TRUE, 0, TRUE));
    EXPECT_EQ(pOrphan->m_pParentDialog, nullptr);
    EXPECT_EQ(m_pSystem->GetDuiDialog(0), pMain) << "the first dialog is the main dialog";
}

TEST_F(DialogRegistry, RemoveDeletesListedAndUnlistedDialogs)
{
    // One listed dialog and one unlisted; RemoveDuiDialog deletes both, which leaves the list
    // empty.
    CDlgBase* pListed = DuiSystem::CreateDuiDialog(kInlineXml, nullptr, CString(), TRUE, 0, TRUE);
    CDlgBase* pUnlisted = DuiSystem::CreateDuiDialog(kInlineXml, nullptr, CString(), TRUE, 0, FALSE);
    m_pSystem->RemoveDuiDialog(pListed);
    m_pSystem->RemoveDuiDialog(pUnlisted);
    EXPECT_EQ(m_builder.m_nDeleted, 2);
    EXPECT_EQ(DialogCount(), 0);

    DuiSystem::CreateDuiDialog(kInlineXml, nullptr, CString(), TRUE, 0, TRUE);
    DuiSystem::CreateDuiDialog(kInlineXml, nullptr, CString(), TRUE, 0, TRUE);
    // The two listed dialogs still alive at Release go with the system, taking the count from 2 to
    // 4; m_pSystem is cleared because the system is gone.
    DuiSystem::Release();
    m_pSystem = nullptr;
    EXPECT_EQ(m_builder.m_nDeleted, 4) << "the rest go with DuiSystem";
}

TEST_F(DialogRegistry, NotificationDialogIsKeptOnce)
{
    // A second notification box replaces the first: the first is deleted and only the new one
    // stays listed.
    CDlgBase* pFirst = m_pSystem->CreateNotifyMsgBox(kInlineXml, L"dlg_notifymsg");
    ASSERT_NE(pFirst, nullptr);
    CDlgBase* pSecond = m_pSystem->CreateNotifyMsgBox(kInlineXml, L"dlg_notifymsg");
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(m_builder.m_nDeleted, 1) << "the previous notification dialog is deleted";
    EXPECT_EQ(DialogCount(), 1);
    EXPECT_EQ(m_pSystem->GetDuiDialog(0), pSecond);
}

TEST_F(DialogRegistry, ControlsAreFoundInTheRegisteredDialogs)
{
    // Builds dialog, body and leaf as a control tree, plus one base control, so the name lookups
    // have to reach both nested children and base controls.
    CDlgBase* pDialog = DuiSystem::CreateDuiDialog(kInlineXml, nullptr, CString(), TRUE, 0, TRUE);
    auto* pBody = new CControlBase(nullptr, pDialog);
    pBody->SetName(L"body.panel");
    pDialog->AddControl(pBody);
    auto* pLeaf = new CControlBase(nullptr, pBody);
    pLeaf->SetName(L"Login.ID.EdiUsername");
    pBody->AddControl(pLeaf);
    auto* pBase = new CControlBase(nullptr, pDialog);
    pBase->SetName(L"button.close");
    pDialog->AddBaseControl(pBase);

    EXPECT_EQ(DuiSystem::GetControl(pDialog, CString(L"Login.ID.EdiUsername")), pLeaf);
    EXPECT_EQ(DuiSystem::GetControl(pDialog, CString(L"button.close")), pBase);
    EXPECT_EQ(DuiSystem::GetControl(pBody, pLeaf->GetID()), pLeaf);
    EXPECT_EQ(DuiSystem::GetControl(pLeaf, pLeaf->GetID()), pLeaf) << "the object itself";
    RecordingParent plain;
    // From an object outside every dialog, a lookup by id goes on to search the listed dialogs,
    // while a lookup by name stops and returns null.
    EXPECT_EQ(DuiSystem::GetControl(&plain, pLeaf->GetID()), pLeaf) << "by id the search goes on in the dialogs";
    EXPECT_EQ(DuiSystem::GetControl(&plain, CString(L"Login.ID.EdiUsername")), nullptr) << "by name it does not";
    EXPECT_EQ(DuiSystem::GetControl(nullptr, pLeaf->GetID()), nullptr);
    // A popup's controls, as a handler registered on the popup looks them up.
    auto* pPopup = new CDlgPopup;
    auto* pItem = new CControlBase(nullptr, pPopup);
    pItem->SetName(L"popup.item");
    pPopup->GetControlHost().Add(pItem);
    // The popup is not listed, and its lookups go through its own control host, so names that
    // belong to pDialog are not found there.
    EXPECT_EQ(DuiSystem::GetControl(pPopup, CString(L"popup.item")), pItem);
    EXPECT_EQ(DuiSystem::GetControl(pPopup, pItem->GetID()), pItem);
    EXPECT_EQ(DuiSystem::GetControl(pPopup, CString(L"Login.ID.EdiUsername")), nullptr) << "by name only its own";
    // The popup was made here and never listed, so the test deletes it itself.
    delete pPopup;

    // A name set after creation is what GetDuiDialogByName matches; an unknown name gives null.
    pDialog->SetName(L"dlg_login");
    EXPECT_EQ(m_pSystem->GetDuiDialogByName(L"dlg_login"), pDialog);
    EXPECT_EQ(m_pSystem->GetDuiDialogByName(L"dlg_none"), nullptr);
}

TEST_F(DialogRegistry, ApiEntriesReachTheLoadCallback)
{
    // Records each api entry as name=file, in the order the constructor reports them.
    struct Callback : IDuiLoadCallback
    {
        void OnLoadValue(CString strName, CString strFile) override { m_values.push_back(strName + L"=" + strFile); }
        std::vector<CString> m_values;
    } callback;
    // The system is restarted with the callback because the api entries are reported while the
    // constructor reads resource.xml.
    DuiSystem::Release();
    m_pSystem = new DuiSystem(nullptr, &callback, 1028, L"ctltest_pkg\\xml\\resource.xml", 1116, 102, CString());
    // Of the three api entries msftedit is not passed on, and the other two arrive in the order of
    // the file.
    ASSERT_EQ(callback.m_values.size(), 2u) << "msftedit is the framework's own";
    EXPECT_EQ(callback.m_values[0], L"zeloquote=ZeloQuote.dll");
    EXPECT_EQ(callback.m_values[1], L"harbex=Harbex.dll");
    EXPECT_EQ(DuiSystem::GetCallback(), &callback);
}
