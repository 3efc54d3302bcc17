#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include <deque>

class CDlgBase;

// The single-instance hand-over as the main dialog receives it. A second copy's block lives
// only while its send is delivered, so the record is read and checked then, and what the
// handlers need of it (the key and the command line) waits in the dialog's own short list.
// The sender has its answer at once: the handlers, which may open a box, run later from the
// dialog's own loop, when the dialog's message to itself arrives. That message carries only
// the number of a waiting entry; any other program can post it too, so a number that names
// nothing waiting does nothing, and a hand-over past the list's few places is dropped.
class DUIKIT_API CDlgHandOver
{
public:
    // How many hand-overs may wait at once.
    static constexpr size_t kMaxWaiting = 4;

    // construction
    explicit CDlgHandOver(CDlgBase& dialog) : m_dialog(dialog) {}
    CDlgHandOver(const CDlgHandOver&) = delete;
    CDlgHandOver& operator=(const CDlgHandOver&) = delete;

    // The message the dialog posts itself when a hand-over waits (wParam its number).
    static UINT DueMessage();

    // attributes
    size_t GetWaitingCount() const { return m_waiting.size(); }

    // operations
    // The hand-over message of a second copy (wParam its application id), during its send:
    // 1 when a record was taken to be handed on, else 0.
    LRESULT OnInterProcessMessage(WPARAM wParam);
    // The dialog's own message: the waiting hand-over of that number goes to the handlers.
    void OnHandOverDue(WPARAM wParam);

private:
    struct Waiting
    {
        UINT_PTR nNumber;
        CString strKey;
        CString strCommand;
    };

    // Keeps the record's key and command line; the entry's number, or 0 when the list is full.
    UINT_PTR Keep(const CString& strKey, const CString& strCommand);

    CDlgBase& m_dialog;
    std::deque<Waiting> m_waiting;
    UINT_PTR m_nLastNumber { 0 };
};
