#pragma once
// What the skin package benches repeat: a dialog made on the package read afresh, shown,
// painted and taken down, with what it added to the process and to the package's ledger.
#include "platform/Win32.h"
#include "platform/CStringT.h"

// This process's working set, in bytes (0 when it cannot be asked).
long long BenchWorkingSet();
// Reads the package afresh, creates the dialog, paints it and takes it down; false when the
// dialog could not be made. pGrowth: the working set the dialog added while it was up;
// pCharged: the pixels the package's ledger held then.
bool BenchOpenSkinDialog(const CString& strXml, long long* pGrowth = nullptr, unsigned long long* pCharged = nullptr);
