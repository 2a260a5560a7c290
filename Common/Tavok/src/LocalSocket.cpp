#include "LocalSocket.h"

#include <cstdio>

#include "CloseCuSig.h"
#include "SidText.h"
#include "SocketWarning.h"
#include "TavokSig.h"

LocalSocket::LocalSocket(uint8_t outCount, uint8_t inCount, bool direct)
    : Socket(outCount, inCount), directController(direct)
{
    extRx = inCount != 0 ? 1 : 0;
    intTx = inCount != 0 ? 1 : 0;
    intRx = outCount;
}

void LocalSocket::handleUnit(TavokSig* unit)
{
    const bool internal = unit->getSender() == intPid;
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
        SOCKET_WARNING("Tavok, local socket, invalid status" << ", status " << unit->getKind());
        unit->free();
    }
}

void LocalSocket::externalData(TavokSig* unit)
{
    if (extRx <= 0 || !externalQueue)
    {
        SOCKET_WARNING("Tavok, local socket, no external receive trigger, Cid " << cid << ", Sid 0x" << sidText(extSid)
                                                                               << ", Name " << name);
        unit->free();
        return;
    }
    if (scrambles())
        unit->scrambleData();
    if (cuKind == CU_IN)
        traceData(false, " >> ", *unit);
    if (directController)
        resetTicks();
    --extRx;
    unit->setCid(cid);
    unit->setAddressee(intPid);
    externalQueue->push_back(unit);
    flushExternalQueue();
}

void LocalSocket::internalData(TavokSig* unit)
{
    if (intRx <= 0 || !internalQueue)
    {
        SOCKET_WARNING("Tavok, local socket, no internal receive trigger, Cid " << cid << ", Sid 0x" << sidText(intSid)
                                                                               << ", Name " << name);
        unit->free();
        return;
    }
    traceData(false, " << ", *unit);
    if (scrambles())
        unit->scrambleData();
    --intRx;
    unit->setCid(cid);
    unit->setAddressee(extPid);
    internalQueue->push_back(unit);
    flushInternalQueue();
}

void LocalSocket::externalDone(TavokSig* unit)
{
    if (directController)
        resetHeartbeatDue();
    unit->setCid(cid);
    unit->Send(intPid);
    ++intRx;
}

void LocalSocket::internalDone(TavokSig* unit)
{
    grantExternalTriggers(1);
    ++intTx;
    unit->free();
}

void LocalSocket::externalTransmitError(TavokSig* unit)
{
    SOCKET_WARNING("Tavok, local socket, external transmit error, Cid " << cid << ", Sid 0x" << sidText(extSid)
                                                                       << ", Err " << unit->getErr() << ", name " << name);
    unit->free();
}

void LocalSocket::internalTransmitError(TavokSig* unit)
{
    SOCKET_WARNING("Tavok, local socket, internal transmit error, Cid " << cid << ", Sid 0x" << sidText(intSid)
                                                                       << ", Err " << unit->getErr() << ", name " << name);
    unit->free();
}

void LocalSocket::handleTriggers(uint8_t count, uint32_t sid)
{
    if (!internalQueue)
    {
        SOCKET_WARNING("Tavok, local socket, invalid external trigger(s)" << ", Sid 0x" << sidText(sid) << ", Trigger(s) "
                                                                          << static_cast<unsigned>(count) << ", name " << name);
        return;
    }
    if (directController)
        resetTicks();
    extTx += count;
    flushInternalQueue();
}

void LocalSocket::start() {}

void LocalSocket::close(bool)
{
    CloseCuSig* closing = new CloseCuSig();
    closing->setSid(intSid);
    closing->setCid(cid);
    closing->Send(intPid);
}

std::string LocalSocket::describe() const
{
    char ids[64];
    std::snprintf(ids, sizeof ids, " (L), Cid %lu, ExtSid 0x%08lX", static_cast<unsigned long>(static_cast<uint32_t>(cid)),
                  static_cast<unsigned long>(extSid));
    return name + ids + countersText();
}
