#pragma once
// What the main window tests share: the framework on a fixture skin with the main window's
// controls, the application object with the recording fixture modules loaded, the main
// window opened as the application opens it, and a count of the deletes of one object.
#include "app/CZeloApp.h"
#include "app/CZeloMainDlg.h"
#include "DialogTestKit.h"
#include <gtest/gtest.h>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class CDlgBase;

namespace MainWndTestKit
{
// Counts the deletes of the object at this address from now on (null stops counting).
// With the object's size, a block of another size that reuses the address is not counted.
void WatchDeletes(const void* pObject, std::size_t nSize = 0);
template <class T>
void WatchDeletes(const T* pObject)
{
    WatchDeletes(static_cast<const void*>(pObject), sizeof(T));
}
int WatchedDeletes();

// Memory above 4 GB in the x64 build (null where there is none to be had), for an object
// the main window deletes: the test program's delete leaves it alone. Freed at TearDown.
void* HighMemory(size_t nSize);

// Runs fnStep once on the user-interface thread when fnReady answers true (asked every
// 30 ms from inside whatever loop pumps the thread's messages then, also a modal one), or
// after 10 s with false, so that a step can end a modal loop that never got ready.
void RunWhen(const std::function<bool()>& fnReady, const std::function<void(bool)>& fnStep);
using DialogTestKit::PumpQueued;
using DialogTestKit::PumpUntil;

class MainWindowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The framework anew on the fixture skin whose resource table lacks "dlg_msgbox".
    void RestartWithoutMessageBox();
    // The main window of the template, created and shown as the application does.
    CZeloMainDlg* OpenMainWindow(LPCWSTR lpszTemplate = L"dlg_main");
    void LoadTradeModule();
    HWND MainHwnd() const { return m_pMain ? m_pMain->GetSafeHwnd() : nullptr; }
    LRESULT Send(UINT nMessage, WPARAM wParam = 0, LPARAM lParam = 0);
    // What the quote (or trade) fixture module recorded, and the messages its views got.
    std::wstring QuoteCalls() const;
    std::wstring TradeCalls() const;
    std::wstring ViewMessages() const;
    // How often an entry point was offered the message since the last reset: 'Q' the quote
    // module's window procedure, 'C' its dialog hook, 'T' the trade module's window
    // procedure; and the values of its last offer.
    int OfferCount(wchar_t cEntry, UINT nMessage) const;
    void LastOffer(wchar_t cEntry, UINT nMessage, WPARAM& wParam, LPARAM& lParam) const;
    void ResetModules();
    // The quote module answers this message from now on.
    void ConsumeInQuoteModule(UINT nMessage);
    void* StockProfile() const;
    CControlBaseFont* TextControl(LPCWSTR lpszName) const;
    // A modeless dialog "dlg_holder" named "holder" with the text controls "holder.title",
    // "holder.price" and "holder.anchor", as a module opens one; and its closing, waited for.
    CDlgBase* OpenHolder();
    bool CloseHolder();
    // The framework's log so far.
    std::string LogText() const;

    std::unique_ptr<CZeloApp> m_pApp;
    CZeloMainDlg* m_pMain { nullptr };   // owned by the framework
};
}
