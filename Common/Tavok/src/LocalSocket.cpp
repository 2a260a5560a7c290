#include "LocalSocket.h"

#include <cstdio>

#include "CloseCuSig.h"
#include "TavokSig.h"

LocalSocket::LocalSocket(uint8_t outCount, uint8_t inCount, bool direct)
    : TavokSocket(outCount, inCount), directController(direct)
{
    extRx = inCount != 0 ? 1 : 0;
    intTx = inCount != 0 ? 1 : 0;
    intRx = outCount;
}

bool LocalSocket::isInternal(const TavokSig& unit) const
{
    return unit.getSender() == intPid;
}

void LocalSocket::externalData(TavokSig* unit)
{
    if (!hasReceiveCredit(false, unit))
        return;
    if (scrambles())
        unit->scrambleData();
    if (cuKind == CU_IN)
        traceData(false, " >> ", *unit);
    if (directController)
        resetTicks();
    passToInternal(unit);
}

void LocalSocket::internalData(TavokSig* unit)
{
    if (!hasReceiveCredit(true, unit))
        return;
    traceData(false, " << ", *unit);
    if (scrambles())
        unit->scrambleData();
    passToExternal(unit);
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
    dropTransmitError(false, unit);
}

void LocalSocket::internalTransmitError(TavokSig* unit)
{
    dropTransmitError(true, unit);
}

void LocalSocket::handleTriggers(uint8_t count, uint32_t sid)
{
    if (!internalQueue)
    {
        warnInvalidTriggers("external", count, sid);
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
