/*
 * Builds the factory records for the framework's own controls. Each record pairs a name function
 * that returns a fixed tag with a creator. The creator makes a new control only for exactly that
 * tag and returns nullptr for any other, so records can be asked in turn. Tags live in the static
 * members of Tag<N> specializations, which makes each name function a plain function pointer with
 * no state. CreateBuiltinControlFactories allocates 33 records in tag-number order and appends
 * them to the caller's vector.
 */
#include "framework/controls/DuiBuiltinControlFactories.h"
#include "framework/objects/CControlBase.h"
#include "framework/controls/CDuiPicture.h"
#include "framework/controls/CDuiAnimateImage.h"
#include "framework/controls/CDuiButton.h"
#include "framework/controls/CDuiComboBox.h"
#include "framework/controls/CDuiCheckButton.h"
#include "framework/controls/CDuiEdit.h"
#include "framework/rich/CDuiRichEdit.h"
#include "framework/controls/CDuiLayout.h"
#include "framework/controls/CDuiNativeWnd.h"
#include "framework/controls/CDuiRadioButton.h"
#include "framework/controls/CDuiTabCtrl.h"
#include "framework/controls/CImageButton.h"
#include "framework/controls/CMenuItem.h"
#include "framework/controls/CSelectBox.h"
#include "framework/controls/CTextButton.h"
#include "framework/controls/CArea.h"
#include "framework/controls/CDuiImageString.h"
#include "framework/controls/CDuiProgress.h"
#include "framework/controls/CDuiSlider.h"
#include "framework/controls/CDuiText.h"
#include "framework/controls/CHideButton.h"
#include "framework/controls/CLinkButton.h"
#include "framework/controls/CRectangle.h"
#include "framework/objects/CDuiPanel.h"
#include "framework/rich/CDuiListCtrl.h"
#include "framework/rich/CDuiGridCtrl.h"
#include "framework/rich/CDuiTreeCtrl.h"
#include "framework/rich/CDuiActiveX.h"
#include "framework/rich/CDuiFlashCtrl.h"
#include "framework/rich/CDuiMediaPlayer.h"
#include "framework/rich/CDuiWebBrowserCtrl.h"
#include "framework/objects/CDuiScrollHorizontal.h"
#include "framework/objects/CDuiScrollVertical.h"
#include <iterator>

namespace {

// Each record's class-name function returns its own tag.
template <int N>
struct Tag
{
    // This member is only declared here; each N gets its definition from DUI_BUILTIN_TAG. Naming
    // Tag<N> for an N without one fails at link time.
    static LPCTSTR s_lpszTag;
    static LPCTSTR Name() { return s_lpszTag; }
};

// Explicitly specializes the static member for one N. Each N may be defined only once, and the
// record and creator below must use the same N.
#define DUI_BUILTIN_TAG(N, TEXT) \
    template <> LPCTSTR Tag<N>::s_lpszTag = TEXT;

DUI_BUILTIN_TAG(1, L"div")
DUI_BUILTIN_TAG(2, L"layout")
DUI_BUILTIN_TAG(3, L"nativewnd")
DUI_BUILTIN_TAG(4, L"button")
DUI_BUILTIN_TAG(5, L"imgbtn")
DUI_BUILTIN_TAG(6, L"chkbtn")
DUI_BUILTIN_TAG(7, L"radiobtn")
DUI_BUILTIN_TAG(8, L"hidebtn")
DUI_BUILTIN_TAG(9, L"linkbtn")
DUI_BUILTIN_TAG(10, L"textbtn")
DUI_BUILTIN_TAG(11, L"listctrl")
DUI_BUILTIN_TAG(12, L"gridctrl")
DUI_BUILTIN_TAG(13, L"treectrl")
DUI_BUILTIN_TAG(14, L"area")
DUI_BUILTIN_TAG(15, L"imgstr")
DUI_BUILTIN_TAG(16, L"rect")
DUI_BUILTIN_TAG(17, L"animateimg")
DUI_BUILTIN_TAG(18, L"scrollv")
DUI_BUILTIN_TAG(19, L"scrollh")
DUI_BUILTIN_TAG(20, L"selectbox")
DUI_BUILTIN_TAG(21, L"img")
DUI_BUILTIN_TAG(22, L"progress")
DUI_BUILTIN_TAG(23, L"slider")
DUI_BUILTIN_TAG(24, L"tabctrl")
DUI_BUILTIN_TAG(25, L"text")
DUI_BUILTIN_TAG(26, L"menuitem")
DUI_BUILTIN_TAG(27, L"edit")
DUI_BUILTIN_TAG(28, L"richedit")
DUI_BUILTIN_TAG(29, L"combobox")
DUI_BUILTIN_TAG(30, L"activex")
DUI_BUILTIN_TAG(31, L"webbrowser")
DUI_BUILTIN_TAG(32, L"flash")
DUI_BUILTIN_TAG(33, L"mediaplayer")

// A control class joins by giving its record a creator of this form:
//     template <class T> CControlBase* Create(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
//     { return wcscmp(lpszTag, Tag<N>::Name()) == 0 ? new T(hWnd, pParent) : nullptr; }

// The creator of record N: a new control of class T for that record's tag.
template <int N, class T>
CControlBase* CreateBuiltin(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    // wcscmp is exact and case-sensitive, so "TextBtn" matches no record. A null tag also yields
    // nullptr.
    return (lpszTag && wcscmp(lpszTag, Tag<N>::Name()) == 0) ? new T(hWnd, pParent) : nullptr;
}

// NewRecord<N> takes its name function from Tag<N> itself, while the creator is passed in, which
// lets "flash" use its own creator.
template <int N>
DuiControlFactory* NewRecord(DUI_FACTORY_CREATE pfnCreate)
{
    // Each record is heap-allocated and handed out as a raw pointer; this file never frees it.
    DuiControlFactory* pFactory = new DuiControlFactory;
    pFactory->pfnGetClassName = &Tag<N>::Name;
    pFactory->pfnCreateControl = pfnCreate;
    return pFactory;
}

// "flash" makes a control only where the Flash player is installed.
CControlBase* CreateFlash(LPCTSTR lpszTag, HWND hWnd, CDuiObject* pParent)
{
    return (lpszTag && wcscmp(lpszTag, Tag<32>::Name()) == 0) ? CDuiFlashCtrl::Create(hWnd, pParent) : nullptr;
}

} // namespace

void CreateBuiltinControlFactories(std::vector<DuiControlFactory*>& factories)
{
    // Both template arguments must carry the same N, or a record would report one tag while its
    // creator tests another. For example, NewRecord<20> with CreateBuiltin<20, CSelectBox> both
    // answers and creates for "selectbox".
    DuiControlFactory* const records[] = {
        NewRecord<1>(&CreateBuiltin<1, CDuiPanel>), NewRecord<2>(&CreateBuiltin<2, CDuiLayout>), NewRecord<3>(&CreateBuiltin<3, CDuiNativeWnd>),
        NewRecord<4>(&CreateBuiltin<4, CDuiButton>), NewRecord<5>(&CreateBuiltin<5, CImageButton>),
        NewRecord<6>(&CreateBuiltin<6, CDuiCheckButton>),
        NewRecord<7>(&CreateBuiltin<7, CDuiRadioButton>), NewRecord<8>(&CreateBuiltin<8, CHideButton>),
        NewRecord<9>(&CreateBuiltin<9, CLinkButton>),
        NewRecord<10>(&CreateBuiltin<10, CTextButton>), NewRecord<11>(&CreateBuiltin<11, CDuiListCtrl>), NewRecord<12>(&CreateBuiltin<12, CDuiGridCtrl>),
        NewRecord<13>(&CreateBuiltin<13, CDuiTreeCtrl>), NewRecord<14>(&CreateBuiltin<14, CArea>), NewRecord<15>(&CreateBuiltin<15, CDuiImageString>),
        NewRecord<16>(&CreateBuiltin<16, CRectangle>), NewRecord<17>(&CreateBuiltin<17, CDuiAnimateImage>), NewRecord<18>(&CreateBuiltin<18, CDuiScrollVertical>),
        NewRecord<19>(&CreateBuiltin<19, CDuiScrollHorizontal>), NewRecord<20>(&CreateBuiltin<20, CSelectBox>), NewRecord<21>(&CreateBuiltin<21, CDuiPicture>),
        NewRecord<22>(&CreateBuiltin<22, CDuiProgress>), NewRecord<23>(&CreateBuiltin<23, CDuiSlider>), NewRecord<24>(&CreateBuiltin<24, CDuiTabCtrl>),
        NewRecord<25>(&CreateBuiltin<25, CDuiText>), NewRecord<26>(&CreateBuiltin<26, CMenuItem>), NewRecord<27>(&CreateBuiltin<27, CDuiEdit>),
        NewRecord<28>(&CreateBuiltin<28, CDuiRichEdit>), NewRecord<29>(&CreateBuiltin<29, CDuiComboBox>), NewRecord<30>(&CreateBuiltin<30, CDuiActiveX>),
        NewRecord<31>(&CreateBuiltin<31, CDuiWebBrowserCtrl>), NewRecord<32>(&CreateFlash),
        NewRecord<33>(&CreateBuiltin<33, CDuiMediaPlayer>),
    };
    // Appends after any entries already in the vector, so those are asked first. A second call
    // adds another full set.
    factories.insert(factories.end(), std::begin(records), std::end(records));
}
