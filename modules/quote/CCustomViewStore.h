#pragma once
// The account's custom views: up to five saved arrangements with what their panes held,
// each in "<uid>_custom_<n>.json" in the program's "USER\SCR" folder, an object with the
// arrangement ("splitXml") and its panes ("panes", as CSplitPanes writes them). A file is
// replaced whole; a file that is not of that form is refused.
#include "modules/common/CAccountFileName.h"
#include "platform/CStringT.h"
#include <string>

class CCustomViewStore
{
public:
    static const int kFirstSlot = CAccountFileName::FirstCustomView;
    static const int kLastSlot = CAccountFileName::LastCustomView;

    struct View
    {
        CStringW strSplitXml;
        std::string strPanes;   // JSON text of an array
    };

    // construction: the program folder, with or without a trailing backslash
    explicit CCustomViewStore(const CStringW& strProgramFolder);

    // The file of a slot; empty for an account id that is not its own file name, or a slot
    // outside 1-5.
    CStringW ViewFile(const CStringW& strUid, int nSlot) const;

    bool Save(const CStringW& strUid, int nSlot, const View& view) const;
    bool Load(const CStringW& strUid, int nSlot, View& view) const;

private:
    // state
    CStringW m_strFolder;   // with a trailing backslash
};
