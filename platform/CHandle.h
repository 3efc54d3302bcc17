#pragma once
// Owner of one kernel handle (process, thread, event, mutex, file, mapping): closes it once.
// Both null and INVALID_HANDLE_VALUE mean "no handle", since the API returns either.
#include "platform/Win32.h"

class CHandle
{
public:
    // construction
    CHandle() = default;
    explicit CHandle(HANDLE hHandle) : m_hHandle(hHandle) {}
    ~CHandle() { Close(); }
    CHandle(const CHandle&) = delete;
    CHandle& operator=(const CHandle&) = delete;
    CHandle(CHandle&& other) noexcept : m_hHandle(other.Detach()) {}
    CHandle& operator=(CHandle&& other) noexcept
    {
        if (this != &other)
            Attach(other.Detach());
        return *this;
    }

    // attributes
    HANDLE Get() const { return m_hHandle; }
    operator HANDLE() const { return m_hHandle; }
    bool IsValid() const { return m_hHandle && m_hHandle != INVALID_HANDLE_VALUE; }

    // operations
    // Takes ownership of the handle, closing the one held before.
    void Attach(HANDLE hHandle)
    {
        if (hHandle == m_hHandle)
            return;
        Close();
        m_hHandle = hHandle;
    }
    HANDLE Detach()
    {
        HANDLE hHandle = m_hHandle;
        m_hHandle = nullptr;
        return hHandle;
    }
    void Close()
    {
        if (IsValid())
            ::CloseHandle(m_hHandle);
        m_hHandle = nullptr;
    }

private:
    HANDLE m_hHandle { nullptr };
};
