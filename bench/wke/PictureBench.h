#pragma once
// Pictures over an ordinary network: a page of 40 pictures from the stand-in service, which
// answers each after 200 ms, over HTTP and over HTTPS (the stand-in's test certificate): how many
// are shown and how long after the load began the last one shows (target: 40 of 40 within 3 s).
// The stand-in is the one scripts/bench.sh starts; its ports file is named by
// ZELO_BENCH_STANDIN_PORTS.
void ReportSlowPictures();
