/*
 * Keeps an owned list of handlers, each paired with the holder of the object it was registered
 * for, and drives them. Messages and timers go to every entry in list order, while the
 * window-background messages go only to the first entry. Add records each handler once. Remove,
 * RemoveOwnedBy, DetachAll and DeleteAll take entries out of the list before any handler is
 * deleted or detached. The holder found by HomeOf is only compared against the owners given to
 * RemoveOwnedBy.
 */
#include "framework/runtime/CDuiHandlerRegistry.h"
#include "framework/DuiDefines.h"
#include "framework/runtime/CDuiHandler.h"
#include "framework/objects/CControlBase.h"
#include "framework/windows/CDlgBase.h"
#include <algorithm>

namespace {

// Name sent with every window-background message, together with the identifier kIdSkinWindow.
const LPCTSTR kSkinWindowName = L"skin.wnd";

// Codes of the "skin.wnd" messages.
const UINT kSkinAskKind = 1;
// AskKind writes the kind through the pointer in wParam, and AskValue then fills the lParam
// pointer that matches that kind. Store receives the kind in wParam and the value in lParam.
const UINT kSkinAskValue = 2;
const UINT kSkinStore = 3;

// Kinds of window background.
const int kSkinPicture = 0;
// The kind travels as wParam and picks what lParam holds: a resource id, a COLORREF, or the
// address of a CString.
const int kSkinColour = 1;
const int kSkinFile = 2;

// The holder whose removal removes a handler registered for the object: the dialog that
// shows a control, else the object itself (a dialog, a popup).
const CDuiObject* HomeOf(CDuiObject* pServed)
{
    // A null pointer, or any object that is not a control, is its own holder.
    if (!pServed || !pServed->IsClass(L"control"))
        return pServed;
    CDlgBase* pDialog = static_cast<CControlBase*>(pServed)->GetParentDialog(FALSE);
    return pDialog ? static_cast<const CDuiObject*>(pDialog) : pServed;
}

} // namespace

// construction

CDuiHandlerRegistry::~CDuiHandlerRegistry()
{
    // Handlers still listed are deleted without being detached from their objects; DetachAll is
    // the call that detaches them.
    DeleteAll();
}

// operations

std::vector<CDuiHandlerRegistry::Entry>::iterator CDuiHandlerRegistry::Find(CDuiHandler* pHandler)
{
    // Linear search by pointer; at most one entry can match, because Add never lists a handler
    // twice.
    return std::find_if(m_vecHandler.begin(), m_vecHandler.end(),
        [pHandler](const Entry& entry) { return entry.pHandler == pHandler; });
}

void CDuiHandlerRegistry::Add(CDuiHandler* pHandler, CDuiObject* pServed)
{
    if (!pHandler)
        return;
    auto it = Find(pHandler);
    // A handler already listed keeps its place in the order, and its holder is replaced only when
    // a new object is given, so Add(h) with no object keeps the earlier holder.
    if (it == m_vecHandler.end())
        m_vecHandler.push_back(Entry { pHandler, HomeOf(pServed) });
    else if (pServed)
        it->pHome = HomeOf(pServed);
}

BOOL CDuiHandlerRegistry::Remove(CDuiHandler* pHandler)
{
    auto it = Find(pHandler);
    if (!pHandler || it == m_vecHandler.end())
        return FALSE;
    // The entry is erased before the delete, so the handler's destructor sees a list without it.
    m_vecHandler.erase(it);
    delete pHandler;
    return TRUE;
}

void CDuiHandlerRegistry::RemoveOwnedBy(const std::vector<CDuiObject*>& owners)
{
    auto isAmong = [&owners](const CDuiObject* pObject) {
        return pObject && std::find(owners.begin(), owners.end(), pObject) != owners.end();
    };
    std::vector<CDuiHandler*> removed;
    for (auto it = m_vecHandler.begin(); it != m_vecHandler.end();) {
        CDuiObject* pOwner = it->pHandler->GetDuiObject();
        // The handler's current object decides when it has one; the stored holder counts only for
        // a handler left without an object. Example: a handler registered with pServed set to a
        // control in dialog D has D as its holder, and once another handler replaces it on the
        // control, passing D in owners removes it.
        if (!(pOwner ? isAmong(pOwner) : isAmong(it->pHome))) {
            ++it;
            continue;
        }
        removed.push_back(it->pHandler);
        // erase returns the next element, so the loop neither skips nor revisits an entry.
        it = m_vecHandler.erase(it);
    }
    // Unlisted before any is deleted: a handler's destructor may reach the list.
    for (CDuiHandler* pHandler : removed) {
        // Its object is told to let go before the delete, so the object keeps no pointer to freed
        // memory.
        if (CDuiObject* pObject = pHandler->GetDuiObject())
            pObject->DetachHandler(pHandler);
        delete pHandler;
    }
}

std::vector<CDuiHandler*> CDuiHandlerRegistry::DetachAll()
{
    std::vector<Entry> entries;
    // Swapping first empties the list before any object is called back.
    entries.swap(m_vecHandler);
    std::vector<CDuiHandler*> handlers;
    for (const Entry& entry : entries) {
        if (CDuiObject* pObject = entry.pHandler->GetDuiObject())
            pObject->DetachHandler(entry.pHandler);
        handlers.push_back(entry.pHandler);
    }
    return handlers;
}

void CDuiHandlerRegistry::DeleteAll()
{
    std::vector<Entry> entries;
    // The list is already empty while the destructors run.
    entries.swap(m_vecHandler);
    for (const Entry& entry : entries)
        delete entry.pHandler;
}

void CDuiHandlerRegistry::CallAll(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // By index: a handler may register or remove handlers while it is called.
    for (size_t i = 0; i < m_vecHandler.size(); ++i)
        m_vecHandler[i].pHandler->OnDuiMessage(uID, strName, uMsg, wParam, lParam);
}

void CDuiHandlerRegistry::CallAllTimer(UINT uTimerID, const CString& strTimerName)
{
    // Same index walk as CallAll, so a handler added during a timer callback is also called in
    // this pass.
    for (size_t i = 0; i < m_vecHandler.size(); ++i)
        m_vecHandler[i].pHandler->OnTimer(uTimerID, strTimerName);
}

LRESULT CDuiHandlerRegistry::SetSkinWindow(int nType, UINT uIDResource, COLORREF clr, CString strImgFile)
{
    // With no handler, nothing keeps the background and 0 is returned; a kind other than the three
    // returns 1 without any message.
    if (m_vecHandler.empty())
        return 0;
    LPARAM lParam = 0;
    if (nType == kSkinPicture)
        lParam = static_cast<LPARAM>(uIDResource);
    else if (nType == kSkinColour)
        lParam = static_cast<LPARAM>(clr);
    else if (nType == kSkinFile)
        lParam = reinterpret_cast<LPARAM>(&strImgFile);
    else
        return 1;
    // For the file kind, lParam is the address of this call's own strImgFile parameter, which
    // lives only until the call returns. The handler's result is passed back as is.
    return m_vecHandler[0].pHandler->OnDuiMessage(DuiKit::kIdSkinWindow, kSkinWindowName, kSkinStore,
        static_cast<WPARAM>(nType), lParam);
}

LRESULT CDuiHandlerRegistry::GetSkinWindow(int* pnType, UINT* puIDResource, COLORREF* pclr, CString* pstrImgFile)
{
    // 0 means no handler, a null kind pointer, a refused first step or a kind outside the three.
    if (m_vecHandler.empty() || !pnType)
        return 0;
    CDuiHandler* pHandler = m_vecHandler[0].pHandler;
    // First step: the handler writes the kind through pnType, and that kind picks the pointer sent
    // in the second step.
    if (pHandler->OnDuiMessage(DuiKit::kIdSkinWindow, kSkinWindowName, kSkinAskKind, reinterpret_cast<WPARAM>(pnType), 0)
        == 0)
        return 0;
    LPARAM lParam = 0;
    if (*pnType == kSkinPicture)
        lParam = reinterpret_cast<LPARAM>(puIDResource);
    else if (*pnType == kSkinColour)
        lParam = reinterpret_cast<LPARAM>(pclr);
    else if (*pnType == kSkinFile)
        lParam = reinterpret_cast<LPARAM>(pstrImgFile);
    else
        return 0;
    return pHandler->OnDuiMessage(DuiKit::kIdSkinWindow, kSkinWindowName, kSkinAskValue, static_cast<WPARAM>(*pnType),
        lParam);
}
