#include "framework/skin/CSkinImageBudget.h"
#include "framework/skin/CImageBounds.h"
#include <algorithm>
#include <utility>

// CSkinImageBudget::CopyCharge

CSkinImageBudget::CopyCharge::CopyCharge(CopyCharge&& other) noexcept
    : m_pLedger(std::move(other.m_pLedger)), m_nPixels(other.m_nPixels)
{
    other.m_nPixels = 0;
}

CSkinImageBudget::CopyCharge& CSkinImageBudget::CopyCharge::operator=(CopyCharge&& other) noexcept
{
    if (this != &other) {
        Release();
        m_pLedger = std::move(other.m_pLedger);
        m_nPixels = other.m_nPixels;
        other.m_nPixels = 0;
    }
    return *this;
}

void CSkinImageBudget::CopyCharge::Release()
{
    if (const std::shared_ptr<Ledger> pLedger = m_pLedger.lock())
        pLedger->nPixels -= std::min(pLedger->nPixels, m_nPixels);
    m_pLedger.reset();
    m_nPixels = 0;
}

// attributes

CSkinImageBudget::Allowance CSkinImageBudget::AllowanceFor(const CString& strFile) const
{
    const auto it = m_mapCharged.find(KeyOf(strFile));
    if (it != m_mapCharged.end())
        return it->second;
    Allowance allowance;
    allowance.nPixels = std::min(CImageBounds::kMaxImagePixels, GetRemainingPixels());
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
    m_pLedger->nPixels = std::min(kMaxPackagePixels, m_pLedger->nPixels + nPixels);
    if (nFrames > 1)
        m_nFrames = std::min(kMaxPackageFrames, m_nFrames + nFrames);
}

BOOL CSkinImageBudget::ChargeCopy(unsigned long long nPixels, CopyCharge& charge)
{
    charge.Release();
    if (nPixels > GetRemainingPixels())
        return FALSE;
    m_pLedger->nPixels += nPixels;
    charge.m_pLedger = m_pLedger;
    charge.m_nPixels = nPixels;
    return TRUE;
}

void CSkinImageBudget::Clear()
{
    m_mapCharged.clear();
    // Copies charged before are given back to the ledger they were charged in, not this one.
    m_pLedger = std::make_shared<Ledger>();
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
