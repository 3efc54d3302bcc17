/*
 * Build pairs each name with its place in the caller's list, sorts the pairs by wcscmp and drops
 * later duplicates; Find then binary-searches that order.
 */
#include "framework/objects/DuiAttributeTable.h"
#include <algorithm>
#include <cstdlib>
#include <cwchar>

namespace {

// Compares an entry with a bare string by the same wcscmp order Build sorts with, so lower_bound
// searches the sorted vector correctly.
bool NameLess(const std::pair<CString, int>& entry, LPCWSTR lpszName)
{
    return std::wcscmp(entry.first.GetString(), lpszName) < 0;
}

} // namespace

int DuiAttributeIndex::ReadDecimal(LPCWSTR lpszValue)
{
    // A null value reads 0.
    return lpszValue ? _wtoi(lpszValue) : 0;
}

void DuiAttributeIndex::Build(const std::vector<LPCWSTR>& vecNames)
{
    m_vecSorted.clear();
    m_vecSorted.reserve(vecNames.size());
    for (size_t i = 0; i < vecNames.size(); ++i)
        m_vecSorted.emplace_back(CString(vecNames[i]), static_cast<int>(i));
    // Stable, so that of a name given twice the first one stays in front and is the one found.
    std::stable_sort(m_vecSorted.begin(), m_vecSorted.end(),
        [](const std::pair<CString, int>& a, const std::pair<CString, int>& b) {
            return std::wcscmp(a.first.GetString(), b.first.GetString()) < 0;
        });
    // std::unique keeps the first of each run of equal names, the lowest position after the stable
    // sort: names {b, a, b} become (a,1), (b,0).
    m_vecSorted.erase(std::unique(m_vecSorted.begin(), m_vecSorted.end(),
                          [](const std::pair<CString, int>& a, const std::pair<CString, int>& b) {
                              return a.first == b.first;
                          }),
        m_vecSorted.end());
}

int DuiAttributeIndex::Find(LPCWSTR lpszName) const
{
    if (!lpszName)
        return -1;
    // lower_bound gives the first entry not below the name; it is a hit only when its name
    // compares equal.
    auto it = std::lower_bound(m_vecSorted.begin(), m_vecSorted.end(), lpszName, NameLess);
    if (it == m_vecSorted.end() || std::wcscmp(it->first.GetString(), lpszName) != 0)
        return -1;
    return it->second;
}
