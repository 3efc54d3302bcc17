#pragma once
// The large pictures of the functions that a drag carries, as cursors. Nineteen 256x256
// images are costly to decode and only a drag shows one, so the program keeps one set,
// decoded on the first drag and destroyed at the end of the run, instead of a set per
// dialog (message boxes included).
#include "platform/Win32.h"

class CDragCursors
{
public:
    enum { Count = 19, FirstResource = 142 };

    // construction
    CDragCursors() = default;
    ~CDragCursors();
    CDragCursors(const CDragCursors&) = delete;
    CDragCursors& operator=(const CDragCursors&) = delete;

    // attributes
    BOOL IsLoaded() const { return m_bLoaded; }
    // How often the set was decoded; a run decodes it at most once.
    int GetLoadCount() const { return m_nLoads; }

    // operations
    // The cursor of a resource (142 to 160), decoding the set first when it is not yet;
    // null for another resource, or when the resource failed to load.
    HCURSOR Get(UINT nResource);
    // Destroys every cursor; a later Get decodes the set anew.
    void Release();

private:
    void Load();

    // state
    HCURSOR m_hCursors[Count] {};   // owned; index = resource id - FirstResource
    BOOL m_bLoaded { FALSE };
    int m_nLoads { 0 };
};
