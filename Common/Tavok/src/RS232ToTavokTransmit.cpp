// Writing of the RS232 transport: one unit at a time, in arrival order, each under a time-out.
#include <string>

#include "Assertion.h"
#include "OSUtilClock.h"
#include "RS232CallbackSignal.h"
#include "RS232Driver.h"
#include "RS232ToTavok.h"
#include "RS232ToTavokTrace.h"
#include "TimeOverSignal.h"
#include "Trace.h"

void RS232ToTavok::queueUnit(TavokSig* unit)
{
    if (!connected())
        return returnToDispatcher(unit, TavokSig::KIND_TRANSMIT_ERROR, TRANSMIT_FAILED);
    transmitQueue.emplace_back(unit);
    startNextWrite();
}

void RS232ToTavok::startNextWrite()
{
    if (inTransmission || transmitBuffer || transmitQueue.empty())
        return;
    inTransmission = std::move(transmitQueue.front());
    transmitQueue.pop_front();
    transmitLength = inTransmission->beginTransmit();
    transmitBuffer = std::make_unique<uint8_t[]>(transmitLength);
    inTransmission->copyFromSignal(transmitBuffer.get(), transmitLength);
    TRACE_STREAM(rs232OutScope, 1, "RS233 Write: " << transmitLength << " bytes");
    traceRS232Block(rs232OutScope, transmitBuffer.get(), transmitLength);
    if (transmitTimer != nullptr)
        PANIC("RS232 SendTxBuffer(): mTimerHandle not NULL");
    transmitTimer = OSUtil::SetTimer(writeTimeoutMs(transmitLength), 0, 1, nullptr);
    if (state == STAT_CONNECTED)
    {
        TRACE_STREAM(rs232CtrlScope, 1, "RS232 SendTxBuffer: 1st msg, set STAT_ACTIVE");
        state = STAT_ACTIVE;
    }
    uint32_t length = transmitLength;
    const int32_t result = driver->Write(UNIT, 0, transmitBuffer.get(), &length, true);
    if (result == 1)
        return;
    PANIC(("RS232 SendTxBuffer(): Write returns  " + std::to_string(result)).c_str());
    // Under a panic handler that returns, no write is outstanding: the unit fails like a failed write.
    OSUtil::KillTimer(transmitTimer);
    transmitTimer = nullptr;
    transmitBuffer.reset();
    finishWrite(static_cast<uint32_t>(TRANSMIT_FAILED));
}

void RS232ToTavok::handleConfirmation(const RS232CallbackSignal& confirmation)
{
    if (transmitTimer != nullptr)
    {
        OSUtil::KillTimer(transmitTimer);
        transmitTimer = nullptr;
    }
    TRACE_STREAM(rs232OutScope, 1, "RS232 Confirmation: " << confirmation.getCount() << " bytes sent");
    if (!transmitBuffer || confirmation.getBuffer() != reinterpret_cast<uintptr_t>(transmitBuffer.get()))
    {
        PANIC("RS232 Conf: wrong Buffer sent ...");
        return;
    }
    if (confirmation.getStatus() == 0 && confirmation.getCount() != transmitLength)
    {
        PANIC("RS232 Conf: wrong # of Bytes sent ...");
        return;
    }
    transmitBuffer.reset();
    finishWrite(confirmation.getStatus());
}

void RS232ToTavok::finishWrite(uint32_t status)
{
    if (!inTransmission)
    {
        PANIC("RS232 Conf: missing pSig/pBuffer ...");
        return;
    }
    if (!connected() || status != 0)
    {
        TRACE_STREAM(rs232CtrlScope, 1, "RS232 Confirmation: Reset due to Error");
        returnToDispatcher(inTransmission.release(), TavokSig::KIND_TRANSMIT_ERROR, TRANSMIT_FAILED);
        return resetInterface(STAT_RESET_BY_RS232);
    }
    returnToDispatcher(inTransmission.release(), TavokSig::KIND_DONE, static_cast<int32_t>(status));
    startNextWrite();
}

void RS232ToTavok::handleTimeOver(SigBase* signal)
{
    const auto* expiry = signalCast<TimeOverSignal>(signal);
    // A late expiry of a timer already killed is not the write in progress.
    if (transmitTimer == nullptr || expiry->getTimer() != transmitTimer)
        return;
    TRACE_STREAM(rs232CtrlScope, 1, "RS232 TimeOver:");
    transmitTimer = nullptr;
    resetInterface(STAT_RESET_BY_RS232);
}
