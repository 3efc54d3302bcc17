#pragma once

// Base of the framework's one-per-process objects. The derived class keeps the instance
// pointer in its own module and clears it on destruction, so the pointer is never
// duplicated into each module that includes this header.
template <class T>
class Singleton
{
public:
    // construction
    virtual ~Singleton() = default;
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

protected:
    Singleton() = default;
};
