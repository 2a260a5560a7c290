#include "RemoteSocket.h"

#include <cstdio>

#include "TavokSig.h"

namespace
{
constexpr uint8_t CLOSE_CODE = 10;
} // namespace

RemoteSocket::RemoteSocket(uint8_t outCount, uint8_t inCount) : TavokSocket(outCount, inCount)
{
    extRx = inCount != 0 ? 1 : 0;
    intTx = inCount != 0 ? 1 : 0;
}

bool RemoteSocket::isInternal(const TavokSig& unit) const
{
    return unit.getSid() == intSid;
}

void RemoteSocket::externalData(TavokSig* unit)
{
    if (!hasReceiveCredit(false, unit))
        return;
    if (scrambling)
        unit->scrambleData();
    if (cuKind == CU_IN)
        traceData(true, " >> ", *unit);
    resetTicks();
    unit->setSid(intSid);
    passToInternal(unit);
}

void RemoteSocket::internalData(TavokSig* unit)
{
    if (!hasReceiveCredit(true, unit))
        return;
    traceData(true, " << ", *unit);
    if (scrambling)
        unit->scrambleData();
    unit->setSid(extSid);
    passToExternal(unit);
}

void RemoteSocket::externalDone(TavokSig* unit)
{
    resetHeartbeatDue();
    grantInternalTriggers(1);
    unit->free();
}

void RemoteSocket::internalDone(TavokSig* unit)
{
    grantExternalTriggers(1);
    unit->free();
}

void RemoteSocket::externalTransmitError(TavokSig* unit)
{
    dropTransmitError(false, unit);
}

void RemoteSocket::internalTransmitError(TavokSig* unit)
{
    dropTransmitError(true, unit);
}

void RemoteSocket::handleTriggers(uint8_t count, uint32_t sid)
{
    if (sid == extSid)
    {
        if (!internalQueue)
        {
            warnInvalidTriggers("external", count, sid);
            return;
        }
        resetTicks();
        extTx += count;
        flushInternalQueue();
        return;
    }
    if (!externalQueue)
    {
        warnInvalidTriggers("internal", count, sid);
        return;
    }
    intTx += count;
    flushExternalQueue();
}

void RemoteSocket::start()
{
    if (internalCount != 0)
        grantInternalTriggers(2);
}

void RemoteSocket::close(bool quiet)
{
    if (quiet)
        return;
    uint8_t* message = new uint8_t[5];
    message[0] = CLOSE_CODE;
    message[1] = static_cast<uint8_t>(intSid >> 24);
    message[2] = static_cast<uint8_t>(intSid >> 16);
    message[3] = static_cast<uint8_t>(static_cast<uint32_t>(cid) >> 8);
    message[4] = static_cast<uint8_t>(cid);
    TavokSig* unit = new TavokSig();
    unit->setData(message, 5, true);
    unit->setSid(intSid);
    unit->setSocket(TavokSig::SOCKET_CONTROL_FORWARD);
    unit->Send(intPid);
}

std::string RemoteSocket::describe() const
{
    char ids[96];
    std::snprintf(ids, sizeof ids, " (R), Cid %lu, ExtSid 0x%08lX, IntSid 0x%08lX",
                  static_cast<unsigned long>(static_cast<uint32_t>(cid)), static_cast<unsigned long>(extSid),
                  static_cast<unsigned long>(intSid));
    return name + ids + countersText();
}
