#include "TavokSocket.h"

#include <cstdio>
#include <cstring>

#include "ControllerRecord.h"
#include "SidText.h"
#include "SocketWarning.h"
#include "TavokSig.h"
#include "Trace.h"
#include "TraceScope.h"

namespace
{
TraceScope clearScope("TavokSckClr");
TraceScope& warningScope = socketWarningScope();

TraceScope localInScope("TavokDataLocal_IN");
TraceScope localEvScope("TavokDataLocal_EV");
TraceScope localLiScope("TavokDataLocal_LI");
TraceScope localDiScope("TavokDataLocal_DI");
TraceScope remoteInScope("TavokDataRemote_IN");
TraceScope remoteEvScope("TavokDataRemote_EV");
TraceScope remoteLiScope("TavokDataRemote_LI");
TraceScope remoteDiScope("TavokDataRemote_DI");

// The data trace scope of a kind of command unit; none for the kinds that are not traced.
TraceScope* dataScope(bool remote, int32_t cuKind)
{
    switch (cuKind)
    {
    case TavokSocket::CU_IN:
        return remote ? &remoteInScope : &localInScope;
    case TavokSocket::CU_EV:
        return remote ? &remoteEvScope : &localEvScope;
    case TavokSocket::CU_LI:
        return remote ? &remoteLiScope : &localLiScope;
    case TavokSocket::CU_DI:
        return remote ? &remoteDiScope : &localDiScope;
    default:
        return nullptr;
    }
}

bool endsWith(const std::string& text, const char* suffix)
{
    const size_t length = std::strlen(suffix);
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

void discard(std::deque<TavokSig*>& queue)
{
    for (TavokSig* unit : queue)
        unit->free();
    queue.clear();
}
} // namespace

TavokSocket::TavokSocket(uint8_t internalCountValue, uint8_t externalCountValue)
    : internalQueue(internalCountValue != 0 ? std::make_unique<Queue>() : nullptr),
      externalQueue(externalCountValue != 0 ? std::make_unique<Queue>() : nullptr),
      externalCount(externalCountValue), internalCount(internalCountValue)
{
}

TavokSocket::~TavokSocket()
{
    if (internalQueue)
        discard(*internalQueue);
    if (externalQueue)
        discard(*externalQueue);
}

std::string TavokSocket::describe() const
{
    char ids[96];
    std::snprintf(ids, sizeof ids, ", Cid %lu, ExtSid 0x%08lX, IntSid 0x%08lX",
                  static_cast<unsigned long>(static_cast<uint32_t>(cid)), static_cast<unsigned long>(extSid),
                  static_cast<unsigned long>(intSid));
    return name + ids + countersText();
}

std::string TavokSocket::countersText() const
{
    char text[128];
    std::snprintf(text, sizeof text, ", ExtTx %d, ExtRx %d, IntTx %d, IntRx %d, ExtQ %d, IntQ %d",
                  static_cast<int>(extTx), static_cast<int>(extRx), static_cast<int>(intTx), static_cast<int>(intRx),
                  externalQueueLength(), internalQueueLength());
    return text;
}

int TavokSocket::externalQueueLength() const
{
    return externalQueue ? static_cast<int>(externalQueue->size()) : -1;
}

int TavokSocket::internalQueueLength() const
{
    return internalQueue ? static_cast<int>(internalQueue->size()) : -1;
}

void TavokSocket::setName(const std::string& value)
{
    name = value;
    isControl = name.find(":TAVOK") != std::string::npos;
    cuKind = CU_NONE;
    if (isControl)
        return;
    static const struct
    {
        const char* suffix;
        CuKind kind;
    } suffixes[] = {{":IN", CU_IN}, {":EV", CU_EV}, {":LI", CU_LI}, {":DI", CU_DI}, {":MO", CU_MO}, {":TR", CU_TR}};
    for (const auto& entry : suffixes)
    {
        if (endsWith(name, entry.suffix))
        {
            cuKind = entry.kind;
            return;
        }
    }
}

void TavokSocket::setPids(int32_t externalPid, int32_t internalPid)
{
    extPid = externalPid;
    intPid = internalPid;
}

void TavokSocket::setSids(uint32_t externalSid, uint32_t internalSid)
{
    extSid = externalSid;
    intSid = internalSid;
}

void TavokSocket::attachController(ControllerRecord* record)
{
    controller = record;
    heartbeatDue = record != nullptr ? &record->heartbeatDue() : nullptr;
}

void TavokSocket::resetTicks()
{
    if (controller != nullptr)
        controller->ticks() = 0;
}

void TavokSocket::resetHeartbeatDue()
{
    if (heartbeatDue != nullptr)
        *heartbeatDue = 0;
}

void TavokSocket::flush(Queue* queue, int32_t& credit)
{
    while (queue != nullptr && credit > 0 && !queue->empty())
    {
        TavokSig* unit = queue->front();
        queue->pop_front();
        --credit;
        unit->Send(unit->getAddressee());
    }
}

void TavokSocket::flushExternalQueue()
{
    flush(externalQueue.get(), intTx);
}

void TavokSocket::flushInternalQueue()
{
    flush(internalQueue.get(), extTx);
}

int32_t TavokSocket::grant(uint32_t sid, int32_t pid, int32_t& counter, uint8_t n)
{
    uint8_t* entry = new uint8_t[3];
    entry[0] = static_cast<uint8_t>(sid >> 24);
    entry[1] = static_cast<uint8_t>(sid >> 16);
    entry[2] = n;
    TavokSig* unit = new TavokSig();
    unit->setData(entry, 3, true);
    unit->setSid(sid);
    unit->setSocket(TavokSig::SOCKET_FLOW);
    // Counted before it goes: the unit that the grant allows may come back at once.
    counter += n;
    unit->Send(pid);
    return n;
}

int32_t TavokSocket::grantExternalTriggers(uint8_t n)
{
    return grant(extSid, extPid, extRx, n);
}

int32_t TavokSocket::grantInternalTriggers(uint8_t n)
{
    return grant(intSid, intPid, intRx, n);
}

void TavokSocket::clear()
{
    if (externalQueue && !externalQueue->empty())
    {
        TRACE_STREAM(clearScope, 2, "TavokSckClr, discarded external data, Sid 0x" << sidText(extSid) << ", name " << name);
        discard(*externalQueue);
    }
    if (internalQueue && !internalQueue->empty())
    {
        TRACE_STREAM(clearScope, 2, "TavokSckClr, discarded internal data, Sid 0x" << sidText(intSid) << ", name " << name);
        discard(*internalQueue);
    }
}

void TavokSocket::traceData(bool remote, const char* direction, const TavokSig& unit) const
{
    if (TraceScope* scope = dataScope(remote, cuKind))
        TRACE_STREAM(*scope, 1, "[" << cid << "] " << name << direction << unit.dataAsString());
}

TraceScope& socketWarningScope()
{
    static TraceScope scope("TavokSocket");
    return scope;
}

bool TavokSocket::hasReceiveCredit(bool internal, TavokSig* unit)
{
    if (internal ? (intRx > 0 && internalQueue) : (extRx > 0 && externalQueue))
        return true;
    SOCKET_WARNING("Tavok, " << label() << " socket, no " << (internal ? "internal" : "external")
                             << " receive trigger, Cid " << cid << ", Sid 0x" << sidText(internal ? intSid : extSid)
                             << (isRemote() ? ", name " : ", Name ") << name);
    unit->free();
    return false;
}

void TavokSocket::passToInternal(TavokSig* unit)
{
    --extRx;
    unit->setCid(cid);
    unit->setAddressee(intPid);
    externalQueue->push_back(unit);
    flushExternalQueue();
}

void TavokSocket::passToExternal(TavokSig* unit)
{
    --intRx;
    unit->setCid(cid);
    unit->setAddressee(extPid);
    internalQueue->push_back(unit);
    flushInternalQueue();
}

void TavokSocket::dropTransmitError(bool internal, TavokSig* unit)
{
    SOCKET_WARNING("Tavok, " << label() << " socket, " << (internal ? "internal" : "external") << " transmit error, Cid "
                             << cid << ", Sid 0x" << sidText(internal ? intSid : extSid) << ", Err " << unit->getErr()
                             << ", name " << name);
    unit->free();
}

void TavokSocket::handleUnit(TavokSig* unit)
{
    const bool internal = isInternal(*unit);
    switch (unit->getKind())
    {
    case TavokSig::KIND_DATA:
        internal ? internalData(unit) : externalData(unit);
        return;
    case TavokSig::KIND_DONE:
        internal ? internalDone(unit) : externalDone(unit);
        return;
    case TavokSig::KIND_TRANSMIT_ERROR:
        internal ? internalTransmitError(unit) : externalTransmitError(unit);
        return;
    default:
        dropInvalidStatus(unit);
    }
}

void TavokSocket::dropInvalidStatus(TavokSig* unit)
{
    SOCKET_WARNING("Tavok, " << label() << " socket, invalid status" << ", status " << unit->getKind());
    unit->free();
}

void TavokSocket::warnInvalidTriggers(const char* side, uint8_t count, uint32_t sid) const
{
    SOCKET_WARNING("Tavok, " << label() << " socket, invalid " << side << " trigger(s)" << ", Sid 0x" << sidText(sid)
                             << ", Trigger(s) " << static_cast<unsigned>(count) << ", name " << name);
}
