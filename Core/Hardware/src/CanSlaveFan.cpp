/*
 * Drives a fan that sits behind a CAN slave, by sending commands to the slave's proxy process.
 * Speed requests and duty settings go out through sendToSlave(), and the reply comes back
 * separately through receiveSpeed().
 */
#include "CanSlaveFan.h"

#include "Assertion.h"
#include "CanSlaveAppSig.h"
#include "EventController.h"
#include "OSUtilHunt.h"
#include "OSUtilSignal.h"
#include "TraceForced.h"

CanSlaveFan::CanSlaveFan(uint8_t index, bool errorDetection) : Fan(index, errorDetection) {}

CanSlaveFan::~CanSlaveFan() = default;

void CanSlaveFan::poll()
{
    sendToSlave(COMMAND_SPEED_REQUEST, 0);
}

void CanSlaveFan::setDuty(uint8_t percent)
{
    storeDuty(percent);
    sendToSlave(COMMAND_SET_DUTY, pwmValue(percent));
}

void CanSlaveFan::receiveSpeed(const uint8_t* data, uint8_t length)
{
    if (length < MESSAGE_LENGTH)
    {
        TRACE_FORCE_STREAM("FanHandler: speed reply of " << static_cast<int>(length) << " bytes dropped");
        return;
    }
    // The speed follows the first byte with its high byte first: 0x0B and 0xB8 give 0x0BB8, which
    // is 3000.
    takeSpeed(static_cast<uint16_t>(data[1] << 8 | data[2]));
}

void CanSlaveFan::sendTrigger(int32_t trigger)
{
    EventController::sendTrigger(trigger);
}

void CanSlaveFan::sendToSlave(uint8_t command, uint16_t value)
{
    // The proxy is looked up on the first send and its pid kept. A failed lookup puts -1 back, so
    // the next send tries again.
    if (proxyPid == -1 && !OSUtil::Hunt("CanSlaveProxy", 0, &proxyPid, nullptr))
    {
        proxyPid = -1;
        PANIC("proxy not found");
        return;
    }
    auto* data = new uint8_t[MESSAGE_LENGTH]{getIndex(), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    OSUtil::Send(new CanSlaveAppDataSig(APP_GROUP, command, data, MESSAGE_LENGTH), proxyPid);
}
