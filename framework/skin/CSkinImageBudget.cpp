/*
 * Keeps one shared Ledger of the package's pixels, animation frames and inflated bytes. CopyCharge
 * and InflateCharge hold it weakly and give back exactly what they were charged when released or
 * destroyed. Decodes are recorded by a normalized key, so asking for the same decode again charges
 * nothing. Clear puts a fresh Ledger in place; the old one is freed, so earlier charges find it
 * gone and give nothing back. Refusals record what was left when they were made, which IsRefused
 * later compares against.
 */
#include "framework/skin/CSkinImageBudget.h"
#include "framework/skin/CImageBounds.h"
#include <algorithm>
#include <new>
#include <utility>

// CSkinImageBudget::CopyCharge

CSkinImageBudget::CopyCharge::CopyCharge(CopyCharge&& other) noexcept
    : m_pLedger(std::move(other.m_pLedger)), m_nPixels(other.m_nPixels), m_nFrames(other.m_nFrames)
{
    // Emptied so that the source's destructor gives back nothing; its weak pointer was already
    // moved out.
    other.m_nPixels = 0;
    other.m_nFrames = 0;
}

CSkinImageBudget::CopyCharge& CSkinImageBudget::CopyCharge::operator=(CopyCharge&& other) noexcept
{
    if (this != &other) {
        // Whatever this object held is given back before it takes over the other's charge.
        Release();
        m_pLedger = std::move(other.m_pLedger);
        m_nPixels = other.m_nPixels;
        m_nFrames = other.m_nFrames;
        other.m_nPixels = 0;
        other.m_nFrames = 0;
    }
    return *this;
}

void CSkinImageBudget::CopyCharge::Release()
{
    // The lock fails once Clear has replaced the ledger, and then nothing is subtracted.
    if (const std::shared_ptr<Ledger> pLedger = m_pLedger.lock()) {
        // Clamped so the unsigned count cannot wrap: a ledger of 100 pixels releasing a charge of
        // 150 ends at 0.
        pLedger->nPixels -= std::min(pLedger->nPixels, m_nPixels);
        pLedger->nFrames -= std::min(pLedger->nFrames, m_nFrames);
    }
    m_pLedger.reset();
    m_nPixels = 0;
    m_nFrames = 0;
}

// CSkinImageBudget::InflateCharge

CSkinImageBudget::InflateCharge::InflateCharge(InflateCharge&& other) noexcept
    : m_pLedger(std::move(other.m_pLedger)), m_nBytes(other.m_nBytes)
{
    other.m_nBytes = 0;
}

CSkinImageBudget::InflateCharge& CSkinImageBudget::InflateCharge::operator=(InflateCharge&& other) noexcept
{
    if (this != &other) {
        Release();
        m_pLedger = std::move(other.m_pLedger);
        m_nBytes = other.m_nBytes;
        other.m_nBytes = 0;
    }
    return *this;
}

void CSkinImageBudget::InflateCharge::Release()
{
    if (const std::shared_ptr<Ledger> pLedger = m_pLedger.lock())
        pLedger->nInflated -= std::min(pLedger->nInflated, m_nBytes);
    m_pLedger.reset();
    m_nBytes = 0;
}

// attributes

BOOL CSkinImageBudget::IsRefused(const CString& strFile)
{
    if (m_mapRefusals.empty())
        return FALSE;
    const auto it = m_mapRefusals.find(KeyOf(strFile));
    if (it == m_mapRefusals.end())
        return FALSE;
    const Refusal& refusal = it->second;
    if (refusal.why == Refused::ByItself)
        return TRUE;
    // The refusal stands only while nothing it was refused for has grown. Refused for room with
    // 1,000 pixels left and 1,000 left now, it stands; with 5,000 left it is erased and the file
    // is tried again.
    const bool bNoMoreRoom = refusal.why == Refused::ForInflate
        ? GetRemainingInflateBytes() <= refusal.nInflateLeft
        : (GetRemainingPixels() <= refusal.left.nPixels && kMaxPackageFrames - m_pLedger->nFrames <= refusal.left.nFrames);
    if (bNoMoreRoom)
        return TRUE;
    m_mapRefusals.erase(it);
    return FALSE;
}

CSkinImageBudget::Allowance CSkinImageBudget::AllowanceFor() const
{
    Allowance allowance;
    allowance.nPixels = std::min(CImageBounds::kMaxImagePixels, GetRemainingPixels());
    // A still picture is one frame and always fits; the frame budget is the animations'.
    allowance.nFrames = std::max(1, std::min(CImageBounds::kMaxImageFrames, kMaxPackageFrames - m_pLedger->nFrames));
    return allowance;
}

// operations

void CSkinImageBudget::RememberRefusal(const CString& strFile, Refused why)
{
    m_mapRefusals[KeyOf(strFile)] = Refusal { why,
        Allowance { GetRemainingPixels(), kMaxPackageFrames - m_pLedger->nFrames }, GetRemainingInflateBytes() };
}

BOOL CSkinImageBudget::ChargeDecode(const CString& strKey, unsigned long long nPixels, int nFrames)
{
    const std::wstring strCharged = KeyOf(strKey);
    if (m_mapCharged.count(strCharged))
        return TRUE;
    // Only animations, more than one frame, count against the frame budget. The map keeps nFrames
    // as given, which ReleaseDecode checks the same way.
    const int nAnimationFrames = nFrames > 1 ? nFrames : 0;
    if (nPixels > GetRemainingPixels() || nAnimationFrames > kMaxPackageFrames - m_pLedger->nFrames)
        return FALSE;
    // Admit runs before the map or the ledger changes, so a failure it throws leaves nothing
    // charged.
    Admit();
    m_mapCharged.emplace(strCharged, Allowance { nPixels, nFrames });
    m_pLedger->nPixels += nPixels;
    m_pLedger->nFrames += nAnimationFrames;
    return TRUE;
}

void CSkinImageBudget::ReleaseDecode(const CString& strKey)
{
    const auto it = m_mapCharged.find(KeyOf(strKey));
    if (it == m_mapCharged.end())
        return;
    m_pLedger->nPixels -= std::min(m_pLedger->nPixels, it->second.nPixels);
    if (it->second.nFrames > 1)
        m_pLedger->nFrames -= std::min(m_pLedger->nFrames, it->second.nFrames);
    m_mapCharged.erase(it);
}

BOOL CSkinImageBudget::ChargeInflate(unsigned long long nBytes, InflateCharge& charge)
{
    charge.Release();
    if (nBytes > GetRemainingInflateBytes())
        return FALSE;
    m_pLedger->nInflated += nBytes;
    // Held weakly, so a later Clear leaves this charge with nothing to give back.
    charge.m_pLedger = m_pLedger;
    charge.m_nBytes = nBytes;
    return TRUE;
}

void CSkinImageBudget::KeepInflate(InflateCharge& charge, unsigned long long nWalked)
{
    // The read's bytes stay charged, to the ledger of this reading of the package.
    m_pLedger->nInflated += nWalked;
    // Detached without Release, so the bytes ChargeInflate added stay in the ledger for good
    // beside the walk's.
    charge.m_pLedger.reset();
    charge.m_nBytes = 0;
}

BOOL CSkinImageBudget::ChargeCopy(unsigned long long nPixels, CopyCharge& charge, int nFrames)
{
    charge.Release();
    const int nAnimationFrames = nFrames > 1 ? nFrames : 0;
    if (nPixels > GetRemainingPixels() || nAnimationFrames > kMaxPackageFrames - m_pLedger->nFrames)
        return FALSE;
    Admit();
    m_pLedger->nPixels += nPixels;
    m_pLedger->nFrames += nAnimationFrames;
    charge.m_pLedger = m_pLedger;
    charge.m_nPixels = nPixels;
    charge.m_nFrames = nAnimationFrames;
    return TRUE;
}

void CSkinImageBudget::Clear()
{
    m_mapCharged.clear();
    m_mapRefusals.clear();
    // Copies charged before are given back to the ledger they were charged in, not this one.
    m_pLedger = std::make_shared<Ledger>();
}

void CSkinImageBudget::Admit()
{
    if (m_nChargesBeforeFailure < 0)
        return;
    // Post-decrement: a count of 0 fails this call, and a count of 2 fails the third. It ends at
    // -1, so it fails only once.
    if (m_nChargesBeforeFailure-- == 0)
        throw std::bad_alloc();
}

std::wstring CSkinImageBudget::KeyOf(const CString& strFile)
{
    std::wstring strKey(strFile.GetString(), static_cast<size_t>(strFile.GetLength()));
    CStringTraits<wchar_t>::MakeLower(&strKey[0], static_cast<int>(strKey.size()));
    // Lower case and backslashes make "Img/A.png" and "img\a.png" the same key.
    std::replace(strKey.begin(), strKey.end(), L'/', L'\\');
    return strKey;
}
