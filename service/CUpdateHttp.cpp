/*
 * Fetches one update file over https and swaps it in for the installed one. Write2FILE checks the
 * name and the address before downloading, refuses any answer outside 200-299, and writes the body
 * to target + ".download". ReplaceFile then moves the old file aside as ".old", moves the new one
 * in, and restores the old one on failure. Every refusal is logged and returns FALSE.
 */
#include "service/CUpdateHttp.h"

#include <cstdio>
#include <cwchar>
#include <string>

#include "framework/runtime/DuiSystem.h"
#include "service/CMyCurl.h"
#include "service/QRNFileList.h"

bool CUpdateHttp::IsSafeRelativeName(const CStringW& name)
{
    if (name.IsEmpty() || name.Find(L':') >= 0)
        return false;
    if (name[0] == L'\\' || name[0] == L'/')
        return false;
    int nStart = 0;
    const int nLength = name.GetLength();
    // The loop also runs with nStart equal to the length, so a trailing separator gives an empty
    // last segment. For example "a\" is refused, while "a\b" checks "a" and "b" and then stops
    // with nStart past the end.
    while (nStart <= nLength)
    {
        int nEnd = nStart;
        while (nEnd < nLength && name[nEnd] != L'\\' && name[nEnd] != L'/')
            ++nEnd;
        const CStringW segment = name.Mid(nStart, nEnd - nStart);
        if (segment.IsEmpty() || segment == L"." || segment == L"..")
            return false;
        // Windows drops trailing dots and blanks, so "..." or ".. " would still climb.
        CStringW trimmed = segment;
        trimmed.TrimRight(L". ");
        if (trimmed.IsEmpty())
            return false;
        nStart = nEnd + 1;
    }
    return true;
}

bool CUpdateHttp::IsHttpsUrl(const CStringW& url)
{
    const wchar_t kScheme[] = L"https://";
    const int nScheme = static_cast<int>(wcslen(kScheme));
    return url.GetLength() > nScheme && url.Left(nScheme).CompareNoCase(kScheme) == 0;
}

bool CUpdateHttp::CreateFolderPath(const CStringW& folder)
{
    if (folder.IsEmpty())
        return false;
    if (IsPathExist(folder) || ::CreateDirectoryW(folder, nullptr))
        return true;
    // Create every prefix that ends before a "\" from the fourth character on ("C:\" exists).
    for (int i = 3; i < folder.GetLength(); ++i)
    {
        if (folder[i] == L'\\' || folder[i] == L'/')
        {
            const CStringW prefix = folder.Left(i);
            if (!IsPathExist(prefix))
                ::CreateDirectoryW(prefix, nullptr);
        }
    }
    // The existence test also accepts a folder that appeared after the first check.
    return ::CreateDirectoryW(folder, nullptr) || IsPathExist(folder);
}

BOOL CUpdateHttp::Write2FILE(const CStringW& url, const CStringW& folder, const CStringW& name)
{
    if (!IsSafeRelativeName(name))
    {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"Write2FILE: refused file name \"%s\"", name.GetString());
        return FALSE;
    }
    if (!IsHttpsUrl(url))
    {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"Write2FILE: refused %s: updates come over https only", url.GetString());
        return FALSE;
    }

    std::string data;
    CStringW error;
    long nStatus = 0;
    {
        CMyCurl curl;
        if (curl.GetFile(url, data, error) != 0)
        {
            DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"Write2FILE: %s", error.GetString());
            return FALSE;
        }
        nStatus = curl.GetHttpStatus();
    }
    // An error page must never land in a program file.
    if (nStatus < 200 || nStatus > 299)
    {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"Write2FILE: %s answered HTTP %ld", url.GetString(), nStatus);
        return FALSE;
    }

    CStringW target;
    target.Format(L"%s\\%s", folder.GetString(), name.GetString());
    // Separators are made uniform so that the parent below is cut at the last backslash, whichever
    // separator the service list used.
    target.Replace(L'/', L'\\');
    const DWORD nAttributes = ::GetFileAttributesW(target);
    if (nAttributes != INVALID_FILE_ATTRIBUTES && (nAttributes & FILE_ATTRIBUTE_DIRECTORY))
    {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"Write2FILE: %s is a folder", target.GetString());
        return FALSE;
    }
    const CStringW parent = target.Left(target.ReverseFind(L'\\'));
    if (!CreateFolderPath(parent))
    {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"Write2FILE: cannot create folder %s", parent.GetString());
        return FALSE;
    }

    const CStringW temporary = target + L".download";
    FILE* pFile = _wfopen(temporary, L"wb");
    if (pFile == nullptr)
    {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"Write2FILE: cannot create %s", temporary.GetString());
        return FALSE;
    }
    // An empty body skips fwrite and leaves an empty file. Flush and close are both checked
    // because a write error may first show up there.
    const size_t nWritten = data.empty() ? 0 : std::fwrite(data.data(), 1, data.size(), pFile);
    const bool bFlushed = std::fflush(pFile) == 0;
    const bool bClosed = std::fclose(pFile) == 0;
    if (nWritten != data.size() || !bFlushed || !bClosed)
    {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"Write2FILE: writing %s failed", temporary.GetString());
        _wremove(temporary);
        return FALSE;
    }
    return ReplaceFile(target, temporary);
}

BOOL CUpdateHttp::ReplaceFile(const CStringW& target, const CStringW& temporary)
{
    const CStringW backup = target + L".old";
    // Any leftover backup from an earlier update must go first, since renaming the target onto an
    // existing ".old" would fail.
    if (IsPathExist(backup) && _wremove(backup) != 0)
    {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"Write2FILE: cannot delete %s", backup.GetString());
        _wremove(temporary);
        return FALSE;
    }
    const bool bHadTarget = IsPathExist(target);
    // A running program file can be renamed though not overwritten: the old one steps aside.
    if (bHadTarget && _wrename(target, backup) != 0)
    {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"Write2FILE: cannot move %s aside", target.GetString());
        _wremove(temporary);
        return FALSE;
    }
    // With write-through, the move returns only once it has reached the disk.
    if (!::MoveFileExW(temporary, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"Write2FILE: cannot put %s in place (%lu)", target.GetString(),
                            ::GetLastError());
        // Puts the old file back under its own name so the installed program stays whole.
        if (bHadTarget)
            _wrename(backup, target);
        _wremove(temporary);
        return FALSE;
    }
    if (bHadTarget)
        _wremove(backup);  // may fail for a running program; the next update removes it
    return TRUE;
}
