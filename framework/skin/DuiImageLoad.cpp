/*
 * Loads pictures for the skin. Files and resources are read whole into memory, and each byte
 * loader copies what a CImageBounds walk keeps into a global-memory COM stream and decodes it with
 * GDI+. Bitmaps and icons come from the decoded GDI+ bitmap. A picture that is already decoded but
 * is no bitmap is first drawn into a 32-bit ARGB one. LoadImageFromKeptBytes and
 * LoadImageFromStream skip the walk.
 */
#include "framework/skin/DuiImageLoad.h"
#include "framework/skin/CImageBounds.h"
#include "platform/CBitmap.h"
#include "platform/CWinApp.h"
#include <shellapi.h>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Files larger than this are no skin image; refusing them keeps a bad file from taking
// the process's memory.
const DWORD kMaxImageBytes = 256u * 1024u * 1024u;

// Owns a COM stream reference.
struct StreamRelease
{
    void operator()(IStream* pStream) const
    {
        if (pStream)
            pStream->Release();
    }
};
typedef std::unique_ptr<IStream, StreamRelease> StreamPtr;

// A stream over a movable global block of nKept bytes that write fills; the stream frees it.
template <typename Write>
StreamPtr StreamOfBlock(size_t nKept, Write write)
{
    // The block is zero-filled and handed to write while locked. It is unlocked again before the
    // stream takes it over.
    HGLOBAL hGlobal = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, nKept);
    if (!hGlobal)
        return StreamPtr();
    void* pData = ::GlobalLock(hGlobal);
    if (!pData) {
        ::GlobalFree(hGlobal);
        return StreamPtr();
    }
    write(static_cast<BYTE*>(pData));
    ::GlobalUnlock(hGlobal);
    IStream* pStream = nullptr;
    // The stream is set to free the block on its last release, so after success the block is the
    // stream's. Before that, each failure frees it here.
    if (FAILED(::CreateStreamOnHGlobal(hGlobal, TRUE, &pStream)) || !pStream) {
        ::GlobalFree(hGlobal);
        return StreamPtr();
    }
    return StreamPtr(pStream);
}

// A stream over a copy of the bytes a walk of them keeps. Every decode of bytes not walked
// yet starts here, so no decoder sees an image beyond the bounds: it is refused, or an
// animation is cut to its first frames.
StreamPtr StreamOfBytes(const BYTE* pBuffer, DWORD dwLength)
{
    // Null, empty and over-256 MiB inputs are refused before the walk. A walk that keeps nothing
    // refuses the bytes too.
    if (!pBuffer || dwLength == 0 || dwLength > kMaxImageBytes)
        return StreamPtr();
    const CImageBounds bounds(pBuffer, dwLength);
    const size_t nKept = bounds.GetKeptLength();
    if (nKept == 0)
        return StreamPtr();
    return StreamOfBlock(nKept, [&](BYTE* pTarget) { bounds.CopyKept(pBuffer, pTarget); });
}

BOOL ReadWholeFile(LPCTSTR lpszFile, std::vector<BYTE>& data)
{
    // data is empty after any failure. Empty files and files over the limit are refused before any
    // allocation, which also keeps the size within a DWORD for ReadFile.
    data.clear();
    if (!lpszFile || !*lpszFile)
        return FALSE;
    HANDLE hFile = ::CreateFileW(lpszFile, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return FALSE;
    LARGE_INTEGER size {};
    BOOL bRead = ::GetFileSizeEx(hFile, &size) && size.QuadPart > 0 && size.QuadPart <= kMaxImageBytes;
    if (bRead) {
        data.resize(static_cast<size_t>(size.QuadPart));
        DWORD dwRead = 0;
        // A short read fails the whole load, so part of a file is never decoded.
        bRead = ::ReadFile(hFile, data.data(), static_cast<DWORD>(data.size()), &dwRead, nullptr)
            && dwRead == data.size();
    }
    ::CloseHandle(hFile);
    if (!bRead)
        data.clear();
    return bRead;
}

// The bytes of a resource of the program; they stay valid while the module is loaded.
BOOL FindResourceBytes(UINT nID, LPCTSTR lpszType, const BYTE*& pData, DWORD& dwSize)
{
    pData = nullptr;
    dwSize = 0;
    HINSTANCE hInst = AfxGetResourceHandle();
    HRSRC hRes = ::FindResourceW(hInst, MAKEINTRESOURCEW(nID), lpszType);
    if (!hRes)
        return FALSE;
    HGLOBAL hData = ::LoadResource(hInst, hRes);
    dwSize = ::SizeofResource(hInst, hRes);
    // Locked resource memory needs no unlock or free. A missing handle or a zero size counts as
    // not found.
    pData = hData ? static_cast<const BYTE*>(::LockResource(hData)) : nullptr;
    return pData && dwSize > 0;
}

std::unique_ptr<Gdiplus::Bitmap> DecodeBitmap(const BYTE* pBuffer, DWORD dwLength)
{
    StreamPtr stream = StreamOfBytes(pBuffer, dwLength);
    if (!stream)
        return nullptr;
    std::unique_ptr<Gdiplus::Bitmap> pBitmap(Gdiplus::Bitmap::FromStream(stream.get(), FALSE));
    // GDI+ can return an object whose status holds the failure, so both a null pointer and a bad
    // status are checked.
    if (!pBitmap || pBitmap->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    return pBitmap;
}

// The picture as a GDI+ bitmap: itself when it is one, else drawn into one of its own.
Gdiplus::Bitmap* BitmapOf(Gdiplus::Image& image, std::unique_ptr<Gdiplus::Bitmap>& pDrawn)
{
    // A picture that is already a Bitmap is used in place: pDrawn stays empty and the result
    // points into the caller's image.
    if (Gdiplus::Bitmap* pBitmap = dynamic_cast<Gdiplus::Bitmap*>(&image))
        return pBitmap;
    // Other pictures are drawn at their own size into a new bitmap that pDrawn owns, so the
    // returned pointer is valid only while pDrawn lives.
    pDrawn.reset(new Gdiplus::Bitmap(static_cast<INT>(image.GetWidth()), static_cast<INT>(image.GetHeight()),
        PixelFormat32bppARGB));
    if (pDrawn->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    Gdiplus::Graphics graphics(pDrawn.get());
    if (graphics.DrawImage(&image, 0, 0, static_cast<INT>(image.GetWidth()), static_cast<INT>(image.GetHeight()))
        != Gdiplus::Ok)
        return nullptr;
    return pDrawn.get();
}

BOOL AttachBitmapOf(Gdiplus::Bitmap* pDecoded, CBitmap& bitmap, CSize& size)
{
    size = CSize(0, 0);
    HBITMAP hBitmap = nullptr;
    // Without a decoded picture or an HBITMAP, size stays 0 by 0 and bitmap is untouched.
    if (!pDecoded || pDecoded->GetHBITMAP(Gdiplus::Color(0xFF000000), &hBitmap) != Gdiplus::Ok || !hBitmap)
        return FALSE;
    // What the wrapper held before goes its own way: deleted when it was the wrapper's,
    // only let go when it was borrowed.
    bitmap.DeleteObject();
    bitmap.Attach(hBitmap);
    BITMAP info {};
    // If GetObjectW fails, the call still succeeds with size 0 by 0.
    if (::GetObjectW(hBitmap, sizeof(info), &info))
        size = CSize(info.bmWidth, info.bmHeight);
    return TRUE;
}

BOOL AttachDecodedBitmap(const BYTE* pBuffer, DWORD dwLength, CBitmap& bitmap, CSize& size)
{
    std::unique_ptr<Gdiplus::Bitmap> pDecoded = DecodeBitmap(pBuffer, dwLength);
    return AttachBitmapOf(pDecoded.get(), bitmap, size);
}

} // namespace

Gdiplus::Image* LoadImageFromStream(IStream* pStream, BOOL bUseIcm)
{
    if (!pStream)
        return nullptr;
    // A failed status deletes the object, so the caller gets either null or a usable image.
    Gdiplus::Image* pImage = Gdiplus::Image::FromStream(pStream, bUseIcm);
    if (pImage && pImage->GetLastStatus() != Gdiplus::Ok) {
        delete pImage;
        return nullptr;
    }
    return pImage;
}

BOOL LoadImageFromMemory(const BYTE* pBuffer, DWORD dwLength, BOOL bUseIcm, Gdiplus::Image*& pImage)
{
    pImage = nullptr;
    StreamPtr stream = StreamOfBytes(pBuffer, dwLength);
    if (!stream)
        return FALSE;
    pImage = LoadImageFromStream(stream.get(), bUseIcm);
    return pImage != nullptr;
}

Gdiplus::Status LoadImageFromKeptBytes(const BYTE* pBuffer, DWORD dwLength, BOOL bUseIcm, Gdiplus::Image*& pImage)
{
    pImage = nullptr;
    // The size limits match the walked path, but the whole buffer is copied unchanged, so the
    // bytes must already have been walked.
    if (!pBuffer || dwLength == 0 || dwLength > kMaxImageBytes)
        return Gdiplus::InvalidParameter;
    StreamPtr stream = StreamOfBlock(dwLength, [&](BYTE* pTarget) { memcpy(pTarget, pBuffer, dwLength); });
    if (!stream)
        return Gdiplus::OutOfMemory;
    std::unique_ptr<Gdiplus::Image> pDecoded(Gdiplus::Image::FromStream(stream.get(), bUseIcm));
    // A null object counts as lack of memory. Any other decoder status is returned as is, with
    // pImage left null.
    if (!pDecoded)
        return Gdiplus::OutOfMemory;
    const Gdiplus::Status status = pDecoded->GetLastStatus();
    if (status == Gdiplus::Ok)
        pImage = pDecoded.release();
    return status;
}

BOOL LoadImageFromFile(LPCTSTR lpszFile, BOOL bUseIcm, Gdiplus::Image*& pImage)
{
    pImage = nullptr;
    std::vector<BYTE> data;
    if (!ReadWholeFile(lpszFile, data))
        return FALSE;
    return LoadImageFromMemory(data.data(), static_cast<DWORD>(data.size()), bUseIcm, pImage);
}

BOOL LoadImageFromResource(UINT nID, LPCTSTR lpszType, BOOL bUseIcm, Gdiplus::Image*& pImage)
{
    pImage = nullptr;
    const BYTE* pData = nullptr;
    DWORD dwSize = 0;
    if (!FindResourceBytes(nID, lpszType, pData, dwSize))
        return FALSE;
    return LoadImageFromMemory(pData, dwSize, bUseIcm, pImage);
}

BOOL LoadBitmapFromMemory(const BYTE* pBuffer, DWORD dwLength, CBitmap& bitmap, CSize& size)
{
    return AttachDecodedBitmap(pBuffer, dwLength, bitmap, size);
}

BOOL LoadBitmapFromFile(LPCTSTR lpszFile, CBitmap& bitmap, CSize& size)
{
    size = CSize(0, 0);
    std::vector<BYTE> data;
    if (!ReadWholeFile(lpszFile, data))
        return FALSE;
    return AttachDecodedBitmap(data.data(), static_cast<DWORD>(data.size()), bitmap, size);
}

BOOL LoadBitmapFromResource(UINT nID, LPCTSTR lpszType, CBitmap& bitmap, CSize& size)
{
    size = CSize(0, 0);
    const BYTE* pData = nullptr;
    DWORD dwSize = 0;
    if (!FindResourceBytes(nID, lpszType, pData, dwSize))
        return FALSE;
    return AttachDecodedBitmap(pData, dwSize, bitmap, size);
}

BOOL LoadBitmapFromImage(Gdiplus::Image& image, CBitmap& bitmap, CSize& size)
{
    std::unique_ptr<Gdiplus::Bitmap> pDrawn;
    return AttachBitmapOf(BitmapOf(image, pDrawn), bitmap, size);
}

BOOL LoadFileIcon(LPCTSTR lpszFile, HICON& hIcon)
{
    hIcon = nullptr;
    if (!lpszFile || !*lpszFile)
        return FALSE;
    WCHAR szPath[MAX_PATH] {};
    // ExtractAssociatedIconW may write into the path, so it gets a writable MAX_PATH copy, cut to
    // MAX_PATH - 1 characters if longer. wIndex 0 asks for the first icon.
    lstrcpynW(szPath, lpszFile, MAX_PATH);
    WORD wIndex = 0;
    hIcon = ::ExtractAssociatedIconW(AfxGetInstanceHandle(), szPath, &wIndex);
    return hIcon != nullptr;
}

BOOL LoadResourceIcon(UINT nID, HICON& hIcon)
{
    hIcon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(nID));
    return hIcon != nullptr;
}

BOOL LoadIconFromMemory(const BYTE* pBuffer, DWORD dwLength, HICON& hIcon)
{
    hIcon = nullptr;
    std::unique_ptr<Gdiplus::Bitmap> pDecoded = DecodeBitmap(pBuffer, dwLength);
    // GDI+ makes a new HICON that the caller owns; any failure leaves hIcon null.
    if (!pDecoded || pDecoded->GetHICON(&hIcon) != Gdiplus::Ok)
        hIcon = nullptr;
    return hIcon != nullptr;
}

BOOL LoadIconFromImage(Gdiplus::Image& image, HICON& hIcon)
{
    hIcon = nullptr;
    std::unique_ptr<Gdiplus::Bitmap> pDrawn;
    Gdiplus::Bitmap* pBitmap = BitmapOf(image, pDrawn);
    // The icon is made from the picture itself or from its drawn copy. That copy is destroyed on
    // return while the icon lives on.
    if (!pBitmap || pBitmap->GetHICON(&hIcon) != Gdiplus::Ok)
        hIcon = nullptr;
    return hIcon != nullptr;
}
