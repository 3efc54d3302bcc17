#pragma once
// The quote module's saved layout of one account, kept as "<uid>_layout.json" in the
// program's "USER\SCR" folder: which arrangement the full layout panel shows, and what the
// panes of each arrangement the account has used held (their tabs). A file is replaced
// whole; a file that is not the expected JSON is refused.
#include "platform/CStringT.h"
#include <map>
#include <string>

class CLayoutStore
{
public:
    // The saved record: the panel's name, the arrangement file it last loaded, and per
    // arrangement the JSON text of its panes (an array, as CSplitPanes writes it).
    struct Layout
    {
        CStringW strPanel;
        CStringW strSplitXml;
        std::map<std::wstring, std::string> arrangements;
    };

    // construction: the program folder, with or without a trailing backslash
    explicit CLayoutStore(const CStringW& strProgramFolder);

    // The file of the account; empty for an id that is not its own file name
    // (CAccountFileName), which is refused rather than changed, so two accounts can never
    // share a file.
    CStringW LayoutFile(const CStringW& strUid) const;
    const CStringW& GetFolder() const { return m_strFolder; }

    bool Save(const CStringW& strUid, const Layout& layout) const;
    bool Load(const CStringW& strUid, Layout& layout) const;

private:
    // state
    CStringW m_strFolder;   // with a trailing backslash
};
