#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CPoint.h"
#include "platform/CRect.h"
#include "platform/CSize.h"
#include <memory>

class CDlgPopup;
class CDuiObject;

// How a popup window comes and goes, and what it keeps of its owner: the borderless
// top-level window made at a point, the close posted to it, the owner window told (sent, not
// posted) that it closes, and the object that belongs to its window: deleted with the window,
// or, deleted first by an owner, taking the window with it.
class DUIKIT_API CPopupLifetime
{
public:
    // construction: spAlive turns false when the popup object is deleted
    CPopupLifetime(CDlgPopup& popup, const std::shared_ptr<bool>& spAlive) : m_popup(popup), m_spAlive(spAlive) {}
    CPopupLifetime(const CPopupLifetime&) = delete;
    CPopupLifetime& operator=(const CPopupLifetime&) = delete;

    // attributes
    CDuiObject* GetOwnerObject() const { return m_pOwnerObject; }
    void SetOwnerObject(CDuiObject* pOwnerObject) { m_pOwnerObject = pOwnerObject; }
    // Whether the window, once destroyed, deletes the object (not while the object's
    // destructor runs).
    BOOL IsOwnedByWindow() const { return !m_bDeleting; }

    // operations: the window
    // Creates the popup window of the size at the point, owned by hWndOwner. FALSE when it
    // fails; a window whose creation fails part way deletes the object with it.
    BOOL CreatePopupWindow(HWND hWndOwner, CPoint ptTopLeft, CSize size, BOOL bTopMost);
    // Posts WM_CLOSE to the window, when it exists.
    void PostClose();
    // WM_CLOSE: the owner window hears uMessageID (wParam 1) while the popup is still there.
    // TRUE when the window's default handling (destroying it) follows.
    BOOL OnClose(UINT uMessageID);
    // The object's destructor: whoever still holds the alive flag sees it gone, and a window
    // that lives on is destroyed first.
    void OnObjectDeleted();

    // operations: the owner
    HWND GetOwnerWindow() const;
    BOOL SendToOwnerWindow(UINT uMsg, WPARAM wParam, LPARAM lParam) const;
    BOOL PostToOwnerWindow(UINT uMsg, WPARAM wParam, LPARAM lParam) const;
    // Reports to pOwner for the popup of id uID: a dialog through its control dispatch, a
    // popup or a control through its OnControlMessage; 0 without an owner.
    static LRESULT ReportToOwnerObject(CDuiObject* pOwner, UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam);
    // Whether pPopup, remembered together with its window handle hWnd, is still the live
    // object of that window. Nothing is read through pPopup, which may have been deleted.
    static BOOL IsLive(const CDlgPopup* pPopup, HWND hWnd);

private:
    CDlgPopup& m_popup;
    const std::shared_ptr<bool>& m_spAlive;
    CDuiObject* m_pOwnerObject { nullptr };        // not owned
    BOOL m_bDeleting { FALSE };                    // the destructor runs: the window must not delete again
};
