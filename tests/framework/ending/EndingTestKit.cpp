/*
 * Gives each ending test program its own skin package, application id and framework instance, plus
 * a CDuiHandler that records every message, counted timer tick and end query. StartFramework
 * writes resource.xml into the scratch folder before it creates DuiSystem on that file, and
 * StopFramework releases the instance.
 */
#include "EndingTestKit.h"
#include "MessagePump.h"
#include "TestFiles.h"
#include "platform/CDialogTemplate.h"
#include <algorithm>

namespace {

const UINT kSkinWindowID = 905;
const UINT kSkinStore = 3;
const WPARAM kSkinKindFile = 2;
const UINT kDropNotification = 18;
const UINT kHandOverID = 100;
const size_t kHandOverCommandOffset = 400;

} // namespace

std::wstring EndingTestKit::PackageName()
{
    return L"endtest_pkg_" + TestFiles::ProgramName();
}

std::string EndingTestKit::PackageNameA()
{
    const std::wstring strName = PackageName();
    // Each wide character is narrowed to one char, so this matches PackageName only while the
    // program name is plain ASCII.
    return std::string(strName.begin(), strName.end());
}

UINT EndingTestKit::AppId()
{
    // FNV-1a of the program's name, kept apart from the client's own ids.
    UINT32 uHash = 2166136261u;
    for (const wchar_t c : TestFiles::ProgramName())
        uHash = (uHash ^ static_cast<UINT32>(c)) * 16777619u;
    // The result falls in 40000 to 59999, and the same program name always gives the same id.
    return 40000 + uHash % 20000;
}

DuiSystem* EndingTestKit::StartFramework(const std::string& strResources)
{
    // Clears any instance left by an earlier start before the package is rewritten and a new
    // DuiSystem is created.
    DuiSystem::Release();
    CDialogTemplate::Register(IDD_DUI, CDialogTemplate());
    const std::wstring strFolder = TestFiles::MakeScratchFolder(PackageName());
    TestFiles::WriteFile(strFolder + L"xml\\resource.xml",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n" + strResources + "</root>\n");
    return new DuiSystem(nullptr, nullptr, 1028, (PackageName() + L"\\xml\\resource.xml").c_str(), AppId(), IDD_DUI,
        CString());
}

void EndingTestKit::StopFramework()
{
    DuiSystem::Release();
}

int EndingTestKit::DialogCount()
{
    int nCount = 0;
    // Counts indices from 0 up to the first one with no dialog, so a gap in the indices ends the
    // count there.
    while (DuiSystem::Instance()->GetDuiDialog(nCount))
        ++nCount;
    return nCount;
}

// RecordingHandler

LONG RecordingHandler::OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    Call call { uID, strName, uMsg, wParam, lParam, CString() };
    // Texts are copied now because the pointers in lParam need not outlive the call. The first
    // matching case wins, and a zero lParam leaves strText empty.
    if (uID == kSkinWindowID && uMsg == kSkinStore && wParam == kSkinKindFile && lParam)
        call.strText = *reinterpret_cast<const CString*>(lParam);
    else if (uMsg == kDropNotification && lParam)
        call.strText = reinterpret_cast<LPCWSTR>(lParam);
    else if (uID == kHandOverID && lParam)
        call.strText = reinterpret_cast<LPCWSTR>(reinterpret_cast<const BYTE*>(lParam) + kHandOverCommandOffset);
    m_calls.push_back(call);
    return 0;
}

void RecordingHandler::OnTimer(UINT /*uTimerID*/, CString strTimerName)
{
    if (strTimerName == L"ending.tick")
        ++m_nTicks;
}

BOOL RecordingHandler::CanEndDialog()
{
    ++m_nEndAsked;
    // Each query is counted, then answered with m_bCanEnd.
    return m_bCanEnd;
}

std::vector<RecordingHandler::Call> RecordingHandler::CallsFrom(const CString& strName) const
{
    std::vector<Call> calls;
    for (const Call& call : m_calls) {
        if (call.strName == strName)
            calls.push_back(call);
    }
    return calls;
}
