#pragma once

#include "Fan.h"

// A fan of a hosted bus slave, reached through the core's "CanSlaveProxy" with application messages of
// group 8: a speed request and a duty setting go out, the speed comes back later as a reply. Its
// triggers go to the event controller of its own block.
//
// Used on the thread of its block's fan handler.
class CanSlaveFan : public Fan
{
public:
    static constexpr uint8_t APP_GROUP = 8;
    static constexpr uint8_t COMMAND_SPEED_REQUEST = 0;
    static constexpr uint8_t COMMAND_SET_DUTY = 1;
    static constexpr uint8_t MESSAGE_LENGTH = 3;

    // Its duty is 100 % and nothing is sent.
    CanSlaveFan(uint8_t index, bool errorDetection);
    ~CanSlaveFan() override;

    // Sends a speed request.
    void poll() override;
    void setDuty(uint8_t percent) override;
    // The slave's speed reply: the fan number, then the speed big-endian. A shorter reply is dropped.
    virtual void receiveSpeed(const uint8_t* data, uint8_t length);

protected:
    void sendTrigger(int32_t trigger) override;

private:
    // Sends the message of command with the 16-bit value; nothing when the proxy cannot be found.
    void sendToSlave(uint8_t command, uint16_t value);

    int32_t proxyPid = -1;
};
