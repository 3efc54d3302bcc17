/*
 * Manages the children of one container, kept as two owned vectors of raw pointers: controls and
 * areas. Look-ups pass a matcher, ById or ByName, to FindIn, which tests each member and can also
 * ask the member to search its own children; controls are searched before areas. Loading counts
 * the elements, reserves room, then creates, loads and adds each control in turn. DeleteAll
 * empties a vector before deleting its controls. Dispatch and Tick walk by index and check the
 * shared alive flag after each call, so they stop once the window is gone. Drawing paints areas
 * before controls, and RenewDrawnAfter collects the later-drawn controls that overlap a changed
 * rectangle.
 */
#include "framework/objects/CControlHost.h"
#include "framework/objects/CControlBase.h"
#include <algorithm>

namespace {

// The first hit in vector order wins, and each member is tested before its children. With bDeep, a
// match deep inside an earlier member is returned ahead of a later member that matches directly.
template <class Match>
CControlBase* FindIn(const CControlHost::Vector& controls, Match matches, BOOL bDeep)
{
    for (CControlBase* pControl : controls) {
        if (matches(pControl))
            return pControl;
        if (!bDeep)
            continue;
        // The deep search is the child's own GetControl lookup, so this host does not need to know
        // how deep it goes.
        if (CControlBase* pFound = matches.InChildren(pControl))
            return pFound;
    }
    return nullptr;
}

struct ById
{
    UINT uID;
    bool operator()(CControlBase* pControl) const { return pControl->GetID() == uID; }
    CControlBase* InChildren(CControlBase* pControl) const { return pControl->GetControl(uID); }
};

struct ByName
{
    // A reference to the caller's string, valid only for the look-up that creates the matcher.
    const CString& strName;
    bool operator()(CControlBase* pControl) const { return pControl->GetName() == strName; }
    CControlBase* InChildren(CControlBase* pControl) const { return pControl->GetControl(strName); }
};

template <class Match>
CControlBase* FindInHost(const CControlHost& host, Match matches, BOOL bDeep)
{
    // If a control and an area share an id or name, the control is returned.
    if (CControlBase* pControl = FindIn(host.GetControls(), matches, bDeep))
        return pControl;
    return FindIn(host.GetAreas(), matches, bDeep);
}

} // namespace

// construction

CControlHost::~CControlHost()
{
    DeleteAll();
}

// operations: look-up

CControlBase* CControlHost::Find(UINT uID) const
{
    return FindInHost(*this, ById { uID }, TRUE);
}

CControlBase* CControlHost::Find(const CString& strName) const
{
    return FindInHost(*this, ByName { strName }, TRUE);
}

CControlBase* CControlHost::FindDirect(UINT uID) const
{
    return FindInHost(*this, ById { uID }, FALSE);
}

CControlBase* CControlHost::FindDirect(const CString& strName) const
{
    return FindInHost(*this, ByName { strName }, FALSE);
}

CControlBase* CControlHost::FindThis(UINT uID, LPCTSTR lpszName) const
{
    // Searches only direct members, controls before areas.
    for (const Vector* pMembers : { &m_vecControl, &m_vecArea }) {
        for (CControlBase* pControl : *pMembers) {
            if (pControl->IsThisObject(uID, lpszName))
                return pControl;
        }
    }
    return nullptr;
}

// operations: the members

void CControlHost::Add(CControlBase* pControl)
{
    // A null pointer is ignored. Placement depends on IsClass, so any class that answers "area"
    // goes to the areas.
    if (pControl)
        (pControl->IsClass(L"area") ? m_vecArea : m_vecControl).push_back(pControl);
}

void CControlHost::LoadChildren(DuiXmlRef pNode, const Factory& create, BOOL bDropFailed)
{
    LoadElements(pNode, [&create](DuiXmlRef child) { return create(child.name()); }, bDropFailed);
}

void CControlHost::LoadElements(DuiXmlRef pNode, const ElementFactory& create, BOOL bDropFailed)
{
    // Room for every element at once: a panel of thousands of controls would otherwise move
    // its list to fresh memory again and again while it loads.
    size_t nElements = 0;
    for (DuiXmlRef child = pNode.first_child(); child; child = child.next_sibling())
        ++nElements;
    // Only the controls vector is reserved. The count includes elements the factory rejects or
    // that turn out to be areas, so the reservation can be larger than needed.
    m_vecControl.reserve(m_vecControl.size() + nElements);
    for (DuiXmlRef child = pNode.first_child(); child; child = child.next_sibling()) {
        CControlBase* pControl = create(child);
        // The factory returns null for names it does not know and for elements taken another way;
        // these are skipped without a trace.
        if (!pControl)
            continue;
        // When bDropFailed is FALSE, a control that fails to load is still added.
        if (!pControl->Load(child) && bDropFailed) {
            delete pControl;
            continue;
        }
        Add(pControl);
    }
}

BOOL CControlHost::Remove(CControlBase* pControl)
{
    // Only the controls are searched, so passing an area returns FALSE and the area is not
    // deleted.
    auto it = std::find(m_vecControl.begin(), m_vecControl.end(), pControl);
    if (!pControl || it == m_vecControl.end())
        return FALSE;
    m_vecControl.erase(it);
    delete pControl;
    return TRUE;
}

void CControlHost::DeleteAll()
{
    DeleteAll(m_vecControl);
    DeleteAll(m_vecArea);
}

void CControlHost::DeleteAll(Vector& controls)
{
    Vector owned;
    owned.swap(controls);
    for (CControlBase* pControl : owned)
        delete pControl;
}

void CControlHost::SetHWND(HWND hWnd)
{
    // Controls and areas alike, since both are drawn in the window.
    for (CControlBase* pControl : m_vecControl)
        pControl->SetHWND(hWnd);
    for (CControlBase* pArea : m_vecArea)
        pArea->SetHWND(hWnd);
}

// A control that is hidden or disabled, or lies in one, takes no drop, as it takes no input:
// the drop goes on as if it were not there.
BOOL CControlHost::DropControlAt(CPoint point, const CString& strXmlTemplate, const CString& strText) const
{
    for (CControlBase* pControl : m_vecControl) {
        // The first control in vector order that holds the point and is shown and enabled decides;
        // its result is returned even when FALSE, and no later control is tried.
        if (!pControl->PtInRect(point) || !pControl->IsShownAndEnabled())
            continue;
        if (pControl->IsSplitToTabs())
            return pControl->SplitToTabs(strXmlTemplate, strText);
        return pControl->DropControlAt(point, strXmlTemplate, strText);
    }
    return FALSE;
}

// operations: messages, ticks and drawing

// The live vector is walked by index: a control's action may add or remove members (which
// then are called or passed over) and never leaves a deleted member to be called.
BOOL CControlHost::Dispatch(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam,
    const std::shared_ptr<bool>& alive) const
{
    BOOL bFound = FALSE;
    for (size_t i = 0; i < m_vecControl.size(); ++i) {
        CControlBase* pControl = m_vecControl[i];
        // Several controls may share an id, and each one receives the message.
        if (pControl->GetID() != uID)
            continue;
        bFound = TRUE;
        pControl->OnControlMessage(uID, uMsg, wParam, lParam);
        if (!*alive)
            break;
    }
    return bFound;
}

BOOL CControlHost::Tick(const std::shared_ptr<bool>& alive) const
{
    for (size_t i = 0; i < m_vecControl.size(); ++i) {
        // Areas get no tick. alive is checked after every control because a control's timer may
        // close the window.
        m_vecControl[i]->OnTimer();
        if (!*alive)
            return FALSE;
    }
    return TRUE;
}

void CControlHost::SetUpdate(BOOL bUpdate, COLORREF clr) const
{
    // Same order as Draw: areas first.
    for (CControlBase* pArea : m_vecArea)
        pArea->SetUpdate(bUpdate, clr);
    for (CControlBase* pControl : m_vecControl)
        pControl->SetUpdate(bUpdate, clr);
}

void CControlHost::Draw(CDC& dc, CRect rcUpdate) const
{
    for (CControlBase* pArea : m_vecArea)
        pArea->Draw(dc, rcUpdate);
    for (CControlBase* pControl : m_vecControl)
        pControl->Draw(dc, rcUpdate);
}

CRect CControlHost::RenewDrawnAfter(CControlBase* pControl, CRect rcUpdate, COLORREF clr, BOOL bOwnFlag) const
{
    const Vector* pControls = &m_vecControl;
    return RenewDrawnAfter(&pControls, 1, pControl, rcUpdate, clr, bOwnFlag);
}

CRect CControlHost::RenewDrawnAfter(const Vector* const* ppDrawingOrder, size_t nVectors, CControlBase* pControl,
    CRect rcUpdate, COLORREF clr, BOOL bOwnFlag)
{
    // The result starts as rcUpdate and grows. Each control is tested against rcUpdate, not
    // against the grown rectangle: with rcUpdate (0,0,10,10) and one later control at (5,5,30,30),
    // the result is (0,0,30,30).
    CRect rcInvalid = rcUpdate;
    // Becomes true at pControl and stays true for the later vectors too. If pControl is in none of
    // the vectors, no control is renewed and rcUpdate is returned unchanged.
    bool bAfter = false;
    for (size_t nVector = 0; nVector < nVectors; ++nVector) {
        for (CControlBase* pOther : *ppDrawingOrder[nVector]) {
            if (pOther == pControl) {
                bAfter = true;
                continue;
            }
            if (!bAfter || !(bOwnFlag ? pOther->GetVisible() : pOther->IsControlVisible()))
                continue;
            const CRect rcOther = pOther->GetRect();
            CRect rcMeet;
            if (!rcMeet.IntersectRect(&rcOther, &rcUpdate))
                continue;
            pOther->SetUpdate(FALSE, clr);
            rcInvalid.UnionRect(&rcInvalid, &rcOther);
        }
    }
    return rcInvalid;
}
