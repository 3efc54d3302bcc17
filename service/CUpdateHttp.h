#pragma once
// Writes one downloaded update file over the installed one. The new content goes to a
// temporary file beside the target first; the old file is kept as "%s.old" until the new
// one is in place, and comes back when anything fails.
#include "platform/CStringT.h"

class CUpdateHttp
{
public:
    // operations
    // Downloads url and writes it as folder + "\" + name. FALSE when the address is not
    // https, the download failed, the status was not a success, the name is unsafe or the
    // file could not be replaced.
    static BOOL Write2FILE(const CStringW& url, const CStringW& folder, const CStringW& name);
    // A name from a service list may name a file below its folder and nothing else:
    // not absolute, no drive or stream (":"), no "." or ".." segment, no empty segment.
    static bool IsSafeRelativeName(const CStringW& name);
    // Program files replace the installed ones and run: they come over https or not at all.
    static bool IsHttpsUrl(const CStringW& url);
    // Creates the folder and every missing folder above it.
    static bool CreateFolderPath(const CStringW& folder);

private:
    static BOOL ReplaceFile(const CStringW& target, const CStringW& temporary);
};
