#include "ListSignal.h"

#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(ListSignal, SigBase, SignalType::KIND_SIGNAL, "ListSignal")

ListSignal::ListSignal() : jobs(1), requester(OSUtil::GetCurrentPid()) {}

ListSignal::~ListSignal() = default;

void ListSignal::addJob(int32_t producer, const std::string& keyword, const std::string& arguments)
{
    jobs.emplace_back(producer, keyword, arguments);
}

void ListSignal::addJob(int32_t producer, int32_t listingId, const std::string& arguments)
{
    jobs.emplace_back(producer, listingId, arguments);
}

void ListSignal::addLine(const std::string& text)
{
    if (text.empty() && (lines.empty() || lines.back().empty()))
        return;
    lines.push_back(text);
}

std::string ListSignal::line(uint32_t index) const
{
    return index < lines.size() ? lines[index] : std::string(INDEX_OUT_OF_RANGE);
}

int32_t ListSignal::nextJob()
{
    if (current < jobs.size())
        ++current;
    return current < jobs.size() ? jobs[current].producer : 0;
}

const ListJob& ListSignal::currentJob() const
{
    return current < jobs.size() ? jobs[current] : jobs.front();
}

bool ListSignal::setContext(void* newContext, int32_t holder)
{
    if (contextHolder != 0 || holder == 0)
        return false;
    context = newContext;
    contextHolder = holder;
    return true;
}

bool ListSignal::releaseContext(int32_t pid)
{
    if (pid != contextHolder)
        return false;
    contextHolder = 0;
    return true;
}

void ListSignal::stampTime()
{
    uint32_t subSecond = 0;
    stampSeconds = static_cast<uint32_t>(OSUtil::GetTime(&subSecond));
    stampMillis = static_cast<uint16_t>(subSecond % 1000);
}

void ListSignal::returnToRequester()
{
    Send(requester);
}
