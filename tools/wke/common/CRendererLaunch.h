// What a renderer process does before it talks to its host: it reads the handles its command line
// names (RendererProtocol.h), makes any fault end it at once (no dialog, no debugger: the host
// sees it end and shows its error page), and ends itself when its host ends.
#pragma once

#include <windows.h>

class CRendererLaunch {
public:
    // attributes
    HANDLE Commands() const { return m_hCommands; }
    HANDLE Messages() const { return m_hMessages; }
    HANDLE Host() const { return m_hHost; }

    // operations
    // False when the command line is not one of this protocol's version.
    bool Parse(const wchar_t* commandLine);
    // Starts the watch on the host: the process ends the moment its host does.
    bool WatchHost() const;
    // Crashes, stack overflows included, end the process with the fault's code.
    static void EndOnFault();

private:
    // state
    HANDLE m_hCommands { nullptr };
    HANDLE m_hMessages { nullptr };
    HANDLE m_hHost { nullptr };
};
