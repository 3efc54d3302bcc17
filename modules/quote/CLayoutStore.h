#pragma once
// The quote module's saved layout of one account: which arrangement the full layout
// panel shows, kept as "<uid>_layout.json" in the program's "USER\SCR" folder. A file is
// replaced whole (written beside it, then moved over it), so a crash never leaves half a
// layout; a file that is not the expected JSON is refused.
#include "platform/CStringT.h"

class CLayoutStore
{
public:
    // The saved record: the panel's name and the arrangement file it last loaded.
    struct Layout
    {
        CStringW strPanel;
        CStringW strSplitXml;
    };

    // construction: the program folder, with or without a trailing backslash
    explicit CLayoutStore(const CStringW& strProgramFolder);

    // An account id names a file: letters, digits, '-', '_' and '.', at most 64 of them,
    // and never only dots. Anything else is refused rather than changed, so two accounts
    // can never share a file.
    static bool IsSafeAccountId(const CStringW& strUid);

    // The file of the account; empty for an id that is not safe.
    CStringW LayoutFile(const CStringW& strUid) const;

    bool Save(const CStringW& strUid, const Layout& layout) const;
    bool Load(const CStringW& strUid, Layout& layout) const;

private:
    bool CreateFolders() const;

    // state
    CStringW m_strFolder;   // with a trailing backslash
};
