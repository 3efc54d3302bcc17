/*
 * Tests the date field: how its attributes set the date it shows, how a press opens a month
 * calendar below it, how a picked day comes back and closes that calendar, that a read-only field
 * never makes one, that moving the field closes it, and that the calendar's texts can be read as
 * painted. The framework lives for the whole suite, while each test opens the dialog through Open
 * and TearDown destroys it. Days and parts of the calendar are found by hit-testing the calendar
 * itself rather than by fixed coordinates, and colours are read from a screen grab.
 */
#include "FunctionTestKit.h"
#include "TestImages.h"
#include "TestInput.h"
#include "app/controls/CMFCDateTime.h"
#include "app/controls/CMFCMonthCalCtrl.h"
#include "platform/CW2A.h"
#include <gtest/gtest.h>
#include <commctrl.h>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

using namespace FunctionTestKit;
using DialogTestKit::Pump;

namespace {

// date.from sets readonly="0" and is the field a press opens, at 20,20 to 180,48; date.fixed has
// no readonly attribute and so stays read-only, which the first test shows is the default.
const wchar_t kDialogXml[] =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    L"<dlg width=\"420\" height=\"300\" crbk=\"F5F7FA\" wnd-drag=\"0\"><body>"
    L"<mfcdatetime name=\"date.from\" id=\"701\" pos=\"20,20,180,48\" readonly=\"0\" datetime=\"2024-05-10\""
    L" crtext=\"1F2933\"/>"
    L"<mfcdatetime name=\"date.fixed\" id=\"702\" pos=\"220,20,380,48\" datetime=\"2024-05-10\" crtext=\"1F2933\"/>"
    L"</body></dlg>";

// Shifts the local time by whole days in FILETIME's 100 ns units (one day is 86400 × 10^7 =
// 864,000,000,000); a negative shift wraps through the unsigned addition and so subtracts. The
// field's own FormatDate makes the text, so it compares equal to the title.
CString Today(int nShiftDays)
{
    SYSTEMTIME now {};
    ::GetLocalTime(&now);
    FILETIME ft {};
    ::SystemTimeToFileTime(&now, &ft);
    ULARGE_INTEGER value;
    value.LowPart = ft.dwLowDateTime;
    value.HighPart = ft.dwHighDateTime;
    value.QuadPart += static_cast<ULONGLONG>(static_cast<LONGLONG>(nShiftDays) * 24 * 60 * 60 * 10000000LL);
    ft.dwLowDateTime = value.LowPart;
    ft.dwHighDateTime = value.HighPart;
    ::FileTimeToSystemTime(&ft, &now);
    return CMFCDateTime::FormatDate(now);
}

// The point of a day in the calendar's client area, found by asking the calendar itself.
bool FindDay(HWND hCalendar, WORD wMonth, WORD wDay, CPoint& point)
{
    CRect rc;
    ::GetClientRect(hCalendar, &rc);
    // Every third pixel, starting 2 in from the edges; the first hit wins.
    for (int y = rc.top + 2; y < rc.bottom; y += 3) {
        for (int x = rc.left + 2; x < rc.right; x += 3) {
            MCHITTESTINFO hit {};
            // The first-version structure size, enough for the point, the hit code and the date
            // read here.
            hit.cbSize = offsetof(MCHITTESTINFO, st) + sizeof(SYSTEMTIME);
            hit.pt = CPoint(x, y);
            ::SendMessageW(hCalendar, MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
            // The exact match on MCHT_CALENDARDATE leaves out the greyed days of the months
            // around, whose hit codes carry extra bits, so only the shown month's day is found.
            if (hit.uHit == MCHT_CALENDARDATE && hit.st.wMonth == wMonth && hit.st.wDay == wDay) {
                // Moves 4 pixels into the cell from the first pixel that hit it, which lies on the
                // cell's top-left edge.
                point = CPoint(x + 4, y + 4);
                return true;
            }
        }
    }
    // False when the shown month has no such day.
    return false;
}

// The contrast of two colours as the web's accessibility guidelines define it, from 1 (the
// same) to 21 (black on white).
double RelativeLuminance(COLORREF cr)
{
    auto channel = [](int nValue) {
        const double c = nValue / 255.0;
        // sRGB linearisation: below 0.03928 the channel is linear, above it a 2.4 power curve.
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(GetRValue(cr)) + 0.7152 * channel(GetGValue(cr)) + 0.0722 * channel(GetBValue(cr));
}

double ContrastRatio(COLORREF crA, COLORREF crB)
{
    const double dA = RelativeLuminance(crA), dB = RelativeLuminance(crB);
    // (lighter + 0.05) / (darker + 0.05): white (1.0) on black (0) gives 1.05 / 0.05 = 21, two
    // equal colours give 1.
    return (std::max(dA, dB) + 0.05) / (std::min(dA, dB) + 0.05);
}

// What a part of the painted calendar shows: its background (the commonest colour), its
// text (the colour that stands out most from it) and how many pixels stand out at all.
// Rows that are mostly not background are rules or fills, not text, and are left out.
struct PartLooks
{
    COLORREF crBack { 0 };
    COLORREF crText { 0 };
    int nTextPixels { 0 };
    // Starting at 1.0 means crText stays 0 when no pixel differs from the background.
    double dContrast { 1.0 };
};

PartLooks LooksOf(const TestImages::ScreenGrab& grab, const std::vector<CPoint>& points)
{
    PartLooks looks;
    std::map<COLORREF, int> counts;
    for (const CPoint& pt : points)
        ++counts[grab.Pixel(pt.x, pt.y)];
    if (counts.empty())
        return looks;
    // On a tie the map's order picks the lowest COLORREF among the commonest colours.
    looks.crBack = std::max_element(counts.begin(), counts.end(),
        [](const auto& a, const auto& b) { return a.second < b.second; })->first;
    std::map<int, std::pair<int, int>> rows;     // y -> (pixels, pixels not background)
    for (const CPoint& pt : points) {
        ++rows[pt.y].first;
        rows[pt.y].second += grab.Pixel(pt.x, pt.y) != looks.crBack ? 1 : 0;
    }
    for (const CPoint& pt : points) {
        const auto& row = rows[pt.y];
        // A row is skipped when more than 60% of its points are off the background: with 50
        // points, 31 off gives 310 > 300 and is skipped, while 30 off gives 300 and is kept.
        if (row.second * 10 > row.first * 6)
            continue;
        const COLORREF cr = grab.Pixel(pt.x, pt.y);
        const double dContrast = ContrastRatio(cr, looks.crBack);
        // Any pixel at a ratio of 1.5 or more counts as text, whatever colour it is.
        looks.nTextPixels += dContrast >= 1.5 ? 1 : 0;
        if (dContrast > looks.dContrast) {
            looks.dContrast = dContrast;
            looks.crText = cr;
        }
    }
    return looks;
}

// The calendar's client points of each part, as the calendar itself tells them apart.
std::vector<CPoint> PointsOfPart(HWND hCalendar, const std::function<bool(const MCHITTESTINFO&)>& fnInPart)
{
    std::vector<CPoint> points;
    CRect rc;
    ::GetClientRect(hCalendar, &rc);
    // One hit test for every client pixel, so each point is sorted into its part exactly.
    for (int y = rc.top; y < rc.bottom; ++y) {
        for (int x = rc.left; x < rc.right; ++x) {
            MCHITTESTINFO hit {};
            hit.cbSize = offsetof(MCHITTESTINFO, st) + sizeof(SYSTEMTIME);
            hit.pt = CPoint(x, y);
            ::SendMessageW(hCalendar, MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
            if (fnInPart(hit))
                points.push_back(CPoint(x, y));
        }
    }
    return points;
}

std::string Hex(COLORREF cr)
{
    char szText[8] = {};
    // Six hex digits in RRGGBB order plus the terminator fit in the 8 bytes.
    snprintf(szText, sizeof(szText), "%02X%02X%02X", GetRValue(cr), GetGValue(cr), GetBValue(cr));
    return szText;
}

class DateFieldTest : public ::testing::Test
{
protected:
    // Started once for the suite; every test uses the same framework instance.
    static void SetUpTestSuite() { StartFramework(); }
    static void TearDownTestSuite() { StopFramework(); }

    void TearDown() override
    {
        if (m_pDialog)
            DestroyDialog(m_pDialog);
    }

    CDlgBase* Open()
    {
        m_pDialog = CreateDialogFromXml(kDialogXml);
        if (m_pDialog)
            m_hWnd = m_pDialog->GetSafeHwnd();
        return m_pDialog;
    }

    CMFCDateTime* Field(const wchar_t* lpszName)
    {
        return dynamic_cast<CMFCDateTime*>(m_pDialog->GetControl(CString(lpszName)));
    }

    CDlgBase* m_pDialog { nullptr };
    HWND m_hWnd { nullptr };
};

TEST_F(DateFieldTest, AttributesSetTheDateShown)
{
    struct Case
    {
        const wchar_t* lpszName;
        const wchar_t* lpszValue;
        HRESULT hrExpected;
        CString strTitle;     // after the field starts (OnInit)
        int nHour;
    };
    // A datetime with a time keeps its hour and answers S_FALSE; a short date is padded to two
    // digits; an empty one fails and leaves the title empty. The value keywords are taken relative
    // to today and are case-sensitive, so "Now" fails. An nHour of -1 leaves the hour unchecked.
    const Case cases[] = {
        { L"datetime", L"2024-02-29 13:05:07", S_FALSE, L"2024-02-29", 13 },
        { L"datetime", L"2024-2-3", S_FALSE, L"2024-02-03", 0 },
        { L"datetime", L"", E_FAIL, L"", -1 },
        { L"value", L"now", S_OK, Today(0), -1 },
        { L"value", L"yestoday", S_OK, Today(-1), -1 },
        { L"value", L"tomorrow", S_OK, Today(1), -1 },
        { L"value", L"Now", E_FAIL, L"", -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << CW2A(c.lpszName).m_psz << "=" << CW2A(c.lpszValue).m_psz);
        // A field on its own, outside any dialog, so only its attribute and start logic run.
        CMFCDateTime field(nullptr, nullptr);
        EXPECT_TRUE(field.IsReadOnly()) << "read-only until the skin says otherwise";
        EXPECT_EQ(field.SetAttribute(c.lpszName, c.lpszValue, TRUE), c.hrExpected);
        field.OnInit();
        EXPECT_EQ(field.GetTitle(), c.strTitle);
        if (c.nHour >= 0) {
            EXPECT_EQ(field.GetDate().wHour, c.nHour);
        }
    }

    // "now" reads the clock again each time the field starts.
    CMFCDateTime field(nullptr, nullptr);
    field.SetAttribute(L"value", L"now", TRUE);
    // The title set here is replaced by OnInit, which shows that the date is read at start and not
    // at SetAttribute.
    field.SetTitle(L"1999-01-01");
    field.OnInit();
    EXPECT_EQ(field.GetTitle(), Today(0));
}

TEST_F(DateFieldTest, ACalendarPickReachesTheFieldAndClosesTheCalendar)
{
    ASSERT_NE(Open(), nullptr);
    CMFCDateTime* pField = Field(L"date.from");
    ASSERT_NE(pField, nullptr);
    EXPECT_EQ(pField->GetTitle(), L"2024-05-10");
    EXPECT_EQ(pField->GetCalendar(), nullptr) << "made on demand";

    // Inside date.from's rectangle; the first press is what makes the calendar.
    ClickAt(m_hWnd, CPoint(100, 34));
    ASSERT_NE(pField->GetCalendar(), nullptr);
    ASSERT_TRUE(pField->IsCalendarOpen());
    HWND hCalendar = pField->GetCalendar()->GetSafeHwnd();
    CRect rcCalendar;
    ::GetWindowRect(hCalendar, &rcCalendar);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rcCalendar), 2);
    // Mapped into the dialog's client coordinates, the calendar's window must match the rectangle
    // the field reports.
    EXPECT_EQ(rcCalendar, pField->GetCalendarRect());
    EXPECT_GE(rcCalendar.top, 44) << "below the field";
    EXPECT_TRUE(SaveScreenshot(m_hWnd, L"date_field_calendar.png"));

    CPoint ptDay;
    ASSERT_TRUE(FindDay(hCalendar, 5, 20, ptDay)) << "the calendar opens at the field's month";
    ::MapWindowPoints(hCalendar, m_hWnd, &ptDay, 1);
    ClickAt(m_hWnd, ptDay);
    EXPECT_EQ(pField->GetTitle(), L"2024-05-20") << "the pick came back into the field";
    EXPECT_EQ(pField->GetDate().wDay, 20);
    EXPECT_EQ(pField->GetDate().wHour, 0);
    EXPECT_FALSE(pField->IsCalendarOpen()) << "a pick closes the calendar";

    // Once the field has lost the focus, a press opens it again at the date now shown.
    ClickAt(m_hWnd, CPoint(100, 250));
    ClickAt(m_hWnd, CPoint(100, 34));
    EXPECT_TRUE(pField->IsCalendarOpen());
    SYSTEMTIME selected {};
    ASSERT_TRUE(pField->GetCalendar()->GetCurSel(selected));
    EXPECT_EQ(selected.wDay, 20);
}

// Every text the calendar draws stands out from what it is drawn on by at least 4.5:1,
// as measured on the screen: the weekday names and the picked day above all, which the
// month calendar draws in the colours of the title and of the month.
TEST_F(DateFieldTest, TheCalendarsTextsAreReadableOnTheirBackgrounds)
{
    ASSERT_NE(Open(), nullptr);
    CMFCDateTime* pField = Field(L"date.from");
    ASSERT_NE(pField, nullptr);
    TestInput::ClickAt(m_hWnd, CPoint(100, 34));
    ASSERT_TRUE(DialogTestKit::PumpUntil([pField] { return pField->IsCalendarOpen(); }, 5000));
    HWND hCalendar = pField->GetCalendar()->GetSafeHwnd();
    TestImages::ScreenGrab grab;
    // Waits until neither window has any paint pending and a grab succeeds, so the pixels are the
    // painted ones.
    ASSERT_TRUE(DialogTestKit::PumpUntil([&] {
        return !::GetUpdateRect(m_hWnd, nullptr, FALSE) && !::GetUpdateRect(hCalendar, nullptr, FALSE)
            && grab.Take(hCalendar);
    }, 5000));
    EXPECT_TRUE(SaveScreenshot(m_hWnd, L"date_field_calendar_colours.png"));

    // The picked day is the field's date, 10 May, which the calendar draws in its own colours.
    const auto isPicked = [](const MCHITTESTINFO& hit) {
        return hit.uHit == MCHT_CALENDARDATE && hit.st.wMonth == 5 && hit.st.wDay == 10;
    };
    const struct {
        const char* pszPart;
        std::function<bool(const MCHITTESTINFO&)> fnInPart;
    } parts[] = {
        { "month and year", [](const MCHITTESTINFO& hit) {
             return hit.uHit == MCHT_TITLEBK || hit.uHit == MCHT_TITLEMONTH || hit.uHit == MCHT_TITLEYEAR;
         } },
        { "weekday names", [](const MCHITTESTINFO& hit) { return hit.uHit == MCHT_CALENDARDAY; } },
        { "picked day", isPicked },
        { "days of the month", [&](const MCHITTESTINFO& hit) {
             return hit.uHit == MCHT_CALENDARDATE && !isPicked(hit);
         } },
        { "days of the months around",
            [](const MCHITTESTINFO& hit) {
                return hit.uHit == MCHT_CALENDARDATEPREV || hit.uHit == MCHT_CALENDARDATENEXT;
            } },
    };
    for (const auto& part : parts) {
        SCOPED_TRACE(part.pszPart);
        const std::vector<CPoint> points = PointsOfPart(hCalendar, part.fnInPart);
        ASSERT_FALSE(points.empty()) << "the calendar shows no such part";
        const PartLooks looks = LooksOf(grab, points);
        std::ostringstream what;
        what << Hex(looks.crText) << " on " << Hex(looks.crBack) << ", " << looks.nTextPixels << " text pixels";
        // At least 8 text pixels, so a part that paints nothing cannot pass on its background
        // alone.
        EXPECT_GE(looks.nTextPixels, 8) << "no text to read: " << what.str();
        EXPECT_GE(looks.dContrast, 4.5) << what.str();
    }
}

TEST_F(DateFieldTest, AReadOnlyFieldNeverShowsACalendar)
{
    ASSERT_NE(Open(), nullptr);
    CMFCDateTime* pField = Field(L"date.fixed");
    ASSERT_NE(pField, nullptr);
    // Inside date.fixed's rectangle, 220,20 to 380,48.
    ClickAt(m_hWnd, CPoint(300, 34));
    EXPECT_EQ(pField->GetCalendar(), nullptr);
    EXPECT_EQ(pField->GetTitle(), L"2024-05-10");
}

TEST_F(DateFieldTest, MovingTheFieldClosesItsCalendarAndKeepsItsText)
{
    ASSERT_NE(Open(), nullptr);
    CMFCDateTime* pField = Field(L"date.from");
    ASSERT_NE(pField, nullptr);
    ClickAt(m_hWnd, CPoint(100, 34));
    ASSERT_TRUE(pField->IsCalendarOpen());
    // Moves the field 40 pixels down; the calendar is destroyed, not just hidden, since
    // GetCalendar then returns null.
    pField->SetControlRect(CRect(20, 60, 180, 88));
    EXPECT_EQ(pField->GetCalendar(), nullptr);
    EXPECT_EQ(pField->GetTitle(), L"2024-05-10");
    // 84 is the earlier lower bound of 44 moved by the field's 40-pixel shift: the rectangle
    // follows the field.
    EXPECT_GE(pField->GetCalendarRect().top, 84);
}

} // namespace
