#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include <vector>

// The record that a second copy of the program leaves in the named shared memory block for
// the running copy: its key, the handler call it asks for, and its command line. The texts
// come from another process, so each is cut inside its own field whatever was sent.
class DUIKIT_API CHandOverRecord
{
public:
    // operations
    // Copies the record out of the shared block; FALSE when the block cannot be opened.
    BOOL Read();

    // attributes (valid after Read)
    CString GetKey() const;
    UINT GetID() const;
    CString GetName() const;
    UINT GetCode() const;
    WPARAM GetWParam() const;
    // The copied record itself, handed to the handlers for the time of their call.
    LPARAM GetRecordAddress() { return reinterpret_cast<LPARAM>(m_record.data()); }

private:
    INT32 ReadInt(size_t nOffset) const;

    std::vector<BYTE> m_record;
};
