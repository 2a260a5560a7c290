#include "MoCu.h"

#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "TavokSig.h"
#include "TotabSignal.h"
#include "Trace.h"

#include <algorithm>
#include <cstring>

namespace
{
TraceScope moCuScope("MoCuTrace");

// The parent word of the queries, never an object.
constexpr uintptr_t QUERY_MARKER = 4711;
constexpr uint32_t CYCLE_COUNT = 10000;

std::string message(char mark, uint32_t stamp, const std::string& answerPart)
{
    return TraceFormat("MO%c%04lu", mark, static_cast<unsigned long>(stamp)) + answerPart;
}
}  // namespace

TotabSignal* MoCu::queryMarker()
{
    return reinterpret_cast<TotabSignal*>(QUERY_MARKER);
}

MoCu::MoCu(int32_t controllerId, uint32_t socketId, int32_t tavokPid, uint16_t outSize, uint16_t inSize,
           int32_t poolSize)
    : CuBase(socketId, controllerId, tavokPid, outSize, inSize), poolSize(poolSize)
{
}

MoCu::~MoCu()
{
    onClose();
}

void MoCu::handle(TavokSig* signal)
{
    SignalHandle<TavokSig> unit(signal);
    TRACE_STREAM(moCuScope, 1, "MoCu received TavokSig");
    unit->setSid(getSocketId());
    unit->setCid(getControllerId());
    unit->setKind(TavokSig::KIND_DATA);
    pool.push_back(std::move(unit));
}

void MoCu::onOpen()
{
    for (int32_t n = 0; n < poolSize; ++n)
    {
        SignalHandle<TavokSig> unit(new TavokSig());
        unit->setKind(TavokSig::KIND_DATA);
        unit->setSid(getSocketId());
        unit->setCid(getControllerId());
        pool.push_back(std::move(unit));
    }
}

void MoCu::onClose()
{
    stopTimer();
    active.reset();
    pending.reset();
    pool.clear();
}

void MoCu::startMonitoring(TotabSignal& command)
{
    TRACE_STREAM(moCuScope, 1, "MoCu: startMonitoring requested");
    pending.reset(signalCast<TotabSignal>(command.clone()));
    pendingText = command.getInstruction();
    pendingInterval = command.getInt(0, 0);
    if (pendingInterval == 0)
        pendingInterval = 1;
    if (state != IDLE)
    {
        TRACE_STREAM(moCuScope, 1, "MoCu:      start is pending");
        state = CHANGE_PENDING;
        collectActuals();
        return;
    }
    TRACE_STREAM(moCuScope, 1, "MoCu:      start immediately");
    state = CHANGE_PENDING;
    handlePendingRequest();
}

void MoCu::stopMonitoring()
{
    TRACE_STREAM(moCuScope, 1, "MoCu: stopMonitoring requested");
    if (state == IDLE)
        return;
    pending.reset();
    pendingText.clear();
    pendingInterval = 1;
    state = CHANGE_PENDING;
    collectActuals();
}

void MoCu::handlePendingRequest()
{
    TRACE_STREAM(moCuScope, 1, "MoCu: handlePendingRequest");
    activeText = pendingText;
    interval = pendingInterval;
    active = std::move(pending);
    cycle = 0;
    stopTimer();
    if (active != nullptr)
    {
        timer = OSUtil::SetTimer(static_cast<uint32_t>(interval) * 1000, static_cast<uint32_t>(getControllerId()), -1,
                                 nullptr);
        state = MONITORING;
    }
    else
        state = IDLE;
}

void MoCu::collectActuals()
{
    TRACE_STREAM(moCuScope, 1, "MoCu: collectActuals increment");
    cycle = (cycle + 1) % CYCLE_COUNT;
    if (collecting)
        return;
    TRACE_STREAM(moCuScope, 1, "MoCu: collectActuals start collecting");
    collecting = true;
    answers.clear();
    queries.clear();
    stamp = cycle;
    const int32_t count = active != nullptr ? active->repeatCount(1) : 0;
    awaited = count;
    for (int32_t i = 0; i < count; ++i)
    {
        TotabSignal* query = active->cloneInstr(1, static_cast<uint32_t>(i));
        if (query == nullptr)
        {
            --awaited;
            continue;
        }
        query->setCuId(active->getCuId());
        query->setParentSignal(queryMarker(), OSUtil::GetCurrentPid());
        queries.push_back(query);
        answers.emplace_back();
        query->Send(query->getAddressee());
    }
    TRACE_STREAM(moCuScope, 1, "MoCu: outstandingCollectSigs count=" << queries.size());
    // A list without a query to wait for goes out at once.
    if (awaited <= 0)
        sendMonitorData();
}

void MoCu::handleReceivedActual(TotabSignal& query)
{
    TRACE_STREAM(moCuScope, 1, "MoCu: handleReceivedActual " << query.getInstruction());
    const auto found = std::find(queries.begin(), queries.end(), &query);
    if (found == queries.end())
        return;  // an answer of an earlier collection or of a list no longer monitored
    const size_t position = static_cast<size_t>(found - queries.begin());
    TRACE_STREAM(moCuScope, 1, "MoCu:    found position" << position << "  size=" << queries.size());
    *found = nullptr;
    query.appendReplyText(answers[position]);
    if (--awaited == 0)
        sendMonitorData();
}

void MoCu::sendMonitorData()
{
    if (pool.empty())
        TRACE_STREAM(moCuScope, 1, "MoCu: no TavokSig available. Dropped.");
    else
    {
        TRACE_STREAM(moCuScope, 1, "MoCu: send MonitorData");
        std::string answerPart;
        for (const std::string& answer : answers)
            answerPart += ";" + answer;
        if (!answerPart.empty())
            answerPart[0] = ' ';
        std::string text = message(state == MONITORING ? ' ' : 'E', stamp, answerPart);
        TRACE_STREAM(moCuScope, 1, "MoCu send monitor data: >" << text << "<");
        // A message never exceeds the buffer granted to the socket.
        text.resize(std::min<size_t>(text.size(), getOutBufferSize()));
        auto* data = new uint8_t[text.size()];
        std::memcpy(data, text.data(), text.size());
        SignalHandle<TavokSig> unit = std::move(pool.front());
        pool.pop_front();
        unit->setData(data, static_cast<uint16_t>(text.size()), true);
        unit.release()->Send(getTavokPid());
        if (state == CHANGE_PENDING)
        {
            OSUtil::StopTimer(timer);
            handlePendingRequest();
        }
    }
    collecting = false;
    answers.clear();
    queries.clear();
}

void MoCu::status(TotabSignal& command) const
{
    const bool monitoring = state == MONITORING;
    command.setInt(monitoring ? 1 : 0, 0, 0);
    command.setInt(monitoring ? interval : 0, 1, 0);
    command.setStr(monitoring ? activeText.c_str() : "", 2, 0);
}

void MoCu::stopTimer()
{
    if (timer == nullptr)
        return;
    OSUtil::KillTimer(timer);
    timer = nullptr;
}
