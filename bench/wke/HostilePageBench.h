#pragma once
// One line for each kind of hostile page (tests/wke/HostilePages.h): the longest hold of the
// user-interface thread while it loads, and while it is then scrolled, hovered, clicked and
// reloaded (target 100 ms each), the time until the page is shown or fails (target 5 s), and
// the most the process grew. Each kind runs in a process of its own, given up after a bound,
// so that a page that never ends, or a library that cannot then be finalised, still lets the
// next line run.
#include <string>

// Runs every kind, each in this program started again with the kind's argument.
void ReportHostilePages(const std::wstring& folder);

// The kind this process was started to measure, or null.
const char* HostilePageArgument(int argc, char** argv);
// Measures that kind and prints its line; the process's exit code.
int MeasureHostilePage(const char* pszKind);
