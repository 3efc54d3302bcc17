#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include <string>
#include <unordered_map>

// What the images of one skin package may decode to together: many images each within its
// own bound still add up. Each file is charged once, with what it was admitted as, and is
// admitted the same way each time it is read again. User-interface thread only.
class DUIKIT_API CSkinImageBudget
{
public:
    // 128 million pixels (512 MB decoded) in all: a skin's images together are tens of
    // millions at most, most of them icons.
    static constexpr unsigned long long kMaxPackagePixels = 128ull * 1024 * 1024;
    // Frames of animations in all: eight animations at the bound of one; a skin has a few
    // spinners of tens of frames.
    static constexpr int kMaxPackageFrames = 2048;

    struct Allowance
    {
        unsigned long long nPixels;
        int nFrames;
    };

    // attributes
    // What the file may decode to: what it was charged before, else what is left, at most
    // the bounds of one image.
    Allowance AllowanceFor(const CString& strFile) const;

    // operations
    // Charges what the file decodes to, the first time it is admitted.
    void Charge(const CString& strFile, unsigned long long nPixels, int nFrames);
    void Clear();

private:
    static std::wstring KeyOf(const CString& strFile);

    std::unordered_map<std::wstring, Allowance> m_mapCharged;
    unsigned long long m_nPixels { 0 };
    int m_nFrames { 0 };
};
