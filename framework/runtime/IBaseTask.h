#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"

class CTaskRunner;

namespace DuiKit {

// What TaskNotify is told about a task.
const int TASK_STATUS_FAILED = 1;   // TaskProcess returned FALSE
const int TASK_STATUS_DROPPED = 2;  // dropped without running: the runner stopped
const int TASK_STATUS_DONE = 3;     // TaskProcess returned TRUE

// A unit of work of the task runner. Reference counted: the queue holds one reference,
// a task on its way to the user-interface thread one more, and the last release deletes
// the task. A new task holds none; queuing it hands it over to the runner.
class DUIKIT_API IBaseTask
{
public:
    // construction
    // The two values are the task's own (an action task keeps its sender in them); the
    // runner never reads them. They are pointer-sized, so a pointer fits in either.
    IBaseTask(int nType, int nPriority, BOOL bUIThread, UINT_PTR uParam1 = 0, UINT_PTR uParam2 = 0);
    virtual ~IBaseTask() = default;
    IBaseTask(const IBaseTask&) = delete;
    IBaseTask& operator=(const IBaseTask&) = delete;

    // overridables
    virtual BOOL TaskProcess(CTaskRunner* pManager) { return FALSE; }
    virtual void TaskNotify(CTaskRunner* pManager, int nStatus) {}

    // attributes
    int GetID() const { return m_nID; }
    int GetType() const { return m_nType; }
    // Smaller values run first.
    int GetPriority() const { return m_nPriority; }
    BOOL IsUIThreadTask() const { return m_bUIThread; }
    UINT_PTR GetParam1() const { return m_uParam1; }
    UINT_PTR GetParam2() const { return m_uParam2; }

    // operations
    LONG AddRef();
    // Deletes the task when the count falls below 1; returns the count left.
    LONG Release();

private:
    friend class ::CTaskRunner;

    // state
    int m_nID { 0 };
    int m_nType { 0 };
    int m_nPriority { 0 };
    BOOL m_bUIThread { FALSE };
    volatile LONG m_nRefCount { 0 };
    UINT_PTR m_uParam1 { 0 };
    UINT_PTR m_uParam2 { 0 };
};

} // namespace DuiKit
