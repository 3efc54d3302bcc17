#pragma once
// The one rule for an account id in the names of the account's files in "USER\SCR", shared
// by the program (view mode, split state, the test for custom views) and the quote module
// (layout, custom views), so that both name the same file for the same account.
//
// An id made only of letters, digits, '-', '_' and '.' (and not only of dots) names its
// files as it stands. Any other id has every character but letters, digits, '-' and '_'
// replaced with '_', so that no name leaves the folder; ids that were written unchanged
// before keep their names. The quote module keeps files only for an id that is its own
// name (and at most 64 characters long), so that two accounts never share one of them.
#include "platform/CStringT.h"

class CAccountFileName
{
public:
    enum { MaxOwnLength = 64, FirstCustomView = 1, LastCustomView = 5 };

    // The id as it stands in a file name; empty for an empty id.
    static CStringW Part(const CStringW& strUid)
    {
        if (IsPlainId(strUid))
            return strUid;
        CStringW strPart = strUid;
        for (int i = 0; i < strPart.GetLength(); ++i) {
            if (!IsNameCharacter(strPart[i]))
                strPart.SetAt(i, L'_');
        }
        return strPart;
    }

    // True when the id names its files unchanged and is not too long to be one.
    static bool IsOwnName(const CStringW& strUid)
    {
        return IsPlainId(strUid) && strUid.GetLength() <= MaxOwnLength;
    }

    // "<id>_custom_<n>.json", the quote module's custom view n (1 to 5) of the account;
    // empty for an id that is not its own name or a number outside 1-5.
    static CStringW CustomViewFile(const CStringW& strUid, int n)
    {
        CStringW strFile;
        if (IsOwnName(strUid) && n >= FirstCustomView && n <= LastCustomView)
            strFile.Format(L"%s_custom_%d.json", strUid.GetString(), n);
        return strFile;
    }

private:
    static bool IsNameCharacter(wchar_t ch)
    {
        return (ch >= L'0' && ch <= L'9') || (ch >= L'A' && ch <= L'Z') || (ch >= L'a' && ch <= L'z') || ch == L'-'
            || ch == L'_';
    }

    static bool IsPlainId(const CStringW& strUid)
    {
        bool bOnlyDots = true;
        for (int i = 0; i < strUid.GetLength(); ++i) {
            const wchar_t ch = strUid[i];
            if (ch != L'.' && !IsNameCharacter(ch))
                return false;
            if (ch != L'.')
                bOnlyDots = false;
        }
        return !bOnlyDots;   // also false for the empty id
    }
};
