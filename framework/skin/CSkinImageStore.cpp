#include "framework/skin/CSkinImageStore.h"
#include "framework/skin/CGifFrameSplitter.h"
#include "framework/skin/CImageBounds.h"
#include "framework/skin/DuiImageLoad.h"
#include <algorithm>
#include <utility>

// construction

CSkinImageStore::CSkinImageStore(CSkinImageBudget& budget, FileReader readFile, ErrorLog logError)
    : m_budget(budget)
    , m_readFile(std::move(readFile))
    , m_logError(std::move(logError))
{
}

template <typename... Args>
void CSkinImageStore::LogError(LPCTSTR lpszFormat, const Args&... args)
{
    CString strMessage;
    strMessage.Format(lpszFormat, args...);
    m_logError(strMessage);
}

void CSkinImageStore::Clear()
{
    // Images handed out keep their own pixels.
    m_faces.Clear();
    m_images.Clear();
    m_mapAnimations.clear();
}

BOOL CSkinImageStore::LoadImageBytes(const CString& strFile, std::vector<BYTE>& buffer)
{
    std::shared_ptr<const CImageBounds> pBounds;
    // The bytes are the caller's once handed over: the read's inflating ends here.
    CSkinImageBudget::InflateCharge charge;
    const BOOL bRead = RefuseOnNoMemory(strFile, [&] { return ReadImageBytes(strFile, buffer, pBounds, charge); });
    if (!bRead)
        std::vector<BYTE>().swap(buffer);
    return bRead;
}

BOOL CSkinImageStore::ReadImageBytes(const CString& strFile, std::vector<BYTE>& buffer,
    std::shared_ptr<const CImageBounds>& pBounds, CSkinImageBudget::InflateCharge& charge)
{
    buffer.clear();
    pBounds.reset();
    // A file refused is not read again while its refusal stands: every control naming it
    // would pay the read and the walk.
    if (m_budget.IsRefused(strFile))
        return FALSE;
    BOOL bPastInflate = FALSE;
    if (!m_readFile(strFile, buffer, charge, &bPastInflate) || buffer.empty()) {
        charge.Release();
        if (bPastInflate) {
            LogError(L"Skin image %s refused: past what is left of what the package may inflate", strFile.GetString());
            // Tried again once reads in progress have given back more of it.
            m_budget.RememberRefusal(strFile, CSkinImageBudget::Refused::ForInflate);
        }
        return FALSE;
    }
    // The walk's inflating is work in progress beside the read's bytes: it is let go when
    // the walk ends.
    const CSkinImageBudget::Allowance allowance = m_budget.AllowanceFor();
    pBounds = std::make_shared<const CImageBounds>(buffer.data(), buffer.size(), allowance.nPixels, allowance.nFrames,
        std::min(CImageBounds::kMaxWalkInflateBytes, m_budget.GetRemainingInflateBytes()));
    LogImageVerdict(strFile, *pBounds);
    if (pBounds->GetVerdict() == CImageBounds::kRefused) {
        std::vector<BYTE>().swap(buffer);
        if (pBounds->IsRefusedByItself()) {
            // Never read again: what it took to refuse it stays charged in its verdict's place,
            // so that a package of many such files is refused past its inflate work.
            m_budget.KeepInflate(charge, pBounds->GetInflatedBytes());
            m_budget.RememberRefusal(strFile, CSkinImageBudget::Refused::ByItself);
        } else {
            charge.Release();
            m_budget.RememberRefusal(strFile, CSkinImageBudget::Refused::ForRoom);
        }
        return FALSE;
    }
    pBounds->KeepIn(buffer);
    return TRUE;
}

void CSkinImageStore::LogImageVerdict(const CString& strFile, const CImageBounds& bounds)
{
    if (bounds.GetVerdict() == CImageBounds::kRefused) {
        if (!bounds.GetFault().IsEmpty())
            LogError(L"Skin image %s refused: %s", strFile.GetString(), bounds.GetFault().GetString());
        else if (!bounds.IsKnown())
            LogError(L"Skin image %s refused: no size can be read from its header", strFile.GetString());
        else
            LogError(L"Skin image %s refused: %s, beyond what one image or the rest of the package may decode to",
                strFile.GetString(), bounds.Describe().GetString());
    } else if (bounds.GetVerdict() == CImageBounds::kCut) {
        LogError(L"Skin image %s cut to its first %d frames: %s", strFile.GetString(), bounds.GetFrames(),
            bounds.Describe().GetString());
    }
}

BOOL CSkinImageStore::ChargeImageDecode(const CString& strFile, LPCTSTR lpszHow, const CImageBounds& bounds)
{
    if (m_budget.ChargeDecode(strFile + L"|" + lpszHow, bounds.GetPixels(), bounds.GetFrames()))
        return TRUE;
    LogError(L"Skin image %s refused: %s, beyond what is left of what the package may decode to",
        strFile.GetString(), bounds.Describe().GetString());
    // Tried again once the ledger has more room.
    m_budget.RememberRefusal(strFile, CSkinImageBudget::Refused::ForRoom);
    return FALSE;
}

// A decode's charge, given back unless what it paid for is kept.
class CSkinImageStore::DecodeCharge
{
public:
    DecodeCharge(CSkinImageBudget& budget, const CString& strKey) : m_budget(budget), m_strKey(strKey) {}
    DecodeCharge(const DecodeCharge&) = delete;
    DecodeCharge& operator=(const DecodeCharge&) = delete;
    ~DecodeCharge() { GiveBack(); }
    void Keep() { m_bKept = true; }
    // Gives the charge back now: the decode failed.
    void GiveBack()
    {
        if (!m_bKept)
            m_budget.ReleaseDecode(m_strKey);
        m_bKept = true;
    }

private:
    CSkinImageBudget& m_budget;
    CString m_strKey;
    bool m_bKept { false };
};

void CSkinImageStore::LogImageOutOfMemory(const CString& strWhat)
{
    LogError(L"Skin image %s refused: out of memory", strWhat.GetString());
}

void CSkinImageStore::LogImageCut(const CString& strWhat, int nKept, int nFrames)
{
    LogError(L"Skin image %s cut to its first %d of %d frames: the copies kept of them would pass what the package may "
             L"keep", strWhat.GetString(), nKept, nFrames);
}

BOOL CSkinImageStore::ChargeImageCopy(const CString& strWhat, unsigned long long nPixels,
    CSkinImageBudget::CopyCharge& charge)
{
    if (m_budget.ChargeCopy(nPixels, charge))
        return TRUE;
    const auto asUint = [](unsigned long long n) { return static_cast<unsigned>(std::min(n, 0xFFFFFFFFull)); };
    LogError(L"Skin image %s: a copy of %u pixels refused, beyond the %u pixels left of what the package may keep",
        strWhat.GetString(), asUint(nPixels), asUint(m_budget.GetRemainingPixels()));
    return FALSE;
}

std::shared_ptr<Gdiplus::Image> CSkinImageStore::ShareImageFile(const CString& strFile, BOOL bUseIcm)
{
    std::unique_ptr<Gdiplus::Image> pUnkept;
    if (std::shared_ptr<Gdiplus::Image> pKept = FindOrDecodeImage(strFile, bUseIcm, pUnkept))
        return pKept;
    return std::shared_ptr<Gdiplus::Image>(pUnkept.release());
}

BOOL CSkinImageStore::LoadImageFile(const CString& strFile, BOOL bUseIcm, Gdiplus::Image*& pImage)
{
    std::unique_ptr<Gdiplus::Image> pUnkept;
    std::shared_ptr<Gdiplus::Image> pKept = FindOrDecodeImage(strFile, bUseIcm, pUnkept);
    // The caller owns what it gets: a view of the kept picture's pixels, not a copy of them.
    pImage = pKept ? CSkinImageCache::NewView(pKept) : pUnkept.release();
    return pImage != nullptr;
}

std::shared_ptr<Gdiplus::Image> CSkinImageStore::FindOrDecodeImage(const CString& strFile, BOOL bUseIcm,
    std::unique_ptr<Gdiplus::Image>& pUnkept)
{
    // A picture read before is served without going to the disk or the archive again.
    if (std::shared_ptr<Gdiplus::Image> pKept = m_images.Find(strFile, bUseIcm))
        return pKept;
    return RefuseOnNoMemory(strFile, [&] { return DecodeImage(strFile, bUseIcm, pUnkept); });
}

std::shared_ptr<Gdiplus::Image> CSkinImageStore::DecodeImage(const CString& strFile, BOOL bUseIcm,
    std::unique_ptr<Gdiplus::Image>& pUnkept)
{
    std::vector<BYTE> buffer;
    std::shared_ptr<const CImageBounds> pBounds;
    CSkinImageBudget::InflateCharge charge;
    if (!ReadImageBytes(strFile, buffer, pBounds, charge))
        return nullptr;
    return DecodeWalked(strFile, bUseIcm, buffer, *pBounds, pUnkept);
}

std::shared_ptr<Gdiplus::Image> CSkinImageStore::DecodeWalked(const CString& strFile, BOOL bUseIcm,
    std::vector<BYTE>& buffer, const CImageBounds& bounds, std::unique_ptr<Gdiplus::Image>& pUnkept)
{
    const LPCTSTR lpszHow = bUseIcm ? L"icm" : L"";
    if (!ChargeImageDecode(strFile, lpszHow, bounds))
        return nullptr;
    DecodeCharge charge(m_budget, strFile + L"|" + lpszHow);
    Gdiplus::Image* pDecoded = nullptr;
    ++m_nDecodes;
    // The decoder's own failure leaves the control without its picture, as a refusal does:
    // for good when the bytes do not decode, until the ledger has more room when memory ran
    // out.
    const bool bFailed = m_nDecodesBeforeFailure >= 0 && m_nDecodesBeforeFailure-- == 0;
    const Gdiplus::Status status = bFailed ? Gdiplus::OutOfMemory
        : LoadImageFromKeptBytes(buffer.data(), static_cast<DWORD>(buffer.size()), bUseIcm, pDecoded);
    std::vector<BYTE>().swap(buffer);
    if (status != Gdiplus::Ok) {
        LogError(L"Skin image %s could not be decoded", strFile.GetString());
        // The room the refusal waits for is the room the ledger has without this decode: held
        // still, the next read would find more and decode again for nothing.
        charge.GiveBack();
        m_budget.RememberRefusal(strFile, status != Gdiplus::OutOfMemory ? CSkinImageBudget::Refused::ByItself
                                                                          : CSkinImageBudget::Refused::ForRoom);
        return nullptr;
    }
    pUnkept.reset(pDecoded);
    std::shared_ptr<Gdiplus::Image> pKept = m_images.Keep(strFile, bUseIcm, pUnkept);
    if (!pKept) {
        // Not kept, it would be decoded again, uncharged, for every control: it is let go.
        pUnkept.reset();
        LogImageOutOfMemory(strFile);
        return nullptr;
    }
    charge.Keep();
    return pKept;
}

BOOL CSkinImageStore::ShareGifFrames(const CString& strFile, BOOL bUseIcm, std::shared_ptr<const CGifFrameSet>& pFrames)
{
    pFrames.reset();
    const auto it = m_mapAnimations.find(CSkinImageBudget::KeyOf(strFile + (bUseIcm ? L"|icm" : L"|")));
    if (it != m_mapAnimations.end()) {
        pFrames = it->second.pFrames.lock();
        if (pFrames || it->second.bStill)
            return TRUE;
    }
    return RefuseOnNoMemory(strFile, [&] { return SplitGifFrames(strFile, bUseIcm, pFrames); });
}

BOOL CSkinImageStore::SplitGifFrames(const CString& strFile, BOOL bUseIcm, std::shared_ptr<const CGifFrameSet>& pFrames)
{
    std::vector<BYTE> data;
    std::shared_ptr<const CImageBounds> pBounds;
    CSkinImageBudget::InflateCharge read;
    if (!ReadImageBytes(strFile, data, pBounds, read))
        return FALSE;
    const bool bGif = data.size() >= 3 && data[0] == 'G' && data[1] == 'I' && data[2] == 'F';
    const int nCounted = bGif ? CGifFrameSplitter(data.data(), data.size()).CountFrames() : 1;
    if (nCounted == 0)
        return FALSE;
    SharedAnimation& shared = m_mapAnimations[CSkinImageBudget::KeyOf(strFile + (bUseIcm ? L"|icm" : L"|"))];
    shared.bStill = nCounted == 1;
    if (shared.bStill) {
        // A still picture, which the caller shows as its image: decoded and kept now, from the
        // bytes just read, so that it is not read and inflated a second time.
        if (!m_images.Find(strFile, bUseIcm)) {
            std::unique_ptr<Gdiplus::Image> pUnkept;
            DecodeWalked(strFile, bUseIcm, data, *pBounds, pUnkept);
        }
        return TRUE;
    }
    // The frames hold their charge: it is given back when the last animation lets them go.
    struct ChargedFrames
    {
        ChargedFrames(const std::vector<BYTE>& data, BOOL bUseIcm) : frames(data.data(), data.size(), bUseIcm) {}
        CGifFrameSet frames;
        CSkinImageBudget::CopyCharge charge;
    };
    CSkinImageBudget::CopyCharge charge;
    if (!m_budget.ChargeCopy(pBounds->GetPixels(), charge, pBounds->GetFrames())) {
        LogError(L"Skin image %s refused: %s, beyond what is left of what the package may decode to",
            strFile.GetString(), pBounds->Describe().GetString());
        // Tried again once the ledger has more room.
        m_budget.RememberRefusal(strFile, CSkinImageBudget::Refused::ForRoom);
        return FALSE;
    }
    ++m_nDecodes;
    const std::shared_ptr<ChargedFrames> pSplit = std::make_shared<ChargedFrames>(data, bUseIcm);
    pSplit->charge = std::move(charge);
    if (pSplit->frames.GetFrames().empty())
        return FALSE;
    pFrames = std::shared_ptr<const CGifFrameSet>(pSplit, &pSplit->frames);
    shared.pFrames = pFrames;
    return TRUE;
}
