#include "EvCu.h"

#include "EvCuProcess.h"
#include "EventController.h"
#include "EventSignal.h"
#include "OSUtilClock.h"
#include "TavokSig.h"
#include "Trace.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
TraceScope sendScope("EvCUSendEventToTavok");
TraceScope confirmationScope("EvCuConfirmationReceive");
TraceScope createScope("EvCuCreate");
TraceScope openScope("EvCuOpen");

uint32_t now()
{
    return static_cast<uint32_t>(OSUtil::GetTime());
}
}  // namespace

EvCu::EvCu(int32_t controllerId, uint32_t socketId, int32_t tavokPid, uint16_t outSize, uint16_t inSize,
           uint32_t maxUnconfirmed, EvCuProcess* process)
    : CuBase(socketId, controllerId, tavokPid, outSize, inSize), maxUnconfirmed(maxUnconfirmed), process(process)
{
    TRACE_FLOW(createScope);
}

EvCu::~EvCu() = default;

std::string EvCu::formatEventLine(char type, uint32_t number, uint32_t stamp, int32_t parameter)
{
    const auto longNumber = static_cast<unsigned long>(number);
    const auto longStamp = static_cast<unsigned long>(stamp);
    const auto longParameter = static_cast<long>(parameter);
    char line[LINE_BUFFER_SIZE];
    const int length = std::snprintf(line, sizeof line, "E%c %05lu, %lu, %ld", type, longNumber, longStamp, longParameter);
    if (length < 0)
        return std::string();
    if (static_cast<size_t>(length) < sizeof line)
        return std::string(line, static_cast<size_t>(length));
    std::vector<char> larger(static_cast<size_t>(length) + 1);
    std::snprintf(larger.data(), larger.size(), "E%c %05lu, %lu, %ld", type, longNumber, longStamp, longParameter);
    return std::string(larger.data(), static_cast<size_t>(length));
}

SignalHandle<TavokSig> EvCu::makeFrame(const std::string& line) const
{
    auto* data = new uint8_t[line.size()];
    std::memcpy(data, line.data(), line.size());
    SignalHandle<TavokSig> frame(new TavokSig());
    frame->setKind(TavokSig::KIND_DATA);
    frame->setSid(getSocketId());
    frame->setData(data, static_cast<uint16_t>(line.size()), true);
    return frame;
}

void EvCu::toTavok(SignalHandle<TavokSig> frame) const
{
    frame.release()->Send(getTavokPid());
}

void EvCu::sendEvent(const EventSignal& event)
{
    sendLine(event.getTypeChar(), static_cast<uint32_t>(event.getEventId()), event.getTime(), event.getParameter());
}

void EvCu::sendFreshEvent(char type, int32_t number, int32_t parameter)
{
    sendLine(type, static_cast<uint32_t>(number), now(), parameter);
}

void EvCu::sendLine(char type, uint32_t number, uint32_t stamp, int32_t parameter)
{
    TRACE_FLOW(sendScope);
    SignalHandle<TavokSig> frame = makeFrame(formatEventLine(type, number, stamp, parameter));
    if (mode == NORMAL)
    {
        if (unconfirmed < maxUnconfirmed)
        {
            TRACE_STREAM(sendScope, 1, "EvCu send sock=" << getSocketId() << " EventToTavok mode=NORMAL");
            toTavok(std::move(frame));
            ++unconfirmed;
            return;
        }
        TRACE_STREAM(sendScope, 1, "EvCu ---- sock=" << getSocketId() << " change mode to STORE_EVENTS");
        mode = STORE_EVENTS;
    }
    if (mode == STORE_EVENTS)
    {
        if (storedFrames.size() < MAX_STORED)
        {
            TRACE_STREAM(sendScope, 1, "EvCu ---- sock=" << getSocketId() << " store EventToTavok");
            storedFrames.push_back(std::move(frame));
            return;
        }
        storedFrames.push_back(makeFrame(formatEventLine('V', EVENT_LOST, now(), 0)));
        TRACE_STREAM(sendScope, 1, "EvCu ---- sock=" << getSocketId() << " store EV67 (Events-lost)");
        TRACE_STREAM(sendScope, 1, "EvCu ---- sock=" << getSocketId() << " change mode to LOOSE_EVENTS");
        mode = LOOSE_EVENTS;
        return;
    }
    TRACE_STREAM(sendScope, 1, "EvCu ---- sock=" << getSocketId() << " event lost, mode LOOSE_EVENTS");
}

void EvCu::handle(TavokSig* signal)
{
    SignalHandle<TavokSig> confirmation(signal);
    TRACE_FLOW(confirmationScope);
    TRACE_STREAM(confirmationScope, 1, "EvCu call sock=" << getSocketId() << " Tavok-CONF - pending=" << unconfirmed);
    if (mode == NORMAL)
    {
        TRACE_STREAM(confirmationScope, 1, "EvCu ---- mode NORMAL");
        if (unconfirmed > 0)
            --unconfirmed;
        return;
    }
    if (!storedFrames.empty())
    {
        SignalHandle<TavokSig> oldest = std::move(storedFrames.front());
        storedFrames.pop_front();
        toTavok(std::move(oldest));
    }
    if (storedFrames.empty())
    {
        mode = NORMAL;
        TRACE_STREAM(confirmationScope, 1, "EvCu ---- mode ->NORMAL");
    }
    else if (storedFrames.size() < MAX_STORED)
    {
        mode = STORE_EVENTS;
        TRACE_STREAM(confirmationScope, 1, "EvCu ---- mode ->STORE_EVENTS");
    }
}

void EvCu::onOpen()
{
    TRACE_FLOW(openScope);
    TRACE_STREAM(openScope, 1, "EvCu call sock=" << getSocketId() << " Tavok-OPEN");
    TRACE_STREAM(openScope, 1, "EvCu send sock=" << getSocketId() << " EC3");
    sendFreshEvent('C', EVENT_OPENED, 0);
    if (!process->isStartupDone())
    {
        TRACE_STREAM(openScope, 1, "EvCu send sock=" << getSocketId() << " EVC-request EC10");
        process->sendRequest(EventController::REQUEST_STARTUP_STATE, 0);
        return;
    }
    TRACE_STREAM(openScope, 1, "EvCu send sock=" << getSocketId() << " EC10, EVC-request State-Events");
    sendStartupDone();
}

void EvCu::onClose()
{
    storedFrames.clear();
}

void EvCu::sendStartupDone()
{
    startupDoneSent = true;
    sendFreshEvent('C', EVENT_STARTUP_DONE, 0);
    process->sendRequest(EventController::REQUEST_STATE_EVENTS, getSocketId());
}
