#pragma once

#include <cstdint>
#include <string>

#include "RemoteWrapperSig.h"

// A command of the solvent cube's remote service "Torvilan", from user to service and back with the
// service's reply code filled in. What the payload carries after the command word depends on the
// command and the hardware it addresses. Only the process that holds the signal touches it.
class RemoteTorvilanCommandSig : public RemoteWrapperSig
{
    TYPED_OBJECT(RemoteTorvilanCommandSig)

public:
    enum Hardware : uint16_t
    {
        SSV = 0,  // solvent-selection valve
        PMP = 1,  // purge pump
        VLV_1 = 2,
        VLV_2 = 3,
    };
    enum Command : uint16_t
    {
        LOCK = 0,
        UNLOCK = 1,
        INIT = 2,
        SWITCH = 3,
        PURGE_VOL = 4,
        PURGE_TIME = 5,
        ABORT = 6,
        OFF = 7,
        CLER = 8,
    };
    enum Reply : uint16_t
    {
        OK = 0,
        ERR_NOT_PRESENT = 1,
        ERR_LOCKED = 2,
        ERR_NOT_LOCKED = 3,
        ERR_BUSY = 4,
        ERR_INVALID_DATA = 5,
        ERR_LEAK = 6,
        ERR_FAN = 7,
        ERR_SHUTDOWN = 8,
        SSV_NOT_PRESENT = 10,
        PMP_DRAW_ERROR = 20,
        PMP_EJECT_ERROR = 21,
        PMP_INIT_ERROR = 22,
        VLV_UNINITIALIZED = 30,
        VLV_ENCODER_INDEX = 31,
        VLV_ENCODER_SIGNAL = 32,
        VLV_MOTOR = 33,
        VLV_HARDWARE = 34,
    };
    static constexpr uint32_t PRODUCT_NUMBER_WIDTH = 6;
    static constexpr uint32_t SERIAL_NUMBER_WIDTH = 10;

    // The factory form, filled by reading a payload.
    RemoteTorvilanCommandSig();
    RemoteTorvilanCommandSig(uint16_t hardware, uint16_t command);

    // command; unless CLER: hardware, reply; for LOCK the product and serial number fields; for any
    // command but UNLOCK the parameters of the hardware (SSV pair, pump triple or valve position).
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

    uint16_t getCommand() const { return command; }
    void setCommand(uint16_t value) { command = value; }
    uint16_t getHardware() const { return hardware; }
    void setHardware(uint16_t value) { hardware = value; }
    uint16_t getReply() const { return reply; }
    void setReply(uint16_t value) { reply = value; }

    // The locking module as a module id: product number at 0 to 5, a separator, serial number at 7 to 16.
    void setModule(const std::string& moduleId);
    // Product number, ":", serial number, each as stored.
    std::string getModule() const;

    void getSSV(uint16_t& number, uint16_t& channel) const;
    void setSSV(uint16_t number, uint16_t channel);
    void getPump(uint16_t& volumeValue, uint16_t& timeValue, uint16_t& flowValue) const;
    void setPump(uint16_t volumeValue, uint16_t timeValue, uint16_t flowValue);
    // The valve position holds 8 bits: the setter keeps the low byte.
    uint8_t getPosition() const { return static_cast<uint8_t>(position); }
    void setPosition(uint16_t value) { position = value & 0xFF; }

    // The names of the codes, or their decimal numbers.
    std::string commandName() const;
    std::string hardwareName() const;
    std::string replyName() const;
    static std::string hardwareNameOf(uint16_t code);

    // The command as one line of text.
    std::string toString() const;

private:
    std::string ssvText() const;

    uint16_t hardware = 0;
    uint16_t command = 0;
    uint16_t reply = 0;
    char productNumber[PRODUCT_NUMBER_WIDTH] = {};
    char serialNumber[SERIAL_NUMBER_WIDTH] = {};
    uint16_t ssvNumber = 0;
    uint16_t ssvChannel = 0;
    uint16_t volume = 0;
    uint16_t time = 0;
    uint16_t flow = 0;
    uint16_t position = 0;
};
