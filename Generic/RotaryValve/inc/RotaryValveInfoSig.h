#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// A record of a valve for the processes that asked for valve information: its identity (kind 0), the
// begin (1) or end (2) of a switch, with the valve's name, part number, ports, positions, limit and
// maximum temperature, and the position and error of the switch.
//
// Threads: owned by one process at a time.
class RotaryValveInfoSig : public SigBase
{
    TYPED_OBJECT(RotaryValveInfoSig)

public:
    static constexpr uint8_t KIND_IDENTITY = 0;
    static constexpr uint8_t KIND_SWITCH_BEGIN = 1;
    static constexpr uint8_t KIND_SWITCH_END = 2;

    struct Record
    {
        uint8_t kind = KIND_IDENTITY;
        std::string valveName;
        std::string valveIdText;
        uint8_t ports = 0;
        uint8_t positionsOfType = 0;
        uint16_t valveLimit = 0;
        uint8_t tagMaxTemperature = 0;
        uint8_t position = 0;
        uint16_t error = 0;
    };

    RotaryValveInfoSig();
    explicit RotaryValveInfoSig(const Record& record);
    ~RotaryValveInfoSig() override;

    const Record& getRecord() const { return record; }

private:
    Record record;
};
