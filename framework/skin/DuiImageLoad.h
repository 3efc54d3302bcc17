#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CSize.h"
#include <objidl.h>
#include <gdiplus.h>

class CBitmap;

// Images, bitmaps and icons from files, the program's resources and memory. Each loader
// returns TRUE on success; on failure its output is null. GDI+ images belong to the caller.

DUIKIT_API BOOL LoadImageFromFile(LPCTSTR lpszFile, BOOL bUseIcm, Gdiplus::Image*& pImage);
DUIKIT_API BOOL LoadImageFromMemory(const BYTE* pBuffer, DWORD dwLength, BOOL bUseIcm, Gdiplus::Image*& pImage);
// Bytes that a walk of their bounds has kept already (CImageBounds::KeepIn), decoded as they
// are, without a second walk; the decoder's status (OutOfMemory when it had no memory).
DUIKIT_API Gdiplus::Status LoadImageFromKeptBytes(const BYTE* pBuffer, DWORD dwLength, BOOL bUseIcm,
    Gdiplus::Image*& pImage);
DUIKIT_API BOOL LoadImageFromResource(UINT nID, LPCTSTR lpszType, BOOL bUseIcm, Gdiplus::Image*& pImage);
// The image of a stream, or null; the image keeps its own reference to the stream.
DUIKIT_API Gdiplus::Image* LoadImageFromStream(IStream* pStream, BOOL bUseIcm);

// Decoded over opaque black into an HBITMAP that the caller's bitmap object then owns.
DUIKIT_API BOOL LoadBitmapFromFile(LPCTSTR lpszFile, CBitmap& bitmap, CSize& size);
DUIKIT_API BOOL LoadBitmapFromMemory(const BYTE* pBuffer, DWORD dwLength, CBitmap& bitmap, CSize& size);
DUIKIT_API BOOL LoadBitmapFromResource(UINT nID, LPCTSTR lpszType, CBitmap& bitmap, CSize& size);
// From a picture decoded already (a kept skin picture): no decode of its own.
DUIKIT_API BOOL LoadBitmapFromImage(Gdiplus::Image& image, CBitmap& bitmap, CSize& size);

DUIKIT_API BOOL LoadFileIcon(LPCTSTR lpszFile, HICON& hIcon);
DUIKIT_API BOOL LoadResourceIcon(UINT nID, HICON& hIcon);
DUIKIT_API BOOL LoadIconFromMemory(const BYTE* pBuffer, DWORD dwLength, HICON& hIcon);
DUIKIT_API BOOL LoadIconFromImage(Gdiplus::Image& image, HICON& hIcon);
