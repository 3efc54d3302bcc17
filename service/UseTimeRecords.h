#pragma once
// The usage records that wait for the service, in UpdateNote.ini [UseTime]: each closed
// period of use is one record, added once, and leaves the list when the service takes it,
// when the service has refused it UseTimeRefusalLimit times, or when it cannot be read as a
// record at all; each drop is logged. The list is changed under one lock, so that the
// request on the task thread and the user-interface thread never lose each other's changes.
#include "platform/CStringT.h"
#include <vector>

// What became of one sending of a record.
enum class UseTimeOutcome
{
    Accepted,       // the service took it
    Refused,        // the service answered and did not take it
    Undelivered,    // no usable answer: a time-out, a failed transfer, an error status
    NotSent,        // no service address to send it to
    Unreachable,    // no connection to the service could be made (not delivered)
};

// Refusals after which a record is given up. A record counts one refusal a run, however
// often the run offers it, so that one stretch of refusals cannot use them all up.
const int UseTimeRefusalLimit = 8;

// A run of the program starts: each waiting record may count a refusal again.
void BeginUseTimeRun();

// Adds a record after the others (the oldest goes when the list is full).
void AddWaitingUseTimeRecord(const CStringW& body);
// Applies what became of a record that was sent: taken and given-up records leave the list,
// a refused one counts its refusal (once a run), an undelivered one waits (it is added when it was not
// waiting yet); not sent changes nothing.
void SettleUseTimeRecord(const CStringW& body, UseTimeOutcome outcome);
// The waiting records, oldest first; those that are no JSON object are dropped first.
std::vector<CStringW> ReadableWaitingUseTimeRecords();
