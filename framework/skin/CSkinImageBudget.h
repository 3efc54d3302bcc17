#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>

// The one ledger of what a skin package holds: what its images decode to, every copy of
// them that is kept (a decode per file and colour management, the frames of an animation,
// the bands and faces controls keep) and the archive members kept in memory, each charged
// before it is allocated and given back when it is gone or never came to be. Many images
// each within its own bound still add up, and so do the copies one image is kept in. A
// decode is charged once under its key and admitted the same way each time it is asked for
// again; a kept copy is charged while it lives. Members are charged at a pixel for four
// bytes. Beside the pixels, the ledger bounds the package's inflate work in progress: a
// member inflated is charged by its declared size, before it is, for as long as its bytes
// are held (a kept member while it is kept, a read while the read lasts), and a walk checks
// its image data within what is left. Only a file refused for what it is stays charged with
// what it took to find that out: its verdict is kept instead of its bytes, and it is never
// read again. User-interface thread only.
class DUIKIT_API CSkinImageBudget
{
    struct Ledger
    {
        unsigned long long nPixels { 0 };
        int nFrames { 0 };                 // of animations
        unsigned long long nInflated { 0 };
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
    // Bytes inflated and held at once, members and the image data their walks check, with
    // what the files refused for themselves took: one walk of a picture at the bound of what
    // the package may decode (16 million pixels of 16-bit colour and alpha, 128 MB) and as
    // much again of members, 32 at the bound of one. A real package holds a few megabytes
    // inflated; this stays within a second on the shipped program.
    static constexpr unsigned long long kMaxPackageInflateBytes = 256ull * 1024 * 1024;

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
        int m_nFrames { 0 };
    };

    // Inflated bytes charged against the package while they are held; given back when the
    // holder lets them go (after the package is read anew, to nothing).
    class DUIKIT_API InflateCharge
    {
    public:
        InflateCharge() = default;
        ~InflateCharge() { Release(); }
        InflateCharge(InflateCharge&& other) noexcept;
        InflateCharge& operator=(InflateCharge&& other) noexcept;
        InflateCharge(const InflateCharge&) = delete;
        InflateCharge& operator=(const InflateCharge&) = delete;

        unsigned long long GetBytes() const { return m_nBytes; }
        void Release();

    private:
        friend class CSkinImageBudget;
        std::weak_ptr<Ledger> m_pLedger;
        unsigned long long m_nBytes { 0 };
    };

    // Why a file was refused, which says how long the refusal stands.
    enum class Refused
    {
        ByItself,     // its bytes, or what it decodes to: for good
        ForRoom,      // the pixels or frames left: until the ledger has more of them
        ForInflate,   // the inflate work left: until more of it is given back
    };

    // attributes
    // Whether a file refused before stays refused: always when the file itself was refused,
    // else while the ledger has no more of what it was refused for than when it was refused.
    // A refusal for the ledger's room is forgotten once it has more.
    BOOL IsRefused(const CString& strFile);
    // What a file read for the first time may decode to: what is left, at most the bounds
    // of one image.
    Allowance AllowanceFor() const;
    // What the files and the kept copies hold now, and what is left of the package's bound.
    unsigned long long GetChargedPixels() const { return m_pLedger->nPixels; }
    unsigned long long GetRemainingPixels() const { return kMaxPackagePixels - m_pLedger->nPixels; }
    // What is inflated and held now: kept members, reads in progress, files refused for good.
    unsigned long long GetInflatedBytes() const { return m_pLedger->nInflated; }
    unsigned long long GetRemainingInflateBytes() const
    {
        return kMaxPackageInflateBytes - std::min(m_pLedger->nInflated, kMaxPackageInflateBytes);
    }

    // operations
    // Remembers that a file was refused, and what the ledger has left now of what it was
    // refused for: what the file's own work charged must be given back first. Only the verdict
    // is kept: every later read of the file pays nothing.
    void RememberRefusal(const CString& strFile, Refused why);
    // Charges a decode kept under the key (a file and how it is decoded) the first time;
    // TRUE at once when it was charged before. FALSE, with nothing charged, when it does not
    // fit in what is left.
    BOOL ChargeDecode(const CString& strKey, unsigned long long nPixels, int nFrames);
    // Gives back the decode charged under the key: it failed, or it could not be kept.
    void ReleaseDecode(const CString& strKey);
    // Charges a copy of nPixels into charge (what it held before is given back first), with
    // the frames of an animation it holds; FALSE, with nothing charged, when the copy does not
    // fit in what is left.
    BOOL ChargeCopy(unsigned long long nPixels, CopyCharge& charge, int nFrames = 0);
    // Gives back a copy's charge: the copy is gone, or could not be made.
    static void ReleaseCopy(CopyCharge& charge) { charge.Release(); }
    // Charges the inflating of nBytes into charge (what it held before is given back first),
    // before it is done; FALSE, with nothing charged, when it does not fit in what is left of
    // the package's inflate work.
    BOOL ChargeInflate(unsigned long long nBytes, InflateCharge& charge);
    // Keeps the read's charge for good, with nWalked bytes its walk inflated: the file was
    // refused for what it is, and its verdict stands for the work it took.
    void KeepInflate(InflateCharge& charge, unsigned long long nWalked);
    void Clear();
    // For tests of the refusal: the allocation charged after nCharges more charges fails as
    // if memory ran out (std::bad_alloc), once; a negative count fails none.
    void FailAllocationAfter(int nCharges) { m_nChargesBeforeFailure = nCharges; }

    // One file by any spelling the package accepts: either case, either slash.
    static std::wstring KeyOf(const CString& strFile);

private:
    // Throws std::bad_alloc when a failure was asked for and its turn has come.
    void Admit();

    // A refusal remembered: for good, or for what was left when it was made.
    struct Refusal
    {
        Refused why;
        Allowance left;
        unsigned long long nInflateLeft;
    };

    std::unordered_map<std::wstring, Allowance> m_mapCharged;
    std::unordered_map<std::wstring, Refusal> m_mapRefusals;
    std::shared_ptr<Ledger> m_pLedger { std::make_shared<Ledger>() };
    int m_nChargesBeforeFailure { -1 };
};
