// The task thread as DuiSystem owns it: tasks come back only to a main dialog's window.
#include "framework/runtime/DuiSystem.h"
#include "framework/runtime/IBaseTask.h"
#include <gtest/gtest.h>

namespace {

class CountedTask final : public DuiKit::IBaseTask
{
public:
    explicit CountedTask(int& nDeleted) : IBaseTask(1, 0x10000, TRUE), m_nDeleted(nDeleted) {}
    ~CountedTask() override { ++m_nDeleted; }
    BOOL TaskProcess(CTaskRunner*) override
    {
        ++m_nProcessed;
        return TRUE;
    }

    int m_nProcessed = 0;

private:
    int& m_nDeleted;
};

} // namespace

TEST(DuiSystemTasks, NoMainDialogTakesNoTaskAndNoReference)
{
    DuiSystem* pSystem = new DuiSystem(nullptr, nullptr, 1028, L"no_such_package\\resource.xml", 1116, 102, CString());
    int nDeleted = 0;
    CountedTask* pTask = new CountedTask(nDeleted);
    pTask->AddRef();

    EXPECT_FALSE(pSystem->PostTaskToUI(pTask, nullptr));
    EXPECT_EQ(0, pTask->m_nProcessed);
    EXPECT_EQ(0, pTask->Release()) << "a reference was taken for a task that went nowhere";
    EXPECT_EQ(1, nDeleted);

    // Destruction stops the task thread and returns.
    DuiSystem::Release();
}
