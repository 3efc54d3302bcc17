#pragma once
#include "framework/DuiKitApi.h"
#include "framework/skin/DuiXmlRef.h"
#include "platform/Win32.h"
#include "platform/CPoint.h"
#include "platform/CRect.h"
#include "platform/CStringT.h"
#include <functional>
#include <memory>
#include <vector>

class CControlBase;
class CDC;

// The child controls of one container, owned: its controls, in drawing and hit-test order
// (the last is topmost), and its areas, drawn before them and searched after them. Dialogs
// (one for "base", one for "body"), popups and every control with children hold one, so that
// finding, adding, loading, removing, drawing and messaging children is written once.
class DUIKIT_API CControlHost
{
public:
    typedef std::vector<CControlBase*> Vector;
    // Makes the control of an element name (the window and parent are the container's);
    // null when no factory knows the name.
    typedef std::function<CControlBase*(LPCTSTR lpszName)> Factory;
    // The same from the whole element, for a container that takes some elements another
    // way (null for them).
    typedef std::function<CControlBase*(DuiXmlRef element)> ElementFactory;

    // construction
    CControlHost() = default;
    ~CControlHost();
    CControlHost(const CControlHost&) = delete;
    CControlHost& operator=(const CControlHost&) = delete;

    // attributes
    Vector& GetControls() { return m_vecControl; }
    Vector& GetAreas() { return m_vecArea; }
    const Vector& GetControls() const { return m_vecControl; }
    const Vector& GetAreas() const { return m_vecArea; }

    // operations: look-up
    // The first control with the id (or name): the controls, then the areas, each tested
    // itself and then searched through its children.
    CControlBase* Find(UINT uID) const;
    CControlBase* Find(const CString& strName) const;
    // The same among the members only, without their children.
    CControlBase* FindDirect(UINT uID) const;
    CControlBase* FindDirect(const CString& strName) const;
    // The first member that is the object of this id or name (IsThisObject).
    CControlBase* FindThis(UINT uID, LPCTSTR lpszName) const;

    // operations: the members
    // An "area" goes to the areas, any other control to the controls.
    void Add(CControlBase* pControl);
    // A control for every child element of pNode, in document order: the factory makes it,
    // it loads itself from the element and is added. A control whose loading fails is
    // deleted when bDropFailed, else kept.
    void LoadChildren(DuiXmlRef pNode, const Factory& create, BOOL bDropFailed);
    void LoadElements(DuiXmlRef pNode, const ElementFactory& create, BOOL bDropFailed);
    // Takes a control out of the controls and deletes it; FALSE when it is none of them.
    BOOL Remove(CControlBase* pControl);
    // Deletes every control, then every area.
    void DeleteAll();
    // Deletes every control of the vector. The vector is emptied first, so that a control
    // whose destructor looks into its owner finds none already deleted.
    static void DeleteAll(Vector& controls);
    // The members move to another host window, with their whole subtrees.
    void SetHWND(HWND hWnd);
    // A dragged view dropped at the point: the first control under it that is shown and
    // enabled up through its parents decides; one that splits into tabs takes it (the two
    // texts are the split's), any other passes it down its children. FALSE when no such
    // control is under the point or none took it.
    BOOL DropControlAt(CPoint point, const CString& strXmlTemplate, const CString& strText) const;

    // operations: messages, ticks and drawing
    // Every control with the id gets the message; it stops once alive turns false (a control
    // that deleted the window). FALSE when no control has the id.
    BOOL Dispatch(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam, const std::shared_ptr<bool>& alive) const;
    // The animation tick for every control (areas have none); FALSE once alive turns false.
    BOOL Tick(const std::shared_ptr<bool>& alive) const;
    // Every member is to render its face anew on the colour.
    void SetUpdate(BOOL bUpdate, COLORREF clr) const;
    // The areas, then the controls.
    void Draw(CDC& dc, CRect rcUpdate) const;
    // A control changed over rcUpdate: every shown control drawn after it that meets rcUpdate
    // renders anew too (on the colour), and the returned rectangle grows by theirs. bOwnFlag
    // judges "shown" by a control's own flag instead of its ancestors' as well. The member
    // form walks the controls; the static one the vectors given, in their drawing order.
    CRect RenewDrawnAfter(CControlBase* pControl, CRect rcUpdate, COLORREF clr, BOOL bOwnFlag) const;
    static CRect RenewDrawnAfter(const Vector* const* ppDrawingOrder, size_t nVectors, CControlBase* pControl,
        CRect rcUpdate, COLORREF clr, BOOL bOwnFlag);

private:
    Vector m_vecControl;
    Vector m_vecArea;
};
