#pragma once
#include <string>

// Pictures over an ordinary network: a page of 40 pictures from the stand-in service, which
// answers each after 200 ms, over HTTP and over HTTPS (the stand-in's test certificate): how many
// are shown and how long after the load began the last one shows (target: 40 of 40 within 3 s).
// The stand-in is the one scripts/bench.sh starts; its ports file is named by
// ZELO_BENCH_STANDIN_PORTS.
void ReportSlowPictures();

// A page of 60 photographs of 9 MB each from the stand-in (over HTTP, each after 100 ms), shown
// small, in a process of its own: the bytes the server sent against the page's budget for its
// pictures (target at most 1.25 times it), the pictures shown, and the host's peak working set.
void ReportLargePictures(const std::wstring& folder);
// The argument of the process that measures it, and the measure (its exit code).
bool LargePicturesArgument(int argc, char** argv);
int MeasureLargePictures();
