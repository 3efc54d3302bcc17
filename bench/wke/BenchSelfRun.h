#pragma once
// This bench program started again with other arguments, its output going to a file: a line
// measured in a process of its own (its memory its own, a hang of its own ended).
#include "platform/Win32.h"

#include <string>

// Runs this program with the arguments, waits for it within boundMs (ending it past them), and
// returns what it wrote; started: whether it could be started; ended: whether it ended by itself.
std::string BenchRunSelf(const std::wstring& arguments, const std::wstring& outputPath, DWORD boundMs, bool& started,
    bool& ended);
