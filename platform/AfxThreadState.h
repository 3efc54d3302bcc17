#pragma once
// What the platform layer keeps for each thread: the message being handled (for
// CWnd::Default), the window being created, the running CWinThread, and the temporary
// wrappers that FromHandle hands out for handles that no object owns. Internal to the DLL.
#include <map>
#include <memory>
#include <utility>
#include "platform/Win32.h"

class CObject;
class CWnd;
class CWinThread;
struct CRuntimeClass;

class AfxThreadState
{
public:
    // construction
    // The calling thread's state, made on first use and freed when the thread ends.
    static AfxThreadState* Get();
    ~AfxThreadState();

    // temporary wrappers
    CObject* FindTemp(HANDLE hHandle, const CRuntimeClass* pClass) const;
    void AddTemp(HANDLE hHandle, const CRuntimeClass* pClass, CObject* pObject);
    // Called when the thread's CWinThread::Run loop is idle and no window procedure of
    // the thread is running, and when the thread ends.
    void DeleteTempObjects();

    // state
    MSG m_msgCurrent {};
    int m_nDispatchDepth { 0 };
    CWnd* m_pWndInit { nullptr };
    ATOM m_atomClassInit { 0 };
    HHOOK m_hHookCbt { nullptr };
    int m_nCreateDepth { 0 };
    CWinThread* m_pThread { nullptr };

private:
    std::map<std::pair<HANDLE, const CRuntimeClass*>, std::unique_ptr<CObject>> m_tempObjects;
};

// Helper for the FromHandle of each wrapper class: the permanent wrapper is the caller's
// business; this hands out the thread's temporary one, made on first request.
template <typename T, typename THandle>
T* AfxTempWrapper(THandle hHandle)
{
    if (!hHandle)
        return nullptr;
    AfxThreadState* pState = AfxThreadState::Get();
    if (CObject* pFound = pState->FindTemp(hHandle, T::GetThisClass()))
    {
        // The wrapper may have let go of its handle (DestroyWindow, DeleteObject) and the
        // handle value been reused since: it wraps the handle asked for again.
        auto* pTemp = static_cast<T*>(pFound);
        pTemp->AttachBorrowed(hHandle);
        return pTemp;
    }
    T* pTemp = new T;
    pTemp->AttachBorrowed(hHandle);
    pState->AddTemp(hHandle, T::GetThisClass(), pTemp);
    return pTemp;
}
