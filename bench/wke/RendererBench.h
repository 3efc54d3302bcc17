#pragma once
// The renderer process as the user meets it: a view's first page (the renderer started) against
// its second (the renderer running), the renderer's memory with a tiny page shown, and a mouse
// move's repaint coming back from it over a long striped table against a 10 KB page. And the
// memory of this process, the host, with a page shown.
#include "wke.h"

#include <string>

// A 600 x 400 view whose loads' ends and pictures are counted; each picture costs the program
// dPaintCostSeconds of its thread, as a client's repaint of its window would.
struct BenchViewEvents {
    int nFinished = 0;
    wkeLoadingResult result = WKE_LOADING_SUCCEEDED;
    int nPainted = 0;
    double dPaintCostSeconds = 0;
};
wkeWebView MakeBenchView(BenchViewEvents& events);

void ReportRendererStart();
// smallPage: the 10 KB page of paragraphs the move on the long table is measured against.
void ReportHoverRepaint(const std::wstring& folder, const std::string& smallPage);
// This process's memory and its renderer's, with the page named shown in a view.
void ReportHostMemory(const char* pszPage);
