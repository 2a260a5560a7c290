#pragma once

#include <cstdint>
#include <string>

#include "RemoteWrapperSig.h"

// An event of the solvent cube's remote service "Torvilan", from service to user. What the payload
// carries after the event code depends on the code. Each special constructor accepts only its own
// codes; another code is a programming error and panics. Only the process that holds the signal
// touches it.
class RemoteTorvilanEventSig : public RemoteWrapperSig
{
    TYPED_OBJECT(RemoteTorvilanEventSig)

public:
    enum Event : uint16_t
    {
        EV_LEAK = 0,
        EV_FAN_FAILED = 1,
        EV_SSV_OVERCURRENT = 2,
        EV_CONFIG = 3,
        EV_LOCK = 4,
    };
    static constexpr uint32_t TEXT_WIDTH = 20;

    // The factory form, filled by reading a payload.
    RemoteTorvilanEventSig();
    // EV_SSV_OVERCURRENT.
    explicit RemoteTorvilanEventSig(uint16_t event);
    // EV_LEAK or EV_FAN_FAILED.
    RemoteTorvilanEventSig(uint16_t event, bool error);
    // EV_LOCK.
    RemoteTorvilanEventSig(uint16_t event, uint16_t hardware, bool locked);
    // EV_CONFIG; the text is kept to TEXT_WIDTH characters.
    RemoteTorvilanEventSig(uint16_t event, uint16_t hardware, bool locked, bool present, const std::string& text);

    // event; for EV_LEAK and EV_FAN_FAILED the error word; for EV_CONFIG and EV_LOCK hardware and
    // locked; for EV_CONFIG also present and the text field.
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

    uint16_t getEvent() const { return event; }
    uint16_t getHardware() const { return hardware; }
    bool getError() const { return error != 0; }
    bool getLocked() const { return locked != 0; }
    bool getPresent() const { return present != 0; }
    // The text field up to its first zero byte; all TEXT_WIDTH characters when it holds none.
    std::string getText() const;

    // The name of the code, or its decimal number.
    std::string eventName() const;
    // The event as one line of text.
    std::string toString() const;

private:
    // Panics unless the constructor was given one of its own codes.
    static void checkEvent(bool accepted);

    uint16_t event = 0;
    uint16_t error = 0;
    uint16_t hardware = 0;
    int16_t locked = 0;
    int16_t present = 0;
    char text[TEXT_WIDTH] = {};
};
