#pragma once
// The update file list "%s/v1/getFileList": which program files belong to the version.
#include "platform/CStringT.h"

BOOL QRNGetFileList(CStringW& code);
BOOL ParseFileList(const CStringA& answer, CStringW& code);
bool IsPathExist(const CStringW& path);
// A fixed 15-digit client number that the file-list request carries as "uid".
CStringW GetFileListClientUid();
