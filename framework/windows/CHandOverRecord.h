#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include <vector>

// The record that a second copy of the program leaves in the named shared memory block for
// the running copy: its key, the handler call it asks for, and its command line. The texts
// come from another process, so each is cut inside its own field whatever was sent, and
// nothing is read or written outside the record. The block lives in the user's own session
// under a name that carries the application id, so no other program reaches it.
class DUIKIT_API CHandOverRecord
{
public:
    // The name of the shared block of the application uAppID.
    static CString MappingName(UINT uAppID);

    // operations
    // Copies the record out of the shared block; FALSE when the block cannot be opened or
    // is too small to hold a record.
    BOOL Read(UINT uAppID);
    // Builds the record a second copy leaves; a key or command line that does not fit its
    // field is cut.
    void Build(const CString& strKey, UINT uCode, UINT uAppID, INT32 nLParam, const CString& strCommand);
    // Creates the shared block, copies the built record to its start and broadcasts
    // uMessage (wParam the application id) to every top-level window, waiting up to 200 ms
    // for each; the block is closed afterwards. FALSE when no block could be made.
    BOOL Publish(UINT uAppID, UINT uMessage) const;

    // attributes (valid after Read)
    CString GetKey() const;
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
};
