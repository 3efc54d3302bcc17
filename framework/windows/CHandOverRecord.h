#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include <vector>

// The record that a second copy of the program leaves in the named shared memory block for
// the running copy: its key, the hand-over's control id, the application id, and its command
// line. Any program of the session can learn the block's name and leave a record of its
// own there, so the running copy takes from a record only the command line, and only from a
// record that is what a second copy writes; the rest of the record never reaches anyone.
// Each text is cut inside its own field, and nothing is read or written outside the record.
class DUIKIT_API CHandOverRecord
{
public:
    // The control id of the hand-over's handler call, the one a second copy writes.
    static constexpr UINT kControlID = 100;

    // The name of the shared block of the application uAppID.
    static CString MappingName(UINT uAppID);

    // operations
    // Copies the record out of the shared block; FALSE when there is no block, or when the
    // block does not hold a whole record in committed, readable pages (FoundBlock then tells
    // the two apart, and Refusal says why).
    BOOL Read(UINT uAppID);
    // Whether the last Read found a block of the name at all.
    BOOL FoundBlock() const { return m_bFoundBlock; }
    // Why the record read is not one that a second copy of application uAppID with the key
    // strKey writes (no whole record in the block, a text that does not end inside its field,
    // another control id, a name, another wParam, another key); empty when it is one.
    CString Refusal(UINT uAppID, const CString& strKey) const;
    // Builds the record a second copy leaves; a key or command line that does not fit its
    // field is cut.
    void Build(const CString& strKey, UINT uCode, UINT uAppID, INT32 nLParam, const CString& strCommand);
    // Creates the shared block, copies the built record to its start and broadcasts
    // uMessage (wParam the application id) to every top-level window, waiting up to 200 ms
    // for each; the block is closed afterwards. FALSE (and nothing is sent) when no block
    // could be made, or when the block of that name, made by someone else, has no committed,
    // writable room for the whole record.
    BOOL Publish(UINT uAppID, UINT uMessage) const;

    // attributes (valid after Read)
    CString GetKey() const;
    CString GetCommand() const;
    UINT GetID() const;
    CString GetName() const;
    UINT GetCode() const;
    WPARAM GetWParam() const;
    // The copied record itself, handed to the handlers for the time of their call.
    LPARAM GetRecordAddress() { return reinterpret_cast<LPARAM>(m_record.data()); }
    // The command line of a record handed to a handler by its address; empty for none.
    static CString CommandAt(LPARAM lRecordAddress);

private:
    INT32 ReadInt(size_t nOffset) const;

    std::vector<BYTE> m_record;
    // The first text of the record read that did not end inside its field as it came; null
    // when every one did.
    const wchar_t* m_pszUnendedField { nullptr };
    BOOL m_bFoundBlock { FALSE };
};
