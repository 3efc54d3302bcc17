/*
 * Builds a scratch skin package and a DuiSystem on it for the action tests, and supplies the
 * dialog, builder and handler that record what the framework does. SetUp writes the resource list,
 * the message box template and a child dialog into the folder, then hooks in the builder, so every
 * dialog the system makes after that is an ActionDialog. Each ActionDialog takes the builder's
 * deletion counter and the answer that is current when it is made. When its window comes up it
 * copies its template and pending values back to the builder, and in a modal run with a non-zero
 * answer it posts itself the end request. TearDown releases the system and unhooks the builder and
 * any shell hooks.
 */
#include "ActionTestSupport.h"
#include "MessagePump.h"
#include "framework/runtime/CDuiActionTask.h"
#include "platform/CDialogTemplate.h"
#include "TestFiles.h"
#include <algorithm>

namespace {

// Registered as an empty template in SetUp, and used both as the system's dialog template and by
// CreateDialogWindow.
const UINT IDD_DUI = 102;

// Each string resource is a program path and its parameters joined by '|'. Tool_Upper's capital
// letters let a test show that a name with capitals is not found.
const char kResourceXml[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<root>\n"
    "  <res type=\"str\" name=\"tool_cmd\" value=\"{platpath}ArgsEcho.exe|From String\"/>\n"
    "  <res type=\"str\" name=\"Tool_Upper\" value=\"{platpath}ArgsEcho.exe|Upper\"/>\n"
    "  <res type=\"xml\" name=\"dlg_msgbox\" file=\"acttest_pkg\\dlg_msgbox.xml\"/>\n"
    "  <res type=\"xml\" name=\"dlg_child\" file=\"acttest_pkg\\dlg_child.xml\"/>\n"
    "</root>\n";

// The box as a skin would describe it: text, caption, icon and the button groups whose
// buttons end it through their reserved names.
// The box as a skin describes it: caption, icon, text, the button groups and the buttons
// that end the box through their reserved names.
const char kMessageBoxXml[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<dlg title=\"box\" width=\"360\" height=\"180\" appwin=\"0\">\n"
    "  <body>\n"
    "    <img name=\"msgbox.icon\" pos=\"20,40,52,72\"/>\n"
    "    <text name=\"msgbox.title\" title=\"template caption\" pos=\"10,5,-10,25\"/>\n"
    "    <text name=\"msgbox.text\" pos=\"70,40,-20,100\"/>\n"
    "    <img name=\"msgbox.type.0\" pos=\"0,130,-0,-0\"/>\n"
    "    <img name=\"msgbox.type.1\" pos=\"0,130,-0,-0\"/>\n"
    "    <img name=\"msgbox.type.4\" pos=\"0,130,-0,-0\"/>\n"
    "    <button name=\"button.ok\" pos=\"10,140,60,165\"/>\n"
    "    <button name=\"button.cancel\" pos=\"70,140,120,165\"/>\n"
    "    <button name=\"button.yes\" pos=\"130,140,180,165\"/>\n"
    "    <button name=\"button.no\" pos=\"190,140,240,165\"/>\n"
    "  </body>\n"
    "</dlg>\n";

// The child dialog template, written to the package beside the message box.
const char kChildXml[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg name=\"dlg_child\" width=\"200\" height=\"100\"/>\n";

// Handed straight to CreateDuiDialog, so the dialogs made by CreateDialogWindow need no file.
const wchar_t kInlineDialog[] = L"<?xml version=\"1.0\"?><dlg width=\"200\" height=\"100\"/>";

} // namespace

// ActionDialog

ActionDialog::ActionDialog(UINT nIDTemplate, CDlgBase* pParentDialog, int* pDeleted)
    : CDlgBase(nIDTemplate, pParentDialog), m_pParentDialog(pParentDialog), m_pDeleted(pDeleted)
{
}

// Counting here lets a test learn that a modal box was deleted without touching its dangling
// pointer.
ActionDialog::~ActionDialog()
{
    // Null for dialogs that a test constructs directly rather than through the builder.
    if (m_pDeleted)
        ++*m_pDeleted;
}

// Copies the pending control values in their recorded order, so tests can compare them without
// reaching into CDlgBase.
std::vector<ActionDialog::Value> ActionDialog::GetValues() const
{
    std::vector<Value> values;
    for (const ControlValue& value : m_vecControlValue)
        values.push_back(Value { value.strName, value.strAttribute, value.strValue });
    return values;
}

BOOL ActionDialog::OnInitDialog()
{
    // The base runs first, so the window and its template exist before the snapshot is taken.
    const BOOL bResult = CDlgBase::OnInitDialog();
    // Only builder-made dialogs have m_pBuilder; directly constructed ones skip the snapshot.
    if (m_pBuilder) {
        m_pBuilder->m_strXmlFileAtInit = GetXmlFile();
        m_pBuilder->m_valuesAtInit = GetValues();
    }
    // Posted, not sent, so it arrives once the modal loop pumps. With an answer of 6,
    // MessageBoxTest expects DuiMessageBox to return 6.
    if (m_bInDoModal && m_nAnswer != 0)
        PostMessage(WM_USER + 5, static_cast<WPARAM>(m_nAnswer), 0);
    return bResult;
}

// Every WM_USER+5 is recorded, whether the answer posted it, a scripted timer did, or the
// framework itself did.
LRESULT ActionDialog::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // Recorded, then ended the dialog's own way.
    if (nMessage == WM_USER + 5)
        m_endCodes.push_back(wParam);
    // Every message, recorded ones included, still reaches the base, so recording never changes
    // how the dialog ends.
    return CDlgBase::WindowProc(nMessage, wParam, lParam);
}

// ActionDialogBuilder

CDlgBase* ActionDialogBuilder::CreateDialog(UINT nIDTemplate, CDlgBase* pParentDialog)
{
    // The builder's counter is shared by every dialog it makes, so a test resets it between runs.
    ActionDialog* pDialog = new ActionDialog(nIDTemplate, pParentDialog, &m_nDeleted);
    // Copied at creation, so changing m_nAnswer later affects only dialogs made afterwards.
    pDialog->m_nAnswer = m_nAnswer;
    pDialog->m_pBuilder = this;
    // Only the pointer is kept. A modal dialog is deleted after it ends, so entries may dangle.
    m_created.push_back(Made { pDialog, pParentDialog });
    return pDialog;
}

// RecordingHandler

LONG RecordingHandler::OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // The thread id lets a test check which thread delivered the event. Returning 0 leaves the
    // event otherwise unhandled by this recorder.
    m_calls.push_back(Call { uID, strName, uMsg, wParam, lParam, ::GetCurrentThreadId() });
    return 0;
}

// Keeps arrival order, so a test can check the sequence of one sender's events.
std::vector<RecordingHandler::Call> RecordingHandler::CallsFrom(const CString& strName) const
{
    std::vector<Call> calls;
    for (const Call& call : m_calls) {
        if (call.strName == strName)
            calls.push_back(call);
    }
    return calls;
}

// ActionTest

void ActionTest::SetUp()
{
    // Clears any system left behind, so each test builds its own.
    DuiSystem::Release();
    // Must come before the system and dialogs that use IDD_DUI are created.
    CDialogTemplate::Register(IDD_DUI, CDialogTemplate());
    m_strFolder = TestFiles::MakeScratchFolder(L"acttest_pkg");
    TestFiles::WriteFile(m_strFolder + L"xml\\resource.xml", std::string(kResourceXml));
    TestFiles::WriteFile(m_strFolder + L"dlg_msgbox.xml", std::string(kMessageBoxXml));
    TestFiles::WriteFile(m_strFolder + L"dlg_child.xml", std::string(kChildXml));
    // The resource path is relative and names the scratch package folder created above.
    m_pSystem = new DuiSystem(nullptr, nullptr, 1028, L"acttest_pkg\\xml\\resource.xml", 1116, IDD_DUI, CString());
    // Set after the system exists. From here on, every dialog comes from m_builder.
    DuiSystem::SetDialogBuilder(&m_builder);
}

void ActionTest::TearDown()
{
    DuiSystem::Release();
    m_pSystem = nullptr;
    DuiSystem::SetDialogBuilder(nullptr);
    // Drops any recording hooks a test installed, so the next test starts with the system's shell.
    DuiSystem::SetShellExecute(nullptr, nullptr);
}

ActionDialog* ActionTest::CreateDialogWindow(const CString& strName)
{
    // Fails, returning null, when the dialog cannot be built.
    CDlgBase* pDialog = DuiSystem::CreateDuiDialog(kInlineDialog, nullptr, strName, FALSE, IDD_DUI, TRUE);
    if (!pDialog)
        return nullptr;
    // The name is the dialog's own once its window is built; found by name from now on.
    pDialog->SetName(strName);
    // The cast holds because m_builder creates every dialog while the fixture is set up.
    return static_cast<ActionDialog*>(pDialog);
}

// Probes indices 0, 1, 2… until one is null. With two dialogs, indices 0 and 1 answer and 2 does
// not, giving 2.
int ActionTest::DialogCount()
{
    int nCount = 0;
    while (m_pSystem->GetDuiDialog(nCount))
        ++nCount;
    return nCount;
}

void ActionTest::Execute(const CString& strAction, UINT uMsg, CDuiObject* pParent, UINT uControlID)
{
    // Both message parameters are zero and the sender is always "test.sender". The default message
    // 2 is the one the run and link tests treat as a click, while 3 is not.
    CDuiActionTask task(uControlID, uMsg, 0, 0, L"test.sender", strAction, pParent);
    // Runs on the calling thread, which stands in for the task thread.
    m_pSystem->ExecuteAction(&task);
}

