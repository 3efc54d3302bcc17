#pragma once
#include "framework/DuiKitApi.h"
#include "framework/objects/CControlBaseFont.h"
#include "framework/skin/CSkinImageBudget.h"
#include <memory>

// A picture: the control's image drawn at its natural size, tiled, stretched, as a frame
// with one border size or as a nine-grid. It takes no input and reports nothing. The
// dialog's frame picture is one of these. Its face (the background with the image over it)
// is charged against the skin package at its size; one that does not fit is not kept, and
// the picture shows without its image.
class DUIKIT_API CDuiPicture : public CControlBaseFont
{
public:
    // Show modes.
    enum { MODE_NORMAL = 0, MODE_TILE = 1, MODE_EXTRUDE = 2, MODE_FRAME = 3, MODE_MID = 4 };

    // construction
    CDuiPicture(HWND hWnd, CDuiObject* pParent);
    CDuiPicture(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, BOOL bIsVisible = TRUE);
    ~CDuiPicture() override;

    // attributes
    int GetShowMode() const { return m_nShowMode; }
    int GetFrameSize() const { return m_nFrameSize; }

    // operations
    BOOL SetShowMode(int nShowMode, int nFrameSize);
    BOOL SetShowModeMid(int nWLT, int nHLT, int nWRB, int nHRB);

    // overrides
    BOOL IsClass(LPCTSTR lpszName) override;
    LPCTSTR GetClassName() override;
    LPCTSTR GetBaseClassName() override;
    HRESULT SetAttribute(CString strName, CString strValue, BOOL bLoading) override;
    void DrawControl(CDC& dc, CRect rcUpdate) override;

protected:
    void DrawFace(CDC& dc, int nWidth, int nHeight);
    // Charges the face of the size; FALSE, logged, when it does not fit.
    BOOL ChargeFace(int nWidth, int nHeight);
    // Gives back the face's charge and its memory image; the picture shows no face.
    void DropFace();
    void DrawNormal(Gdiplus::Graphics& graphics, int nWidth, int nHeight);
    void DrawTiled(Gdiplus::Graphics& graphics, int nWidth, int nHeight);

    // state
    int m_nShowMode { MODE_NORMAL };
    int m_nFrameSize { 3 };
    int m_nWLT { 0 };
    int m_nHLT { 0 };
    int m_nWRB { 0 };
    int m_nHRB { 0 };
    // The face's charge, made at the first paint that keeps a face: a picture that is never
    // shown, or shows no image, holds nothing for it (a long panel makes thousands).
    std::unique_ptr<CSkinImageBudget::CopyCharge> m_pFaceCharge;
};
