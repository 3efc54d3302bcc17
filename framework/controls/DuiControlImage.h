#pragma once
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include <gdiplus.h>

// The image reference of the controls' own image attributes ("img-btn", the edit's side
// images): a "skin:" name looked up in the skin table, a file of the skin package when the
// text holds a ".", otherwise a resource number of the program tried as "PNG", then
// "BMP". The image belongs to the caller; null and FALSE when nothing could be loaded.
BOOL LoadControlImage(const CString& strValue, BOOL bUseIcm, Gdiplus::Image*& pImage);

// Draws the part rcPart of the image at its own size with its top left at ptDest. Only that
// part is handed to GDI+, which converts all of a picture it draws at each draw: the part of
// a large picture costs what it shows.
void DrawImagePart(Gdiplus::Graphics& graphics, Gdiplus::Image* pImage, POINT ptDest, const RECT& rcPart);
