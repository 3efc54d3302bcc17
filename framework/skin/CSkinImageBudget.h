#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include <memory>
#include <string>
#include <unordered_map>

// What the images of one skin package may decode to together, with every copy of them that
// controls keep: many images each within its own bound still add up, and so do the copies
// one image is kept in. Each file is charged once, with what it was admitted as, and is
// admitted the same way each time it is read again; a kept copy is charged while it lives.
// User-interface thread only.
class DUIKIT_API CSkinImageBudget
{
    struct Ledger
    {
        unsigned long long nPixels { 0 };
    };

public:
    // 16 million pixels (64 MB decoded) in all. The shipped program is 32-bit without a large
    // address space: 2 GB, which its own modules, the quote module's data, the heaps and the
    // DLLs' images share, and in which a picture must find one free run of address space at
    // its size (twice, while it is decoded and converted). The real skin packages decode to
    // about 0.2 million pixels (0.8 MB) together; 16 million is eighty times that, two
    // full-screen 4K backgrounds, and at most 3% of the address space.
    static constexpr unsigned long long kMaxPackagePixels = 16ull * 1024 * 1024;
    // Frames of animations in all: eight animations at the bound of one; a skin has a few
    // spinners of tens of frames.
    static constexpr int kMaxPackageFrames = 2048;

    struct Allowance
    {
        unsigned long long nPixels;
        int nFrames;
    };

    // A copy charged against the package while it is held; it is given back when the holder
    // lets it go (after the package is read anew, to nothing: the new reading starts afresh).
    class DUIKIT_API CopyCharge
    {
    public:
        CopyCharge() = default;
        ~CopyCharge() { Release(); }
        CopyCharge(CopyCharge&& other) noexcept;
        CopyCharge& operator=(CopyCharge&& other) noexcept;
        CopyCharge(const CopyCharge&) = delete;
        CopyCharge& operator=(const CopyCharge&) = delete;

        unsigned long long GetPixels() const { return m_nPixels; }
        void Release();

    private:
        friend class CSkinImageBudget;
        std::weak_ptr<Ledger> m_pLedger;
        unsigned long long m_nPixels { 0 };
    };

    // attributes
    // What the file may decode to: what it was charged before, else what is left, at most
    // the bounds of one image.
    Allowance AllowanceFor(const CString& strFile) const;
    // What the files and the kept copies hold now, and what is left of the package's bound.
    unsigned long long GetChargedPixels() const { return m_pLedger->nPixels; }
    unsigned long long GetRemainingPixels() const { return kMaxPackagePixels - m_pLedger->nPixels; }

    // operations
    // Charges what the file decodes to, the first time it is admitted.
    void Charge(const CString& strFile, unsigned long long nPixels, int nFrames);
    // Charges a copy of nPixels into charge (what it held before is given back first); FALSE,
    // with nothing charged, when the copy does not fit in what is left.
    BOOL ChargeCopy(unsigned long long nPixels, CopyCharge& charge);
    void Clear();

private:
    static std::wstring KeyOf(const CString& strFile);

    std::unordered_map<std::wstring, Allowance> m_mapCharged;
    std::shared_ptr<Ledger> m_pLedger { std::make_shared<Ledger>() };
    int m_nFrames { 0 };
};
