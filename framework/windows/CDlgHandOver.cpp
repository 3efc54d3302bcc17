#include "framework/windows/CDlgHandOver.h"
#include "framework/runtime/DuiSystem.h"
#include "framework/windows/CDlgBase.h"
#include "framework/windows/CHandOverRecord.h"
#include <algorithm>

namespace {

// A name of the framework's own: no module's number can be taken for it.
const UINT g_uHandOverDueMessage = ::RegisterWindowMessageW(L"DuiKit.HandOverDue");

} // namespace

UINT CDlgHandOver::DueMessage()
{
    return g_uHandOverDueMessage;
}

// Only this program's main dialog takes the record, and only with this program's key. Any
// program can leave a record and send the message, so a record no second copy writes is
// dropped, and of one that is, only the key and command line are kept.
LRESULT CDlgHandOver::OnInterProcessMessage(WPARAM wParam)
{
    DuiSystem* pSystem = DuiSystem::Instance();
    const UINT uAppID = pSystem->GetAppID();
    if (pSystem->GetDuiDialog(0) != &m_dialog || wParam != uAppID)
        return 0;
    CHandOverRecord record;
    if (!record.Read(uAppID) && !record.FoundBlock())
        return 0;
    const CString strWhy = record.Refusal(uAppID, pSystem->GetConfig(L"appMutex"));
    if (!strWhy.IsEmpty()) {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"A hand-over record no second copy writes was dropped: %s",
            strWhy.GetString());
        return 0;
    }
    const UINT_PTR nNumber = Keep(record.GetKey(), record.GetCommand());
    if (nNumber == 0) {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"A hand-over was dropped: %u hand-overs wait already",
            static_cast<UINT>(kMaxWaiting));
        return 0;
    }
    // Returning answers the sender; the handlers run once the dialog's loop takes this post.
    if (!::PostMessageW(m_dialog.GetSafeHwnd(), g_uHandOverDueMessage, nNumber, 0)) {
        m_waiting.pop_back();
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"A hand-over was dropped: it could not be queued (%lu)",
            ::GetLastError());
        return 0;
    }
    return 1;
}

// The handlers get the hand-over's own call with a record made here: control id 100, no name,
// code 0, the application id and the record's address, valid for the call.
void CDlgHandOver::OnHandOverDue(WPARAM wParam)
{
    const auto it = std::find_if(m_waiting.begin(), m_waiting.end(),
        [wParam](const Waiting& waiting) { return waiting.nNumber == static_cast<UINT_PTR>(wParam); });
    DuiSystem* pSystem = DuiSystem::Instance();
    if (it == m_waiting.end() || !pSystem)
        return;
    const Waiting waiting = *it;
    m_waiting.erase(it);
    const UINT uAppID = pSystem->GetAppID();
    CHandOverRecord own;
    own.Build(waiting.strKey, 0, uAppID, 0, waiting.strCommand);
    // A handler may run a box here: nothing of this object is touched afterwards.
    pSystem->CallDuiHandler(CHandOverRecord::kControlID, CString(), 0, uAppID, own.GetRecordAddress());
}

UINT_PTR CDlgHandOver::Keep(const CString& strKey, const CString& strCommand)
{
    if (m_waiting.size() >= kMaxWaiting)
        return 0;
    if (++m_nLastNumber == 0)
        ++m_nLastNumber;
    m_waiting.push_back({ m_nLastNumber, strKey, strCommand });
    return m_nLastNumber;
}
