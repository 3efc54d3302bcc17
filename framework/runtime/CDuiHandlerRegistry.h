#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include <vector>

class CDuiHandler;
class CDuiObject;

// The registered handlers, in the order they came; each is owned here until it is
// removed. Events and named timers that no nearer handler takes reach all of them, and
// the first one keeps the user's window background. User-interface thread only.
class DUIKIT_API CDuiHandlerRegistry
{
public:
    // construction
    CDuiHandlerRegistry() = default;
    ~CDuiHandlerRegistry();
    CDuiHandlerRegistry(const CDuiHandlerRegistry&) = delete;
    CDuiHandlerRegistry& operator=(const CDuiHandlerRegistry&) = delete;

    // attributes
    bool IsEmpty() const { return m_vecHandler.empty(); }

    // operations
    // Adds the handler once; null is ignored. pServed, when given, is the object the handler
    // is registered for: the handler then goes with that object's dialog (RemoveOwnedBy)
    // also when it no longer has an object of its own (another handler took its place).
    void Add(CDuiHandler* pHandler, CDuiObject* pServed = nullptr);
    // Removes and deletes a listed handler; FALSE (and nothing deleted) for any other.
    BOOL Remove(CDuiHandler* pHandler);
    // Removes and deletes every listed handler whose owner is one of the objects, or that
    // has no owner and serves the dialog among them, each once; the owners (alive) let go
    // of them first. The owners of other handlers are only compared, never touched.
    void RemoveOwnedBy(const std::vector<CDuiObject*>& owners);
    // Every handler is unlisted and detached from its object, so that nothing reaches it any
    // more; the caller deletes what is returned. A handler whose object is gone (a popup that
    // deleted itself) was told so by the object, and is only unlisted.
    std::vector<CDuiHandler*> DetachAll();
    void DeleteAll();
    void CallAll(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    void CallAllTimer(UINT uTimerID, const CString& strTimerName);
    // The window background kept by the first handler ("skin.wnd" messages).
    LRESULT SetSkinWindow(int nType, UINT uIDResource, COLORREF clr, CString strImgFile);
    LRESULT GetSkinWindow(int* pnType, UINT* puIDResource, COLORREF* pclr, CString* pstrImgFile);

private:
    struct Entry
    {
        CDuiHandler* pHandler;
        // The dialog (or other holder) of the object the handler was registered for; only
        // compared, never reached through.
        const CDuiObject* pHome;
    };
    std::vector<Entry>::iterator Find(CDuiHandler* pHandler);

    // state
    std::vector<Entry> m_vecHandler;
};
