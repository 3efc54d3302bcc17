/*
 * Each map is scanned from its table start to its AfxSig::End entry, then its base's map, and the
 * first entry a predicate accepts wins. The four Find methods differ only in that predicate, and
 * OnCmdMsg calls the command entry it finds. Every table must end with an End entry, because the
 * scan stops only there.
 */
#include "platform/CCmdTarget.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AfxMsgMap* CCmdTarget::GetThisMessageMap()
{
    // The End entry alone ends the scan, so this root table matches nothing.
    static const AfxMsgMapEntry s_entries[] = { { 0, 0, 0, AfxSig::End, nullptr, nullptr } };
    static const AfxMsgMap s_map = { nullptr, s_entries };
    return &s_map;
}

const AfxMsgMap* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

template <typename TMatch>
const AfxMsgMapEntry* CCmdTarget::FindEntry(TMatch match) const
{
    // Derived maps are searched first, so an entry in a subclass hides one for the same message in
    // a base.
    for (const AfxMsgMap* pMap = GetMessageMap(); pMap;
         pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr)
    {
        for (const AfxMsgMapEntry* pEntry = pMap->pEntries; pEntry->sig != AfxSig::End; ++pEntry)
        {
            if (match(*pEntry))
                return pEntry;
        }
    }
    return nullptr;
}

const AfxMsgMapEntry* CCmdTarget::FindMessageEntry(UINT nMessage) const
{
    return FindEntry([nMessage](const AfxMsgMapEntry& entry) {
        // A registered entry compares against the value stored at registration. A message of zero
        // never matches, even when that stored value is still zero.
        if (entry.pnRegisteredMsg)
            return nMessage != 0 && *entry.pnRegisteredMsg == nMessage;
        // Command, notify and reflected entries are skipped because their nMessage is not the
        // message being looked up.
        if (entry.sig == AfxSig::Command || entry.sig == AfxSig::Notify || entry.sig == AfxSig::CtlColorReflect)
            return false;
        return entry.nMessage == nMessage;
    });
}

const AfxMsgMapEntry* CCmdTarget::FindCommandEntry(UINT nID) const
{
    return FindEntry([nID](const AfxMsgMapEntry& entry) {
        return entry.sig == AfxSig::Command && entry.nID == nID;
    });
}

const AfxMsgMapEntry* CCmdTarget::FindNotifyEntry(UINT nCode, UINT nID) const
{
    return FindEntry([nCode, nID](const AfxMsgMapEntry& entry) {
        return entry.sig == AfxSig::Notify && entry.nCode == nCode && entry.nID == nID;
    });
}

const AfxMsgMapEntry* CCmdTarget::FindSignatureEntry(AfxSig sig) const
{
    return FindEntry([sig](const AfxMsgMapEntry& entry) { return entry.sig == sig; });
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int /*nCode*/)
{
    const AfxMsgMapEntry* pEntry = FindCommandEntry(nID);
    if (!pEntry)
        return FALSE;
    (this->*AfxMsgHandlerAs<AfxPmfCommand>(pEntry->pfn))();
    return TRUE;
}
