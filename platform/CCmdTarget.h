#pragma once
// Base of every class with a message map: walks the map of the object's class and its
// bases to find the entry that handles a message or a command.
#include "platform/CObject.h"
#include "platform/AfxMsgMap.h"

class PLATFORM_API CCmdTarget : public CObject
{
    DECLARE_DYNAMIC(CCmdTarget)

public:
    // operations
    // Calls the ON_COMMAND handler of nID; FALSE when no class of the object has one.
    virtual BOOL OnCmdMsg(UINT nID, int nCode);

    // The first entry, from the object's class towards its bases, that handles the
    // window message itself (ON_WM_*, ON_MESSAGE, ON_REGISTERED_MESSAGE; not the
    // ON_COMMAND and ON_NOTIFY entries, which are found by id).
    const AfxMsgMapEntry* FindMessageEntry(UINT nMessage) const;
    const AfxMsgMapEntry* FindCommandEntry(UINT nID) const;
    const AfxMsgMapEntry* FindNotifyEntry(UINT nCode, UINT nID) const;
    const AfxMsgMapEntry* FindSignatureEntry(AfxSig sig) const;

protected:
    // The root of every map chain: a table with no entries and no base.
    static const AfxMsgMap* GetThisMessageMap();
    virtual const AfxMsgMap* GetMessageMap() const;

private:
    template <typename TMatch>
    const AfxMsgMapEntry* FindEntry(TMatch match) const;
};
