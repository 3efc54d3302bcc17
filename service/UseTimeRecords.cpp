/*
 * Keeps the usage records the service has not yet taken in UpdateNote's [UseTime] slots. Each
 * operation holds g_recordsMutex while it reads the whole list, changes it and writes it back, so
 * no two of these calls interleave their reads and writes. A refusal counts at most once per body
 * in a run, and BeginUseTimeRun starts a run. A record is dropped after UseTimeRefusalLimit
 * counted refusals, when more than MaxWaitingUseTimeRecords wait (oldest first), or when it no
 * longer parses.
 */
#include "service/UseTimeRecords.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <mutex>
#include <set>

#include "framework/runtime/DuiSystem.h"
#include "service/CTextCodec.h"
#include "service/ServiceJson.h"
#include "service/UpdateNote.h"

namespace {

std::mutex g_recordsMutex;
// The records that counted a refusal in this run; under the same lock.
std::set<CStringW> g_refusedThisRun;

typedef std::vector<UpdateNote::WaitingUseTimeRecord> Records;

Records::iterator FindRecord(Records& records, const CStringW& body)
{
    return std::find_if(records.begin(), records.end(),
        [&body](const UpdateNote::WaitingUseTimeRecord& record) { return record.body == body; });
}

void AppendRecord(Records& records, const CStringW& body, int nRefusals)
{
    UpdateNote::WaitingUseTimeRecord record;
    record.body = body;
    record.nRefusals = nRefusals;
    records.push_back(record);
    // The 17th record pushes out the oldest, so at most 16 wait.
    if (records.size() > UpdateNote::MaxWaitingUseTimeRecords) {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"UseTime: too many usage records wait; the oldest is dropped: %s",
            records.front().body.Left(256).GetString());
        records.erase(records.begin());
    }
}

bool IsReadableRecord(const CStringW& body)
{
    rapidjson::Document document;
    return ParseServiceAnswer(document, CStringA(CTextCodec::ToUtf8(body).c_str())) && document.IsObject();
}

} // namespace

void BeginUseTimeRun()
{
    std::lock_guard<std::mutex> lock(g_recordsMutex);
    g_refusedThisRun.clear();
}

void AddWaitingUseTimeRecord(const CStringW& body)
{
    if (body.IsEmpty())
        return;
    std::lock_guard<std::mutex> lock(g_recordsMutex);
    Records records = UpdateNote::GetWaitingUseTimeRecords();
    // A body that is already waiting is not added a second time, and its refusal count is kept.
    if (FindRecord(records, body) != records.end())
        return;
    AppendRecord(records, body, 0);
    UpdateNote::SetWaitingUseTimeRecords(records);
}

void SettleUseTimeRecord(const CStringW& body, UseTimeOutcome outcome)
{
    if (body.IsEmpty() || outcome == UseTimeOutcome::NotSent)
        return;
    std::lock_guard<std::mutex> lock(g_recordsMutex);
    Records records = UpdateNote::GetWaitingUseTimeRecords();
    auto found = FindRecord(records, body);
    // insert fails for a body already refused in this run, so repeated sends of one record within
    // a run count one refusal.
    const bool bCountsRefusal = outcome == UseTimeOutcome::Refused && g_refusedThisRun.insert(body).second;
    if (outcome == UseTimeOutcome::Accepted) {
        if (found == records.end())
            return;
        records.erase(found);
    } else if (found == records.end()) {
        AppendRecord(records, body, bCountsRefusal ? 1 : 0);
    } else if (!bCountsRefusal) {
        return;
    } else if (++found->nRefusals >= UseTimeRefusalLimit) {
        DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"UseTime: a usage record refused %d times is dropped: %s",
            found->nRefusals, found->body.Left(256).GetString());
        records.erase(found);
    }
    UpdateNote::SetWaitingUseTimeRecords(records);
}

std::vector<CStringW> ReadableWaitingUseTimeRecords()
{
    std::lock_guard<std::mutex> lock(g_recordsMutex);
    Records records = UpdateNote::GetWaitingUseTimeRecords();
    // stable_partition keeps the readable records in their oldest-first order; the file is
    // rewritten only when something was dropped.
    const auto unreadable = std::stable_partition(records.begin(), records.end(),
        [](const UpdateNote::WaitingUseTimeRecord& record) { return IsReadableRecord(record.body); });
    if (unreadable != records.end()) {
        for (auto it = unreadable; it != records.end(); ++it)
            DuiSystem::LogEvent(LOG_LEVEL_ERROR, L"UseTime: an unreadable usage record is dropped: %s", it->body.Left(256).GetString());
        records.erase(unreadable, records.end());
        UpdateNote::SetWaitingUseTimeRecords(records);
    }
    std::vector<CStringW> bodies;
    for (const auto& record : records)
        bodies.push_back(record.body);
    return bodies;
}
