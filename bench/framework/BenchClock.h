#pragma once
#include <string>

// Wall-clock seconds from the performance counter, and a scratch folder beside the program.
double BenchSeconds();
std::wstring BenchScratchFolder(const std::wstring& strName);
void BenchRemoveTree(const std::wstring& strFolder);
