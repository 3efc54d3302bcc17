#pragma once
// The boundary between the library and its renderers, against a stand-in renderer that misbehaves
// on demand (the tests' wke_faulty_renderer): how long wkeFinalize takes while another process
// holds the pipe of a renderer still showing its page (target 1 s), in its job and outside any
// job, and with 8 views whose renderers' pipes are each held so (target 1 s in all); and how
// often a 10 ms timer of this thread ticks in 3 s while a renderer hands back a picture each
// time the last is taken, against a quiet renderer (target 0.8 of the quiet one).
// Each runs in a copy of this program beside a copy of wke.dll and the stand-in renderer.
#include <string>

void ReportBoundary(const std::wstring& folder);

// The measure this process was started for, or null.
const char* BoundaryArgument(int argc, char** argv);
// Measures it and prints its line; the process's exit code.
int MeasureBoundary(const char* pszMeasure);
