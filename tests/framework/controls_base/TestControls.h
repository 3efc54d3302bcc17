/*
 * Test doubles that only record what the framework hands them. RecordingParent stands in as a
 * parent object and stores each update and message its controls send it. RecordingHandler stands
 * in as a handler and stores each control event and timer it receives. Both answer 0, except that
 * the handler's reply to events can be set through m_nAnswer.
 */
#pragma once
#include "framework/objects/CControlBase.h"
#include "framework/runtime/CDuiHandler.h"
#include <vector>

// A parent object that records what its child controls ask of it.
class RecordingParent : public CDuiObject
{
public:
    struct Update
    {
        CRect rc;
        BOOL bUpdate;
        CControlBase* pControl;
    };

    LRESULT OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl) override
    {
        m_updates.push_back(Update { rcUpdate, bUpdate, pControl });
        return 0;
    }
    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM /*lParam*/) override
    {
        // wParam is narrowed to UINT and lParam is dropped, so each entry holds uID, uMsg and
        // wParam in that order.
        m_messages.push_back({ uID, uMsg, static_cast<UINT>(wParam) });
        return 0;
    }

    std::vector<Update> m_updates;
    std::vector<std::vector<UINT>> m_messages;
};

// A handler that records every control event and timer it receives.
class RecordingHandler : public CDuiHandler
{
public:
    struct Event
    {
        UINT uID;
        CString strName;
        UINT uMsg;
        WPARAM wParam;
        LPARAM lParam;
    };

    explicit RecordingHandler(int* pDeleted = nullptr) : m_pDeleted(pDeleted) {}
    // When given a counter, it adds one to it on deletion, so a test can tell when the handler was
    // deleted.
    ~RecordingHandler() override
    {
        if (m_pDeleted)
            ++*m_pDeleted;
    }
    void OnInit() override { ++m_nInits; }
    LONG OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        m_events.push_back(Event { uID, strName, uMsg, wParam, lParam });
        // The test chooses this reply by setting m_nAnswer; it is 0 unless changed.
        return m_nAnswer;
    }
    void OnTimer(UINT uTimerID, CString strTimerName) override
    {
        m_timers.push_back(std::make_pair(uTimerID, strTimerName));
    }

    int* m_pDeleted { nullptr };
    int m_nInits { 0 };
    LONG m_nAnswer { 0 };
    std::vector<Event> m_events;
    std::vector<std::pair<UINT, CString>> m_timers;
};
