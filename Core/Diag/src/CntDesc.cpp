/*
 * Counts, watches a limit and tells others about it. Each change of value, total or limit ends in
 * limitCheck, which sends an event when the limit is crossed in either direction and then reports
 * the current numbers to the owner. Explicit presets also leave the old numbers in an optional
 * history buffer; plain adding does not.
 */
#include "CntDesc.h"

#include "CounterReplySignal.h"
#include "DiagBuffer.h"
#include "DiagKinds.h"
#include "EventSignal.h"

namespace
{
constexpr int32_t LIMIT_CODE = 2;
constexpr int32_t NO_LIMIT_CODE = 3;
constexpr int32_t HISTORY_ENTRY_SIZE = 32;
}  // namespace

CntDesc::CntDesc(const std::string& name, int32_t kind, int32_t history, int32_t eventNumber, int32_t cookie,
                 int32_t ownerPid)
    : name(name), kind(kind), eventNumber(eventNumber), cookie(cookie), ownerPid(ownerPid)
{
    // A history of 0 means no buffer at all, while a negative one still makes a buffer, with 0
    // entries.
    if (history != 0)
        historyBuffer = std::make_unique<DiagBuffer>(name, "%d, %d", kind, history > 0 ? history : 0,
                                                     DIAG_TS_SECONDS, HISTORY_ENTRY_SIZE);
}

CntDesc::~CntDesc() = default;

int32_t CntDesc::wrappedSum(int32_t a, int32_t b)
{
    // Signed overflow is undefined in C++, so the sum is taken unsigned and wraps: 2147483647 + 1
    // gives -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

void CntDesc::subscribe() {}

void CntDesc::prepare(uint32_t&) {}

void CntDesc::init() {}

void CntDesc::get(int32_t& value, int32_t& total, int32_t& limit)
{
    value = this->value;
    total = this->total;
    limit = this->limit;
}

void CntDesc::add(int32_t n)
{
    value = wrappedSum(value, n);
    total = wrappedSum(total, n);
    limitCheck();
}

void CntDesc::setValue(int32_t n)
{
    // An unchanged number leaves no history entry, event or report.
    if (n == value)
        return;
    historyEntry(value, total);
    value = n;
    limitCheck();
}

void CntDesc::setTotal(int32_t n)
{
    if (n == total)
        return;
    historyEntry(value, total);
    total = n;
    limitCheck();
}

void CntDesc::setLimit(int32_t n)
{
    // limitCheck sends events on a crossing only, so a first limit above the value, say 10 at
    // value 3, is announced here as not reached.
    if (limit == 0 && n != 0 && value < n)
        event(0, LIMIT_CODE);
    limit = n;
    limitCheck();
    if (limit == 0)
        event(0, NO_LIMIT_CODE);
}

void CntDesc::dropHistoryBuffer() { historyBuffer.reset(); }

void CntDesc::limitCheck()
{
    // Read through the virtual get, since a derived counter may keep part of its numbers
    // elsewhere, as one with bases in a file does.
    int32_t visibleValue = 0;
    int32_t visibleTotal = 0;
    int32_t visibleLimit = 0;
    get(visibleValue, visibleTotal, visibleLimit);
    if (limitReached && (visibleLimit == 0 || visibleValue < visibleLimit))
    {
        event(0, LIMIT_CODE);
        limitReached = false;
    }
    else if (!limitReached && visibleLimit != 0 && visibleValue >= visibleLimit)
    {
        event(1, LIMIT_CODE);
        limitReached = true;
    }
    report();
}

void CntDesc::announceLimit(int32_t visibleValue)
{
    if (limit == 0)
        return;
    // Sent even when the state has not changed, unlike in limitCheck; storing it keeps the next
    // limitCheck from repeating the event.
    limitReached = visibleValue >= limit;
    event(limitReached ? 1 : 0, LIMIT_CODE);
}

void CntDesc::event(int32_t parameter, int32_t code) const
{
    if (eventNumber != 0)
        (void)EventSignal::sendEvent('F', eventNumber, parameter, 0, code, false);  // its answer tells nothing here
}

void CntDesc::report()
{
    if (ownerPid == -1)
        return;
    int32_t visibleValue = 0;
    int32_t visibleTotal = 0;
    int32_t visibleLimit = 0;
    get(visibleValue, visibleTotal, visibleLimit);
    (new CounterReplySignal(visibleLimit, visibleTotal, visibleValue, cookie))->Send(ownerPid);
}

void CntDesc::historyEntry(int32_t oldValue, int32_t oldTotal)
{
    if (historyBuffer)
        historyBuffer->enter(nullptr, static_cast<int>(oldValue), static_cast<int>(oldTotal));
}
