#include "framework/skin/CSkinImageBudget.h"
#include "framework/skin/CImageBounds.h"
#include <algorithm>

// attributes

CSkinImageBudget::Allowance CSkinImageBudget::AllowanceFor(const CString& strFile) const
{
    const auto it = m_mapCharged.find(KeyOf(strFile));
    if (it != m_mapCharged.end())
        return it->second;
    Allowance allowance;
    allowance.nPixels = std::min(CImageBounds::kMaxImagePixels, kMaxPackagePixels - m_nPixels);
    // A still picture is one frame and always fits; the frame budget is the animations'.
    allowance.nFrames = std::max(1, std::min(CImageBounds::kMaxImageFrames, kMaxPackageFrames - m_nFrames));
    return allowance;
}

// operations

void CSkinImageBudget::Charge(const CString& strFile, unsigned long long nPixels, int nFrames)
{
    Allowance& charged = m_mapCharged[KeyOf(strFile)];
    if (charged.nFrames > 0)
        return;
    charged.nPixels = nPixels;
    charged.nFrames = nFrames;
    m_nPixels = std::min(kMaxPackagePixels, m_nPixels + nPixels);
    if (nFrames > 1)
        m_nFrames = std::min(kMaxPackageFrames, m_nFrames + nFrames);
}

void CSkinImageBudget::Clear()
{
    m_mapCharged.clear();
    m_nPixels = 0;
    m_nFrames = 0;
}

std::wstring CSkinImageBudget::KeyOf(const CString& strFile)
{
    // One file by any spelling the package accepts: either case, either slash.
    std::wstring strKey(strFile.GetString(), static_cast<size_t>(strFile.GetLength()));
    CStringTraits<wchar_t>::MakeLower(&strKey[0], static_cast<int>(strKey.size()));
    std::replace(strKey.begin(), strKey.end(), L'/', L'\\');
    return strKey;
}
