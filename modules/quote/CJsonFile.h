#pragma once
// The quote module's JSON files on disk: read whole (within a size bound) and parsed, or
// replaced whole (written beside the file, then moved over it), so a crash never leaves
// half a file and an old file stays whole until the new one is complete.
#include "platform/CStringT.h"
#include <rapidjson/document.h>
#include <string>

class CJsonFile
{
public:
    // A saved layout or view is a few kilobytes; anything far larger is not ours.
    static const unsigned long kMaxFileBytes = 1024 * 1024;

    // FALSE when the file cannot be read, is too large, is not JSON or is nested deeper than
    // any file of ours (ParseBoundedJson).
    static bool Read(const CStringW& strPath, rapidjson::Document& doc);
    // Pretty-printed (four spaces), replacing the file whole.
    static bool Write(const CStringW& strPath, const rapidjson::Value& value);
    // Creates "USER" and "USER\SCR" under the folder (with its trailing backslash).
    static bool CreateUserFolders(const CStringW& strFolder);

    static std::string ToUtf8(const CStringW& str);
    static CStringW FromUtf8(const char* psz, size_t nLength);
    // The member as text; FALSE when it is missing or not a string.
    static bool StringMember(const rapidjson::Value& object, const char* pszName, CStringW& strValue);
};
