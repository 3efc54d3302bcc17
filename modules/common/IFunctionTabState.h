#pragma once
// The side of a function tab control that a module reaches across the module boundary: the
// whole tab set written as a JSON array and rebuilt from one. The control is the program's;
// a module finds it among a panel's controls and keeps the state wherever it likes.
#include <rapidjson/document.h>

class IFunctionTabState
{
public:
    typedef rapidjson::MemoryPoolAllocator<rapidjson::CrtAllocator> JsonAllocator;

    // out becomes an array with one {"xml", "handler"} object per tab, in tab order.
    virtual void SaveTabState(rapidjson::Value& out, JsonAllocator& allocator) = 0;
    // Rebuilds the tab set from such an array; any other value changes nothing.
    virtual void LoadTabState(const rapidjson::Value& state) = 0;

protected:
    ~IFunctionTabState() = default;
};
