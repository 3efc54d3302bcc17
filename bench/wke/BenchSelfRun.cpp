/*
 * Starts this program again through OwnProcess, waits at most boundMs, ends it, and returns its
 * output file's text, deleting the file after.
 */
#include "BenchSelfRun.h"
#include "OwnProcess.h"

std::string BenchRunSelf(const std::wstring& arguments, const std::wstring& outputPath, DWORD boundMs, bool& started,
    bool& ended)
{
    OwnProcess self;
    started = self.Start(arguments, outputPath);
    ended = started && self.HasEnded(boundMs);
    self.End();
    std::string text = started ? self.ReadOutput() : std::string();
    ::DeleteFileW(outputPath.c_str());
    return text;
}
